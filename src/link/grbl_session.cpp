#include "link/grbl_session.h"

#include <chrono>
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
constexpr int kPollMs = 500;

bool IsPrintable(const std::string& s) {
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t') return false;
        if (u >= 0x7f) return false;
    }
    return true;
}

std::string HowFar(uint64_t done, uint64_t total) {
    return std::to_string(done) + " of " + std::to_string(total) + " lines were done";
}

}  // namespace

GrblSession::GrblSession(std::unique_ptr<Transport> transport, const MachineProfile& profile, std::string strName)
    : m_transport(std::move(transport)), m_profile(profile), m_strName(std::move(strName)) {}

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
            return 1;
        }
        const int left = nTimeoutMs - static_cast<int>(MsSince(start));
        if (left <= 0) return 0;
        char buf[512];
        const int n = m_transport->Read(buf, sizeof buf, left, err);
        if (n < 0) return -1;
        m_buffer.append(buf, static_cast<size_t>(n));
    }
}

bool GrblSession::SendRealtime(char c, std::string& err) {
    return m_transport->Write(std::string_view(&c, 1), kWriteTimeoutMs, err);
}

void GrblSession::Halt() {
    std::string err;
    if (SendRealtime('!', err)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SendRealtime('\x18', err);
    }
    // Drain the reset banner briefly so that the next session starts clean.
    std::string line;
    const auto start = Clock::now();
    while (MsSince(start) < 300 && ReadLine(line, 50, err) >= 0) {
        if (line.rfind("Grbl", 0) == 0) break;
    }
}

bool GrblSession::Connect(std::string& err) {
    const auto start = Clock::now();
    Status st;
    bool gotBytes = false;
    auto lastPoll = Clock::now() - std::chrono::seconds(1);
    while (MsSince(start) < m_profile.nConnectTimeoutMs) {
        if (MsSince(lastPoll) >= 250) {
            if (!SendRealtime('?', err)) {
                err = m_strName + ": " + err;
                return false;
            }
            lastPoll = Clock::now();
        }
        std::string line;
        const int r = ReadLine(line, 50, err);
        if (r < 0) {
            err = m_strName + ": " + err;
            return false;
        }
        if (r == 0) continue;
        gotBytes = true;
        if (ParseStatus(line, st)) {
            if (st.strState == "Alarm") {
                err = "The controller on " + m_strName +
                      " is in alarm state; unlock it ($X) or home it ($H) before sending a job.";
                return false;
            }
            if (st.strState.rfind("Door", 0) == 0) {
                err = "The controller on " + m_strName + " reports its safety door open.";
                return false;
            }
            if (st.strState.rfind("Hold", 0) == 0) SendRealtime('~', err);
            // Swallow whatever else the greeting brought.
            while (ReadLine(line, 30, err) == 1) {}
            return true;
        }
        if (!IsPrintable(line)) ++m_nGarbage;
    }
    if (gotBytes)
        err = "The device on " + m_strName + " answers, but not as a GRBL controller (check the port and the baud rate " +
              std::to_string(m_profile.nBaud) + ").";
    else
        err = "No controller answers on " + m_strName + " (waited " +
              std::to_string(m_profile.nConnectTimeoutMs / 1000.0).substr(0, 3) + " s).";
    return false;
}

bool GrblSession::Command(const std::string& cmd, std::string& err, std::vector<std::string>* pInfo) {
    if (!m_transport->Write(cmd + "\n", kWriteTimeoutMs, err)) {
        err = m_strName + ": " + err;
        return false;
    }
    auto lastAnswer = Clock::now();
    auto lastPoll = Clock::now();
    for (;;) {
        std::string line;
        const int r = ReadLine(line, 50, err);
        if (r < 0) {
            err = m_strName + ": " + err;
            return false;
        }
        if (r == 1) {
            Status st;
            if (ParseStatus(line, st) && st.strState != "Idle") lastAnswer = Clock::now();  // busy, not gone
            if (line == "ok") return true;
            if (line.rfind("error:", 0) == 0 || line.rfind("ALARM:", 0) == 0) {
                err = "The controller refused \"" + cmd + "\": " + DescribeAnswer(line) + ".";
                return false;
            }
            if (line.rfind("Grbl", 0) == 0) {
                err = "The controller on " + m_strName + " reset itself while running \"" + cmd + "\".";
                return false;
            }
            if (pInfo != nullptr && line.front() == '[') pInfo->push_back(line);
        }
        if (MsSince(lastPoll) >= kPollMs) {
            if (!SendRealtime('?', err)) return false;
            lastPoll = Clock::now();
        }
        if (MsSince(lastAnswer) > m_profile.nAnswerTimeoutMs) {
            err = "The controller on " + m_strName + " did not answer \"" + cmd + "\" within " +
                  std::to_string(m_profile.nAnswerTimeoutMs / 1000) + " s.";
            return false;
        }
    }
}

