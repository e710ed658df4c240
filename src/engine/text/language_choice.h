// The language choice: the "language" index file of the data directory.
#pragma once

#include <string>
#include <string_view>

inline constexpr int kLanguageCount = 4;  // 0 che1, 1 che2, 2 eng, 3 jan

// Writes nIndex (0..3) as the 4-byte little-endian "language" file in strDir (with
// its trailing '/'); the old file stays whole when the write fails. False on failure
// or an index outside 0..3.
bool WriteLanguageIndex(const std::string& strDir, int nIndex);

// The language a first start chooses for a system locale name such as "de_DE.UTF-8":
// zh_CN, zh_SG and a bare zh give 0 (the built-in set), zh_TW, zh_HK and zh_MO 1,
// ja 3, anything else (an empty name, "C" and "POSIX" among them) 2, English.
int LanguageIndexForLocale(std::string_view strLocale);

// The system's locale name for messages, as the C library would choose it: the
// first non-empty one of LC_ALL, LC_MESSAGES and LANG ("" when none is set).
std::string SystemMessageLocale();
