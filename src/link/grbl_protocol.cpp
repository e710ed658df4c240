#include "link/grbl_protocol.h"

#include <algorithm>

#include <charconv>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "layout/number_text.h"

namespace dravikon {
namespace {

const char* ErrorMeaning(int n) {
    switch (n) {
        case 1: return "a G-code word has no letter";
        case 2: return "a number is missing or badly written";
        case 3: return "unknown $ command";
        case 4: return "negative value where a positive one is needed";
        case 5: return "homing is not enabled in the settings ($22)";
        case 6: return "step pulse time below 3 microseconds";
        case 7: return "settings memory could not be read; defaults restored";
        case 8: return "$ command only allowed while idle";
        case 9: return "G-code locked out in alarm or jog state";
        case 10: return "soft limits need homing enabled";
        case 11: return "line too long";
        case 12: return "setting exceeds the maximum step rate";
        case 13: return "safety door open";
        case 14: return "line too long for the settings memory";
        case 15: return "jog target beyond the machine's travel";
        case 16: return "invalid jog command";
        case 17: return "laser mode needs PWM output";
        case 20: return "unsupported or invalid G-code command";
        case 21: return "two commands of the same modal group in one line";
        case 22: return "feed rate not set";
        case 23: return "command needs a whole number";
        case 24: return "two commands in one line both need the axis words";
        case 25: return "a word repeated in one line";
        case 26: return "command needs axis words but has none";
        case 27: return "line number out of range";
        case 28: return "command misses its P or L word";
        case 29: return "unsupported work coordinate system";
        case 30: return "G53 needs G0 or G1";
        case 31: return "axis words left over with G80";
        case 32: return "arc without axis words in its plane";
        case 33: return "invalid motion target";
        case 34: return "arc radius geometry error";
        case 35: return "arc misses its offset word";
        case 36: return "unused words in the line";
        case 37: return "tool length offset not on its axis";
        case 38: return "tool number too large";
        default: return nullptr;
    }
}

const char* AlarmMeaning(int n) {
    switch (n) {
        case 1: return "hard limit triggered; the machine position is likely lost, home again";
        case 2: return "motion target beyond the machine's travel";
        case 3: return "reset while moving; the machine position may be lost, home again";
        case 4: return "probe not in its expected state";
        case 5: return "probe did not touch";
        case 6: return "homing reset";
        case 7: return "safety door opened while homing";
        case 8: return "homing could not clear the limit switch";
        case 9: return "homing could not find the limit switch";
        case 10: return "emergency stop";
        default: return nullptr;
    }
}

int Number(std::string_view s) {
    size_t used = 0;
    const int v = ParseNumber<int>(s, &used);
    return used > 0 ? v : -1;
}

int ParseValues(std::string_view s, double values[6]) {
    int n = 0;
    while (!s.empty() && n < 6) {
        size_t comma = s.find(',');
        std::string_view part = s.substr(0, comma);
        size_t used = 0;
        const double v = ParseNumber<double>(part, &used);
        if (used == 0) break;
        values[n++] = v;
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return n;
}

}  // namespace

std::string DescribeAnswer(std::string_view line) {
    std::string out(line);
    const char* meaning = nullptr;
    if (line.substr(0, 6) == "error:") meaning = ErrorMeaning(Number(line.substr(6)));
    else if (line.substr(0, 6) == "ALARM:") meaning = AlarmMeaning(Number(line.substr(6)));
    if (meaning != nullptr) {
        out += " (";
        out += meaning;
        out += ')';
    }
    return out;
}

std::string AnswerInWords(std::string_view line) {
    const char* meaning = nullptr;
    if (line.substr(0, 6) == "error:") meaning = ErrorMeaning(Number(line.substr(6)));
    else if (line.substr(0, 6) == "ALARM:") meaning = AlarmMeaning(Number(line.substr(6)));
    std::string out(line);
    if (meaning != nullptr) {
        out += " \u2014 ";
        out += meaning;
    }
    return out;
}

int StateCode(std::string_view state) {
    static const char* const kNames[] = {"Idle", "Run", "Hold", "Jog", "Alarm", "Door", "Check", "Home", "Sleep"};
    for (int i = 0; i < 9; ++i)
        if (state == kNames[i]) return i + 1;
    return 0;
}

bool ParseSetting(std::string_view line, ControllerInfo& info) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.size() < 4 || line[0] != '$') return false;
    size_t used = 0;
    const int n = ParseNumber<int>(line.substr(1), &used);
    if (used == 0 || 1 + used >= line.size() || line[1 + used] != '=' || n < 0 || n >= 160) return false;
    const double v = ParseNumber<double>(line.substr(2 + used), &used);
    if (used == 0) return false;
    info.bHas[n] = true;
    info.dValue[n] = v;
    return true;
}

