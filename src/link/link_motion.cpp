// Motion the machine dialog asks for beyond single moves: jogging while a key is
// held, and framing a job's box.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "link/gcode_writer.h"
#include "link/grbl_session.h"
#include "link/link_service.h"

namespace dravikon {
namespace {

constexpr int64_t kJogConfirmMs = 1000;   // a jog not confirmed for this long stops by itself
// At most this much motion is ever queued in the controller, in seconds at the speed it
// runs: what a killed program, a pulled cable or a hung window can leave moving.
constexpr double kJogQueueSeconds = 0.4;
constexpr int kJogQueueSteps = 4;         // the queue in steps
constexpr int kJogPollMs = 40;            // status reports while jogging, for the position
constexpr double kJogMinStepMm = 0.001;   // the finest step the program's numbers write

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Move(const char* pszMotion, char cX, double x, char cY, double y) {
    std::string line = pszMotion;
    line += ' ';
    line += cX;
    AppendNumber(line, x);
    line += ' ';
    line += cY;
    AppendNumber(line, y);
    return line;
}

}  // namespace

int32_t LinkService::JogStart(int32_t nAxis, int32_t nDirection, double dSpeed, int32_t nPort) {
    if (nAxis < 1 || nAxis > 3 || (nDirection != 1 && nDirection != -1) || !std::isfinite(dSpeed) || dSpeed < 0) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "The jog asks for an unknown axis, direction or speed.");
        return 0;
    }
    if (const std::string bad = BadAxisLetter(Profile(nPort), nAxis); !bad.empty()) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, bad);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_jogMutex);
        if (m_jog.bActive) {
            if (m_jog.bRelease || m_jog.nAxis != nAxis || m_jog.nDirection != nDirection || m_jog.nPort != nPort)
                return 0;
            m_jog.nDeadlineMs = NowMs() + kJogConfirmMs;  // confirmed: it goes on
            return 1;
        }
        m_jog = JogState{true, nAxis, nDirection, nPort, false, false, NowMs() + kJogConfirmMs, nullptr};
    }
    const MachineProfile profile = Profile(nPort);
    const char letter = profile.arrAxis[nAxis - 1];
    const double asked = (dSpeed > 0 ? dSpeed : profile.dDefaultSpeed) * 60.0;  // mm/min
    const bool ok = Start(nPort, [this, nPort, letter, nDirection, asked, profile] {
        RunCommand(nPort, Greeting::Work, [&](GrblSession& s, std::string& strError, std::string& text) {
            // The speed the controller will really run: the lower of the one asked for and
            // the axis's maximum rate ($110..$112, else the profile's).
            const size_t axis = std::string("XYZABC").find(letter);
            const int n = axis == std::string::npos ? 0 : static_cast<int>(axis);
            double limit = s.Info().Get(110 + n, 0);
            if (!(limit > 0) && axis != std::string::npos) limit = profile.motion.arrMaxRate[axis];
            JogPlan plan;
            plan.dFeed = limit > 0 ? std::min(asked, limit) : asked;
            plan.nAxisIndex = n;
            plan.nDirection = nDirection;
            // Steps of a quarter of the queue: the planner holds four, enough to run
            // smoothly, and the queue never holds more than kJogQueueSeconds of motion.
            const double v = plan.dFeed / 60.0;
            plan.dQueueMm = kJogQueueSeconds * v;
            plan.dStepMm = std::floor(plan.dQueueMm / kJogQueueSteps / kJogMinStepMm) * kJogMinStepMm;
            if (plan.dStepMm < kJogMinStepMm) {
                strError = "The jog speed is too slow to jog; ask for at least 0.2 mm/min.";
                return false;
            }
            plan.strLine = "$J=G91 G21 ";
            plan.strLine += letter;
            AppendNumber(plan.strLine, nDirection * plan.dStepMm);
            plan.strLine += " F";
            AppendNumber(plan.strLine, plan.dFeed);
            return JogLoop(s, plan, strError, text);
        });
        std::lock_guard<std::mutex> lock(m_jogMutex);
        m_jog = JogState();
    });
    if (!ok) {
        {
            std::lock_guard<std::mutex> lock(m_jogMutex);
            m_jog = JogState();
        }
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "The machine link is busy.");
    }
    return ok ? 1 : 0;
}

void LinkService::JogStop() {
    std::lock_guard<std::mutex> lock(m_jogMutex);
    if (!m_jog.bActive || m_jog.bRelease) return;
    m_jog.bRelease = true;
    // Straight from the caller's thread: the controller takes a real-time byte between
    // any two bytes of a line, and the port's write is safe beside the loop's own.
    if (m_jog.pSession != nullptr) {
        std::string strError;
        m_jog.pSession->JogCancel(strError);
        m_jog.bCancelSent = true;
    }
}

