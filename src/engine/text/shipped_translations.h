// The translations shipped with the program: data/lang/eng.txt (English), che2.txt
// (Traditional Chinese) and jan.txt (Japanese), compiled in. The built-in texts are
// the Simplified Chinese set (che1.txt).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The shipped translation of language file pszName ("eng.txt", ...); empty when the
// program ships none for it.
std::string_view ShippedTranslation(std::string_view strFileName);

// Creates language file strDir + strFileName when it does not exist: the shipped
// translation as it ships (reading it over the built-in texts, an entry it lacks or
// cannot give keeps the built-in wording), or the built-in texts when none is
// shipped. An existing file, or one that cannot be created, is left alone.
void WriteMissingLanguageFile(const std::string& strDir, std::string_view strFileName);

// Fills theInterfaceText for language nIndex of data directory strDir: the built-in
// texts, then the shipped translation of the language's file where there is one, then
// the file itself. So a language file written before a segment was added, which lacks
// it, shows that segment in its own language rather than in the built-in set, while
// every entry the file does give (a distributor's or a user's wording) wins.
void ReadSelectedLanguage(const std::string& strDir, int nIndex);

namespace corvexa_text_detail {
struct ShippedFile {
    const char* pszName;
    const unsigned char* pBytes;
    size_t nSize;
};
extern const ShippedFile kShippedFiles[];  // ends with a null name
}  // namespace corvexa_text_detail
