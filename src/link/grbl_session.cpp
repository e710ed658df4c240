#include "link/grbl_session.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <thread>

#include "link/grbl_streamer.h"
#include "layout/number_text.h"

namespace dravikon {
namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

constexpr size_t kMaxAnswerLine = 512;
constexpr int kWriteTimeoutMs = 2000;
constexpr int kPollMs = 200;           // status reports while waiting: five a second
constexpr int kHoldPollMs = 25;        // while a feed hold completes
constexpr int kHoldMarginMs = 500;     // added to the deceleration time
constexpr int kMaxHoldWaitMs = 30000;
constexpr int kResetDrainMs = 600;     // the banner after a soft reset

bool IsPrintable(const std::string& s) {
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t') return false;
        if (u >= 0x7f) return false;
    }
    return true;
}

bool IsBanner(const std::string& line) { return line.rfind("Grbl ", 0) == 0 || line.rfind("GrblHAL ", 0) == 0; }

std::string HowFar(uint64_t done, uint64_t total) {
    return std::to_string(done) + " of " + std::to_string(total) + " lines were done";
}

std::string Seconds(int64_t ms) {
    return FormatNumber(static_cast<double>(ms) / 1000.0, 1) + " s";
}

// Milliseconds a "G4 P<seconds>" line dwells, 0 for any other line.
int64_t DwellMs(std::string_view line) {
    size_t g = line.find("G4");
    if (g == std::string_view::npos || (g + 2 < line.size() && std::isdigit(static_cast<unsigned char>(line[g + 2]))))
        return 0;
    const size_t p = line.find('P', g);
    if (p == std::string_view::npos) return 0;
    const double s = ParseNumber<double>(line.substr(p + 1));
    return s > 0 && s < 1e6 ? static_cast<int64_t>(s * 1000.0) : 0;
}

bool IsSettingWrite(std::string_view line) {
    return line.size() > 2 && line[0] == '$' && std::isdigit(static_cast<unsigned char>(line[1])) &&
           line.find('=') != std::string_view::npos;
}

bool SameReport(const Status& a, const Status& b) {
    if (a.strState != b.strState || a.nSubState != b.nSubState || a.dFeed != b.dFeed || a.dPower != b.dPower)
        return false;
    for (int i = 0; i < 6; ++i)
        if (a.mpos[i] != b.mpos[i]) return false;
    return true;
}

bool IsPause(const std::string& state) { return state == "Hold" || state == "Door"; }

}  // namespace

GrblSession::GrblSession(std::unique_ptr<Transport> transport, const MachineProfile& profile, std::string strName)
    : m_transport(std::move(transport)), m_profile(profile), m_strName(std::move(strName)) {}

int64_t GrblSession::MsSinceProgress() const { return MsSince(m_tProgress); }

void GrblSession::Drain(int nMs) {
    std::string line, strError;
    const auto start = Clock::now();
    while (MsSince(start) < nMs && ReadLine(line, 20, strError) == 1) {}
}

void GrblSession::Greeted() {
    m_bGreeted = true;
    if (m_observer) m_observer(*this);
}