std::string AxesUsed(std::string_view text) {
    static const char kOrder[] = "XYZABCUVW";
    bool used[9] = {};
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find('\n', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(i, end - i);
        i = end + 1;
        if (!line.empty() && line[0] == '$') {
            if (line.substr(0, 3) != "$J=" && line.substr(0, 3) != "$j=") continue;
            line.remove_prefix(3);
        }
        bool paren = false;
        for (size_t k = 0; k < line.size(); ++k) {
            const char c = line[k];
            if (paren) {
                paren = c != ')';
                continue;
            }
            if (c == '(') { paren = true; continue; }
            if (c == ';') break;
            const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            const char* p = std::strchr(kOrder, u);
            if (p == nullptr || u == '\0') continue;
            size_t next = k + 1;
            while (next < line.size() && line[next] == ' ') ++next;
            if (next < line.size() && (std::isdigit(static_cast<unsigned char>(line[next])) || line[next] == '-' ||
                                       line[next] == '+' || line[next] == '.'))
                used[p - kOrder] = true;
        }
    }
    std::string out;
    for (int k = 0; k < 9; ++k)
        if (used[k]) out += kOrder[k];
    return out;
}

bool ParseStatus(std::string_view line, Status& st) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.size() < 3 || line.front() != '<' || line.back() != '>') return false;
    line = line.substr(1, line.size() - 2);
    st = Status();
    double wpos[6] = {};
    bool hasWpos = false;
    size_t start = 0;
    for (int field = 0; start <= line.size(); ++field) {
        size_t bar = line.find('|', start);
        std::string_view part = line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        if (field == 0) {
            const size_t colon = part.find(':');
            st.strState = std::string(part.substr(0, colon));
            // GRBL 0.9 wrote "<Idle,MPos:…>": no state of GRBL 1.1 has a comma.
            if (st.strState.find(',') != std::string::npos) {
                st = Status();
                return false;
            }
            if (colon != std::string_view::npos) st.nSubState = Number(part.substr(colon + 1));
        } else if (part.substr(0, 3) == "FS:" || part.substr(0, 2) == "F:") {
            double v[6] = {};
            const int n = ParseValues(part.substr(part.find(':') + 1), v);
            st.bHasFeed = n > 0;
            st.dFeed = v[0];
            st.dPower = n > 1 ? v[1] : 0;
        } else if (part.substr(0, 3) == "Bf:") {
            double v[6] = {};
            const int n = ParseValues(part.substr(3), v);
            if (n > 0 && v[0] >= 0 && v[0] < 1e6) st.nPlannerFree = static_cast<int>(v[0]);
            if (n > 1 && v[1] >= 0) st.nRxFree = v[1] > 1e15 ? 1000000000000000LL : static_cast<long long>(v[1]);
        } else if (part.substr(0, 3) == "Ov:") {
            double v[6] = {};
            if (ParseValues(part.substr(3), v) >= 3) {
                for (int i = 0; i < 3; ++i)
                    st.nOverride[i] = static_cast<int>(std::clamp(v[i], 0.0, 1000.0));
                st.bHasOverride = true;
            }
        } else if (part.substr(0, 5) == "MPos:") {
            st.nAxes = ParseValues(part.substr(5), st.mpos);
            st.bHasMPos = st.nAxes > 0;
        } else if (part.substr(0, 5) == "WPos:") {
            st.nAxes = ParseValues(part.substr(5), wpos);
            hasWpos = st.nAxes > 0;
        } else if (part.substr(0, 4) == "WCO:") {
            ParseValues(part.substr(4), st.wco);
            st.bHasWco = true;
        }
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (!st.bHasMPos && hasWpos) {
        for (int i = 0; i < 6; ++i) st.mpos[i] = wpos[i] + st.wco[i];
        st.bHasMPos = true;
        st.bFromWPos = true;
    }
    return !st.strState.empty();
}

bool ParseOffsetLine(std::string_view line, std::string& strName, double values[6], int& nCount) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.size() < 4 || line.front() != '[' || line.back() != ']') return false;
    line = line.substr(1, line.size() - 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    strName = std::string(line.substr(0, colon));
    std::string_view rest = line.substr(colon + 1);
    rest = rest.substr(0, rest.find(':'));  // PRB carries ":0" after its values
    for (int i = 0; i < 6; ++i) values[i] = 0;
    nCount = ParseValues(rest, values);
    return nCount > 0;
}

int ParseActiveWcs(std::string_view line) {
    if (line.substr(0, 4) != "[GC:") return 0;
    for (size_t p = line.find("G5"); p != std::string_view::npos; p = line.find("G5", p + 1)) {
        if (p + 2 < line.size()) {
            const char d = line[p + 2];
            const bool endsWord = p + 3 >= line.size() || line[p + 3] == ' ' || line[p + 3] == ']';
            if (d >= '4' && d <= '9' && endsWord) return 50 + (d - '0');
        }
    }
    return 0;
}

}  // namespace dravikon
