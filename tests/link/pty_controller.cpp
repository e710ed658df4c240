#include "link/pty_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "layout/number_text.h"

namespace {
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
constexpr const char* kBanner = "\r\nGrbl 1.1h ['$' for help]\r\n";
}  // namespace

const char* const PtyController::kStockSettings =
    "$0=10\r\n$1=25\r\n$10=1\r\n$22=0\r\n$30=1000\r\n$32=0\r\n$110=500.000\r\n$111=500.000\r\n$112=500.000\r\n"
    "$120=10.000\r\n$121=10.000\r\n$122=10.000\r\n$130=200.000\r\n$131=200.000\r\n$132=200.000\r\n";

PtyController::PtyController(Responder responder, int nAnswerDelayMs)
    : m_responder(std::move(responder)), m_nDelayMs(nAnswerDelayMs), m_settings(kStockSettings) {
    termios tio{};
    cfmakeraw(&tio);
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, &tio, nullptr) != 0) throw std::runtime_error("openpty failed");
    m_strSlave = name;
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_thread = std::thread([this] { Run(); });
}

PtyController::~PtyController() {
    m_bQuit = true;
    m_thread.join();
    if (m_master >= 0) close(m_master);
    if (m_slave >= 0) close(m_slave);
}

void PtyController::SetStatusReply(const std::string& s) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = s;
}

void PtyController::SetFirmware(const Firmware& fw) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bFirmware = true;
    m_fw = fw;
    m_strState = fw.strState;
}

void PtyController::SetSettings(const std::string& s) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = s;
}

std::string PtyController::State() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strState;
}

std::string PtyController::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::string PtyController::ReceivedLines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

bool PtyController::WaitForLines(const std::function<bool(const std::string&)>& ready, int nTimeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_linesCv.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [&] { return ready(m_lines); });
}

void PtyController::Disconnect() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_master >= 0) close(m_master);
    if (m_slave >= 0) close(m_slave);
    m_master = m_slave = -1;
}

void PtyController::Write(const std::string& s) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nAlarmAt == 0 && s.find("ALARM:") != std::string::npos) m_nAlarmAt = NowMs();
    if (m_master >= 0) {
        ssize_t w = write(m_master, s.data(), s.size());
        (void)w;
    }
}

std::string PtyController::StatusLocked(long long now) {
    if (m_bJog) {
        const bool jogging = m_dJogQueue != 0;
        return std::string("<") + (jogging ? "Jog" : "Idle") + "|MPos:" + FormatNumber(m_dX, 3) + ",0.000,0.000|FS:" +
               FormatNumber(jogging ? m_dJogRate : 0.0, 0) + ",0>\r\n";
    }
    if (!m_bFirmware) return m_status;
    const bool moving = m_strState == "Run" || m_strState == "Hold:1";
    std::string pos;
    for (int a = 0; a < m_fw.nAxes; ++a) {
        if (a > 0) pos += ',';
        pos += FormatNumber(a == 0 ? m_dX : 0.0, 3);
    }
    (void)now;
    return "<" + m_strState + "|MPos:" + pos + "|FS:" + (moving ? "1200,500" : "0,0") + ">\r\n";
}

std::vector<long long> PtyController::ArrivalsMs(char c) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<long long> v;
    for (const auto& [b, ms] : m_realtime)
        if (b == c) v.push_back(ms);
    return v;
}

long long PtyController::LastLineMs(const std::string& strPrefix) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    long long at = -1;
    size_t begin = 0;
    for (size_t i = 0; i < m_lineTimes.size(); ++i) {
        const size_t end = m_lines.find('\n', begin);
        if (end == std::string::npos) break;
        if (m_lines.compare(begin, strPrefix.size(), strPrefix) == 0) at = m_lineTimes[i];
        begin = end + 1;
    }
    return at;
}

void PtyController::SetJogMotion(double dMaxRate) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bJog = true;
    m_dJogMaxRate = dMaxRate;
}

double PtyController::JogQueuedMm() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const_cast<PtyController*>(this)->TickJogLocked(NowMs());
    return std::abs(m_dJogQueue);
}