bool GrblSession::QueryStatus(Status& st, std::string& err) {
    if (!SendRealtime('?', err)) return false;
    const auto start = Clock::now();
    while (MsSince(start) < m_profile.nAnswerTimeoutMs) {
        std::string line;
        const int r = ReadLine(line, 50, err);
        if (r < 0) return false;
        if (r == 1 && ParseStatus(line, st)) return true;
        if (r == 0 && MsSince(start) % 1000 < 50) SendRealtime('?', err);
    }
    err = "The controller on " + m_strName + " sends no status report.";
    return false;
}

bool GrblSession::WaitIdle(std::string& err, const std::atomic<bool>* pStop) {
    auto lastAnswer = Clock::now();
    for (;;) {
        if (pStop != nullptr && pStop->load()) return false;
        if (!SendRealtime('?', err)) return false;
        const auto asked = Clock::now();
        while (MsSince(asked) < 200) {
            std::string line;
            const int r = ReadLine(line, 50, err);
            if (r < 0) return false;
            Status st;
            if (r == 1 && ParseStatus(line, st)) {
                lastAnswer = Clock::now();
                if (st.strState == "Idle") return true;
                if (st.strState == "Alarm") {
                    err = "The controller on " + m_strName + " went into alarm.";
                    return false;
                }
            } else if (r == 1 && line.rfind("ALARM:", 0) == 0) {
                err = "The controller on " + m_strName + " raised " + DescribeAnswer(line) + ".";
                return false;
            }
        }
        if (MsSince(lastAnswer) > m_profile.nAnswerTimeoutMs) {
            err = "The controller on " + m_strName + " stopped answering.";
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
    std::string err;
    std::string outBuf;
    std::string lastSent;  // only for error messages
    std::vector<std::string> window;  // lines in flight, for naming the refused one
    const auto start = Clock::now();
    auto lastAnswer = Clock::now();
    auto lastPoll = Clock::now();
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

    auto fail = [&](const std::string& why) {
        Halt();
        msg = why + " The job stopped: " + HowFar(streamer.Completed(), total) + ".";
        return StreamEnd::Failed;
    };

    while (true) {
        if (stop.load()) {
            Halt();
            msg = "Stopped by the operator: " + HowFar(streamer.Completed(), total) + ".";
            return StreamEnd::Stopped;
        }
        // Send what fits.
        outBuf.clear();
        sampleFill(Clock::now());
        while (!cursor.AtEnd()) {
            const std::string_view line = cursor.Line();
            if (!streamer.Fits(line)) {
                return fail("Line " + std::to_string(sentLines + 1) + " is longer than the controller accepts.");
            }
            if (!streamer.CanSend(line)) break;
            streamer.Sent(line);
            window.emplace_back(line);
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
            switch (streamer.OnLine(line)) {
                case GrblStreamer::Answer::Ok:
                    lastAnswer = now;
                    if (!window.empty()) window.erase(window.begin());
                    break;
                case GrblStreamer::Answer::Error: {
                    const std::string refused = window.empty() ? std::string() : window.front();
                    return fail("The controller refused line " + std::to_string(streamer.Answered()) + " (\"" +
                                refused + "\"): " + DescribeAnswer(line) + ".");
                }
                case GrblStreamer::Answer::Alarm:
                    return fail("The controller raised " + DescribeAnswer(line) + ".");
                case GrblStreamer::Answer::Reset:
                    msg = "The controller on " + m_strName + " reset itself during the job: " +
                          HowFar(streamer.Completed(), total) + ".";
                    return StreamEnd::Failed;
                case GrblStreamer::Answer::Status: {
                    // A busy machine holds back its answers; an idle one that owes
                    // answers has lost them.
                    Status st;
                    if (ParseStatus(line, st) && st.strState != "Idle") lastAnswer = now;
                    break;
                }
                case GrblStreamer::Answer::Other:
                    if (!IsPrintable(line) && ++m_nGarbage > 20)
                        return fail("The controller on " + m_strName + " answers with unreadable data.");
                    break;
            }
        }
        if (MsSince(lastPoll) >= kPollMs && MsSince(lastAnswer) >= kPollMs) {
            if (!SendRealtime('?', err)) return fail(m_strName + ": " + err);
            lastPoll = Clock::now();
        }
        if (MsSince(lastAnswer) > m_profile.nAnswerTimeoutMs) {
            return fail("The controller on " + m_strName + " stopped answering (nothing for " +
                        std::to_string(m_profile.nAnswerTimeoutMs / 1000) + " s).");
        }
        const uint64_t done = streamer.Completed();
        if (done != reported && (MsSince(lastProgress) >= 100 || done == total)) {
            progress(done, total);
            reported = done;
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
        if (stop.load()) {
            Halt();
            msg = "Stopped by the operator: all " + std::to_string(total) + " lines were sent, the last moves were cut short.";
            return StreamEnd::Stopped;
        }
        msg = err + " All " + std::to_string(total) + " lines had been accepted.";
        return StreamEnd::Failed;
    }
    return StreamEnd::Finished;
}

}  // namespace dravikon