void GrblSession::Observe(const std::string& line) {
    Status st;
    if (ParseStatus(line, st)) {
        if (!m_bHasStatus || !SameReport(st, m_status)) m_tProgress = Clock::now();
        if (IsPause(st.strState) && (!m_bHasStatus || m_status.strState != st.strState)) m_tPaused = Clock::now();
        if (!st.bHasFeed && m_bHasStatus) {  // reports may leave out unchanged fields
            st.dFeed = m_status.dFeed;
            st.dPower = m_status.dPower;
        }
        if (!st.bHasWco && m_bHasStatus) {
            // The controller sends its work offset only now and then: a report of the
            // work position without it is placed with the offset last reported.
            std::copy(m_status.wco, m_status.wco + 6, st.wco);
            if (st.bFromWPos)
                for (int i = 0; i < 6; ++i) st.mpos[i] += st.wco[i];
        }
        if (!st.bHasOverride && m_bHasStatus) std::copy(m_status.nOverride, m_status.nOverride + 3, st.nOverride);
        if (st.bHasWco) m_bWcoKnown = true;
        // While a program streams (and while it is halted), the lines answered less
        // those still in the planner have been executed.
        if (m_bStreaming && st.nPlannerFree >= 0) {
            m_nPlannerBlocks = std::max(m_nPlannerBlocks, st.nPlannerFree);
            const uint64_t inPlanner = static_cast<uint64_t>(m_nPlannerBlocks - st.nPlannerFree);
            m_nExecuted = std::max(m_nExecuted, m_nStreamDone > inPlanner ? m_nStreamDone - inPlanner : 0);
            m_bPlannerKnown = true;
        }
        m_status = st;
        m_bHasStatus = true;
        ++m_nReports;
        if (st.nAxes > 0 && st.nAxes != m_info.nAxes) {
            m_info.nAxes = std::min(st.nAxes, 6);
            // The letters the controller named ($I's [AXS:]), else GRBL's order.
            const bool named = m_identity.nAxes == m_info.nAxes &&
                               m_identity.strAxes.size() == static_cast<size_t>(m_info.nAxes);
            m_info.strAxes = named ? m_identity.strAxes
                                   : std::string("XYZABC").substr(0, static_cast<size_t>(m_info.nAxes));
        }
        if (m_observer && m_bGreeted) m_observer(*this);
        return;
    }
    m_tProgress = Clock::now();
    if (line.rfind("ALARM:", 0) == 0) {
        m_nLastAlarm = ParseNumber<int>(std::string_view(line).substr(6));
        if (m_observer && m_bGreeted) m_observer(*this);
    } else if (line.rfind("[MSG:", 0) == 0 && line.size() > 6) {
        m_strMessage = line.substr(5, line.size() - 6);
        if (m_strMessage == "Disabled") {
            m_tDisabled = Clock::now();
            m_bAwaitReset = true;
        }
    } else if (IsBanner(line)) {
        m_bAwaitReset = false;
        ReadGreeting(line, m_identity);
    }
}

int GrblSession::ReadLine(std::string& line, int nTimeoutMs, std::string& strError) {
    const auto start = Clock::now();
    for (;;) {
        const size_t nl = m_buffer.find('\n');
        if (nl != std::string::npos || m_buffer.size() > kMaxAnswerLine) {
            const size_t cut = nl == std::string::npos ? m_buffer.size() : nl;
            line = m_buffer.substr(0, cut);
            m_buffer.erase(0, nl == std::string::npos ? cut : cut + 1);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            while (!line.empty() && (line.front() == '\r' || line.front() == '\0')) line.erase(0, 1);
            if (line.empty()) continue;
            Observe(line);
            return 1;
        }
        const int left = std::min(nTimeoutMs - static_cast<int>(MsSince(start)), 50);
        if (left <= 0 || Aborted()) return 0;
        char buf[512];
        const int n = m_transport->Read(buf, sizeof buf, left, strError);
        if (n < 0) return -1;
        m_nBytesIn += static_cast<uint64_t>(n);
        m_buffer.append(buf, static_cast<size_t>(n));
        if (n == 0 && MsSince(start) >= nTimeoutMs) return 0;
    }
}

bool GrblSession::SendRealtime(char c, std::string& strError) {
    return m_transport->Write(std::string_view(&c, 1), kWriteTimeoutMs, strError);
}

bool GrblSession::Poll(int nEveryMs, std::string& strError) {
    if (MsSince(m_tPoll) < nEveryMs) return true;
    m_tPoll = Clock::now();
    ++m_nPolls;
    return SendRealtime('?', strError);
}

uint64_t GrblSession::ReportsOwed() const { return m_nPolls > m_nReports ? m_nPolls - m_nReports : 0; }

bool GrblSession::JogCancel(std::string& strError) { return SendRealtime('\x85', strError); }

