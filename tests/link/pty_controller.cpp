#include "link/pty_controller.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdio>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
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

namespace {

// The modal state a GRBL 1.1 parser keeps between lines, as far as answers depend on it.
struct Grbl11State {
    bool bMist = false;
    bool bFeedSet = false;
    int nMotion = 0;  // G0 at power-up
};

std::string Grbl11Answer(Grbl11State& st, const std::string& raw) {
    std::string line;
    for (char c : raw)
        if (c != ' ' && c != '\t' && c != '\r') line += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (line.size() > 79) return "error:11\r\n";  // the line buffer overflows
    if (line.empty() || line[0] == '$') return "ok\r\n";
    bool bAxis = false, bFeed = false, bP = false, bDwell = false;
    int nMotion = st.nMotion;
    int nSpindleWords = 0, nCoolantWords = 0, nMotionWords = 0;
    size_t i = 0;
    while (i < line.size()) {
        const char letter = line[i++];
        if (letter < 'A' || letter > 'Z') return "error:1\r\n";  // expected a command letter
        size_t j = i;
        if (j < line.size() && (line[j] == '-' || line[j] == '+')) ++j;
        size_t nDigits = 0;
        while (j < line.size() && ((line[j] >= '0' && line[j] <= '9') || line[j] == '.')) {
            if (line[j] != '.') ++nDigits;
            ++j;
        }
        if (nDigits == 0) return "error:2\r\n";  // bad number format
        const double v = std::stod(line.substr(i, j - i));
        i = j;
        switch (letter) {
            case 'G': {
                const int g10 = static_cast<int>(std::lround(v * 10));
                if (g10 == 0 || g10 == 10 || g10 == 20 || g10 == 30) {
                    nMotion = g10 / 10;
                    ++nMotionWords;
                } else if (g10 == 40) {
                    bDwell = true;
                } else if (g10 != 100 && g10 != 170 && g10 != 180 && g10 != 190 && g10 != 200 && g10 != 210 &&
                           g10 != 530 && g10 != 900 && g10 != 910 && g10 != 940) {
                    return "error:20\r\n";
                }
                break;
            }
            case 'M': {
                const int m = static_cast<int>(std::lround(v));
                if (m == 3 || m == 4 || m == 5) ++nSpindleWords;
                else if (m == 8 || m == 9 || (m == 7 && st.bMist)) ++nCoolantWords;
                else if (m != 0 && m != 1 && m != 2 && m != 30) return "error:20\r\n";
                break;
            }
            case 'X': case 'Y': case 'Z': bAxis = true; break;
            case 'F':
                if (v < 0) return "error:4\r\n";
                bFeed = true;
                break;
            case 'S':
                if (v < 0) return "error:4\r\n";
                break;
            case 'P': bP = true; break;
            case 'L': case 'N': case 'T': break;
            default: return "error:20\r\n";  // no such word (A, B, C on three axes; E, ...)
        }
    }
    if (nSpindleWords > 1 || nCoolantWords > 1 || nMotionWords > 1) return "error:21\r\n";
    if (bDwell && !bP) return "error:28\r\n";
    if (bFeed) st.bFeedSet = true;
    if (bAxis && nMotion != 0 && !st.bFeedSet) return "error:22\r\n";
    st.nMotion = nMotion;
    return "ok\r\n";
}

}  // namespace

PtyController::Responder PtyController::Grbl11Responder(bool bMist) {
    auto st = std::make_shared<Grbl11State>();
    st->bMist = bMist;
    return [st](const std::string& line, int) { return Grbl11Answer(*st, line); };
}

const char* const PtyController::kStockSettings =
    "$0=10\r\n$1=25\r\n$10=1\r\n$22=0\r\n$30=1000\r\n$32=0\r\n$110=500.000\r\n$111=500.000\r\n$112=500.000\r\n"
    "$120=10.000\r\n$121=10.000\r\n$122=10.000\r\n$130=200.000\r\n$131=200.000\r\n$132=200.000\r\n";

PtyController::PtyController(Responder responder, int nAnswerDelayMs, Wire wire)
    : m_responder(std::move(responder)), m_nDelayMs(nAnswerDelayMs), m_settings(kStockSettings),
      m_buildInfo("[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\n"), m_wire(wire) {
    if (wire == Wire::Tcp) {
        // Loopback only: the test controller is never reachable from outside this computer.
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listen, 4) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("loopback listener failed");
        m_strSlave = "tcp://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
        m_thread = std::thread([this] { Run(); });
        return;
    }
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
    if (m_listen >= 0) close(m_listen);
}

void PtyController::SetBuildInfo(const std::string& s) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buildInfo = s;
}

void PtyController::WriteLocked(const std::string& out) {
    if (m_master < 0 || out.empty()) return;
    const ssize_t w = m_wire == Wire::Tcp ? send(m_master, out.data(), out.size(), MSG_NOSIGNAL)
                                          : write(m_master, out.data(), out.size());
    (void)w;
}

bool PtyController::AcceptLocked() {
    if (m_wire != Wire::Tcp || m_listen < 0 || m_master >= 0) return m_master >= 0;
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return false;
    m_master = fd;
    m_partial.clear();
    m_pending.clear();
    m_nUnanswered = 0;
    ++m_nConnections;
    return true;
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
    if (m_listen >= 0) close(m_listen);
    m_master = m_slave = m_listen = -1;
}

void PtyController::Write(const std::string& s) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nAlarmAt == 0 && s.find("ALARM:") != std::string::npos) m_nAlarmAt = NowMs();
    WriteLocked(s);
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
    // The work offset comes with the first report and then every tenth, as GRBL 1.1 sends it.
    const bool wco = m_nReports++ % 10 == 0;
    const std::string bf = m_fw.nPlannerFree < 0 ? std::string()
                                                  : "|Bf:" + std::to_string(m_strState == "Idle" ? 15 : m_fw.nPlannerFree) + ",128";
    return "<" + m_strState + "|MPos:" + pos + bf + "|FS:" + (moving ? "1200,500" : "0,0") +
           (wco ? "|WCO:0.000,0.000,0.000" : "") + ">\r\n";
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
            AcceptLocked();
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
            ssize_t n = (p.revents & (POLLIN | POLLHUP)) ? read(m_master, buf, sizeof buf) : 0;
            if (m_wire == Wire::Tcp && (p.revents & (POLLIN | POLLHUP)) && n <= 0 &&
                !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                close(m_master);  // the link closed its connection: wait for the next
                m_master = -1;
                continue;
            }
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
                    if (m_partial == "$$" || m_partial == "$I") {  // the firmware lists these itself
                        m_nUnanswered -= m_partial.size() + 1;
                        out += (m_partial == "$$" ? m_settings : m_buildInfo) + "ok\r\n";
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
            WriteLocked(out);
        }
    }
}

int PtyController::LinesAfterAlarm(int nGraceMs) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nAlarmAt == 0) return 0;
    return static_cast<int>(std::count_if(m_lineTimes.begin(), m_lineTimes.end(),
                                          [&](long long t) { return t > m_nAlarmAt + nGraceMs; }));
}
