#include "link/grbl_session.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <thread>

#include "link/grbl_streamer.h"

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
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(ms) / 1000.0);
    return buf;
}

// Milliseconds a "G4 P<seconds>" line dwells, 0 for any other line.
int64_t DwellMs(std::string_view line) {
    size_t g = line.find("G4");
    if (g == std::string_view::npos || (g + 2 < line.size() && std::isdigit(static_cast<unsigned char>(line[g + 2]))))
        return 0;
    const size_t p = line.find('P', g);
    if (p == std::string_view::npos) return 0;
    const double s = std::atof(std::string(line.substr(p + 1)).c_str());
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
    std::string line, err;
    const auto start = Clock::now();
    while (MsSince(start) < nMs && ReadLine(line, 20, err) == 1) {}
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
        if (!st.bHasWco && m_bHasStatus) std::copy(m_status.wco, m_status.wco + 6, st.wco);
        m_status = st;
        m_bHasStatus = true;
        ++m_nReports;
        if (st.nAxes > 0 && st.nAxes != m_info.nAxes) {
            m_info.nAxes = std::min(st.nAxes, 6);
            m_info.strAxes = std::string("XYZABC").substr(0, static_cast<size_t>(m_info.nAxes));
        }
        if (m_observer && m_bGreeted) m_observer(*this);
        return;
    }
    m_tProgress = Clock::now();
    if (line.rfind("ALARM:", 0) == 0) {
        m_nLastAlarm = std::atoi(line.c_str() + 6);
        if (m_observer && m_bGreeted) m_observer(*this);
    } else if (line.rfind("[MSG:", 0) == 0 && line.size() > 6) {
        m_strMessage = line.substr(5, line.size() - 6);
        if (m_strMessage == "Disabled") {
            m_tDisabled = Clock::now();
            m_bAwaitReset = true;
        }
    } else if (IsBanner(line)) {
        m_bAwaitReset = false;
    }
}

int GrblSession::ReadLine(std::string& line, int nTimeoutMs, std::string& err) {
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
        const int n = m_transport->Read(buf, sizeof buf, left, err);
        if (n < 0) return -1;
        m_nBytesIn += static_cast<uint64_t>(n);
        m_buffer.append(buf, static_cast<size_t>(n));
        if (n == 0 && MsSince(start) >= nTimeoutMs) return 0;
    }
}

bool GrblSession::SendRealtime(char c, std::string& err) {
    return m_transport->Write(std::string_view(&c, 1), kWriteTimeoutMs, err);
}

bool GrblSession::Poll(int nEveryMs, std::string& err) {
    if (MsSince(m_tPoll) < nEveryMs) return true;
    m_tPoll = Clock::now();
    ++m_nPolls;
    return SendRealtime('?', err);
}

uint64_t GrblSession::ReportsOwed() const { return m_nPolls > m_nReports ? m_nPolls - m_nReports : 0; }

bool GrblSession::JogCancel(std::string& err) { return SendRealtime('\x85', err); }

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
    std::string err;
    std::string note;
    const int bound = std::min(DecelerationMs() + kHoldMarginMs, kMaxHoldWaitMs);
    if (!SendRealtime('!', err)) return "";
    // Wait for the hold to complete: resetting a moving machine loses its position (ALARM:3).
    // Only reports asked for after the hold count: those already on their way are older.
    const uint64_t freshFrom = m_nReports + ReportsOwed();
    const auto start = Clock::now();
    m_tPoll = Clock::now() - std::chrono::seconds(1);
    bool settled = false;
    bool moving = true;
    while (MsSince(start) < bound) {
        if (!Poll(kHoldPollMs, err)) return "";
        std::string line;
        const int r = ReadLine(line, kHoldPollMs, err);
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
    SendRealtime('\x18', err);
    // Drain the reset banner so that the next session starts clean.
    std::string line;
    const auto reset = Clock::now();
    while (MsSince(reset) < kResetDrainMs && ReadLine(line, 50, err) >= 0) {
        if (IsBanner(line)) break;
    }
    // What follows the banner right away ([MSG:...] of an alarm) belongs to the reset.
    Drain(100);
    return note;
}

