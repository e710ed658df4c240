// The start-up file steps shared by the program and the command line.
#pragma once

#include <string>

struct StartupResult {
    int nLanguageIndex = 0;      // from the "language" file; from the system locale when missing
    std::string strLanguageFile; // the language file that was read
};

// In data directory strDir (with a trailing '/'): reads the language index (choosing
// and storing one from the system locale when none is stored), fills the
// built-in texts, writes any missing language file, reads the selected one, and makes
// sure "InterfaceMsg" and "RegMsg" are valid. Sets g_strDataDir, g_strInterfaceMsgPath
// and g_strRegMsgPath. Never fails: unreadable files leave the built-in state.
StartupResult RunStartupFiles(const std::string& strDir);