double PtyController::JogQueuedSeconds() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const_cast<PtyController*>(this)->TickJogLocked(NowMs());
    return m_dJogRate > 0 ? std::abs(m_dJogQueue) / (m_dJogRate / 60.0) : 0.0;
}

double PtyController::JogPosition() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const_cast<PtyController*>(this)->TickJogLocked(NowMs());
    return m_dX;
}

long long PtyController::LastMotionMs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const_cast<PtyController*>(this)->TickJogLocked(NowMs());
    return m_nLastMotion;
}

void PtyController::TickJogLocked(long long now) {
    const long long dt = m_nJogTick == 0 ? 0 : now - m_nJogTick;
    if (m_bJog && m_dJogQueue != 0 && dt > 0) {
        const double run = std::min(std::abs(m_dJogQueue), m_dJogRate / 60.0 * static_cast<double>(dt) / 1000.0);
        const double sign = m_dJogQueue > 0 ? 1.0 : -1.0;
        m_dX += sign * run;
        m_dJogQueue -= sign * run;
        if (std::abs(m_dJogQueue) < 1e-9) m_dJogQueue = 0;
        m_nLastMotion = now;
    }
    m_nJogTick = now;
}

long long PtyController::FirstArrivalMs(char c) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [b, ms] : m_realtime)
        if (b == c) return ms;
    return -1;
}

void PtyController::RealtimeLocked(char c, long long now, std::string& out) {
    if (c == '?') {
        const bool homing = std::any_of(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.line == "$H"; });
        if (!(m_bFirmware && m_fw.bSilentWhileHoming && homing)) out += StatusLocked(now);
    } else if (c == '!') {
        m_bHold = true;
        if (m_bFirmware && m_strState == "Run") {
            m_strState = "Hold:1";
            m_nHoldStart = now;
            m_nHoldDone = m_fw.nDecelMs < 0 ? -1 : now + m_fw.nDecelMs;
        } else if (m_bFirmware && m_strState == "Idle") {
            m_strState = "Hold:0";
            m_nHoldStart = now;
        }
    } else if (c == '~') {
        if (m_bFirmware && m_strState.rfind("Hold", 0) == 0) {
            const long long held = now - m_nHoldStart;
            for (Pending& p : m_pending) p.due += held;
            m_nMotionEnd += held;
            m_strState = "Run";
        }
    } else if (c == '\x85') {
        m_dJogQueue = 0;  // jog cancel: the jog's motion stops and the rest is dropped
    } else if (c == '\x18') {
        m_bReset = true;
        m_pending.clear();
        m_nUnanswered = 0;
        m_partial.clear();
        if (m_bFirmware) {
            if (m_strState == "Run" || m_strState == "Hold:1" || m_strState == "Alarm") {
                if (m_strState != "Alarm") out += "ALARM:3\r\n";
                out += kBanner;
                out += "[MSG:'$H'|'$X' to unlock]\r\n";
                m_strState = "Alarm";
            } else {
                out += kBanner;
                m_strState = "Idle";
            }
            m_nMotionEnd = 0;
        }
    }
}

std::string PtyController::LineLocked(const std::string& line, int no, long long now) {
    if (m_bJog && line.rfind("$J=", 0) == 0) {
        const std::string answer = m_responder(line, no);
        if (answer.find("ok") != std::string::npos) {
            const size_t x = line.find('X'), f = line.find('F');
            if (x != std::string::npos) m_dJogQueue += ParseNumber<double>(std::string_view(line).substr(x + 1));
            if (f != std::string::npos) m_dJogRate = std::min(ParseNumber<double>(std::string_view(line).substr(f + 1)), m_dJogMaxRate);
        }
        return answer;
    }
    if (!m_bFirmware) return m_responder(line, no);
    if (m_strState == "Alarm") {
        if (line == "$X") {
            m_strState = "Idle";
            return "[MSG:Caution: Unlocked]\r\nok\r\n";
        }
        if (line != "$H" && line.rfind("$", 0) != 0) return "error:9\r\n";
    }
    if (line == "$C") {
        if (m_strState == "Check") {  // leaving check mode resets: lines that come meanwhile are lost
            m_strState = "Idle";
            m_pending.clear();
            m_nUnanswered = 0;
            m_nResetUntil = now + 50;
            return "[MSG:Disabled]\r\nok\r\n";
        }
        m_strState = "Check";
        return "[MSG:Enabled]\r\nok\r\n";
    }
    std::string answer = m_responder(line, no);
    if (answer.find("ALARM:") != std::string::npos) {
        m_strState = "Alarm";
        m_pending.clear();
        m_nUnanswered = 0;
        m_nMotionEnd = 0;
    } else if (line == "$H" && answer.find("ok") != std::string::npos) {
        m_strState = "Idle";
    } else if (m_strState == "Idle" || m_strState == "Run") {
        if (line.rfind("$", 0) != 0 && line.rfind("G4", 0) != 0) {
            m_strState = "Run";
            m_nMotionEnd = std::max(m_nMotionEnd, now + m_fw.nRunOnMs);
        }
    }
    return answer;
}

