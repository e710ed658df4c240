/*
 * Turns the text of machine.ini into a MachineProfile and back, for a default machine and for
 * named machines in sections of their own. LoadProfile reads the file, or writes a fresh one when
 * there is none, and ParseProfile lays the keys it accepts over the built-in defaults. Named
 * machines are split off first and kept as text, which ProfileForPort parses when a port belongs
 * to one of them. Changes to single keys bypass the profile: UpdateSectionKeys edits the lines of
 * the file, so comments and unknown keys survive.
 */
#include "link/machine_profile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>

#include "layout/number_text.h"

namespace dravikon {
namespace {

// The order is that of arrAxis: AxisX is index 0 and AxisFeed index 6, which callers who count
// axes from 1 pass as 7.
const char* const kAxisKeys[7] = {"AxisX", "AxisY", "AxisZ", "AxisU", "AxisV", "AxisW", "AxisFeed"};
// A letter's place here is its index in the arrMaxRate and arrAccel arrays.
const char* const kMotionLetters = "XYZABC";

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Takes the value if the whole text is a number within the range; "12ab" fails because the parse
// stops short. out is written on success alone, so ParseProfile can pass a field holding its
// default and ignore the result. Parsing as long long lets the range be tested before the value is
// narrowed to int.
bool ToInt(const std::string& s, int nMin, int nMax, int& out) {
    size_t used = 0;
    const long long v = ParseNumber<long long>(s, &used);
    if (used == 0 || used != s.size() || v < nMin || v > nMax) return false;
    out = static_cast<int>(v);
    return true;
}

bool ToDouble(const std::string& s, double dMin, double dMax, double& out) {
    size_t used = 0;
    const double v = ParseNumber<double>(s, &used);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (used == 0 || used != s.size() || !(v >= dMin && v <= dMax)) return false;
    out = v;
    return true;
}

// A number with at most three decimals, without the locale.
std::string Number(double v) {
    char buf[64];
    // Three fixed decimals guarantee a decimal point, so stripping zeros stops there and cannot
    // eat into the whole part: 12.5 goes from "12.500" to "12.5", and 400 from "400.000" to "400."
    // to "400". A small negative such as -0.0001 ends as "-0" and is returned as "0".
    auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 1000.0) / 1000.0, std::chars_format::fixed, 3);
    std::string s(buf, r.ptr);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// One table serves both OriginName and ParseOrigin, so what is written to the file can be read
// back.
constexpr struct {
    OriginCorner c;
    const char* name;
} kOrigins[] = {{OriginCorner::FrontLeft, "front-left"},
                {OriginCorner::RearLeft, "rear-left"},
                {OriginCorner::FrontRight, "front-right"},
                {OriginCorner::RearRight, "rear-right"}};

void FormatWorkArea(std::ostringstream& out, const MachineFrame& f) {
    out << "\n[WorkArea]\n"
           "; the corner the controller's machine coordinates grow from: front-left, rear-left,\n"
           "; front-right or rear-right; the work area in mm (the controller's $130/$131, read\n"
           "; when it is connected); UserOriginX/Y: the operator's origin, work coordinates\n"
        << "Origin=" << OriginName(f.nOrigin) << '\n'
        << "Width=" << Number(f.dWidth) << '\n'
        << "Height=" << Number(f.dHeight) << '\n';
    // Both coordinates are written or neither, matching ParseProfile, which accepts a user origin
    // when it has found both.
    if (f.bUserOrigin) out << "UserOriginX=" << Number(f.dUserX) << "\nUserOriginY=" << Number(f.dUserY) << '\n';
}

// Counted in bytes after trimming. Sections with a longer name, and those beyond kMaxMachines, are
// dropped on reading.
constexpr size_t kMaxMachineName = 60;
constexpr size_t kMaxMachines = 32;

// Compares names without regard to case, so "Big" and "BIG" are one machine. The casts are needed
// because std::tolower is undefined for negative char values.
bool IequalsAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The name of a "[Machine:NAME]" header, "" when the line is no such header or the
// name is empty, too long or holds control characters.
std::string MachineSectionName(const std::string& line) {
    // Expects a trimmed line. The prefix has 9 characters and the bracket is one more, so
    // "[Machine:Big]" with 13 characters leaves 3 for the name.
    if (line.size() < 10 || line.compare(0, 9, "[Machine:") != 0 || line.back() != ']') return "";
    std::string name = Trim(line.substr(9, line.size() - 10));
    if (name.size() > kMaxMachineName) return "";
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ']') return "";
    return name;
}

