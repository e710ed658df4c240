#include "link/port_list.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <libserialport.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link/tcp_port.h"

namespace dravikon {
namespace {

// The file a path leads to, "" when it leads nowhere.
std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) == nullptr) return "";
    return buf;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return out;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") out.push_back(name);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

bool IsCharDevice(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// What libserialport knows of a USB adapter: maker, product and serial number.
std::string UsbDescription(const std::string& device) {
    sp_port* port = nullptr;
    if (sp_get_port_by_name(device.c_str(), &port) != SP_OK || port == nullptr) return "";
    std::string out;
    if (sp_get_port_transport(port) == SP_TRANSPORT_USB) {
        for (const char* part : {sp_get_port_usb_manufacturer(port), sp_get_port_usb_product(port)}) {
            if (part == nullptr || *part == '\0') continue;
            if (!out.empty()) out += ' ';
            out += part;
        }
        if (const char* serial = sp_get_port_usb_serial(port); serial != nullptr && *serial != '\0')
            out += (out.empty() ? "" : " ") + std::string("(") + serial + ")";
    }
    if (out.empty())
        if (const char* d = sp_get_port_description(port); d != nullptr && sp_get_port_transport(port) == SP_TRANSPORT_USB) out = d;
    sp_free_port(port);
    return out;
}

// Only printable text goes into a description.
std::string Clean(const std::string& s) {
    std::string out;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    return out.size() > 110 ? out.substr(0, 110) : out;
}

struct Found {
    std::string strName;    // the stable name, or the device itself
    std::string strTarget;  // the real device
    std::string strDescription;
    int nComPort = 0;
};

}  // namespace

std::string DescribeByIdName(const std::string& strName) {
    std::string s = strName;
    for (const char* prefix : {"usb-", "pci-", "platform-"}) {
        if (s.rfind(prefix, 0) == 0) {
            s.erase(0, std::strlen(prefix));
            break;
        }
    }
    // The interface and port suffix: -if00, -if00-port0.
    const size_t iface = s.rfind("-if");
    if (iface != std::string::npos && iface + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[iface + 3])))
        s.erase(iface);
    std::replace(s.begin(), s.end(), '_', ' ');
    return Clean(s);
}

std::vector<PortEntry> ListPorts(const MachineProfile& profile, const PortScan& scan) {
    std::vector<Found> found;
    for (const std::string& name : Names(scan.strByIdDir)) {
        const std::string path = scan.strByIdDir + "/" + name;
        const std::string target = RealPath(path);
        if (target.empty() || !IsCharDevice(target)) continue;  // an adapter unplugged leaves no device
        std::string desc = scan.bDescribe ? UsbDescription(target) : std::string();
        if (desc.empty()) desc = DescribeByIdName(name);
        found.push_back({path, target, Clean(desc), 0});
    }
    for (const std::string& name : Names(scan.strDevDir)) {
        if (name.rfind("ttyUSB", 0) != 0 && name.rfind("ttyACM", 0) != 0) continue;
        const std::string path = scan.strDevDir + "/" + name;
        const std::string target = RealPath(path);
        if (target.empty() || !IsCharDevice(target)) continue;
        if (std::any_of(found.begin(), found.end(), [&](const Found& f) { return f.strTarget == target; })) continue;
        found.push_back({path, target, Clean(scan.bDescribe ? UsbDescription(target) : std::string()), 0});
    }
    std::vector<PortEntry> out;
    for (int i = 1; i <= 8; ++i) {
        PortEntry e;
        e.nComPort = i;
        e.strDevice = profile.Device(i);
        if (e.strDevice == "sim") {
            e.bPresent = true;
        } else if (!IsTcpDevice(e.strDevice)) {
            const std::string target = RealPath(e.strDevice);
            e.bPresent = !target.empty() && IsCharDevice(target);
            if (e.bPresent) {
                if (target != e.strDevice) e.strTarget = target;
                for (Found& f : found) {
                    if (f.strTarget != target) continue;
                    if (e.strDescription.empty()) e.strDescription = f.strDescription;
                    if (f.nComPort == 0) f.nComPort = i;
                }
            }
        }
        out.push_back(e);
    }
    for (const Found& f : found) {
        if (f.nComPort != 0) continue;
        PortEntry e;
        e.bPresent = true;
        e.strDevice = f.strName;
        e.strTarget = f.strTarget != f.strName ? f.strTarget : std::string();
        e.strDescription = f.strDescription;
        out.push_back(e);
    }
    return out;
}

