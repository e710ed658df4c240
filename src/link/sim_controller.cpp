#include "link/sim_controller.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <algorithm>

#include "layout/number_text.h"

namespace dravikon {
namespace {

constexpr const char* kBanner = "\r\nGrbl 1.1h ['$' for help]\r\n";
constexpr size_t kMaxLine = 80;
constexpr int kAxes = 3;  // X Y Z, as a stock board
constexpr size_t kJogPlannerBlocks = 15;  // the planner's blocks (one of 16 kept free)

// The controller's default settings.
constexpr std::pair<int, const char*> kDefaults[] = {
    {0, "10"},        {1, "25"},        {2, "0"},         {3, "0"},         {4, "0"},         {5, "0"},
    {6, "0"},         {10, "1"},        {11, "0.010"},    {12, "0.002"},    {13, "0"},        {20, "0"},
    {21, "0"},        {22, "0"},        {23, "0"},        {24, "25.000"},   {25, "500.000"},  {26, "250"},
    {27, "1.000"},    {30, "1000"},     {31, "0"},        {32, "0"},        {100, "250.000"}, {101, "250.000"},
    {102, "250.000"}, {110, "500.000"}, {111, "500.000"}, {112, "500.000"}, {120, "10.000"},  {121, "10.000"},
    {122, "10.000"},  {130, "400.000"}, {131, "400.000"}, {132, "200.000"},  // a 400 x 400 mm laser bed
};

std::string Format3(const double* v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i > 0) s += ',';
        s += FormatNumber(v[i], 3);
    }
    return s;
}

int AxisIndex(char c) {
    switch (c) {
        case 'X': return 0;
        case 'Y': return 1;
        case 'Z': return 2;
        default: return -1;  // A B C: this board has no such axis (error:20)
    }
}

struct Word {
    char letter;
    double value;
};

// Splits an upper-case line without spaces into words; false on a malformed number.
bool SplitWords(const std::string& s, std::vector<Word>& words, int& nError) {
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            nError = 1;
            return false;
        }
        ++i;
        size_t b = i;
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '-' || s[i] == '+'))
            ++i;
        if (b == i) {
            nError = 2;
            return false;
        }
        size_t used = 0;
        const std::string_view num = std::string_view(s).substr(b, i - b);
        const double v = ParseNumber<double>(num, &used);
        if (used != num.size() || !std::isfinite(v)) {
            nError = 2;
            return false;
        }
        words.push_back({c, v});
    }
    return true;
}

std::string Clean(const std::string& line) {
    std::string s;
    bool paren = false;
    for (char c : line) {
        if (paren) {
            if (c == ')') paren = false;
            continue;
        }
        if (c == '(') { paren = true; continue; }
        if (c == ';') break;
        if (c == ' ' || c == '\t' || c == '\r') continue;
        s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

}  // namespace

SimMachine::SimMachine() {
    for (const auto& [n, v] : kDefaults) strSettings[n] = v;
}

std::shared_ptr<SimMachine> SharedSimMachine() {
    static std::shared_ptr<SimMachine> machine = std::make_shared<SimMachine>();
    return machine;
}

SimController::SimController(std::shared_ptr<SimMachine> machine, Options options)
    : m_machine(std::move(machine)), m_options(options) {
    m_thread = std::thread([this] { Run(); });
}

SimController::~SimController() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

bool SimController::Write(std::string_view bytes, int, std::string&) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wire.append(bytes);
    }
    m_cv.notify_all();
    return true;
}

int SimController::Read(char* pBuf, size_t nSize, int nTimeoutMs, std::string&) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [&] { return !m_out.empty(); });
    const size_t n = std::min(nSize, m_out.size());
    m_out.copy(pBuf, n);
    m_out.erase(0, n);
    return static_cast<int>(n);
}