// Splits the text into the default machine's lines and the named machines' sections.
std::string SplitMachines(const std::string& strText, std::vector<MachineProfile::NamedMachine>& machines) {
    std::string base;
    // Starts with [Machine] so that a named machine's keys are applied at least once, even when
    // the file has no other header.
    std::vector<std::string> baseSections = {"[Machine]"};  // the default machine's section headers
    std::vector<std::pair<std::string, std::string>> sections;  // name, its lines
    std::istringstream in(strText);
    std::string line;
    int current = -1;  // the named section the lines belong to, -1 none
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (!t.empty() && t[0] == '[') {
            const std::string name = MachineSectionName(t);
            current = -1;
            // Each header of the default machine is remembered once; the keys of a named machine
            // are repeated under every one of them further down.
            if (t.compare(0, 9, "[Machine:") != 0 &&
                std::find(baseSections.begin(), baseSections.end(), t) == baseSections.end())
                baseSections.push_back(t);
            if (t.compare(0, 9, "[Machine:") == 0) {
                current = -2;  // a bad or repeated name: its lines are left out
                if (!name.empty() && sections.size() < kMaxMachines &&
                    std::none_of(sections.begin(), sections.end(), [&](const auto& s) { return IequalsAscii(s.first, name); })) {
                    sections.emplace_back(name, std::string());
                    current = static_cast<int>(sections.size()) - 1;
                }
                continue;
            }
        }
        // Headers of the default machine pass through here into base as well, while the headers of
        // named machines were skipped by the continue above.
        if (current == -1) base += line + '\n';
        else if (current >= 0) sections[static_cast<size_t>(current)].second += line + '\n';
    }
    // Runs after the whole text has been split, because lines of the default machine may also
    // follow a named section and base must be complete before it is copied.
    for (auto& [name, lines] : sections) {
        MachineProfile::NamedMachine m;
        m.strName = name;
        m.strKeys = lines;
        std::istringstream keys(lines);
        while (std::getline(keys, line)) {
            const std::string t = Trim(line);
            const size_t eq = t.find('=');
            if (eq != std::string::npos && Trim(t.substr(0, eq)) == "Port") {
                std::string v = Trim(t.substr(eq + 1));
                // Both "3" and "COM3" mean port 3. A value outside 1 to 8 leaves nPort as it was.
                if (v.size() == 4 && v.compare(0, 3, "COM") == 0) v = v.substr(3);
                ToInt(v, 1, 8, m.nPort);
            }
        }
        // Its keys follow the default machine's, so they win; no COM entry changes. They
        // are read under each section header of the default machine, so that a key a
        // section of its own reads is the machine's too.
        std::string own;
        std::istringstream again(lines);
        while (std::getline(again, line)) {
            const std::string t = Trim(line);
            if (t.rfind("COM", 0) != 0) own += line + '\n';
        }
        m.strText = base;
        // With [Machine] and [WorkArea] as headers, a line "Width=300" is placed under both: under
        // the first ParseProfile finds no use for it, under the second it sets the width. Since
        // later keys win, it overrides the default machine's width.
        for (const std::string& header : baseSections) m.strText += header + '\n' + own;
        machines.push_back(std::move(m));
    }
    return base;
}

}  // namespace

// ParseProfile accepts any letter for an axis, so whether the controller has it is tested here,
// before a move. Empty means no objection, and so does an axis number outside 1 to 7; callers
// check that range themselves, as SoloAxisMove does.
std::string BadAxisLetter(const MachineProfile& profile, int nAxis) {
    if (nAxis < 1 || nAxis > 7) return "";
    const char c = profile.arrAxis[nAxis - 1];
    if (c != '\0' && std::strchr("XYZABC", c) != nullptr) return "";
    return std::string("The axis goes to ") + kAxisKeys[nAxis - 1] + "=" + c +
           " in machine.ini, which is not an axis letter of the controller (X, Y, Z, A, B or C); nothing was sent.";
}

