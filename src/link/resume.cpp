#include "link/resume.h"

#include <charconv>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>
#include <sstream>

#include <unistd.h>

#include "link/gcode_writer.h"

namespace dravikon {
namespace {

bool Number(std::string_view s, size_t& i, double& v) {
    size_t e = i;
    while (e < s.size() && (s[e] == '-' || s[e] == '+' || s[e] == '.' || (s[e] >= '0' && s[e] <= '9'))) ++e;
    const char* b = s.data() + i;
    if (i < e && s[i] == '+') ++b;
    const auto r = std::from_chars(b, s.data() + e, v);
    i = e;
    return r.ec == std::errc() && r.ptr == s.data() + e;
}

// Takes one program line into the state.
void Take(std::string_view line, ModalState& st) {
    if (line.empty() || line[0] == '$') {
        if (line == "$32=1") st.bLaserMode = true;
        if (line == "$32=0") st.bLaserMode = false;
        return;
    }
    double x = 0, y = 0, z = 0;
    bool hx = false, hy = false, hz = false;
    bool g10 = false, g53 = false, g28 = false;
    size_t i = 0;
    while (i < line.size()) {
        const char c = static_cast<char>(line[i] >= 'a' && line[i] <= 'z' ? line[i] - 'a' + 'A' : line[i]);
        if (c == '(' ) {
            while (i < line.size() && line[i] != ')') ++i;
            ++i;
            continue;
        }
        if (c == ';') break;
        if (c < 'A' || c > 'Z') {
            ++i;
            continue;
        }
        ++i;
        double v = 0;
        if (!Number(line, i, v)) continue;
        switch (c) {
            case 'G': {
                const int g10x = static_cast<int>(std::trunc(v * 10 + 0.5));
                if (g10x == 0) st.nMotion = 0;
                else if (g10x == 10) st.nMotion = 1;
                else if (g10x == 200) st.bMetric = false;
                else if (g10x == 210) st.bMetric = true;
                else if (g10x == 900) st.bAbsolute = true;
                else if (g10x == 910) st.bAbsolute = false;
                else if (g10x >= 540 && g10x <= 590 && g10x % 10 == 0) st.nWcs = g10x / 10;
                else if (g10x == 100) g10 = true;
                else if (g10x == 530) g53 = true;
                else if (g10x == 280 || g10x == 300) g28 = true;
                break;
            }
            case 'M': {
                const int m = static_cast<int>(std::trunc(v + 0.5));
                if (m == 3 || m == 4 || m == 5) st.nSpindle = m;
                break;
            }
            case 'S': st.dS = v; st.bHasS = true; break;
            case 'F': st.dF = v; st.bHasF = true; break;
            case 'X': x = v; hx = true; break;
            case 'Y': y = v; hy = true; break;
            case 'Z': z = v; hz = true; break;
            default: break;
        }
    }
    if (g10) {  // G10 L20 P0 X0 Y0 makes the current point the origin: the head reads 0 there
        if (hx) { st.dX = x; st.bHasX = true; }
        if (hy) { st.dY = y; st.bHasY = true; }
        return;
    }
    if (g53 || g28) return;  // machine coordinates, or a stored point: not followed
    auto axis = [&](bool has, double v, bool& known, double& pos) {
        if (!has) return;
        if (st.bAbsolute) {
            pos = v;
            known = true;
        } else if (known) {
            pos += v;
        }
    };
    axis(hx, x, st.bHasX, st.dX);
    axis(hy, y, st.bHasY, st.dY);
    axis(hz, z, st.bHasZ, st.dZ);
}

std::string Word(char c, double v) {
    std::string s(1, c);
    AppendNumber(s, v);
    return s;
}

}  // namespace

ModalState StateAt(const Program& program, uint64_t nLine) {
    ModalState st;
    uint64_t n = 0;
    ProgramLines lines(program);
    for (;;) {
        while (!lines.HasLine()) {
            if (lines.AtEnd() || !lines.Error().empty()) return st;
            std::this_thread::yield();
        }
        if (++n >= nLine) return st;
        Take(lines.Line(), st);
        lines.Next();
    }
}

bool ProgramPositions(const Program& program, double& dMinX, double& dMinY, double& dMaxX, double& dMaxY,
                      bool& bFromCurrent) {
    ModalState st;
    dMinX = dMinY = 0.0;  // the start and the end at the work origin
    dMaxX = dMaxY = 0.0;
    bFromCurrent = false;
    ProgramLines lines(program);
    for (;;) {
        while (!lines.HasLine()) {
            if (lines.AtEnd()) return true;
            if (!lines.Error().empty()) return false;
            std::this_thread::yield();
        }
        const std::string_view line = lines.Line();
        const ModalState before = st;
        Take(line, st);
        std::string upper(line);
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (upper.find("G10") != std::string::npos && upper.find("L20") != std::string::npos) bFromCurrent = true;
        if (upper.find("G53") != std::string::npos || upper.find("G28") != std::string::npos ||
            upper.find("G30") != std::string::npos) {
            if (upper.find("G28.1") == std::string::npos && upper.find("G30.1") == std::string::npos) return false;
        }
        const bool movesX = st.bHasX && (!before.bHasX || st.dX != before.dX);
        const bool movesY = st.bHasY && (!before.bHasY || st.dY != before.dY);
        // An incremental move from an unknown point: the box is not known.
        if (!st.bAbsolute && ((upper.find('X') != std::string::npos && !st.bHasX) ||
                              (upper.find('Y') != std::string::npos && !st.bHasY)))
            return false;
        if (movesX || movesY) {
            if (st.bHasX) {
                dMinX = std::min(dMinX, st.dX);
                dMaxX = std::max(dMaxX, st.dX);
            }
            if (st.bHasY) {
                dMinY = std::min(dMinY, st.dY);
                dMaxY = std::max(dMaxY, st.dY);
            }
        }
        lines.Next();
    }
}

std::string ResumePreamble(const ModalState& st) {
    std::string out;
    if (st.bLaserMode) out += "$32=1\n";
    out += st.bMetric ? "G21" : "G20";
    out += " G90 G" + std::to_string(st.nWcs) + "\nM5\n";
    std::string move = "G0";
    if (st.bHasX) move += " " + Word('X', st.dX);
    if (st.bHasY) move += " " + Word('Y', st.dY);
    if (st.bHasZ) move += " " + Word('Z', st.dZ);
    if (move.size() > 2) out += move + "\n";
    if (!st.bAbsolute) out += "G91\n";
    // The motion mode and feed the next lines rely on (a feed line may carry only its axes).
    if (st.nMotion == 1) out += st.bHasF ? "G1 " + Word('F', st.dF) + "\n" : "G1\n";
    else if (st.nMotion == 0) out += st.bHasF ? "G0 " + Word('F', st.dF) + "\n" : "G0\n";
    else if (st.bHasF) out += Word('F', st.dF) + "\n";
    if (st.nSpindle == 3 || st.nSpindle == 4) {
        out += "M" + std::to_string(st.nSpindle);
        if (st.bHasS) out += " " + Word('S', st.dS);
        out += "\n";
    } else if (st.bHasS) {
        out += "M5 " + Word('S', st.dS) + "\n";
    }
    return out;
}

bool ResumedProgram(const Program& program, uint64_t nLine, Program& out, uint64_t& nPreambleLines,
                    std::string& strError) {
    const uint64_t total = program.LineCount();
    if (nLine < 1 || nLine > total) {
        strError = "Line " + std::to_string(nLine) + " is not in the program, which has " + std::to_string(total) +
                   " lines.";
        return false;
    }
    out = Program();
    // Where the job lands is the original's: its work offset is set already (a start
    // from the current point is not made again).
    out.bHasBox = program.bHasBox;
    out.dMinX = program.dMinX;
    out.dMinY = program.dMinY;
    out.dMaxX = program.dMaxX;
    out.dMaxY = program.dMaxY;
    out.strHead = ResumePreamble(StateAt(program, nLine));
    nPreambleLines = static_cast<uint64_t>(std::count(out.strHead.begin(), out.strHead.end(), '\n'));
    uint64_t n = 0;
    ProgramLines lines(program);
    for (;;) {
        while (!lines.HasLine()) {
            if (lines.AtEnd()) return true;
            if (const std::string e = lines.Error(); !e.empty()) {
                strError = e;
                return false;
            }
            std::this_thread::yield();
        }
        if (++n >= nLine) {
            out.strBody.append(lines.Line());
            out.strBody += '\n';
        }
        lines.Next();
    }
}

std::string ProgramHash(const Program& program) {
    uint64_t h = 1469598103934665603ULL;
    program.Write([&h](std::string_view block) {
        for (const char c : block) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ULL;
        }
        return true;
    });
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool LoadResumePoint(const std::string& strDir, ResumePoint& point) {
    std::ifstream in(strDir + "resume.ini");
    if (!in) return false;
    point = ResumePoint();
    std::string line;
    bool hasHash = false, hasLine = false;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        uint64_t v = 0;
        const bool number = std::from_chars(value.data(), value.data() + value.size(), v).ec == std::errc();
        if (key == "Job" && value.size() == 16) {
            point.strHash = value;
            hasHash = true;
        } else if (key == "Line" && number) {
            point.nLine = v;
            hasLine = true;
        } else if (key == "Lines" && number) {
            point.nLines = v;
        } else if (key == "Answered" && number) {
            point.nAnswered = v;
        } else if (key == "Port" && number && v <= 8) {
            point.nPort = static_cast<int>(v);
        } else if (key == "Exact") {
            point.bExact = value == "1";
        }
    }
    return hasHash && hasLine;
}

bool SaveResumePoint(const std::string& strDir, const ResumePoint& p) {
    const std::string path = strDir + "resume.ini", temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << "; where the last stopped job may go on (corvexa-cli send FILE --resume)\n"
            << "Job=" << p.strHash << "\nLine=" << p.nLine << "\nLines=" << p.nLines << "\nAnswered=" << p.nAnswered
            << "\nPort=" << p.nPort << "\nExact=" << (p.bExact ? 1 : 0) << '\n';
        if (!out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

void ForgetResumePoint(const std::string& strDir) { ::unlink((strDir + "resume.ini").c_str()); }

}  // namespace dravikon