bool CheckPortDevice(const std::string& strDevice, std::string& strError) {
    if (strDevice.empty()) {
        strError = "No device was given for the port.";
        return false;
    }
    if (strDevice.size() >= 256) {
        strError = "The device name is longer than machine.ini keeps (255 characters).";
        return false;
    }
    for (char c : strDevice) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == ';' || c == '#') {
            strError = "The device name holds a character machine.ini cannot keep (a control character, ';' or '#').";
            return false;
        }
    }
    if (strDevice == "sim") return true;
    if (IsTcpDevice(strDevice)) {
        TcpAddress a;
        return ParseTcpAddress(strDevice, a, strError);
    }
    if (strDevice.front() != '/' || strDevice.front() == ' ' || strDevice.back() == ' ') {
        strError = "\"" + strDevice + "\" is neither a device path (/dev/…), a network address (tcp://HOST:PORT) nor \"sim\".";
        return false;
    }
    return true;
}

bool WritePortDevice(const std::string& strDir, int nPort, const std::string& strDevice, std::string& strError) {
    if (nPort < 1 || nPort > 8) {
        strError = "Port " + std::to_string(nPort) + " is not one of COM1 to COM8.";
        return false;
    }
    if (!CheckPortDevice(strDevice, strError)) return false;
    const std::string path = strDir + "machine.ini";
    std::string text;
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno != ENOENT) {
            strError = "machine.ini cannot be read: " + std::string(std::strerror(errno)) + ".";
            return false;
        }
        if (fd < 0) {
            text = FormatProfile(DefaultProfile());
        } else {
            struct stat st;
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd);
                strError = "machine.ini is not a regular file; it was left as it is.";
                return false;
            }
            char buf[4096];
            ssize_t n;
            while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0) text.append(buf, static_cast<size_t>(n));
            ::close(fd);
        }
    }
    // The line of the entry is replaced; without one, the entry goes first into [Ports].
    const std::string key = "COM" + std::to_string(nPort);
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
    }
    auto trimmed = [](std::string s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(0, 1);
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
        return s;
    };
    bool done = false;
    bool inMachine = false;  // a [Machine:NAME] section: its lines are that machine's, not ports
    for (std::string& line : lines) {
        const std::string t = trimmed(line);
        if (!t.empty() && t[0] == '[') inMachine = t.rfind("[Machine:", 0) == 0;
        const size_t eq = t.find('=');
        if (!inMachine && eq != std::string::npos && trimmed(t.substr(0, eq)) == key) {
            const bool cr = !line.empty() && line.back() == '\r';
            line = key + "=" + strDevice + (cr ? "\r" : "");
            done = true;
        }
    }
    if (!done) {
        auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return trimmed(l) == "[Ports]"; });
        if (at == lines.end()) {
            lines.insert(lines.begin(), {"[Ports]", key + "=" + strDevice});
        } else {
            lines.insert(at + 1, key + "=" + strDevice);
        }
    }
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    const std::string temp = path + ".new";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f << out;
        if (!f.flush()) {
            strError = "machine.ini cannot be written in " + strDir + ".";
            ::unlink(temp.c_str());
            return false;
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        strError = "machine.ini cannot be replaced: " + std::string(std::strerror(errno)) + ".";
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace dravikon