bool GrblSession::Listen(int nMs, int nPollMs, std::string& strError) {
    const auto start = Clock::now();
    do {
        if (!Poll(nPollMs, strError)) return false;
        std::string line;
        const int r = ReadLine(line, std::max(1, std::min(nMs, 10)), strError);
        if (r < 0) {
            strError = m_strName + ": " + strError;
            return false;
        }
        if (r == 1 && line.rfind("ALARM:", 0) == 0) {
            strError = "The controller on " + m_strName + " went into alarm (" + AnswerInWords(line) + ").";
            return false;
        }
    } while (MsSince(start) < nMs);
    return true;
}

int GrblSession::DecelerationMs() const {
    double rate = 0;      // mm/min
    double accel = 1e9;   // mm/s²
    for (int a = 0; a < 3; ++a) {
        rate = std::max(rate, m_info.Get(110 + a, 0));
        const double acc = m_info.Get(120 + a, 0);
        if (acc > 0) accel = std::min(accel, acc);
    }
    if (m_bHasStatus && m_status.bHasFeed && m_status.dFeed > 0) rate = m_status.dFeed;
    if (rate <= 0) rate = 500;      // the controller's default rates
    if (accel >= 1e9) accel = 10;
    const double ms = rate / 60.0 / accel * 1000.0;
    return static_cast<int>(std::min<double>(ms, kMaxHoldWaitMs));
}

std::string GrblSession::Halt() {
    struct Halting {
        bool& b;
        explicit Halting(bool& flag) : b(flag) { b = true; }
        ~Halting() { b = false; }
    } halting(m_bHalting);
    std::string strError;
    std::string note;
    const int bound = std::min(DecelerationMs() + kHoldMarginMs, kMaxHoldWaitMs);
    if (!SendRealtime('!', strError)) return "";
    // Wait for the hold to complete: resetting a moving machine loses its position (ALARM:3).
    // Only reports asked for after the hold count: those already on their way are older.
    const uint64_t freshFrom = m_nReports + ReportsOwed();
    const auto start = Clock::now();
    m_tPoll = Clock::now() - std::chrono::seconds(1);
    bool settled = false;
    bool moving = true;
    while (MsSince(start) < bound) {
        if (!Poll(kHoldPollMs, strError)) return "";
        std::string line;
        const int r = ReadLine(line, kHoldPollMs, strError);
        if (r < 0) return "";
        Status st;
        if (r == 1 && ParseStatus(line, st) && m_nReports > freshFrom) {
            const std::string& s = st.strState;
            if ((s == "Hold" && st.nSubState == 0) || s == "Idle" || s == "Check" || s == "Alarm" || s == "Sleep" ||
                (s == "Door" && st.nSubState == 0)) {
                settled = true;
                moving = false;
                break;
            }
        }
    }
    if (!settled && moving)
        note = "The feed hold did not complete within " + Seconds(bound) +
               "; the controller was reset while still moving and may need unlocking ($X) and homing.";
    SendRealtime('\x18', strError);
    // Drain the reset banner so that the next session starts clean.
    std::string line;
    const auto reset = Clock::now();
    while (MsSince(reset) < kResetDrainMs && ReadLine(line, 50, strError) >= 0) {
        if (IsBanner(line)) break;
    }
    // What follows the banner right away ([MSG:...] of an alarm) belongs to the reset.
    Drain(100);
    return note;
}