bool LinkService::JogLoop(GrblSession& s, const JogPlan& plan, std::string& strError, std::string& text) {
    auto released = [&] {
        std::lock_guard<std::mutex> lock(m_jogMutex);
        return m_jog.bRelease || NowMs() > m_jog.nDeadlineMs;
    };
    {
        std::lock_guard<std::mutex> lock(m_jogMutex);
        m_jog.pSession = &s;
    }
    // Where the jog starts; the travel since is read from the status reports.
    Status st;
    bool ok = s.QueryStatus(st, strError);
    const double start = st.mpos[plan.nAxisIndex];
    double sent = 0;  // mm of steps sent
    const int64_t t0 = NowMs();
    // A controller answers a step once it is planned; a step goes out only while the
    // steps sent and not yet travelled, with it, stay within the queue. A controller
    // whose position does not advance (or that stops reporting) gets no more than the
    // queue; and whatever its reports say, no more is sent than the clock allows at the
    // feed with the queue ahead.
    while (ok && !m_bStop.load() && !released()) {
        const double travelled =
            std::clamp(plan.nDirection * (s.LastStatus().mpos[plan.nAxisIndex] - start), 0.0, sent);
        const double clock = static_cast<double>(NowMs() - t0) / 1000.0 * plan.dFeed / 60.0;
        if (sent - travelled + plan.dStepMm <= plan.dQueueMm + 1e-9 && sent + plan.dStepMm <= clock + plan.dQueueMm + 1e-9) {
            ok = s.Command(plan.strLine, strError);
            sent += plan.dStepMm;
        } else {
            ok = s.Listen(10, kJogPollMs, strError);
        }
    }
    bool timedOut = false;
    {
        std::lock_guard<std::mutex> lock(m_jogMutex);
        timedOut = !m_jog.bRelease;
        if (!m_jog.bCancelSent) {
            std::string ignored;
            s.JogCancel(ignored);
            m_jog.bCancelSent = true;
        }
        m_jog.pSession = nullptr;
    }
    if (!ok || m_bStop.load()) return false;
    // A step the controller read after the cancel starts moving again: cancel it too.
    for (int i = 0; i < 20; ++i) {
        Status st;
        if (!s.QueryStatus(st, strError)) return false;
        if (st.strState != "Jog") break;
        s.JogCancel(strError);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!s.WaitIdle(strError, &m_bStop)) return false;
    if (timedOut) text = "The jog stopped by itself: the program stopped confirming it.";
    return true;
}

int32_t LinkService::Frame(double dMinX, double dMinY, double dMaxX, double dMaxY, int32_t nIntensity, double dSpeed,
                           int32_t nPort) {
    const double values[] = {dMinX, dMinY, dMaxX, dMaxY};
    bool valid = std::isfinite(dSpeed) && dSpeed >= 0 && dMinX <= dMaxX && dMinY <= dMaxY;
    for (double v : values) valid = valid && std::isfinite(v) && std::fabs(v) <= 1.0e6;
    if (!valid) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "The frame is not a rectangle the machine can reach.");
        return 0;
    }
    const MachineProfile profile = Profile(nPort);
    for (const int axis : {1, 2}) {
        if (const std::string bad = BadAxisLetter(profile, axis); !bad.empty()) {
            Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, bad);
            return 0;
        }
    }
    const char x = profile.arrAxis[0], y = profile.arrAxis[1];
    const double feed = (dSpeed > 0 ? dSpeed : profile.dDefaultSpeed) * 60.0;
    const int power = static_cast<int>(std::lround(std::clamp(nIntensity, 0, 10000) / 10000.0 * profile.nMaxPower));
    std::string first = Move("G1", x, dMaxX, y, dMinY) + " F";
    AppendNumber(first, feed);
    std::vector<std::string> lines = {"G21 G90", "M5", Move("G0", x, dMinX, y, dMinY)};
    // Dynamic power (M4): in laser mode the laser is off at rest and dims as the head
    // slows into the corners, a visible low-power trace.
    if (power > 0) lines.push_back("M4 S" + std::to_string(power));
    lines.insert(lines.end(), {first, Move("G1", x, dMaxX, y, dMaxY), Move("G1", x, dMinX, y, dMaxY),
                               Move("G1", x, dMinX, y, dMinY), "M5", Move("G0", x, 0, y, 0)});
    const bool light = power > 0;
    return StartCommand(nPort, Greeting::Work, [this, lines, profile, dMinX, dMinY, dMaxX, dMaxY, light](
                                                   GrblSession& s, std::string& strError, std::string&) {
        if (light) {
            strError = LaserModeProblem(s, "frame with the laser on");
            if (strError.empty()) strError = PowerProblem(s, profile);
            if (!strError.empty()) return false;
        }
        // The trace and its return to the anchor stay inside the work area.
        strError = OutsideWorkAreaNow(s, profile, "The frame", std::min(dMinX, 0.0), std::min(dMinY, 0.0),
                                      std::max(dMaxX, 0.0), std::max(dMaxY, 0.0), false, false);
        if (!strError.empty()) {
            strError += " Nothing was sent.";
            return false;
        }
        for (const std::string& l : lines)
            if (!s.Command(l, strError)) return false;
        return s.WaitIdle(strError, &m_bStop);
    });
}

}  // namespace dravikon