const char* OriginName(OriginCorner c) {
    for (const auto& o : kOrigins)
        if (o.c == c) return o.name;
    return "none";
}

// The match is exact, case included. On failure out keeps its value, so a misspelt Origin leaves
// the earlier setting in force.
bool ParseOrigin(const std::string& strText, OriginCorner& out) {
    for (const auto& o : kOrigins)
        if (strText == o.name) {
            out = o.c;
            return true;
        }
    return false;
}

const char* StartFromName(StartFrom s) {
    return s == StartFrom::Current ? "current" : s == StartFrom::UserOrigin ? "origin" : "absolute";
}

bool ParseStartFrom(const std::string& strText, StartFrom& out) {
    // Compares against StartFromName so that both directions share one spelling. A new StartFrom
    // value has to be added to this list as well as to that function.
    for (StartFrom s : {StartFrom::Absolute, StartFrom::Current, StartFrom::UserOrigin})
        if (strText == StartFromName(s)) {
            out = s;
            return true;
        }
    return false;
}

// Gives the settings of the named machine on this port, or a copy of the default profile when no
// machine claims it. Port 0 always means the default machine. If two machines name the same port,
// the first one in the file wins.
MachineProfile ProfileForPort(const MachineProfile& profile, int nPort) {
    for (const MachineProfile::NamedMachine& m : profile.machines) {
        if (m.nPort != nPort || nPort == 0) continue;
        MachineProfile out = ParseProfile(m.strText);
        // The stored text has no named sections in it, so the list of machines comes out empty and
        // is copied back from the profile passed in.
        out.machines = profile.machines;
        out.strMachine = m.strName;
        return out;
    }
    return profile;
}

// The result points into profile.machines: it is valid as long as that profile lives and its list
// is unchanged, so do not pass a temporary. Null when no name matches.
const MachineProfile::NamedMachine* FindMachine(const MachineProfile& profile, const std::string& strName) {
    for (const MachineProfile::NamedMachine& m : profile.machines)
        if (IequalsAscii(m.strName, Trim(strName))) return &m;
    return nullptr;
}

std::string MachineProfile::Device(int nPort) const {
    // Ports count from 1 and the array from 0; a port outside the range gives an empty name
    // instead of a read past the array.
    if (nPort < 1 || nPort > 8) return "";
    return arrDevices[nPort - 1];
}

// The base that ParseProfile starts from, so these values hold wherever the file has no usable
// entry. COM1 is the simulator.
MachineProfile DefaultProfile() {
    MachineProfile p;
    const char* const kDevices[8] = {"sim",          "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0",
                                     "/dev/ttyACM1", "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyAMA0"};
    for (int i = 0; i < 8; ++i) p.arrDevices[i] = kDevices[i];
    return p;
}

// Used when a new machine.ini is written. An existing file without a [WorkArea] does not get this
// area, so a size nobody entered is not taken for the machine's own.
MachineProfile FreshProfile() {
    MachineProfile p = DefaultProfile();
    p.frame.nOrigin = OriginCorner::FrontLeft;
    p.frame.dWidth = 400.0;
    p.frame.dHeight = 400.0;
    return p;
}