bool GrblSession::Connect(std::string& strError, Greeting purpose) {
    const auto start = Clock::now();
    m_tPoll = Clock::now() - std::chrono::seconds(1);
    while (MsSince(start) < m_profile.nConnectTimeoutMs && !Aborted()) {
        if (!Poll(250, strError)) {
            strError = m_strName + ": " + strError;
            return false;
        }
        std::string line;
        const int r = ReadLine(line, 50, strError);
        if (r < 0) {
            strError = m_strName + ": " + strError;
            return false;
        }
        if (r == 0) continue;
        Status st;
        if (!ParseStatus(line, st)) {
            if (!IsPrintable(line)) ++m_nGarbage;
            if (IsOldStatusReport(line)) {
                strError = "The controller on " + m_strName +
                           " reports its status as GRBL before 1.1 did, an older GRBL whose protocol differs from GRBL "
                           "1.1's; update its firmware to GRBL 1.1 or later.";
                return false;
            }
            continue;
        }
        const std::string& s = st.strState;
        const std::string who = "The controller on " + m_strName;
        if (s == "Alarm" || s == "Door" || s == "Sleep" || s == "Hold") Greeted();  // the refusal's state is news
        if (purpose != Greeting::Watch) {
            if (s == "Alarm" && purpose != Greeting::Recovery) {
                strError = who + " is in alarm state; unlock it ($X) or home it ($H) before sending a job.";
                return false;
            }
            if (s == "Door") {
                strError = who + " reports its safety door open; close it first.";
                return false;
            }
            if (s == "Sleep") {
                strError = who + " is asleep; reset it before use.";
                return false;
            }
            if (s == "Hold") {
                strError = who + " is in feed hold with motion left over; resume it (cycle start) or reset it first.";
                return false;
            }
        }
        // Swallow whatever else the greeting brought, then read the settings the link
        // relies on (they bound the stop); a controller that cannot list them now
        // (running, or not GRBL) is used without them.
        if (s == "Idle") m_nGreetingBf = st.nRxFree;
        Drain(100);
        if (s == "Idle" || s == "Alarm" || s == "Check") {
            std::vector<std::string> lines;
            std::string ignored;
            if (Command("$$", ignored, &lines))
                for (const std::string& l : lines) ParseSetting(l, m_info);
        }
        if (!Identify(s, strError)) return false;
        Greeted();
        return true;
    }
    if (Aborted()) {
        strError = "The connection to " + m_strName + " was closed.";
    } else if (m_nBytesIn > 0) {
        strError = "The device on " + m_strName + " answers, but not as a GRBL controller (check the port and the baud rate " +
              std::to_string(m_profile.nBaud) + ").";
    } else {
        strError = "No controller answers on " + m_strName + " (waited " + Seconds(m_profile.nConnectTimeoutMs) + ").";
    }
    return false;
}

bool GrblSession::Identify(const std::string& state, std::string& strError) {
    // $I is answered while idle or in alarm; a controller without it (error:3) is
    // taken for what its greeting said, else for GRBL 1.1.
    if (state == "Idle" || state == "Alarm") {
        std::vector<std::string> lines;
        std::string ignored;
        Command("$I", ignored, &lines);
        for (const std::string& l : lines) ReadBuildInfo(l, m_identity);
    }
    if (m_identity.nAxes > 0 && m_identity.strAxes.size() == static_cast<size_t>(m_identity.nAxes) &&
        m_info.nAxes == m_identity.nAxes)
        m_info.strAxes = m_identity.strAxes;
    if (!m_identity.strTooOld.empty() && m_profile.controller.bAuto) {
        strError = "The controller on " + m_strName + " greets as " + m_identity.strTooOld +
                   ", an older GRBL whose protocol differs from GRBL 1.1's; update its firmware to GRBL 1.1 or later.";
        return false;
    }
    return ChooseRxBuffer(m_identity, m_nGreetingBf, m_profile.controller, m_strName, m_nRxBuffer, strError);
}

std::string GrblSession::StateProblem(int64_t nPausedMs) const {
    if (!m_bHasStatus) return "";
    const std::string& s = m_status.strState;
    const std::string who = "The controller on " + m_strName;
    if (s == "Alarm") {
        std::string why = m_nLastAlarm > 0 ? " (" + AnswerInWords("ALARM:" + std::to_string(m_nLastAlarm)) + ")" : "";
        return who + " went into alarm" + why + "; unlock it ($X) or home it ($H).";
    }
    if (s == "Sleep") return who + " went to sleep.";
    if (s == "Hold" && nPausedMs > m_profile.nPauseTimeoutMs && !OperatorPause())
        return who + " stayed in feed hold for " + Seconds(nPausedMs) + "; resume it (cycle start) or stop the job.";
    if (s == "Door" && nPausedMs > m_profile.nPauseTimeoutMs)
        return who + " stayed paused with its safety door open for " + Seconds(nPausedMs) + ".";
    return "";
}