size_t SimController::MaxRxFill() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nMaxRx;
}
uint64_t SimController::Overflows() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nOverflows;
}
uint64_t SimController::LinesExecuted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nLines;
}
std::string SimController::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void SimController::Run() {
    using Clock = std::chrono::steady_clock;
    const double bytesPerSecond = m_options.nBaud / 10.0;
    double credit = 0;
    auto last = Clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bQuit) {
        m_cv.wait_for(lock, std::chrono::microseconds(100));
        const auto now = Clock::now();
        if (Jogging()) {
            const size_t queued = m_jogs.size();
            TickJog(now);
            if (m_jogs.size() < queued && m_rx.find('\n') != std::string::npos) {
                ExecuteReady();
                m_cv.notify_all();
            }
        }
        if (m_nWireHead >= m_wire.size()) {
            last = now;
            credit = 0;
            continue;
        }
        credit += std::chrono::duration<double>(now - last).count() * bytesPerSecond;
        last = now;
        bool answered = false;
        while (credit >= 1.0 && m_nWireHead < m_wire.size()) {
            credit -= 1.0;
            Deliver(m_wire[m_nWireHead++]);
            answered = true;
        }
        if (m_nWireHead >= m_wire.size()) {
            m_wire.clear();
            m_nWireHead = 0;
        } else if (m_nWireHead > 65536) {
            m_wire.erase(0, m_nWireHead);
            m_nWireHead = 0;
        }
        if (answered) m_cv.notify_all();
    }
}

void SimController::Deliver(char c) {
    if (m_options.bRecord) m_received += c;
    if (m_options.bSilent) return;
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '?') {
        m_out += StatusReport();
        return;
    }
    if (c == '!') {
        if (Jogging()) m_bJogCancel = true;  // a feed hold cancels a jog
        else m_bHold = true;
        return;
    }
    if (u == 0x85) {
        if (Jogging()) m_bJogCancel = true;
        return;
    }
    if (c == '~') { m_bHold = false; return; }
    if (u == 0x18) {
        SoftReset();
        return;
    }
    if (u >= 0x90 && u <= 0x9D) {  // overrides, as GRBL 1.1 bounds them
        auto step = [](int& v, int d) { v = std::clamp(d == 0 ? 100 : v + d, 10, 200); };
        switch (u) {
            case 0x90: step(m_nFeedOverride, 0); break;
            case 0x91: step(m_nFeedOverride, 10); break;
            case 0x92: step(m_nFeedOverride, -10); break;
            case 0x93: step(m_nFeedOverride, 1); break;
            case 0x94: step(m_nFeedOverride, -1); break;
            case 0x95: m_nRapidOverride = 100; break;
            case 0x96: m_nRapidOverride = 50; break;
            case 0x97: m_nRapidOverride = 25; break;
            case 0x99: step(m_nSpindleOverride, 0); break;
            case 0x9A: step(m_nSpindleOverride, 10); break;
            case 0x9B: step(m_nSpindleOverride, -10); break;
            case 0x9C: step(m_nSpindleOverride, 1); break;
            case 0x9D: step(m_nSpindleOverride, -1); break;
            default: break;
        }
        return;
    }
    if (u >= 0x80) return;  // jog cancel and the other real-time bytes
    if (m_rx.size() >= m_options.nRxBuffer) {
        ++m_nOverflows;
        return;
    }
    m_rx += c;
    m_nMaxRx = std::max(m_nMaxRx, m_rx.size());
    if (c == '\n') ExecuteReady();
}

void SimController::ExecuteReady() {
    for (size_t nl = m_rx.find('\n'); nl != std::string::npos; nl = m_rx.find('\n')) {
        std::string line = m_rx.substr(0, nl);
        // A jog waits while the planner is full; the lines behind it wait in the
        // receive buffer, as on the board.
        if (m_jogs.size() >= kJogPlannerBlocks && !m_bJogCancel && Clean(line).compare(0, 3, "$J=") == 0) return;
        m_rx.erase(0, nl + 1);
        Execute(std::move(line));
    }
}

