// The data folder: where the settings files, the language files, "edition" and the
// machine profile (machine.ini) live. One rule for the program, corvexa-cli and the
// machine link. The program and corvexa-cli take a folder named on their command line
// first; the link takes the folder its caller names in KS_SetReceiver first. Without
// one the folder is
//   1. CORVEXA_HOME, when set, else
//   2. the running binary's own folder (the executable's, or libdravikon.so's), when
//      it is writable and the binary runs from its build folder, else
//   3. $XDG_CONFIG_HOME/corvexa when XDG_CONFIG_HOME is an absolute path, else
//      ~/.config/corvexa, else /tmp/corvexa.
// A binary is installed when the shared data folder (<prefix>/share/corvexa) lies at
// its place relative to the binary's folder; an installed binary never writes its own
// folder, even where it may (root).
// No dependencies beyond the C library: the engine and the link both include this.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// What the rule looks at, gathered by CurrentDataFolderFacts.
struct DataFolderFacts {
    std::string strHome;           // CORVEXA_HOME; "" when unset
    std::string strOwnDir;         // the binary's folder, with a trailing '/'; "" when unknown
    bool bOwnDirWritable = false;  // the binary may write and enter its folder
    bool bInstalled = false;       // the shared data folder lies beside the binary's folder
    std::string strXdg;            // XDG_CONFIG_HOME; "" when unset
    std::string strUserHome;       // HOME; "" when unset
};

// The folder the rule chooses (not created; the trailing '/' only where the binary's
// folder is chosen).
inline std::string ChooseDataFolder(const DataFolderFacts& f) {
    if (!f.strHome.empty()) return f.strHome;
    if (!f.strOwnDir.empty() && f.bOwnDirWritable && !f.bInstalled) return f.strOwnDir;
    if (!f.strXdg.empty() && f.strXdg.front() == '/') return f.strXdg + "/corvexa";
    if (!f.strUserHome.empty()) return f.strUserHome + "/.config/corvexa";
    return "/tmp/corvexa";
}

// The facts as they stand now, for a binary in strOwnDir (with a trailing '/') whose
// shared data folder, once installed, is strOwnDir + strDataFromOwn.
inline DataFolderFacts CurrentDataFolderFacts(const std::string& strOwnDir, const std::string& strDataFromOwn) {
    const auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v != nullptr ? v : "");
    };
    DataFolderFacts f;
    f.strHome = env("CORVEXA_HOME");
    f.strOwnDir = strOwnDir;
    f.bOwnDirWritable = !strOwnDir.empty() && ::access(strOwnDir.c_str(), W_OK | X_OK) == 0;
    struct stat st;
    f.bInstalled = !strOwnDir.empty() && ::stat((strOwnDir + strDataFromOwn + "/").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    f.strXdg = env("XDG_CONFIG_HOME");
    f.strUserHome = env("HOME");
    return f;
}

// mkdir -p of a data folder; false with errno set when it cannot be made or is no folder.
inline bool MakeDataFolder(const std::string& strDir) {
    size_t pos = 0;
    while (pos <= strDir.size()) {
        const size_t next = strDir.find('/', pos);
        const std::string path = strDir.substr(0, next == std::string::npos ? strDir.size() : next);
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