void PtyController::Run() {
    while (!m_bQuit) {
        int fd;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            fd = m_master;
        }
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 1);
        std::string out;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_master < 0) continue;
            const long long now = NowMs();
            TickJogLocked(now);
            if (m_bFirmware) {
                // Motion: the head advances while running; a hold decelerates, then completes.
                const long long dt = m_nLastTick == 0 ? 0 : now - m_nLastTick;
                if (m_strState == "Run" || m_strState == "Hold:1") m_dX += 0.02 * static_cast<double>(dt);
                if (m_strState == "Hold:1" && m_nHoldDone >= 0 && now >= m_nHoldDone) m_strState = "Hold:0";
                if (m_strState == "Run" && m_pending.empty() && now >= m_nMotionEnd) m_strState = "Idle";
            }
            m_nLastTick = now;
            char buf[512];
            ssize_t n = (p.revents & POLLIN) ? read(m_master, buf, sizeof buf) : 0;
            for (ssize_t i = 0; i < n; ++i) {
                const char c = buf[i];
                m_received += c;
                if (c == '?' || c == '!' || c == '~' || c == '\x18' || static_cast<unsigned char>(c) >= 0x80) {
                    m_realtime.emplace_back(c, now);
                    RealtimeLocked(c, now, out);
                    continue;
                }
                ++m_nUnanswered;
                if (m_nUnanswered > m_nMaxFill) m_nMaxFill = m_nUnanswered;
                if (c == '\n') {
                    if (m_partial == "$$") {  // the firmware lists its settings itself
                        m_nUnanswered -= m_partial.size() + 1;
                        out += m_settings + "ok\r\n";
                        m_partial.clear();
                        continue;
                    }
                    m_lines += m_partial + '\n';
                    m_lineTimes.push_back(now);
                    m_linesCv.notify_all();
                    if (now < m_nResetUntil) {  // arrived while the controller resets
                        m_nUnanswered -= m_partial.size() + 1;
                        m_partial.clear();
                        continue;
                    }
                    const int no = ++m_nLines;
                    m_nLastDue = std::max(m_nLastDue, now) + m_nDelayMs;
                    m_pending.push_back({m_partial, no, m_nLastDue, m_partial.size() + 1});
                    m_partial.clear();
                } else {
                    m_partial += c;
                }
            }
            const bool held = m_bFirmware && m_strState.rfind("Hold", 0) == 0;
            while (!held && !m_pending.empty() && m_pending.front().due <= now) {
                Pending pl = m_pending.front();
                m_pending.pop_front();
                m_nUnanswered -= pl.bytes;
                out += LineLocked(pl.line, pl.no, now);
            }
            if (m_nResetUntil != 0 && now >= m_nResetUntil) {
                out += kBanner;
                m_nResetUntil = 0;
            }
            if (m_bFlood) out += StatusLocked(now);
            if (m_nAlarmAt == 0 && out.find("ALARM:") != std::string::npos) m_nAlarmAt = now;
            if (!out.empty()) {
                ssize_t w = write(m_master, out.data(), out.size());
                (void)w;
            }
        }
    }
}

int PtyController::LinesAfterAlarm(int nGraceMs) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nAlarmAt == 0) return 0;
    return static_cast<int>(std::count_if(m_lineTimes.begin(), m_lineTimes.end(),
                                          [&](long long t) { return t > m_nAlarmAt + nGraceMs; }));
}