// Reads line by line; a later entry overrides an earlier one, and unknown keys or refused values
// change nothing. Apart from [WorkArea], the section is not looked at: Baud is accepted under any
// other header.
MachineProfile ParseProfile(const std::string& strText) {
    MachineProfile p = DefaultProfile();
    std::istringstream in(SplitMachines(strText, p.machines));
    std::string line, section;
    bool userX = false, userY = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty() && line[0] == '[') {
            const size_t close = line.find(']');
            section = close == std::string::npos ? std::string() : line.substr(1, close - 1);
            continue;
        }
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        // A comment after the value is cut off in [WorkArea] alone. Elsewhere it stays part of the
        // value, so "Baud=9600 ; slow" is refused by ToInt and the earlier rate stays.
        if (const size_t semi = value.find(';'); semi != std::string::npos && section == "WorkArea")
            value = Trim(value.substr(0, semi));
        if (section == "WorkArea") {
            if (key == "Origin") ParseOrigin(value, p.frame.nOrigin);
            else if (key == "Width") ToDouble(value, 0.0, 1.0e6, p.frame.dWidth);
            else if (key == "Height") ToDouble(value, 0.0, 1.0e6, p.frame.dHeight);
            else if (key == "UserOriginX") userX = ToDouble(value, -1.0e6, 1.0e6, p.frame.dUserX) || userX;
            else if (key == "UserOriginY") userY = ToDouble(value, -1.0e6, 1.0e6, p.frame.dUserY) || userY;
            continue;
        }
        // COM1 to COM8 go to indexes 0 to 7. An empty or overlong device name keeps the default.
        if (key.size() == 4 && key.compare(0, 3, "COM") == 0 && key[3] >= '1' && key[3] <= '8') {
            if (!value.empty() && value.size() < 256) p.arrDevices[key[3] - '1'] = value;
        } else if (key == "Baud") {
            ToInt(value, 300, 4000000, p.nBaud);
        } else if (key == "MaxPower") {
            ToInt(value, 1, 1000000, p.nMaxPower);
        } else if (key == "DefaultSpeed") {
            ToDouble(value, 0.01, 100000.0, p.dDefaultSpeed);
        } else if (key == "DefaultHitTime") {
            ToDouble(value, 0.0, 600000.0, p.dDefaultHitTime);
        } else if (key == "DotLength") {
            ToDouble(value, 0.0, 10.0, p.dDotLength);
        } else if (key == "DepthDrivesZ") {
            p.bDepthDrivesZ = value == "1";
        } else if (key == "SetLaserMode") {
            p.bSetLaserMode = value == "1";
        } else if (key == "AirAssistCode") {
            if (value == "7" || value == "8") p.nAirAssistCode = value[0] - '0';
        } else if (key == "AnswerTimeoutMs") {
            ToInt(value, 100, 600000, p.nAnswerTimeoutMs);
        } else if (key == "ConnectTimeoutMs") {
            ToInt(value, 100, 600000, p.nConnectTimeoutMs);
        } else if (key == "JunctionDeviation") {
            ToDouble(value, 0.0, 100.0, p.motion.dJunctionDeviation);
        } else if (key == "PlannerBlocks") {
            ToInt(value, 2, 4096, p.motion.nPlannerBlocks);
        } else if ((key.size() == 8 && key.compare(0, 7, "MaxRate") == 0) || (key.size() == 6 && key.compare(0, 5, "Accel") == 0)) {
            // The last character names the axis: "AccelZ" sets index 2 of arrAccel. The zero test
            // is needed because strchr would match the end of the letters.
            const char* axis = std::strchr(kMotionLetters, key.back());
            if (axis != nullptr && key.back() != '\0') {
                const int i = static_cast<int>(axis - kMotionLetters);
                if (key[0] == 'M') ToDouble(value, 0.001, 1.0e7, p.motion.arrMaxRate[i]);
                else ToDouble(value, 0.001, 1.0e7, p.motion.arrAccel[i]);
            }
        } else if (key == "PauseTimeoutMs") {
            ToInt(value, 100, 86400000, p.nPauseTimeoutMs);
        } else if (key == "Controller") {
            ParseKindSetting(value, p.controller.bAuto, p.controller.kind);
        } else if (key == "RxBuffer") {
            ToInt(value, 0, static_cast<int>(kMaxRxBuffer), p.controller.nRxBuffer);
            // 0 leaves the size to the controller's report; a size too small to be used is treated
            // the same way instead of being raised to the minimum.
            if (p.controller.nRxBuffer != 0 && p.controller.nRxBuffer < kMinRxBuffer) p.controller.nRxBuffer = 0;
        } else {
            for (int i = 0; i < 7; ++i) {
                // Any single letter is taken and stored in upper case, so "AxisU=a" puts 'A' at
                // index 3. BadAxisLetter later refuses those the controller lacks.
                if (key == kAxisKeys[i] && value.size() == 1 &&
                    std::isalpha(static_cast<unsigned char>(value[0]))) {
                    p.arrAxis[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
                }
            }
        }
    }
    // One coordinate alone does not make an origin; the other would silently be the default.
    p.frame.bUserOrigin = userX && userY;
    return p;
}

