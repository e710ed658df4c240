#include "engine/settings/data_dir.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "layout/data_folder.h"

std::string g_strDataDir;
std::string g_strInterfaceMsgPath;
std::string g_strRegMsgPath;

namespace {

std::string WithSlash(std::string s) {
    if (s.empty() || s.back() != '/') s.push_back('/');
    return s;
}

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
    if (dir.empty()) dir = ChooseDataFolder(CurrentDataFolderFacts(ExecutableDir(), CORVEXA_DATADIR_FROM_BINDIR));
    if (!MakeDataFolder(dir)) {
        strError = "Cannot use the data directory \"" + dir + "\": " + std::strerror(errno) + ".";
        return false;
    }
    strDir = WithSlash(dir);
    return true;
}
