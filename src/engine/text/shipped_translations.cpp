#include "engine/text/shipped_translations.h"

#include <sys/stat.h>

#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"

std::string_view ShippedTranslation(std::string_view strFileName) {
    for (const corvexa_text_detail::ShippedFile* p = corvexa_text_detail::kShippedFiles; p->pszName != nullptr; ++p)
        if (strFileName == p->pszName) return std::string_view(reinterpret_cast<const char*>(p->pBytes), p->nSize);
    return std::string_view();
}

void WriteMissingLanguageFile(const std::string& strDir, std::string_view strFileName) {
    const std::string strPath = strDir + std::string(strFileName);
    struct stat st;
    if (::stat(strPath.c_str(), &st) == 0) return;
    const std::string_view shipped = ShippedTranslation(strFileName);
    if (!shipped.empty()) {
        // The translator's file as it ships; what it lacks reads as the built-in wording.
        WriteWholeFile(strPath, shipped);
        return;
    }
    CInterfaceText texts;
    texts.FillBuiltInTexts();
    texts.WriteLanguageFile(strPath);
}

void ReadSelectedLanguage(const std::string& strDir, int nIndex) {
    const char* pszName = LanguageFileName(nIndex);
    theInterfaceText.FillBuiltInTexts();
    if (const std::string_view shipped = ShippedTranslation(pszName); !shipped.empty())
        theInterfaceText.ReadLanguageBytes(shipped);
    theInterfaceText.ReadLanguageFile(strDir + pszName);
}