void SimController::SoftReset() {
    m_rx.clear();
    m_jogs.clear();  // stops at once
    m_dJogSpeed = 0;
    m_bJogCancel = false;
    m_bHold = false;
    m_nFeedOverride = m_nRapidOverride = m_nSpindleOverride = 100;
    m_bFeedSet = false;
    m_bAbsolute = true;
    {
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        m_machine->bCheck = false;
        m_machine->nActiveWcs = 0;
    }
    m_out += kBanner;
}

std::string SimController::StatusReport() {
    std::lock_guard<std::mutex> lock(m_machine->mutex);
    const char* state = m_machine->bAlarm ? "Alarm"
                        : m_machine->bCheck ? "Check"
                        : Jogging()         ? "Jog"
                        : m_bHold           ? "Hold:0"
                                            : "Idle";
    // $10 bit 1 adds the buffer state (Bf:); it moves at once, so the planner is empty.
    const std::string& mask = m_machine->strSettings[10];
    const bool buffer = !mask.empty() && (ParseNumber<long long>(mask) & 2) != 0;
    const std::string bf = buffer ? "|Bf:15," + std::to_string(m_options.nRxBuffer - m_rx.size()) : std::string();
    return std::string("<") + state + "|MPos:" + Format3(m_machine->mpos, kAxes) + bf +
           "|FS:" + FormatNumber(m_dJogSpeed * 60.0, 0) + ",0|WCO:" +
           Format3(m_machine->wcs[m_machine->nActiveWcs], kAxes) + "|Ov:" + std::to_string(m_nFeedOverride) + "," +
           std::to_string(m_nRapidOverride) + "," + std::to_string(m_nSpindleOverride) + ">\r\n";
}

void SimController::Execute(std::string line) {
    ++m_nLines;
    if (m_options.nFailAtLine != 0 && m_nLines == m_options.nFailAtLine) {
        m_out += "error:" + std::to_string(m_options.nFailCode) + "\r\n";
        return;
    }
    if (line.size() > kMaxLine) {
        m_out += "error:11\r\n";
        return;
    }
    const std::string s = Clean(line);
    if (Jogging() && !s.empty() && s.compare(0, 3, "$J=") != 0) {
        // While jogging the firmware takes only further jogs: G-code is locked out,
        // system commands need Idle.
        m_out += s[0] == '$' ? "error:8\r\n" : "error:9\r\n";
        return;
    }
    std::string answer;
    if (s.empty()) answer = "ok";
    else if (s[0] == '$') answer = ExecuteSystem(s);
    else answer = ExecuteGcode(s);
    if (!answer.empty()) m_out += answer + "\r\n";
}

void SimController::QueueJog(const double* end, double dFeed) {
    if (m_bJogCancel) return;  // a cancelled jog takes no further steps until it has stopped
    std::lock_guard<std::mutex> lock(m_machine->mutex);
    const double* from = m_jogs.empty() ? m_machine->mpos : m_jogs.back().end;
    double d[3], len = 0;
    for (int a = 0; a < 3; ++a) {
        d[a] = end[a] - from[a];
        len += d[a] * d[a];
    }
    len = std::sqrt(len);
    if (!(len > 1e-9)) return;  // nothing to move
    // The rate and acceleration of the move: its own feed and each axis's limits scaled
    // by the move's direction, the smallest of them.
    double rate = dFeed / 60.0, accel = 1e12;
    for (int a = 0; a < 3; ++a) {
        const double share = std::fabs(d[a]) / len;
        if (share <= 0) continue;
        const double maxRate = ParseNumber<double>(m_machine->strSettings[110 + a]) / 60.0;
        const double maxAccel = ParseNumber<double>(m_machine->strSettings[120 + a]);
        if (maxRate > 0) rate = std::min(rate, maxRate / share);
        if (maxAccel > 0) accel = std::min(accel, maxAccel / share);
    }
    if (accel >= 1e12) accel = 10;
    if (m_jogs.empty()) {
        m_dJogSpeed = 0;
        m_bJogCancel = false;
        m_tJog = std::chrono::steady_clock::now();
    }
    m_jogs.push_back(JogMove{{end[0], end[1], end[2]}, rate, accel});
}

