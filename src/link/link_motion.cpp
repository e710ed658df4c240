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
constexpr double kJogStepSeconds = 0.05;  // the shortest jog step, seconds of motion
constexpr double kJogMaxStepSeconds = 1.0;
constexpr int kPlannerBlocks = 15;        // GRBL's planner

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
    const double feed = (dSpeed > 0 ? dSpeed : profile.dDefaultSpeed) * 60.0;  // mm/min
    const bool ok = Start(nPort, [this, nPort, letter, nAxis, nDirection, feed] {
        RunCommand(nPort, Greeting::Work, [&](GrblSession& s, std::string& strError, std::string& text) {
            // Steps just long enough that the planner, which plans to a stop over what it
            // holds, still reaches the feed: dt > v² / (2 a (N - 1)).
            const double v = feed / 60.0;
            const double accel = s.Info().Get(120 + nAxis - 1, 0);
            double dt = kJogStepSeconds;
            if (accel > 0) dt = std::max(dt, v * v / (2 * accel * (kPlannerBlocks - 1)));
            dt = std::min(dt, kJogMaxStepSeconds);
            // Motion queued ahead of the clock: what the planner needs to reach the feed
            // (the distance to stop from it, v / 2a in seconds at the feed) and one step more.
            const double lead = std::clamp((accel > 0 ? v / (2 * accel) : 0.0) + dt, 2 * dt, kPlannerBlocks * dt);
            std::string line = "$J=G91 G21 ";
            line += letter;
            AppendNumber(line, nDirection * v * dt);
            line += " F";
            AppendNumber(line, feed);
            return JogLoop(s, line, dt, lead, strError, text);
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

bool LinkService::JogLoop(GrblSession& s, const std::string& line, double dStepSeconds, double dLeadSeconds,
                          std::string& strError, std::string& text) {
    auto released = [&] {
        std::lock_guard<std::mutex> lock(m_jogMutex);
        return m_jog.bRelease || NowMs() > m_jog.nDeadlineMs;
    };
    {
        std::lock_guard<std::mutex> lock(m_jogMutex);
        m_jog.pSession = &s;
    }
    bool ok = true;
    // A controller answers a step once it is planned, so a full planner paces the steps;
    // the clock paces them as well, so that no more than dLeadSeconds of motion is ever
    // queued (a controller that answers at once, a connection that dies).
    const int64_t start = NowMs();
    const double stepMs = dStepSeconds * 1000.0;
    for (int64_t sent = 0; ok && !m_bStop.load() && !released();) {
        if (static_cast<double>(NowMs() - start) < static_cast<double>(sent) * stepMs - dLeadSeconds * 1000.0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        ok = s.Command(line, strError);
        ++sent;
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
    const char x = profile.arrAxis[0], y = profile.arrAxis[1];
    const double feed = (dSpeed > 0 ? dSpeed : profile.dDefaultSpeed) * 60.0;
    const int power = static_cast<int>(std::lround(std::clamp(nIntensity, 0, 10000) / 10000.0 * profile.nMaxPower));
    std::string first = Move("G1", x, dMaxX, y, dMinY) + " F";
    AppendNumber(first, feed);
    std::vector<std::string> lines = {"G21 G90", "M5", Move("G0", x, dMinX, y, dMinY)};
    if (power > 0) lines.push_back("M3 S" + std::to_string(power));
    lines.insert(lines.end(), {first, Move("G1", x, dMaxX, y, dMaxY), Move("G1", x, dMinX, y, dMaxY),
                               Move("G1", x, dMinX, y, dMinY), "M5", Move("G0", x, 0, y, 0)});
    return StartCommand(nPort, Greeting::Work, [this, lines, profile, dMinX, dMinY, dMaxX, dMaxY](
                                                   GrblSession& s, std::string& strError, std::string&) {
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