int GrblSession::HomingMs() const {
    const double seek = m_info.Get(25, 500);  // mm/min
    double travel = 0;
    for (int a = 0; a < 3; ++a) travel += m_info.Get(130 + a, 200);
    const double ms = 1.5 * travel / std::max(seek, 1.0) * 60000.0 + 10000.0;
    return static_cast<int>(std::min(ms, 600000.0));
}

bool GrblSession::Command(const std::string& strCommand, std::string& strError, std::vector<std::string>* pInfo, int nQuietMs) {
    const int quiet = nQuietMs > 0 ? nQuietMs : m_profile.nAnswerTimeoutMs;
    if (!m_transport->Write(strCommand + "\n", kWriteTimeoutMs, strError)) {
        strError = m_strName + ": " + strError;
        return false;
    }
    m_tProgress = Clock::now();
    for (;;) {
        std::string line;
        const int r = ReadLine(line, 50, strError);
        if (r < 0) {
            strError = m_strName + ": " + strError;
            return false;
        }
        if (r == 1) {
            if (line == "ok") return true;
            if (line.rfind("error:", 0) == 0 || line.rfind("ALARM:", 0) == 0) {
                strError = "The controller refused \"" + strCommand + "\": " + AnswerInWords(line) + ".";
                return false;
            }
            if (IsBanner(line)) {
                strError = "The controller on " + m_strName + " reset itself while running \"" + strCommand + "\".";
                return false;
            }
            if (pInfo != nullptr && line.front() != '<') pInfo->push_back(line);
        }
        if (Aborted()) {
            strError = "The connection to " + m_strName + " was closed.";
            return false;
        }
        if (!Poll(kPollMs, strError)) return false;
        if (MsSinceProgress() > quiet &&
            !(m_bHasStatus && IsPause(m_status.strState) && MsSince(m_tPaused) <= m_profile.nPauseTimeoutMs)) {
            const std::string problem = StateProblem(MsSince(m_tPaused));
            strError = !problem.empty() ? problem
                                   : "The controller on " + m_strName + " did not answer \"" + strCommand + "\" within " +
                                         Seconds(quiet) + ".";
            return false;
        }
    }
}

bool GrblSession::QueryStatus(Status& st, std::string& strError, int nTimeoutMs) {
    const int timeout = nTimeoutMs > 0 ? nTimeoutMs : m_profile.nAnswerTimeoutMs;
    m_tPoll = Clock::now() - std::chrono::seconds(1);
    const auto start = Clock::now();
    while (MsSince(start) < timeout && !Aborted()) {
        if (!Poll(500, strError)) return false;
        std::string line;
        const int r = ReadLine(line, 50, strError);
        if (r < 0) return false;
        if (r == 1 && ParseStatus(line, st)) return true;
    }
    strError = "The controller on " + m_strName + " sends no status report.";
    return false;
}

bool GrblSession::ReadWorkOffset(std::string& strError, int nReports) {
    for (int i = 0; i < nReports && !m_bWcoKnown; ++i) {
        Status st;
        if (!QueryStatus(st, strError)) return false;
    }
    if (m_bWcoKnown) return true;
    strError = "The controller on " + m_strName + " reports no work offset (WCO), so where the job would land "
               "on the machine is not known.";
    return false;
}

