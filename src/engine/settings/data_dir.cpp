#include "engine/settings/data_dir.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

std::string g_strDataDir;
std::string g_strInterfaceMsgPath;
std::string g_strRegMsgPath;

namespace {

std::string WithSlash(std::string s) {
    if (s.empty() || s.back() != '/') s.push_back('/');
    return s;
}

// mkdir -p; false with errno set on failure.
bool MakeDirs(const std::string& strDir) {
    std::string path;
    size_t pos = 0;
    while (pos <= strDir.size()) {
        const size_t next = strDir.find('/', pos);
        path = strDir.substr(0, next == std::string::npos ? strDir.size() : next);
        if (!path.empty() && ::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    struct stat st;
    if (::stat(strDir.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool IsWritableDir(const std::string& strDir) { return !strDir.empty() && ::access(strDir.c_str(), W_OK | X_OK) == 0; }

}  // namespace

std::string ExecutableDir() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

bool IsDir(const std::string& strPath) {
    struct stat st;
    return ::stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string InstalledDataDir() {
    const std::string exeDir = ExecutableDir();
    if (exeDir.empty()) return {};
    const std::string dir = exeDir + CORVEXA_DATADIR_FROM_BINDIR "/";
    return IsDir(dir) ? dir : std::string();
}

std::string LinkLibraryDir() {
    std::string exeDir = ExecutableDir();
    if (exeDir.empty() || InstalledDataDir().empty()) return exeDir;
    return exeDir + CORVEXA_LINKDIR_FROM_BINDIR "/";
}

bool ResolveDataDir(const std::string& strOverride, std::string& strDir, std::string& strError) {
    std::string dir = strOverride;
    if (dir.empty()) {
        if (const char* home = std::getenv("CORVEXA_HOME"); home != nullptr && *home != '\0') dir = home;
    }
    if (dir.empty()) {
        const std::string exeDir = ExecutableDir();
        if (IsWritableDir(exeDir) && InstalledDataDir().empty()) {
            dir = exeDir;
        } else {
            const char* xdg = std::getenv("XDG_CONFIG_HOME");
            const char* home = std::getenv("HOME");
            if (xdg != nullptr && *xdg == '/') dir = std::string(xdg) + "/corvexa";
            else if (home != nullptr && *home != '\0') dir = std::string(home) + "/.config/corvexa";
            else dir = "/tmp/corvexa";
        }
    }
    if (!MakeDirs(dir)) {
        strError = "Cannot use the data directory \"" + dir + "\": " + std::strerror(errno) + ".";
        return false;
    }
    strDir = WithSlash(dir);
    return true;
}