void SimController::TickJog(std::chrono::steady_clock::time_point now) {
    double dt = std::chrono::duration<double>(now - m_tJog).count();
    m_tJog = now;
    if (dt <= 0) return;
    std::lock_guard<std::mutex> lock(m_machine->mutex);
    while (dt > 0 && !m_jogs.empty()) {
        const JogMove& m = m_jogs.front();
        double d[3], len = 0;
        for (int a = 0; a < 3; ++a) {
            d[a] = m.end[a] - m_machine->mpos[a];
            len += d[a] * d[a];
        }
        len = std::sqrt(len);
        // What is left of the queue: the planner stops at its end.
        double left = len;
        const double* at = m.end;
        for (size_t i = 1; i < m_jogs.size(); ++i) {
            double l = 0;
            for (int a = 0; a < 3; ++a) l += (m_jogs[i].end[a] - at[a]) * (m_jogs[i].end[a] - at[a]);
            left += std::sqrt(l);
            at = m_jogs[i].end;
        }
        const double allowed = m_bJogCancel ? 0.0 : std::min(m.dRate, std::sqrt(2 * m.dAccel * left));
        const double step = std::min(dt, 0.001);
        dt -= step;
        if (m_dJogSpeed < allowed) m_dJogSpeed = std::min(allowed, m_dJogSpeed + m.dAccel * step);
        else m_dJogSpeed = std::max(allowed, m_dJogSpeed - m.dAccel * step);
        if (m_bJogCancel && m_dJogSpeed <= 0) {
            m_jogs.clear();  // stopped: the rest of the jog is dropped
            break;
        }
        // Never slower than a crawl while moving, so that the end of the queue is reached.
        const double move = std::max(m_dJogSpeed, m_bJogCancel ? 0.0 : 0.01) * step;
        if (move >= len) {
            for (int a = 0; a < 3; ++a) m_machine->mpos[a] = m.end[a];
            m_jogs.erase(m_jogs.begin());
            continue;
        }
        for (int a = 0; a < 3; ++a) m_machine->mpos[a] += d[a] / len * move;
    }
    if (m_jogs.empty()) {
        m_dJogSpeed = 0;
        m_bJogCancel = false;
    }
}

bool SimController::Move(const double* target, const bool* given, bool bAbsolute, bool bMachine) {
    std::lock_guard<std::mutex> lock(m_machine->mutex);
    if (m_machine->bCheck) return true;  // check mode: nothing moves
    const double* wco = m_machine->wcs[m_machine->nActiveWcs];
    for (int a = 0; a < 6; ++a) {
        if (!given[a]) continue;
        if (bMachine) m_machine->mpos[a] = target[a];
        else if (bAbsolute) m_machine->mpos[a] = target[a] + wco[a];
        else m_machine->mpos[a] += target[a];
    }
    return true;
}

