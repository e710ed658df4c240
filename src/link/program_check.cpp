#include "link/program_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "layout/number_text.h"
#include "link/grbl_streamer.h"

namespace dravikon {
namespace {

// The modal groups of the G-codes GRBL 1.1 has, by the code times ten; -1: no such code.
int GGroup(int code10) {
    switch (code10) {
        case 40: case 100: case 280: case 281: case 300: case 301: case 530: case 920: case 921:
            return 0;  // non-modal
        case 0: case 10: case 20: case 30: case 382: case 383: case 384: case 385: case 800:
            return 1;  // motion
        case 170: case 180: case 190: return 2;                  // plane
        case 900: case 910: return 3;                            // distance
        case 911: return 4;                                      // arc distance
        case 930: case 940: return 5;                            // feed rate mode
        case 200: case 210: return 6;                            // units
        case 400: return 7;                                      // cutter compensation
        case 431: case 490: return 8;                            // tool length offset
        case 540: case 550: case 560: case 570: case 580: case 590: return 12;  // coordinate system
        case 610: return 13;                                     // path control
        default: return -1;
    }
}

// The modal groups of the M-codes GRBL 1.1 has; -1: no such code.
int MGroup(int code) {
    switch (code) {
        case 0: case 1: case 2: case 30: return 0;  // stopping
        case 3: case 4: case 5: return 1;           // spindle
        case 7: case 8: case 9: return 2;           // coolant
        case 56: return 3;                          // parking override
        default: return -1;
    }
}

// Letters of the words GRBL reads (A, B and C are axes a controller may have).
bool IsWordLetter(char c) { return c != '\0' && std::strchr("ABCFGIJKLMNPRSTXYZ", c) != nullptr; }

std::string Letter(char c) { return std::string(1, c); }

}  // namespace

namespace {

// The characters GRBL keeps of line, as GrblLineText gives them, handed to keep one by
// one; returns how many there are.
template <typename Keep>
size_t ForEachKept(std::string_view line, Keep&& keep) {
    size_t n = 0;
    bool paren = false;
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (paren) {
            if (c == ')') paren = false;
            continue;
        }
        if (c <= ' ' || c == '/') continue;
        if (c == '(') {
            paren = true;
            continue;
        }
        if (c == ';') break;
        keep((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c), n++);
    }
    return n;
}

}  // namespace

std::string GrblLineText(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    ForEachKept(line, [&out](char c, size_t) { out += c; });
    return out;
}

