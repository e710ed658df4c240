// The data directory: where the settings files, language files, "edition" and the
// machine profile live. An explicit directory first, else the rule the program, the
// command line and the machine link share (layout/data_folder.h): CORVEXA_HOME, the
// executable's directory when that is writable and the program runs from its build
// folder, else $XDG_CONFIG_HOME/corvexa (default ~/.config/corvexa). An installed
// program (one with its shared data folder beside it) never writes its executable's
// folder.
#pragma once

#include <string>

// Full paths of the settings files, built at start-up from the data directory.
extern std::string g_strDataDir;           // with a trailing '/'
extern std::string g_strInterfaceMsgPath;  // g_strDataDir + "InterfaceMsg"
extern std::string g_strRegMsgPath;        // g_strDataDir + "RegMsg"

// Folder of the running executable, with a trailing '/', or "" when unknown.
std::string ExecutableDir();

// The shared data folder of an installed program (<prefix>/share/corvexa/, found
// relative to the executable), with a trailing '/'; "" when the program runs from its
// build folder.
std::string InstalledDataDir();

// Folder that holds libdravikon.so, with a trailing '/': the executable's folder in the
// build tree, the program's private library folder once installed.
std::string LinkLibraryDir();

// Chooses the data directory (strOverride first, then the shared rule for the
// executable's folder) and creates it when missing.
// On failure returns false with one sentence in strError.
bool ResolveDataDir(const std::string& strOverride, std::string& strDir, std::string& strError);