bool GrblSession::WaitIdle(std::string& strError, const std::atomic<bool>* pStop) {
    m_tProgress = Clock::now();
    const uint64_t freshFrom = m_nReports + ReportsOwed();  // reports asked for after the wait began
    m_tPoll = Clock::now() - std::chrono::seconds(1);
    bool fresh = false;
    for (;;) {
        if ((pStop != nullptr && pStop->load()) || Aborted()) return false;
        if (!Poll(kPollMs, strError)) return false;
        std::string line;
        const int r = ReadLine(line, 50, strError);
        if (r < 0) {
            strError = m_strName + ": " + strError;
            return false;
        }
        if (r == 1) {
            Status st;
            if (ParseStatus(line, st) && m_nReports > freshFrom) {
                fresh = true;
                if (st.strState == "Idle" || st.strState == "Check") return true;
                const std::string problem = StateProblem(MsSince(m_tPaused));
                if (!problem.empty()) {
                    strError = problem;
                    return false;
                }
            } else if (line.rfind("ALARM:", 0) == 0) {
                strError = "The controller on " + m_strName + " raised " + AnswerInWords(line) + ".";
                return false;
            } else if (line == "ok" || line.rfind("error:", 0) == 0) {
                strError = "The controller on " + m_strName + " answered a line that was never sent (\"" + line +
                      "\"); its answers cannot be trusted.";
                return false;
            } else if (IsBanner(line) && MsSince(m_tDisabled) >= 2000) {  // leaving check mode resets on purpose
                strError = "The controller on " + m_strName + " reset itself before the machine came to rest.";
                return false;
            }
        }
        const bool paused = (fresh && IsPause(m_status.strState)) || OperatorPause();
        if (!paused && MsSinceProgress() > m_profile.nAnswerTimeoutMs) {
            strError = "The controller on " + m_strName +
                  (fresh ? " reports " + m_status.strState + " but nothing changes" : std::string(" stopped answering")) +
                  " (waited " + Seconds(m_profile.nAnswerTimeoutMs) + ").";
            return false;
        }
    }
}

// One Stream call under way: the program's lines, what is in flight, and the figures.
struct GrblSession::StreamRun {
    StreamRun(const Program& program, bool bCheck, size_t nBuffer)
        : streamer(nBuffer), lines(program), total(program.LineCount()), bCheckMode(bCheck), nBuffer(nBuffer) {}

    struct InFlight {
        std::string line;    // for naming a refused line
        int64_t nDwellMs;    // a dwell holds its answer back this long
    };

    GrblStreamer streamer;
    ProgramLines lines;            // a body written on demand is written one block ahead
    const uint64_t total;          // lines of the program
    const bool bCheckMode;         // the controller is in check mode: settings writes are left out
    const size_t nBuffer;          // the controller's receive buffer
    uint64_t sentLines = 0;        // lines sent or left out
    uint64_t skipped = 0;          // settings writes left out in check mode
    std::deque<InFlight> window;   // the lines sent and not yet answered
    int64_t dwellInFlight = 0;     // milliseconds the dwells in flight hold their answers back
    uint64_t bytesSent = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastProgress = start - std::chrono::seconds(1);
    uint64_t reported = UINT64_MAX;   // the count last handed to the progress callback
    // The fill is averaged over time while lines remain to be sent: the drain after
    // the last line went out says nothing about how full the streamer keeps the buffer.
    Clock::time_point lastFillSample = start;
    double fillIntegral = 0;      // byte seconds
    double fillSeconds = -1;      // set when the last line went out
    // Why the job ends, when a step ends it; bHalt: the machine is halted first and
    // the sentence gets how far the job got.
    std::string strFault;
    bool bHalt = true;

    uint64_t Done() const { return streamer.Completed() + skipped; }
    bool AllAnswered() { return lines.AtEnd() && streamer.PendingLines() == 0; }
    void SampleFill(Clock::time_point now) {
        if (fillSeconds >= 0) return;
        fillIntegral += static_cast<double>(streamer.InFlightBytes()) *
                        std::chrono::duration<double>(now - lastFillSample).count();
        lastFillSample = now;
    }
    void Answered() {
        if (window.empty()) return;
        dwellInFlight -= window.front().nDwellMs;
        window.pop_front();
    }
    // Hands the answered count on, at most ten times a second (and always the last).
    void Report(const std::function<void(uint64_t, uint64_t)>& progress) {
        if (Done() == reported || (MsSince(lastProgress) < 100 && Done() != total)) return;
        progress(Done(), total);
        reported = Done();
        lastProgress = Clock::now();
    }
    // Ends the job with strWhy; always false, for the steps to return.
    bool Fault(std::string strWhy, bool bHaltFirst = true) {
        strFault = std::move(strWhy);
        bHalt = bHaltFirst;
        return false;
    }
};