std::string CheckGrblLine(std::string_view line) {
    // The kept characters of a line that fits, in a buffer of the line's own size.
    char buf[kMaxGrblLineChars];
    const size_t nKept = ForEachKept(line, [&buf](char c, size_t i) {
        if (i < kMaxGrblLineChars) buf[i] = c;
    });
    if (nKept > kMaxGrblLineChars) {
        return "is " + std::to_string(nKept) + " characters long without its spaces and comments; the controller takes at most " +
               std::to_string(kMaxGrblLineChars);
    }
    const std::string_view s(buf, nKept);
    if (s.empty() || s[0] == '$') return "";
    std::array<bool, 14> gGroups{};
    std::array<bool, 4> mGroups{};
    std::array<bool, 26> letters{};
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i++];
        if (!IsWordLetter(c)) {
            if (c >= 'A' && c <= 'Z') return "holds the word " + Letter(c) + ", which the controller has no use for";
            return "holds \"" + Letter(c) + "\" where the controller expects a word's letter";
        }
        // The number as GRBL reads it: a sign, digits, one point, digits.
        const size_t numStart = i;
        size_t j = i;
        const bool negative = j < s.size() && s[j] == '-';
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
        size_t intDigits = 0, digits = 0, decimals = 0;
        bool point = false, nonZero = false, fine = false;  // fine: a digit past the first decimal
        uint64_t whole = 0;
        int firstDecimal = 0;
        for (; j < s.size(); ++j) {
            const char d = s[j];
            if (d == '.' && !point) {
                point = true;
                continue;
            }
            if (d < '0' || d > '9') break;
            ++digits;
            if (d != '0') nonZero = true;
            if (!point) {
                if (intDigits > 0 || d != '0') ++intDigits;  // leading zeros hold nothing
                if (intDigits <= 12) whole = whole * 10 + static_cast<uint64_t>(d - '0');
            } else if (decimals++ == 0) {
                firstDecimal = d - '0';
            } else if (d != '0') {
                fine = true;
            }
        }
        if (digits == 0) return "holds the word " + Letter(c) + " without a number the controller can read";
        if (intDigits > 8) return "holds the word " + Letter(c) + " with a number too large for the controller";
        i = j;
        auto code = [&] { return Letter(c) + std::string(s.substr(numStart, j - numStart)); };
        const int code10 = (negative || fine || whole > 1000) ? -1 : static_cast<int>(whole * 10) + firstDecimal;
        const size_t li = static_cast<size_t>(c - 'A');
        if (c == 'G') {
            const int group = code10 < 0 ? -1 : GGroup(code10);
            if (group < 0) return "holds " + code() + ", a G-code the controller does not have";
            if (gGroups[static_cast<size_t>(group)]) return "holds two G-codes of one modal group, which the controller refuses";
            gGroups[static_cast<size_t>(group)] = true;
            continue;
        }
        if (c == 'M') {
            const int group = (code10 < 0 || code10 % 10 != 0) ? -1 : MGroup(code10 / 10);
            if (group < 0) return "holds " + code() + ", an M-code the controller does not have";
            if (mGroups[static_cast<size_t>(group)]) return "holds two M-codes of one modal group, which the controller refuses";
            mGroups[static_cast<size_t>(group)] = true;
            continue;
        }
        if (letters[li]) return "holds the word " + Letter(c) + " twice, which the controller refuses";
        letters[li] = true;
        if (c == 'F' && !nonZero) return "sets the feed F to 0, which the controller refuses";
        if (negative && nonZero && (c == 'F' || c == 'S' || c == 'P' || c == 'N' || c == 'T' || c == 'L'))
            return "gives the word " + Letter(c) + " a negative number, which the controller refuses";
    }
    return "";
}

bool CheckBeforeSending(const Program& program, const MachineProfile& profile, const char* pszWhat,
                        std::string& strError) {
    (void)profile;
    uint64_t lineNo = 0;
    const GrblStreamer limits;
    auto lines = [&](std::string_view text) {
        while (!text.empty()) {
            const size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            ++lineNo;
            std::string why = CheckGrblLine(line);
            if (why.empty() && !limits.Fits(line))
                why = "is " + std::to_string(line.size()) + " bytes long with its spaces and comments, more than the controller's receive buffer holds";
            if (!why.empty()) {
                strError = "Line " + std::to_string(lineNo) + " of " + pszWhat + " " + why + ".";
                return false;
            }
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
        return true;
    };
    if (!lines(program.strHead)) return false;
    if (program.nRepeat > 0) {
        if (program.BodyHeld()) {
            if (!lines(program.strBody)) return false;
        } else {
            try {
                if (!program.WriteBody([&](std::string_view block) { return lines(block); })) {
                    if (strError.empty()) strError = "The job's program could not be written.";
                    return false;
                }
            } catch (const std::bad_alloc&) {
                strError = "Not enough memory to make the job's program.";
                return false;
            }
        }
    }
    return lines(program.strTail);
}

double HighestPower(std::string_view text) {
    double highest = -1;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string line = GrblLineText(text.substr(0, end));
        if (!line.empty() && line.front() != '$') {
            for (size_t i = line.find('S'); i != std::string::npos; i = line.find('S', i + 1)) {
                size_t used = 0;
                const double v = ParseNumber<double>(std::string_view(line).substr(i + 1), &used);
                if (used > 0 && std::isfinite(v)) highest = std::max(highest, v);
            }
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return highest;
}

}  // namespace dravikon
