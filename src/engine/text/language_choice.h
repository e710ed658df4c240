// The language choice: the "language" index file of the data directory.
#pragma once

#include <string>

inline constexpr int kLanguageCount = 4;  // 0 che1, 1 che2, 2 eng, 3 jan

// Writes nIndex (0..3) as the 4-byte little-endian "language" file in strDir (with
// its trailing '/'); the old file stays whole when the write fails. False on failure
// or an index outside 0..3.
bool WriteLanguageIndex(const std::string& strDir, int nIndex);
