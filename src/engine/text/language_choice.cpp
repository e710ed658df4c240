#include "engine/text/language_choice.h"

#include <cstdint>
#include <cstdlib>

#include "engine/util/file_io.h"

bool WriteLanguageIndex(const std::string& strDir, int nIndex) {
    if (nIndex < 0 || nIndex >= kLanguageCount) return false;
    const auto n = static_cast<uint32_t>(nIndex);
    const char bytes[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                           static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
    return WriteFileAtomically(strDir + "language", std::string_view(bytes, 4));
}

int LanguageIndexForLocale(std::string_view strLocale) {
    const size_t nEnd = strLocale.find_first_of(".@");
    const std::string_view strName = strLocale.substr(0, nEnd);
    const std::string_view strLanguage = strName.substr(0, strName.find('_'));
    if (strLanguage == "ja") return 3;
    if (strLanguage != "zh") return 2;
    const std::string_view strTerritory = strName.size() > 3 ? strName.substr(3) : std::string_view();
    if (strTerritory == "TW" || strTerritory == "HK" || strTerritory == "MO") return 1;
    return 0;
}

std::string SystemMessageLocale() {
    for (const char* pszName : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* pszValue = std::getenv(pszName);
        if (pszValue != nullptr && *pszValue != '\0') return pszValue;
    }
    return {};
}
