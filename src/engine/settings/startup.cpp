#include "engine/settings/startup.h"

#include <cstring>
#include <fcntl.h>

#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/settings/reg_msg.h"
#include "engine/text/interface_text.h"
#include "engine/text/language_choice.h"
#include "engine/text/shipped_translations.h"
#include "engine/text/texts_builtin.h"
#include "engine/util/file_io.h"

StartupResult RunStartupFiles(const std::string& strDir) {
    StartupResult result;
    g_strDataDir = strDir;

    FileHandle lang;
    if (lang.Open(strDir + "language", O_RDONLY)) {
        uint8_t bytes[4] = {0, 0, 0, 0};
        lang.ReadAt(0, bytes, 4);  // a short file fills only the low bytes
        int32_t n;
        std::memcpy(&n, bytes, 4);
        result.nLanguageIndex = n;
    } else {
        // No choice stored yet: the first start speaks the system's language and
        // keeps that choice, so the next start (and View > Language) begin from it.
        result.nLanguageIndex = LanguageIndexForLocale(SystemMessageLocale());
        WriteLanguageIndex(strDir, result.nLanguageIndex);
    }

    theInterfaceText.FillBuiltInTexts();
    // A missing language file is written from its shipped translation, if any.
    for (const char* name : {"che1.txt", "che2.txt", "jan.txt", "eng.txt"}) WriteMissingLanguageFile(strDir, name);
    result.strLanguageFile = strDir + LanguageFileName(result.nLanguageIndex);
    ReadSelectedLanguage(strDir, result.nLanguageIndex);

    g_strInterfaceMsgPath = strDir + "InterfaceMsg";
    EnsureInterfaceMsg(g_strInterfaceMsgPath);
    g_strRegMsgPath = strDir + "RegMsg";
    EnsureRegMsg(g_strRegMsgPath, IText(kPenColorSegment, kPenUnnamed));
    return result;
}