// Writes the text that ParseProfile reads. Explanations stand on lines of their own starting with
// ';', because outside [WorkArea] a comment behind a value would spoil it.
std::string FormatProfile(const MachineProfile& p) {
    std::ostringstream out;
    out.imbue(std::locale::classic());  // a decimal point whatever the program's C++ locale
    out << "; Corvexa machine profile. Ports COM1..COM8 name a serial device or \"sim\",\n"
           "; the built-in simulated controller.\n[Ports]\n";
    for (int i = 0; i < 8; ++i) out << "COM" << (i + 1) << '=' << p.arrDevices[i] << '\n';
    out << "\n[Machine]\n"
        << "Baud=" << p.nBaud << '\n'
        << "; S word of full laser power (the controller's $30)\n"
        << "MaxPower=" << p.nMaxPower << '\n'
        << "; mm/s used when a pen has no speed\n"
        << "DefaultSpeed=" << p.dDefaultSpeed << '\n'
        << "; ms used when a hit-point pen has no hit time\n"
        << "DefaultHitTime=" << p.dDefaultHitTime << '\n'
        << "; mm a raster run of a single pixel is drawn long\n"
        << "DotLength=" << p.dDotLength << '\n'
        << "; 1: the pen's depth moves Z (negative, into the material)\n"
        << "DepthDrivesZ=" << (p.bDepthDrivesZ ? 1 : 0) << '\n'
        << "; 1: every program starts with $32=1 (laser mode)\n"
        << "SetLaserMode=" << (p.bSetLaserMode ? 1 : 0) << '\n'
        << "; M code of air assist on: 8 (coolant flood output) or 7 (mist; the controller needs M7 built in)\n"
        << "AirAssistCode=" << p.nAirAssistCode << '\n'
        << "AnswerTimeoutMs=" << p.nAnswerTimeoutMs << '\n'
        << "ConnectTimeoutMs=" << p.nConnectTimeoutMs << '\n'
        << "PauseTimeoutMs=" << p.nPauseTimeoutMs << '\n'
        << "; auto: the controller says what it is (GRBL 1.1, grblHAL, FluidNC); grbl, grblhal or fluidnc force it\n"
        << "Controller=" << (p.controller.bAuto ? "auto" : p.controller.kind == ControllerKind::GrblHal ? "grblhal"
                             : p.controller.kind == ControllerKind::FluidNC ? "fluidnc" : "grbl") << '\n'
        << "; bytes of the controller's receive buffer; 0: as it reports, else 128\n"
        << "RxBuffer=" << p.controller.nRxBuffer << '\n'
        << "\n[Axes]\n; controller letters of the axes X Y Z U V W and of the material feed\n";
    for (int i = 0; i < 7; ++i) out << kAxisKeys[i] << '=' << p.arrAxis[i] << '\n';
    out << "\n[Motion]\n; the controller's planner limits, used for running times: $110.. (mm/min),\n"
           "; $120.. (mm/s^2) per axis letter, $11 (mm) and the planner's block buffer\n";
    for (int i = 0; i < 6; ++i) out << "MaxRate" << kMotionLetters[i] << '=' << p.motion.arrMaxRate[i] << '\n';
    for (int i = 0; i < 6; ++i) out << "Accel" << kMotionLetters[i] << '=' << p.motion.arrAccel[i] << '\n';
    out << "JunctionDeviation=" << p.motion.dJunctionDeviation << '\n'
        << "PlannerBlocks=" << p.motion.nPlannerBlocks << '\n';
    if (p.frame.Set()) FormatWorkArea(out, p.frame);
    // Writes strKeys, the section's lines as they were read, and not strText, which also holds the
    // default machine's lines and would copy them into each section.
    for (const MachineProfile::NamedMachine& m : p.machines) out << "\n[Machine:" << m.strName << "]\n" << m.strKeys;
    return out.str();
}