StreamEnd GrblSession::Stream(const Program& program, const std::atomic<bool>& stop,
                              const std::function<void(uint64_t, uint64_t)>& pfnProgress, std::string& strMessage,
                              StreamStats* pStats) {
    StreamRun run(program, m_bHasStatus && m_status.strState == "Check", m_nRxBuffer);
    m_nExecuted = m_nStreamDone = 0;
    m_bStreaming = true;
    struct Streaming {
        bool& b;
        ~Streaming() { b = false; }
    } streaming{m_bStreaming};
    if (m_bHasStatus && m_status.nPlannerFree >= 0) {  // the planner's size: its free blocks while idle
        m_nPlannerBlocks = std::max(m_nPlannerBlocks, m_status.nPlannerFree);
        m_bPlannerKnown = true;
    }
    m_tProgress = Clock::now();
    m_tPoll = Clock::now();
    for (;;) {
        if (stop.load() || Aborted()) {
            const std::string note = HaltNote();
            strMessage = "Stopped by the operator: " + HowFar(run.Done(), run.total) + "." + note;
            return StreamEnd::Stopped;
        }
        if (!SendWhatFits(run)) break;
        if (run.AllAnswered()) return FinishStream(run, stop, pfnProgress, strMessage, pStats);
        if (!ReadAnswer(run) || !WatchProgress(run)) break;
        run.Report(pfnProgress);
    }
    if (!run.bHalt) {
        strMessage = run.strFault;
    } else {
        const std::string note = HaltNote();
        strMessage = run.strFault + " The job stopped: " + HowFar(run.Done(), run.total) + "." + note;
    }
    return StreamEnd::Failed;
}

std::string GrblSession::HaltNote() {
    const std::string note = Halt();
    return note.empty() ? "" : " " + note;
}

bool GrblSession::SendWhatFits(StreamRun& run) {
    std::string out;
    run.SampleFill(Clock::now());
    // Leaving check mode resets the controller: nothing goes out until it has greeted
    // again, or it would be lost in the reset.
    const bool resetting = m_bAwaitReset && MsSince(m_tDisabled) < 2000;
    // A line not yet written (its block is still being written) waits for the next call;
    // while the operator pauses the job nothing goes out.
    while (!resetting && !OperatorPause() && run.lines.HasLine()) {
        const std::string_view line = run.lines.Line();
        if (run.bCheckMode && IsSettingWrite(line)) {  // refused in check mode; the dry run checks the G-code
            ++run.skipped;
            ++run.sentLines;
            run.lines.Next();
            continue;
        }
        if (!run.streamer.Fits(line))
            return run.Fault("Line " + std::to_string(run.sentLines + 1) + " is longer than the controller accepts.");
        if (!run.streamer.CanSend(line)) break;
        run.streamer.Sent(line);
        run.window.push_back({std::string(line), DwellMs(line)});
        run.dwellInFlight += run.window.back().nDwellMs;
        out.append(line);
        out += '\n';
        ++run.sentLines;
        run.lines.Next();
    }
    if (!out.empty()) {
        std::string strError;
        if (!m_transport->Write(out, kWriteTimeoutMs, strError)) return run.Fault(m_strName + ": " + strError);
        run.bytesSent += out.size();
    }
    if (const std::string why = run.lines.Error(); !why.empty()) return run.Fault(why);
    if (run.lines.AtEnd() && run.fillSeconds < 0)
        run.fillSeconds = std::chrono::duration<double>(run.lastFillSample - run.start).count();
    return true;
}