std::string SimController::ExecuteSystem(const std::string& line) {
    bool alarm, check;
    {
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        alarm = m_machine->bAlarm;
        check = m_machine->bCheck;
    }
    const bool idle = !alarm && !check && !m_bHold;
    // Commands that need the machine idle (or locked in alarm): offsets, homing, build
    // information, startup lines and every settings write.
    const bool needsIdleOrAlarm = line == "$#" || line == "$H" || line == "$I" || line.compare(0, 2, "$N") == 0 ||
                                  line.compare(0, 4, "$RST") == 0 ||
                                  (line.size() > 1 && std::isdigit(static_cast<unsigned char>(line[1])));
    if (needsIdleOrAlarm && !(idle || alarm)) return "error:8";
    if (line == "$#") {
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        std::string out;
        for (int i = 0; i < 6; ++i) out += "[G5" + std::to_string(4 + i) + ":" + Format3(m_machine->wcs[i], kAxes) + "]\r\n";
        out += "[G28:" + Format3(m_machine->g28, kAxes) + "]\r\n";
        out += "[G30:" + Format3(m_machine->g30, kAxes) + "]\r\n";
        const double zero[6] = {};
        out += "[G92:" + Format3(zero, kAxes) + "]\r\n[TLO:0.000]\r\n[PRB:" + Format3(zero, kAxes) + ":0]\r\nok";
        return out;
    }
    if (line == "$G") {
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        return "[GC:G0 G5" + std::to_string(4 + m_machine->nActiveWcs) + " G17 G21 " +
               (m_bAbsolute ? "G90" : "G91") + " G94 M5 M9 T0 F0 S0]\r\nok";
    }
    if (line == "$I") return "[VER:1.1h.sim:]\r\n[OPT:V,15,128]\r\nok";
    if (line == "$C") {
        if (check) {  // leaving check mode resets the controller
            m_out += "[MSG:Disabled]\r\nok\r\n";
            SoftReset();
            return "";
        }
        if (!idle) return "error:8";
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        m_machine->bCheck = true;
        return "[MSG:Enabled]\r\nok";
    }
    if (line == "$X") {
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        if (!m_machine->bAlarm) return "ok";
        m_machine->bAlarm = false;
        return "[MSG:Caution: Unlocked]\r\nok";
    }
    if (line == "$H") {
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        if (m_machine->strSettings[22] != "1") return "error:5";
        for (double& v : m_machine->mpos) v = 0;
        m_machine->bAlarm = false;
        return "ok";
    }
    if (line == "$$") {
        if (m_bHold) return "error:8";
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        std::string out;
        for (int i = 0; i < 160; ++i)
            if (!m_machine->strSettings[i].empty()) out += "$" + std::to_string(i) + "=" + m_machine->strSettings[i] + "\r\n";
        return out + "ok";
    }
    if (line.compare(0, 3, "$J=") == 0) {
        if (!idle) return "error:8";  // jogs only from Idle
        std::vector<Word> words;
        int err = 0;
        if (!SplitWords(line.substr(3), words, err)) return "error:" + std::to_string(err);
        double target[6] = {};
        bool given[6] = {};
        bool absolute = m_bAbsolute, machine = false, feed = false;
        double feedRate = 0;
        for (const Word& w : words) {
            const int a = AxisIndex(w.letter);
            if (a >= 0) { target[a] = w.value; given[a] = true; }
            else if (w.letter == 'F') {
                feed = w.value > 0;
                feedRate = w.value;
            }
            else if (w.letter == 'G' && (w.value == 90 || w.value == 91)) absolute = w.value == 90;
            else if (w.letter == 'G' && w.value == 53) machine = true;
            else if (w.letter == 'G' && (w.value == 20 || w.value == 21)) {}
            else if (w.letter >= 'A' && w.letter <= 'C') return "error:20";
            else return "error:16";
        }
        if (!feed) return "error:22";
        double end[3];
        {
            std::lock_guard<std::mutex> lock(m_machine->mutex);
            const double* from = m_jogs.empty() ? m_machine->mpos : m_jogs.back().end;
            const double* wco = m_machine->wcs[m_machine->nActiveWcs];
            for (int a = 0; a < 3; ++a) {
                end[a] = !given[a] ? from[a] : machine ? target[a] : absolute ? target[a] + wco[a] : from[a] + target[a];
            }
        }
        QueueJog(end, feedRate);
        return "ok";
    }
    // $N=value for the settings the controller has
    size_t eq = line.find('=');
    if (eq != std::string::npos && eq > 1) {
        size_t used = 0;
        const long n = ParseNumber<long>(std::string_view(line).substr(1, eq - 1), &used);
        if (used == eq - 1 && n >= 0 && n < 160) {
            std::lock_guard<std::mutex> lock(m_machine->mutex);
            if (m_machine->strSettings[n].empty()) return "error:3";
            size_t used = 0;
            const std::string value = line.substr(eq + 1);
            ParseNumber<double>(value, &used);
            if (value.empty() || used != value.size()) return "error:2";
            m_machine->strSettings[n] = value;
            return "ok";
        }
    }
    return "error:3";
}

