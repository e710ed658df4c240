// The data directory: where the settings files, language files, "edition" and the
// machine profile live. It is the executable's directory when that is writable, else
// $XDG_CONFIG_HOME/corvexa (default ~/.config/corvexa); CORVEXA_HOME or an explicit
// directory overrides both.
#pragma once

#include <string>

// Full paths of the settings files, built at start-up from the data directory.
extern std::string g_strDataDir;           // with a trailing '/'
extern std::string g_strInterfaceMsgPath;  // g_strDataDir + "InterfaceMsg"
extern std::string g_strRegMsgPath;        // g_strDataDir + "RegMsg"

// Folder of the running executable, with a trailing '/', or "" when unknown.
std::string ExecutableDir();

// Chooses the data directory (strOverride first, then CORVEXA_HOME, then the
// executable's folder when writable, then the XDG folder) and creates it when missing.
// On failure returns false with one sentence in strError.
bool ResolveDataDir(const std::string& strOverride, std::string& strDir, std::string& strError);