bool GrblSession::Connect(std::string& err, Greeting purpose) {
    const auto start = Clock::now();
    m_tPoll = Clock::now() - std::chrono::seconds(1);
    while (MsSince(start) < m_profile.nConnectTimeoutMs && !Aborted()) {
        if (!Poll(250, err)) {
            err = m_strName + ": " + err;
            return false;
        }
        std::string line;
        const int r = ReadLine(line, 50, err);
        if (r < 0) {
            err = m_strName + ": " + err;
            return false;
        }
        if (r == 0) continue;
        Status st;
        if (!ParseStatus(line, st)) {
            if (!IsPrintable(line)) ++m_nGarbage;
            continue;
        }
        const std::string& s = st.strState;
        const std::string who = "The controller on " + m_strName;
        if (s == "Alarm" || s == "Door" || s == "Sleep" || s == "Hold") Greeted();  // the refusal's state is news
        if (purpose != Greeting::Watch) {
            if (s == "Alarm" && purpose != Greeting::Recovery) {
                err = who + " is in alarm state; unlock it ($X) or home it ($H) before sending a job.";
                return false;
            }
            if (s == "Door") {
                err = who + " reports its safety door open; close it first.";
                return false;
            }
            if (s == "Sleep") {
                err = who + " is asleep; reset it before use.";
                return false;
            }
            if (s == "Hold") {
                err = who + " is in feed hold with motion left over; resume it (cycle start) or reset it first.";
                return false;
            }
        }
        // Swallow whatever else the greeting brought, then read the settings the link
        // relies on (they bound the stop); a controller that cannot list them now
        // (running, or not GRBL) is used without them.
        Drain(100);
        if (s == "Idle" || s == "Alarm" || s == "Check") {
            std::vector<std::string> lines;
            std::string ignored;
            if (Command("$$", ignored, &lines))
                for (const std::string& l : lines) ParseSetting(l, m_info);
        }
        Greeted();
        return true;
    }
    if (Aborted()) {
        err = "The connection to " + m_strName + " was closed.";
    } else if (m_nBytesIn > 0) {
        err = "The device on " + m_strName + " answers, but not as a GRBL controller (check the port and the baud rate " +
              std::to_string(m_profile.nBaud) + ").";
    } else {
        err = "No controller answers on " + m_strName + " (waited " + Seconds(m_profile.nConnectTimeoutMs) + ").";
    }
    return false;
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
    if (s == "Hold" && nPausedMs > m_profile.nPauseTimeoutMs)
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

bool GrblSession::Command(const std::string& cmd, std::string& err, std::vector<std::string>* pInfo, int nQuietMs) {
    const int quiet = nQuietMs > 0 ? nQuietMs : m_profile.nAnswerTimeoutMs;
    if (!m_transport->Write(cmd + "\n", kWriteTimeoutMs, err)) {
        err = m_strName + ": " + err;
        return false;
    }
    m_tProgress = Clock::now();
    for (;;) {
        std::string line;
        const int r = ReadLine(line, 50, err);
        if (r < 0) {
            err = m_strName + ": " + err;
            return false;
        }
        if (r == 1) {
            if (line == "ok") return true;
            if (line.rfind("error:", 0) == 0 || line.rfind("ALARM:", 0) == 0) {
                err = "The controller refused \"" + cmd + "\": " + AnswerInWords(line) + ".";
                return false;
            }
            if (IsBanner(line)) {
                err = "The controller on " + m_strName + " reset itself while running \"" + cmd + "\".";
                return false;
            }
            if (pInfo != nullptr && line.front() != '<') pInfo->push_back(line);
        }
        if (Aborted()) {
            err = "The connection to " + m_strName + " was closed.";
            return false;
        }
        if (!Poll(kPollMs, err)) return false;
        if (MsSinceProgress() > quiet &&
            !(m_bHasStatus && IsPause(m_status.strState) && MsSince(m_tPaused) <= m_profile.nPauseTimeoutMs)) {
            const std::string problem = StateProblem(MsSince(m_tPaused));
            err = !problem.empty() ? problem
                                   : "The controller on " + m_strName + " did not answer \"" + cmd + "\" within " +
                                         Seconds(quiet) + ".";
            return false;
        }
    }
}

bool GrblSession::QueryStatus(Status& st, std::string& err, int nTimeoutMs) {
    const int timeout = nTimeoutMs > 0 ? nTimeoutMs : m_profile.nAnswerTimeoutMs;
    m_tPoll = Clock::now() - std::chrono::seconds(1);
    const auto start = Clock::now();
    while (MsSince(start) < timeout && !Aborted()) {
        if (!Poll(500, err)) return false;
        std::string line;
        const int r = ReadLine(line, 50, err);
        if (r < 0) return false;
        if (r == 1 && ParseStatus(line, st)) return true;
    }
    err = "The controller on " + m_strName + " sends no status report.";
    return false;
}

bool GrblSession::WaitIdle(std::string& err, const std::atomic<bool>* pStop) {
    m_tProgress = Clock::now();
    const uint64_t freshFrom = m_nReports + ReportsOwed();  // reports asked for after the wait began
    m_tPoll = Clock::now() - std::chrono::seconds(1);
    bool fresh = false;
    for (;;) {
        if ((pStop != nullptr && pStop->load()) || Aborted()) return false;
        if (!Poll(kPollMs, err)) return false;
        std::string line;
        const int r = ReadLine(line, 50, err);
        if (r < 0) {
            err = m_strName + ": " + err;
            return false;
        }
        if (r == 1) {
            Status st;
            if (ParseStatus(line, st) && m_nReports > freshFrom) {
                fresh = true;
                if (st.strState == "Idle" || st.strState == "Check") return true;
                const std::string problem = StateProblem(MsSince(m_tPaused));
                if (!problem.empty()) {
                    err = problem;
                    return false;
                }
            } else if (line.rfind("ALARM:", 0) == 0) {
                err = "The controller on " + m_strName + " raised " + AnswerInWords(line) + ".";
                return false;
            } else if (line == "ok" || line.rfind("error:", 0) == 0) {
                err = "The controller on " + m_strName + " answered a line that was never sent (\"" + line +
                      "\"); its answers cannot be trusted.";
                return false;
            } else if (IsBanner(line) && MsSince(m_tDisabled) >= 2000) {  // leaving check mode resets on purpose
                err = "The controller on " + m_strName + " reset itself before the machine came to rest.";
                return false;
            }
        }
        const bool paused = fresh && IsPause(m_status.strState);
        if (!paused && MsSinceProgress() > m_profile.nAnswerTimeoutMs) {
            err = "The controller on " + m_strName +
                  (fresh ? " reports " + m_status.strState + " but nothing changes" : std::string(" stopped answering")) +
                  " (waited " + Seconds(m_profile.nAnswerTimeoutMs) + ").";
            return false;
        }
    }
}

StreamEnd GrblSession::Stream(const Program& program, const std::atomic<bool>& stop,
                              const std::function<void(uint64_t, uint64_t)>& progress, std::string& msg,
                              StreamStats* pStats) {
    const uint64_t total = program.LineCount();
    GrblStreamer streamer;
    ProgramCursor cursor(program);
    uint64_t sentLines = 0;
    uint64_t skipped = 0;  // settings writes left out in check mode
    std::string err;
    std::string outBuf;
    struct InFlight {
        std::string line;    // for naming a refused line
        int64_t nDwellMs;    // a dwell holds its answer back this long
    };
    std::deque<InFlight> window;
    int64_t dwellInFlight = 0;
    const bool checkMode = m_bHasStatus && m_status.strState == "Check";
    const auto start = Clock::now();
    m_tProgress = Clock::now();
    m_tPoll = Clock::now();
    auto lastProgress = Clock::now() - std::chrono::seconds(1);
    // The fill is averaged over time while lines remain to be sent: the drain after
    // the last line went out says nothing about how full the streamer keeps the buffer.
    auto lastFillSample = start;
    double fillIntegral = 0;
    double fillSeconds = -1;  // set when the last line went out
    auto sampleFill = [&](Clock::time_point now) {
        if (fillSeconds >= 0) return;
        fillIntegral += static_cast<double>(streamer.InFlightBytes()) *
                        std::chrono::duration<double>(now - lastFillSample).count();
        lastFillSample = now;
    };
    uint64_t bytesSent = 0;
    uint64_t reported = UINT64_MAX;
    auto done = [&] { return streamer.Completed() + skipped; };

    auto fail = [&](const std::string& why) {
        const std::string note = Halt();
        msg = why + " The job stopped: " + HowFar(done(), total) + "." + (note.empty() ? "" : " " + note);
        return StreamEnd::Failed;
    };

    while (true) {
        if (stop.load() || Aborted()) {
            const std::string note = Halt();
            msg = "Stopped by the operator: " + HowFar(done(), total) + "." + (note.empty() ? "" : " " + note);
            return StreamEnd::Stopped;
        }
        // Send what fits. Leaving check mode resets the controller: nothing goes out
        // until it has greeted again, or it would be lost in the reset.
        outBuf.clear();
        sampleFill(Clock::now());
        const bool resetting = m_bAwaitReset && MsSince(m_tDisabled) < 2000;
        while (!cursor.AtEnd() && !resetting) {
            const std::string_view line = cursor.Line();
            if (checkMode && IsSettingWrite(line)) {  // refused in check mode; the dry run checks the G-code
                ++skipped;
                ++sentLines;
                cursor.Next();
                continue;
            }
            if (!streamer.Fits(line)) {
                return fail("Line " + std::to_string(sentLines + 1) + " is longer than the controller accepts.");
            }
            if (!streamer.CanSend(line)) break;
            streamer.Sent(line);
            window.push_back({std::string(line), DwellMs(line)});
            dwellInFlight += window.back().nDwellMs;
            outBuf.append(line);
            outBuf += '\n';
            ++sentLines;
            cursor.Next();
        }
        if (!outBuf.empty()) {
            if (!m_transport->Write(outBuf, kWriteTimeoutMs, err)) return fail(m_strName + ": " + err);
            bytesSent += outBuf.size();
        }
        if (cursor.AtEnd() && fillSeconds < 0) fillSeconds = std::chrono::duration<double>(lastFillSample - start).count();
        if (cursor.AtEnd() && streamer.PendingLines() == 0) break;

        std::string line;
        const int r = ReadLine(line, 20, err);
        const auto now = Clock::now();
        sampleFill(now);
        if (r < 0) return fail(m_strName + ": " + err);
        if (r == 1) {
            auto answered = [&] {
                if (window.empty()) return;
                dwellInFlight -= window.front().nDwellMs;
                window.pop_front();
            };
            switch (streamer.OnLine(line)) {
                case GrblStreamer::Answer::Ok:
                    answered();
                    break;
                case GrblStreamer::Answer::Error: {
                    const std::string refused = window.empty() ? std::string() : window.front().line;
                    return fail("The controller refused line " + std::to_string(streamer.Answered() + skipped) +
                                " (\"" + refused + "\"): " + DescribeAnswer(line) + ".");
                }
                case GrblStreamer::Answer::Unsolicited:
                    return fail("The controller on " + m_strName + " answered a line that was never sent (\"" + line +
                                "\" with nothing waiting); its answers cannot be trusted.");
                case GrblStreamer::Answer::Alarm:
                    return fail("The controller raised " + DescribeAnswer(line) + ".");
                case GrblStreamer::Answer::Reset:
                    // Leaving check mode ($C again) resets the controller on purpose.
                    if (MsSince(m_tDisabled) < 2000) {
                        if (!window.empty() && window.front().line == "$C") {
                            streamer.OnLine("ok");
                            answered();
                        }
                        break;
                    }
                    msg = "The controller on " + m_strName + " reset itself during the job: " + HowFar(done(), total) +
                          ".";
                    return StreamEnd::Failed;
                case GrblStreamer::Answer::Status: {
                    const std::string problem = StateProblem(MsSince(m_tPaused));
                    if (!problem.empty()) return fail(problem);
                    break;
                }
                case GrblStreamer::Answer::Other:
                    if (!IsPrintable(line) && ++m_nGarbage > 20)
                        return fail("The controller on " + m_strName + " answers with unreadable data.");
                    break;
            }
        }
        if (!Poll(kPollMs, err)) return fail(m_strName + ": " + err);
        // Answers owed and nothing happening: the controller is gone. A dwell in
        // flight holds its answer back, a feed hold or open door pauses the job.
        const bool paused = m_bHasStatus && IsPause(m_status.strState);
        if (!paused && streamer.PendingLines() > 0 &&
            MsSinceProgress() > m_profile.nAnswerTimeoutMs + dwellInFlight) {
            return fail("The controller on " + m_strName + " stopped answering (nothing for " +
                        Seconds(m_profile.nAnswerTimeoutMs) + ").");
        }
        if (done() != reported && (MsSince(lastProgress) >= 100 || done() == total)) {
            progress(done(), total);
            reported = done();
            lastProgress = Clock::now();
        }
    }
    if (pStats != nullptr) {
        pStats->dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        pStats->nBytes = bytesSent;
        pStats->dAverageFill = fillSeconds > 0 ? fillIntegral / fillSeconds / 128.0 : 0;
    }
    if (reported != total) progress(total, total);
    if (!WaitIdle(err, &stop)) {
        if (stop.load() || Aborted()) {
            const std::string note = Halt();
            msg = "Stopped by the operator: all " + std::to_string(total) + " lines were sent, the last moves were cut short." +
                  (note.empty() ? "" : " " + note);
            return StreamEnd::Stopped;
        }
        const std::string note = Halt();
        msg = err + " The job stopped: " + HowFar(total, total) + ", the last moves may be cut short." +
              (note.empty() ? "" : " " + note);
        return StreamEnd::Failed;
    }
    return StreamEnd::Finished;
}

}  // namespace dravikon