bool GrblSession::ReadAnswer(StreamRun& run) {
    std::string line, strError;
    const int r = ReadLine(line, 20, strError);
    run.SampleFill(Clock::now());
    if (r < 0) return run.Fault(m_strName + ": " + strError);
    if (r == 0) return true;
    switch (run.streamer.OnLine(line)) {
        case GrblStreamer::Answer::Ok:
            run.Answered();
            m_nStreamDone = run.Done();
            return true;
        case GrblStreamer::Answer::Error: {
            const std::string refused = run.window.empty() ? std::string() : run.window.front().line;
            return run.Fault("The controller refused line " + std::to_string(run.streamer.Answered() + run.skipped) +
                             " (\"" + refused + "\"): " + DescribeAnswer(line) + ".");
        }
        case GrblStreamer::Answer::Unsolicited:
            return run.Fault("The controller on " + m_strName + " answered a line that was never sent (\"" + line +
                             "\" with nothing waiting); its answers cannot be trusted.");
        case GrblStreamer::Answer::Alarm:
            return run.Fault("The controller raised " + DescribeAnswer(line) + ".");
        case GrblStreamer::Answer::Reset:
            // Leaving check mode ($C again) resets the controller on purpose.
            if (MsSince(m_tDisabled) < 2000) {
                if (!run.window.empty() && run.window.front().line == "$C") {
                    run.streamer.OnLine("ok");
                    run.Answered();
                }
                return true;
            }
            return run.Fault("The controller on " + m_strName + " reset itself during the job: " +
                                 HowFar(run.Done(), run.total) + ".",
                             false);
        case GrblStreamer::Answer::Status: {
            const std::string problem = StateProblem(MsSince(m_tPaused));
            return problem.empty() || run.Fault(problem);
        }
        case GrblStreamer::Answer::Other:
            if (!IsPrintable(line) && ++m_nGarbage > 20)
                return run.Fault("The controller on " + m_strName + " answers with unreadable data.");
            return true;
    }
    return true;
}

bool GrblSession::WatchProgress(StreamRun& run) {
    std::string strError;
    if (!Poll(kPollMs, strError)) return run.Fault(m_strName + ": " + strError);
    // Answers owed and nothing happening: the controller is gone. A dwell in flight
    // holds its answer back, a feed hold or open door pauses the job.
    const bool paused = (m_bHasStatus && IsPause(m_status.strState)) || OperatorPause();
    if (!paused && run.streamer.PendingLines() > 0 && MsSinceProgress() > m_profile.nAnswerTimeoutMs + run.dwellInFlight)
        return run.Fault("The controller on " + m_strName + " stopped answering (nothing for " +
                         Seconds(m_profile.nAnswerTimeoutMs) + ").");
    return true;
}

StreamEnd GrblSession::FinishStream(StreamRun& run, const std::atomic<bool>& stop,
                                    const std::function<void(uint64_t, uint64_t)>& pfnProgress, std::string& strMessage,
                                    StreamStats* pStats) {
    if (pStats != nullptr) {
        pStats->dSeconds = std::chrono::duration<double>(Clock::now() - run.start).count();
        pStats->nBytes = run.bytesSent;
        pStats->dAverageFill = run.fillSeconds > 0 ? run.fillIntegral / run.fillSeconds / static_cast<double>(run.nBuffer) : 0;
    }
    if (run.reported != run.total) pfnProgress(run.total, run.total);
    std::string strError;
    m_nStreamDone = run.total;
    if (WaitIdle(strError, &stop)) {
        m_nExecuted = run.total;
        return StreamEnd::Finished;
    }
    const bool bStopped = stop.load() || Aborted();
    const std::string note = HaltNote();
    if (bStopped) {
        strMessage = "Stopped by the operator: all " + std::to_string(run.total) +
                     " lines were sent, the last moves were cut short." + note;
        return StreamEnd::Stopped;
    }
    strMessage = strError + " The job stopped: " + HowFar(run.total, run.total) + ", the last moves may be cut short." +
                 note;
    return StreamEnd::Failed;
}

}  // namespace dravikon
