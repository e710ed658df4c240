// Builds bitmap files in memory for the tests: headers from a few fields, pixel rows
// from a function of (x, y) with y counted from the bottom row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/util/little_endian.h"

struct BmpSpec {
    int32_t nWidth = 2;
    int32_t nHeight = 1;           // negative: rows stored top row first
    uint16_t nBitCount = 24;
    uint32_t nCompression = 0;
    int32_t nPpmX = 0;
    int32_t nPpmY = 0;
    std::vector<uint32_t> palette;  // entries as 0x00RRGGBB
    // Value of pixel (x, y), y = 0 the bottom row: a palette index for 1 and 8 bits,
    // 0x00RRGGBB for 24 and 32 bits.
    std::function<uint32_t(int, int)> pixel = [](int, int) { return 0u; };
};

inline std::string MakeBmpBytes(const BmpSpec& s) {
    const int32_t nRows = s.nHeight < 0 ? -s.nHeight : s.nHeight;
    const uint32_t nStride = (s.nBitCount * static_cast<uint32_t>(s.nWidth) + 31) / 32 * 4;
    const uint32_t nOffset = 54 + 4 * static_cast<uint32_t>(s.palette.size());
    const uint32_t nData = nStride * static_cast<uint32_t>(nRows);
    std::string b(nOffset + nData, '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    p[0] = 'B';
    p[1] = 'M';
    PutU32(p + 2, static_cast<uint32_t>(b.size()));
    PutU32(p + 10, nOffset);
    PutU32(p + 14, 40);
    PutI32(p + 18, s.nWidth);
    PutI32(p + 22, s.nHeight);
    PutU16(p + 26, 1);
    PutU16(p + 28, s.nBitCount);
    PutU32(p + 30, s.nCompression);
    PutU32(p + 34, nData);
    PutI32(p + 38, s.nPpmX);
    PutI32(p + 42, s.nPpmY);
    PutU32(p + 46, static_cast<uint32_t>(s.palette.size()));
    for (size_t i = 0; i < s.palette.size(); ++i) PutU32(p + 54 + 4 * i, s.palette[i]);
    for (int32_t r = 0; r < nRows; ++r) {
        const int y = s.nHeight < 0 ? nRows - 1 - r : r;  // picture row stored at file row r
        uint8_t* row = p + nOffset + static_cast<size_t>(r) * nStride;
        for (int x = 0; x < s.nWidth; ++x) {
            const uint32_t v = s.pixel(x, y);
            switch (s.nBitCount) {
                case 1: if (v & 1) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); break;
                case 4: row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = static_cast<uint8_t>(v); break;
                case 16: PutU16(row + 2 * x, static_cast<uint16_t>(v)); break;
                case 24: row[3 * x] = v & 0xFF; row[3 * x + 1] = (v >> 8) & 0xFF; row[3 * x + 2] = (v >> 16) & 0xFF; break;
                case 32: PutU32(row + 4 * x, v); break;
            }
        }
    }
    return b;
}