std::string SimController::ExecuteGcode(const std::string& strLine) {
    std::vector<Word> words;
    int err = 0;
    if (!SplitWords(strLine, words, err)) return "error:" + std::to_string(err);
    {
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        if (m_machine->bAlarm) return "error:9";
    }
    double target[6] = {};
    bool given[6] = {};
    bool anyAxis = false, machine = false, motion = false, feedWord = false, setWcs = false;
    bool store28 = false, store30 = false, go28 = false, go30 = false;
    int l = -1, p = -1, wcs = -1;
    bool absolute = m_bAbsolute;
    for (const Word& w : words) {
        const int a = AxisIndex(w.letter);
        if (a >= 0) {
            target[a] = w.value;
            given[a] = true;
            anyAxis = true;
            continue;
        }
        const int code10 = static_cast<int>(std::lround(w.value * 10));
        switch (w.letter) {
            case 'G':
                switch (code10) {
                    case 0: case 10: motion = true; break;
                    case 40: break;  // dwell
                    case 100: setWcs = true; break;
                    case 170: case 180: case 190: case 200: case 210: case 940: break;
                    case 280: go28 = true; break;
                    case 300: go30 = true; break;
                    case 281: store28 = true; break;
                    case 301: store30 = true; break;
                    case 530: machine = true; break;
                    case 540: case 550: case 560: case 570: case 580: case 590: wcs = code10 / 10 - 54; break;
                    case 900: absolute = true; break;
                    case 910: absolute = false; break;
                    default: return "error:20";
                }
                break;
            case 'M': {
                const int m = static_cast<int>(w.value);
                if (m != 0 && m != 1 && m != 2 && m != 3 && m != 4 && m != 5 && m != 8 && m != 9 && m != 30)
                    return "error:20";
                break;
            }
            case 'F': if (w.value <= 0) return "error:4"; feedWord = true; break;
            case 'S': if (w.value < 0) return "error:4"; break;
            case 'L': l = static_cast<int>(w.value); break;
            case 'P': p = static_cast<int>(w.value); break;
            case 'N': case 'T': break;
            default: return "error:20";
        }
    }
    m_bAbsolute = absolute;
    if (feedWord) m_bFeedSet = true;
    if (setWcs) {
        if ((l != 2 && l != 20) || p < 0 || p > 6) return "error:28";
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        if (m_machine->bCheck) return "ok";
        const int idx = p == 0 ? m_machine->nActiveWcs : p - 1;
        for (int a = 0; a < 6; ++a) {
            if (!given[a]) continue;
            m_machine->wcs[idx][a] = l == 2 ? target[a] : m_machine->mpos[a] - target[a];
        }
        return "ok";
    }
    if (wcs >= 0) {
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        m_machine->nActiveWcs = wcs;
    }
    if (store28 || store30) {
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        if (m_machine->bCheck) return "ok";
        double* dst = store28 ? m_machine->g28 : m_machine->g30;
        for (int a = 0; a < 6; ++a) dst[a] = m_machine->mpos[a];
        return "ok";
    }
    if (go28 || go30) {
        if (anyAxis) Move(target, given, absolute, false);
        std::lock_guard<std::mutex> lock(m_machine->mutex);
        if (m_machine->bCheck) return "ok";
        const double* src = go28 ? m_machine->g28 : m_machine->g30;
        for (int a = 0; a < 6; ++a) m_machine->mpos[a] = src[a];
        return "ok";
    }
    if (anyAxis) {
        if (!motion && !machine) motion = true;  // modal motion of the previous line
        for (const Word& w : words)
            if (w.letter == 'G' && std::lround(w.value * 10) == 10 && !m_bFeedSet) return "error:22";
        Move(target, given, absolute, machine);
    }
    return "ok";
}

std::unique_ptr<Transport> OpenSimulator(int nBaud) {
    SimController::Options o;
    o.nBaud = nBaud;
    return std::make_unique<SimController>(SharedSimMachine(), o);
}

}  // namespace dravikon
