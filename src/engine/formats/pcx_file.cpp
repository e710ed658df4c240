/*
 * Turns a run-length encoded PCX picture held in memory into 24-bit rows stored bottom-up. The
 * header is checked first, then the sizes and plane layout, then a palette is built, and only then
 * is the picture buffer allocated. Each scan line is unpacked into one line buffer holding its
 * planes one after another, and its pixels are then converted to blue, green, red. The output is
 * filled in only after the last line succeeds, so a failed decode leaves it as it was.
 */
#include "engine/formats/pcx_file.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/formats/bmp_file.h"
#include "engine/util/little_endian.h"

namespace {

constexpr size_t kHeaderBytes = 128;
constexpr uint64_t kLargestImage = uint64_t{1} << 30;  // bytes of the decoded 24-bit picture
constexpr size_t kPalette256Bytes = 769;                // marker 12 and 256 RGB entries at the end

// Pixels per metre of a resolution in dots per inch; 0 when the file gives none.
uint32_t PpmOfDpi(uint32_t nDpi) { return static_cast<uint32_t>(std::lround(nDpi * 10000.0 / 254.0)); }

}  // namespace

// The length test comes first: it lets this function and DecodePcx read any header field without
// further bounds checks.
bool LooksLikePcx(const uint8_t* p, size_t n) {
    if (n < kHeaderBytes || p[0] != 0x0A || p[2] != 1) return false;
    const uint8_t nVersion = p[1];
    return nVersion == 0 || nVersion == 2 || nVersion == 3 || nVersion == 4 || nVersion == 5;
}

DecodeResult DecodePcx(const uint8_t* p, size_t n, DecodedImage& out) {
    if (!LooksLikePcx(p, n)) return DecodeResult::NotImage;
    const uint32_t nBits = p[3];
    const uint32_t nPlanes = p[65];
    const uint32_t nXMin = GetU16(p + 4), nYMin = GetU16(p + 6), nXMax = GetU16(p + 8), nYMax = GetU16(p + 10);
    const uint32_t nBytesPerLine = GetU16(p + 66);
    if (nXMax < nXMin || nYMax < nYMin) return DecodeResult::Failed;
    // Both corners are inclusive, so 0 to 639 gives 640; the order test above keeps the unsigned
    // subtraction from wrapping.
    const uint64_t nWidth = nXMax - nXMin + 1;
    const uint64_t nHeight = nYMax - nYMin + 1;

    const bool bMono = nBits == 1 && nPlanes == 1;
    const bool bPlanar16 = nBits == 1 && nPlanes == 4;
    const bool bPacked = (nBits == 2 || nBits == 4 || nBits == 8) && nPlanes == 1;
    const bool bTrue = nBits == 8 && (nPlanes == 3 || nPlanes == 4);
    if (!bMono && !bPlanar16 && !bPacked && !bTrue) return DecodeResult::Failed;
    // Each plane's line must hold all its pixels, which keeps the reads from the line buffer in
    // range: 100 pixels of 1 bit need 13 bytes, as 13 * 8 = 104.
    if (nBytesPerLine == 0 || nBytesPerLine * uint64_t{8} < nWidth * nBits) return DecodeResult::Failed;
    const uint64_t nStride = BmpStride(nWidth, 24);
    if (nStride * nHeight > kLargestImage) return DecodeResult::Failed;

    // Colours as blue, green, red: the header's 16 entries, the 256 at the file's end, or
    // black and white.
    uint8_t palette[256][3] = {};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) palette[i][2 - c] = p[16 + 3 * i + c];
    if (nBits == 8 && nPlanes == 1) {
        if (n >= kHeaderBytes + kPalette256Bytes && p[n - kPalette256Bytes] == 12) {
            const uint8_t* q = p + n - 768;
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 3; ++c) palette[i][2 - c] = q[3 * i + c];
        } else {
            // Without the marker byte the pixel values are taken as grey levels.
            for (int i = 0; i < 256; ++i) palette[i][0] = palette[i][1] = palette[i][2] = static_cast<uint8_t>(i);
        }
    }
    if (bMono) {
        std::memset(palette[0], 0, 3);
        std::memset(palette[1], 255, 3);
    }

    // Every two encoded bytes give at most 63 decoded ones: a file too short for the
    // lines it announces is refused before anything is allocated.
    const size_t nLine = static_cast<size_t>(nBytesPerLine) * nPlanes;
    // The added 63 makes up for an odd last byte lost in the division by two.
    if ((n - kHeaderBytes) / 2 * 63 + 63 < nLine * nHeight) return DecodeResult::Failed;
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[std::max<uint64_t>(nStride * nHeight, 1)]);
    if (!bits) return DecodeResult::Failed;
    std::vector<uint8_t> line(nLine);
    size_t pos = kHeaderBytes;
    uint8_t nRunValue = 0;
    size_t nRunLeft = 0;  // a run may continue into the next line
    for (uint64_t y = 0; y < nHeight; ++y) {
        for (size_t i = 0; i < nLine;) {
            if (nRunLeft == 0) {
                if (pos >= n) return DecodeResult::Failed;
                const uint8_t b = p[pos++];
                // Two high bits set mark a run with its length in the low six: C5 07 gives five
                // bytes of 07. Other bytes stand for themselves.
                if ((b & 0xC0) == 0xC0) {
                    if (pos >= n) return DecodeResult::Failed;
                    nRunLeft = b & 0x3F;
                    nRunValue = p[pos++];
                } else {
                    nRunLeft = 1;
                    nRunValue = b;
                }
                continue;  // an empty run reads the next one
            }
            line[i++] = nRunValue;
            --nRunLeft;
        }
        uint8_t* d = bits.get() + (nHeight - 1 - y) * nStride;
        for (uint64_t x = 0; x < nWidth; ++x) {
            const uint8_t* rgb;
            uint8_t px[3];
            if (bTrue) {
                // Planes come as red, green, blue; a fourth is unpacked but not used.
                px[0] = line[2 * nBytesPerLine + x];
                px[1] = line[nBytesPerLine + x];
                px[2] = line[x];
                rgb = px;
            } else if (bPlanar16) {
                unsigned idx = 0;
                // Plane k supplies bit k of the index, leftmost pixel in the high bit: x = 10
                // reads byte 1, shifted right by 5.
                for (uint32_t k = 0; k < 4; ++k) idx |= ((line[k * nBytesPerLine + x / 8] >> (7 - x % 8)) & 1u) << k;
                rgb = palette[idx];
            } else {
                const uint64_t nBit = x * nBits;
                // With 4 bits, x = 3 starts at bit 12: byte 1, shift 0, the low half.
                const unsigned idx = (line[nBit / 8] >> (8 - nBits - nBit % 8)) & ((1u << nBits) - 1);
                rgb = palette[idx];
            }
            std::memcpy(d + 3 * x, rgb, 3);
        }
        // The buffer was allocated uninitialised, so the row padding is cleared here.
        std::memset(d + 3 * nWidth, 0, nStride - 3 * nWidth);
    }

    out.nWidth = static_cast<uint32_t>(nWidth);
    out.nHeight = static_cast<uint32_t>(nHeight);
    out.nPpmX = PpmOfDpi(GetU16(p + 12));
    out.nPpmY = PpmOfDpi(GetU16(p + 14));
    out.pBits = std::move(bits);
    return DecodeResult::Decoded;
}
