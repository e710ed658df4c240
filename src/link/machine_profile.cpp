#include "link/machine_profile.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace dravikon {
namespace {

const char* const kAxisKeys[7] = {"AxisX", "AxisY", "AxisZ", "AxisU", "AxisV", "AxisW", "AxisFeed"};
const char* const kMotionLetters = "XYZABC";

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool ToInt(const std::string& s, int nMin, int nMax, int& out) {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < nMin || v > nMax) return false;
    out = v;
    return true;
}

bool ToDouble(const std::string& s, double dMin, double dMax, double& out) {
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !(v >= dMin && v <= dMax)) return false;
    out = v;
    return true;
}

}  // namespace

std::string MachineProfile::Device(int nPort) const {
    if (nPort < 1 || nPort > 8) return "";
    return arrDevices[nPort - 1];
}

MachineProfile DefaultProfile() {
    MachineProfile p;
    const char* const kDevices[8] = {"sim",          "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0",
                                     "/dev/ttyACM1", "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyAMA0"};
    for (int i = 0; i < 8; ++i) p.arrDevices[i] = kDevices[i];
    return p;
}

MachineProfile ParseProfile(const std::string& strText) {
    MachineProfile p = DefaultProfile();
    std::istringstream in(strText);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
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
            const char* axis = std::strchr(kMotionLetters, key.back());
            if (axis != nullptr && key.back() != '\0') {
                const int i = static_cast<int>(axis - kMotionLetters);
                if (key[0] == 'M') ToDouble(value, 0.001, 1.0e7, p.motion.arrMaxRate[i]);
                else ToDouble(value, 0.001, 1.0e7, p.motion.arrAccel[i]);
            }
        } else if (key == "PauseTimeoutMs") {
            ToInt(value, 100, 86400000, p.nPauseTimeoutMs);
        } else {
            for (int i = 0; i < 7; ++i) {
                if (key == kAxisKeys[i] && value.size() == 1 &&
                    std::isalpha(static_cast<unsigned char>(value[0]))) {
                    p.arrAxis[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
                }
            }
        }
    }
    return p;
}

std::string FormatProfile(const MachineProfile& p) {
    std::ostringstream out;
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
        << "\n[Axes]\n; controller letters of the axes X Y Z U V W and of the material feed\n";
    for (int i = 0; i < 7; ++i) out << kAxisKeys[i] << '=' << p.arrAxis[i] << '\n';
    out << "\n[Motion]\n; the controller's planner limits, used for running times: $110.. (mm/min),\n"
           "; $120.. (mm/s^2) per axis letter, $11 (mm) and the planner's block buffer\n";
    for (int i = 0; i < 6; ++i) out << "MaxRate" << kMotionLetters[i] << '=' << p.motion.arrMaxRate[i] << '\n';
    for (int i = 0; i < 6; ++i) out << "Accel" << kMotionLetters[i] << '=' << p.motion.arrAccel[i] << '\n';
    out << "JunctionDeviation=" << p.motion.dJunctionDeviation << '\n'
        << "PlannerBlocks=" << p.motion.nPlannerBlocks << '\n';
    return out.str();
}

MachineProfile LoadProfile(const std::string& strDir) {
    const std::string path = strDir + "machine.ini";
    // Opened without blocking and examined before any read: only a regular file is
    // read; a FIFO, a device or a folder in its place gives the defaults and stays.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        MachineProfile p = DefaultProfile();
        if (errno == ENOENT) {
            std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
            if (outFile) outFile << FormatProfile(p);
        }
        return p;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return DefaultProfile();
    }
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) text.append(buf, static_cast<size_t>(n));
        if (text.size() > (1u << 20)) break;  // a profile is a few hundred bytes
    }
    ::close(fd);
    return ParseProfile(text);
}

}  // namespace dravikon