// strDir must end with a slash, as the file name is simply appended. The caller always gets a
// usable profile; a failure to read or write the file is not reported.
MachineProfile LoadProfile(const std::string& strDir) {
    const std::string path = strDir + "machine.ini";
    // Opened without blocking and examined before any read: only a regular file is
    // read; a FIFO, a device or a folder in its place gives the defaults and stays.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        MachineProfile p = DefaultProfile();
        // A new file is written when none exists. After any other error, such as missing
        // permission, the defaults are used and the file is left alone.
        if (errno == ENOENT) {
            p = FreshProfile();
            std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
            if (outFile) outFile << FormatProfile(p);
        }
        return p;
    }
    struct stat st;
    // Asks the open descriptor, not the path, so the file examined is the one that gets read even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return DefaultProfile();
    }
    std::string text;
    char buf[4096];
    ssize_t n;
    // A read interrupted by a signal returns -1 with EINTR and is tried again; any other error
    // ends the loop, and the text read so far is parsed.
    while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) text.append(buf, static_cast<size_t>(n));
        // Stops once more than 1 MiB has been read, so a huge file cannot fill the memory.
        if (text.size() > (1u << 20)) break;  // a profile is a few hundred bytes
    }
    ::close(fd);
    return ParseProfile(text);
}

bool UpdateWorkArea(const std::string& strDir, const std::vector<std::pair<std::string, std::string>>& pairs,
                    const std::string& strMachine) {
    // A named machine keeps its own keys in its section (read under [WorkArea] too).
    return UpdateSectionKeys(strDir, strMachine.empty() ? std::string("WorkArea") : "Machine:" + strMachine, pairs);
}

// Like UpdateWorkArea, but without a machine name the keys go to [Machine].
bool UpdateMachineKeys(const std::string& strDir, const std::vector<std::pair<std::string, std::string>>& pairs,
                       const std::string& strMachine) {
    return UpdateSectionKeys(strDir, strMachine.empty() ? std::string("Machine") : "Machine:" + strMachine, pairs);
}

// Replaces the given keys in one section and adds those it lacks, leaving the other lines in
// place. A missing file is refused, not created, and so is one above 1 MiB. False means
// machine.ini was not replaced.
bool UpdateSectionKeys(const std::string& strDir, const std::string& strSection,
                       const std::vector<std::pair<std::string, std::string>>& pairs) {
    const std::string& wanted = strSection;
    const std::string path = strDir + "machine.ini";
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (1 << 20)) return false;
    std::ifstream inFile(path, std::ios::binary);
    if (!inFile) return false;
    std::ostringstream whole;
    whole << inFile.rdbuf();
    std::istringstream in(whole.str());
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    std::vector<bool> done(pairs.size(), false);
    std::string section;
    size_t sectionEnd = std::string::npos;  // the line after the last of [WorkArea]
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string t = Trim(lines[i]);
        if (!t.empty() && t[0] == '[') {
            const size_t close = t.find(']');
            section = close == std::string::npos ? std::string() : t.substr(1, close - 1);
            if (section == wanted) sectionEnd = i + 1;
            continue;
        }
        if (section != wanted) continue;
        // Blank lines do not move the insertion point, so new keys join the section's last entry
        // instead of landing after the gap before the next header.
        if (!t.empty()) sectionEnd = i + 1;
        const size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(t.substr(0, eq));
        for (size_t k = 0; k < pairs.size(); ++k)
            if (key == pairs[k].first) {
                // Every occurrence in the section is rewritten, so a repeated key cannot bring the
                // old value back. A commented-out "; Width=300" has the key "; Width" and stays
                // untouched.
                lines[i] = key + "=" + pairs[k].second;
                done[k] = true;
            }
    }
    std::vector<std::string> added;
    for (size_t k = 0; k < pairs.size(); ++k)
        if (!done[k]) added.push_back(pairs[k].first + "=" + pairs[k].second);
    // The section does not exist yet: it is added at the end after a blank line, and the new keys
    // go right below its header.
    if (sectionEnd == std::string::npos) {
        lines.emplace_back("");
        lines.emplace_back("[" + wanted + "]");
        sectionEnd = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), added.begin(), added.end());
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    // The new text goes to a second file in the same folder, and rename then puts it in place in
    // one step, so a reader finds the old or the new machine.ini and no partial one.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Flushed and checked before the rename, so a full disk leaves the old file in force. The
        // enclosing block closes the stream first.
        if (!out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace dravikon
