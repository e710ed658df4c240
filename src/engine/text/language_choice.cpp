#include "engine/text/language_choice.h"

#include <cstdint>

#include "engine/util/file_io.h"

bool WriteLanguageIndex(const std::string& strDir, int nIndex) {
    if (nIndex < 0 || nIndex >= kLanguageCount) return false;
    const auto n = static_cast<uint32_t>(nIndex);
    const char bytes[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                           static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
    return WriteFileAtomically(strDir + "language", std::string_view(bytes, 4));
}
