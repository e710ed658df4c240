// Description of a picture held with its pixel buffer and palette: ten 32-bit words
// as a picture is read, followed by the two words a document's copy carries.
#pragma once

#include <cstddef>
#include <cstdint>

struct BmpInfo {
    uint32_t nNameRef = 0;         // word of the file-name reference; always 0 here
    uint32_t nBytesPerRow = 0;     // bytes of one stored row (padded)
    uint32_t nWidth = 0;           // pixels
    uint32_t nHeight = 0;          // pixels; rows are stored bottom-up
    uint32_t nBitCount = 0;        // 1, 8, 24 or 32 when read; 8 for a black-and-white picture
    uint32_t nFileSize = 0;        // the file header's total size field, bytes
    uint32_t nPpmX = 0;            // pixels per metre across
    uint32_t nPpmY = 0;            // pixels per metre down
    uint32_t nPaletteEntries = 0;  // palette entries
    uint32_t nDataSize = 0;        // pixel data size, bytes
    uint32_t nExtra = 0;           // document copy: further word
    uint32_t nZero = 0;            // document copy: last word, 0
};
static_assert(sizeof(BmpInfo) == 48);
static_assert(offsetof(BmpInfo, nBytesPerRow) == 4 && offsetof(BmpInfo, nDataSize) == 36);

inline constexpr size_t kPaletteBytes = 1024;  // 256 entries of blue, green, red, reserved
