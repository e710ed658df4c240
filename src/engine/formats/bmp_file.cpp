#include "engine/formats/bmp_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "engine/document/prompts.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"
#include "engine/util/little_endian.h"

namespace {

constexpr uint64_t kFileHeaderBytes = 14;     // "BM", size, two reserved words, data offset
constexpr uint32_t kInfoHeaderBytes = 40;     // the header size this writer uses
constexpr uint32_t kLargestInfoHeader = 124;  // the newest header layout
constexpr uint32_t kBitfields = 3;            // compression code of masked 16/32-bit pixels
constexpr int32_t kDefaultPpm = 40000;        // pixels per metre when a file gives none
constexpr uint64_t kMinFileBytes = 59;        // shorter files are not taken for bitmaps

bool SupportedBitCount(uint32_t n) { return n == 1 || n == 8 || n == 24 || n == 32; }

// Weighted brightness 0.3 R + 0.59 G + 0.11 B >= 128, in hundredths so that exact
// values (a grey of 128) are not lost to rounding.
inline uint8_t BlackOrWhite(uint32_t r, uint32_t g, uint32_t b) {
    return 30 * r + 59 * g + 11 * b >= 12800 ? 255 : 0;
}

void FlipRows(uint8_t* pBits, uint64_t nStride, uint64_t nRows) {
    if (nRows < 2 || nStride == 0) return;
    std::unique_ptr<uint8_t[]> tmp(new uint8_t[nStride]);
    for (uint64_t top = 0, bottom = nRows - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pBits + top * nStride;
        uint8_t* b = pBits + bottom * nStride;
        std::memcpy(tmp.get(), a, nStride);
        std::memcpy(a, b, nStride);
        std::memcpy(b, tmp.get(), nStride);
    }
}

void ShowStatus(BmpStatus status, Prompts& prompts) {
    if (status == BmpStatus::Unsupported) prompts.ShowMessage(IText(3, 1));
    if (status == BmpStatus::Damaged) prompts.ShowMessage(IText(3, 2));
}

}  // namespace

BmpStatus ParseBmpHeader(const uint8_t* p, size_t nHead, uint64_t nFileLength, BmpInfo& info, BmpLayout& layout,
                         uint8_t* pPalette) {
    if (nFileLength < kMinFileBytes || nHead < kMinFileBytes) return BmpStatus::NotBitmap;
    if (p[0] != 'B' || p[1] != 'M') return BmpStatus::NotBitmap;

    const uint32_t nFileSize = GetU32(p + 2);
    const uint32_t nDataOffset = GetU32(p + 10);
    const uint32_t nHeaderSize = GetU32(p + 14);
    const int32_t nWidth = GetI32(p + 18);
    const int32_t nHeight = GetI32(p + 22);
    const uint32_t nBitCount = GetU16(p + 28);
    const uint32_t nCompression = GetU32(p + 30);
    const int32_t nPpmX = GetI32(p + 38);
    const int32_t nPpmY = GetI32(p + 42);

    if (!SupportedBitCount(nBitCount)) return BmpStatus::Unsupported;
    if (nHeaderSize < kInfoHeaderBytes || nHeaderSize > kLargestInfoHeader) return BmpStatus::Damaged;

    // Masks follow a 40-byte header, or lie inside the longer ones, at byte 54 either way.
    uint64_t nPaletteStart = kFileHeaderBytes + nHeaderSize;
    if (nCompression == kBitfields) {
        if (nBitCount != 32 || nHead < 66) return BmpStatus::Damaged;
        if (GetU32(p + 54) != 0x00FF0000u || GetU32(p + 58) != 0x0000FF00u || GetU32(p + 62) != 0x000000FFu)
            return BmpStatus::Damaged;
        if (nHeaderSize == kInfoHeaderBytes) nPaletteStart += 12;
    } else if (nCompression != 0) {
        return BmpStatus::Damaged;
    }

    if (nWidth <= 0 || nHeight == 0) return BmpStatus::Damaged;
    const uint64_t nRows = nHeight < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(nHeight))
                                       : static_cast<uint64_t>(nHeight);
    if (nFileSize > nFileLength) return BmpStatus::Damaged;
    if (nDataOffset < nPaletteStart || nDataOffset > nFileSize) return BmpStatus::Damaged;

    const uint64_t nEntries = (nDataOffset - nPaletteStart) / 4;
    if (nEntries > 256) return BmpStatus::Damaged;

    const uint64_t nDataSize = nFileSize - nDataOffset;
    const uint64_t nStride = BmpStride(static_cast<uint64_t>(nWidth), nBitCount);
    if (nStride > nDataSize || nRows > nDataSize / nStride) return BmpStatus::Damaged;

    if (nPaletteStart + 4 * nEntries > nHead) return BmpStatus::Damaged;
    std::memset(pPalette, 0, kPaletteBytes);
    std::memcpy(pPalette, p + nPaletteStart, 4 * nEntries);

    info = BmpInfo{};
    info.nBytesPerRow = static_cast<uint32_t>(nDataSize / nRows);
    info.nWidth = static_cast<uint32_t>(nWidth);
    info.nHeight = static_cast<uint32_t>(nRows);
    info.nBitCount = nBitCount;
    info.nFileSize = nFileSize;
    info.nPpmX = static_cast<uint32_t>(nPpmX > 0 ? nPpmX : kDefaultPpm);
    info.nPpmY = static_cast<uint32_t>(nPpmY > 0 ? nPpmY : kDefaultPpm);
    info.nPaletteEntries = static_cast<uint32_t>(nEntries);
    info.nDataSize = static_cast<uint32_t>(nDataSize);

    layout.nDataOffset = nDataOffset;
    layout.nSrcStride = nStride;
    layout.bTopDown = nHeight < 0;
    return BmpStatus::Ok;
}

int CBmpFile::ReadBmp(const std::string& strPath, BmpInfo& info, std::unique_ptr<uint8_t[]>& pBits,
                      uint8_t* pPalette, Prompts& prompts, BmpStatus* pStatus) {
    BmpStatus dummy;
    BmpStatus& status = pStatus != nullptr ? *pStatus : dummy;
    status = BmpStatus::NotBitmap;

    FileHandle f;
    if (!f.Open(strPath, O_RDONLY)) {
        prompts.ShowMessage(IText(3, 0));
        return 0;
    }
    const int64_t nLength = f.Size();
    if (nLength < static_cast<int64_t>(kMinFileBytes)) return 0;

    uint8_t head[kBmpHeadBytes];
    const size_t nWant = static_cast<size_t>(std::min<int64_t>(nLength, kBmpHeadBytes));
    if (f.ReadAt(0, head, nWant) != static_cast<int64_t>(nWant)) {
        status = BmpStatus::Damaged;
        ShowStatus(status, prompts);
        return 0;
    }
    BmpInfo parsed;
    BmpLayout layout;
    status = ParseBmpHeader(head, nWant, static_cast<uint64_t>(nLength), parsed, layout, pPalette);
    if (status != BmpStatus::Ok) {
        ShowStatus(status, prompts);
        return 0;
    }

    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[parsed.nDataSize]);
    if (!bits || f.ReadAt(static_cast<int64_t>(layout.nDataOffset), bits.get(), parsed.nDataSize) !=
                     static_cast<int64_t>(parsed.nDataSize)) {
        status = BmpStatus::Damaged;
        ShowStatus(status, prompts);
        return 0;
    }
    if (layout.bTopDown) FlipRows(bits.get(), layout.nSrcStride, parsed.nHeight);
    info = parsed;
    pBits = std::move(bits);
    return 1;
}

BmpStatus CBmpFile::ReadBmpBytes(const uint8_t* pData, size_t nData, BmpInfo& info,
                                 std::unique_ptr<uint8_t[]>& pBits, uint8_t* pPalette) {
    BmpInfo parsed;
    BmpLayout layout;
    const BmpStatus status =
        ParseBmpHeader(pData, std::min(nData, kBmpHeadBytes), nData, parsed, layout, pPalette);
    if (status != BmpStatus::Ok) return status;
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[parsed.nDataSize]);
    if (!bits) return BmpStatus::Damaged;
    std::memcpy(bits.get(), pData + layout.nDataOffset, parsed.nDataSize);
    if (layout.bTopDown) FlipRows(bits.get(), layout.nSrcStride, parsed.nHeight);
    info = parsed;
    pBits = std::move(bits);
    return BmpStatus::Ok;
}

int CBmpFile::ToBlackWhite(const BmpInfo& src, BmpInfo& dst, const uint8_t* pSrcPalette, const uint8_t* pSrcBits,
                           size_t nSrcBytes, uint8_t* pDstBits) {
    if (!SupportedBitCount(src.nBitCount)) return 0;
    const uint64_t nWidth = src.nWidth;
    const uint64_t nHeight = src.nHeight;
    const uint64_t nSrcStride = BmpStride(nWidth, src.nBitCount);
    const uint64_t nDstStride = BmpStride(nWidth, 8);
    if (nHeight != 0 && (nSrcStride == 0 || nHeight > nSrcBytes / nSrcStride)) return 0;
    const uint64_t nDstSize = nDstStride * nHeight;
    if (nDstSize + 1078 > std::numeric_limits<uint32_t>::max()) return 0;

    uint8_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = BlackOrWhite(pSrcPalette[4 * i + 2], pSrcPalette[4 * i + 1], pSrcPalette[4 * i]);
    const uint8_t nZeroBit = pSrcPalette[0] != 0 ? 255 : 0;
    const uint8_t nOneBit = static_cast<uint8_t>(255 - nZeroBit);
    const uint8_t nPad = src.nBitCount == 1 ? nZeroBit : 255;

    for (uint64_t y = 0; y < nHeight; ++y) {
        const uint8_t* s = pSrcBits + y * nSrcStride;
        uint8_t* d = pDstBits + y * nDstStride;
        switch (src.nBitCount) {
            case 1:
                for (uint64_t x = 0; x < nWidth; ++x) d[x] = (s[x >> 3] >> (7 - (x & 7))) & 1 ? nOneBit : nZeroBit;
                break;
            case 8:
                for (uint64_t x = 0; x < nWidth; ++x) d[x] = lut[s[x]];
                break;
            case 24:
                for (uint64_t x = 0; x < nWidth; ++x, s += 3) d[x] = BlackOrWhite(s[2], s[1], s[0]);
                break;
            default:
                for (uint64_t x = 0; x < nWidth; ++x, s += 4) d[x] = BlackOrWhite(s[2], s[1], s[0]);
                break;
        }
        std::memset(d + nWidth, nPad, nDstStride - nWidth);
    }

    BmpInfo out{};
    out.nNameRef = src.nNameRef;
    out.nBytesPerRow = static_cast<uint32_t>(nDstStride);
    out.nWidth = src.nWidth;
    out.nHeight = src.nHeight;
    out.nBitCount = 8;
    out.nDataSize = static_cast<uint32_t>(nDstSize);
    out.nFileSize = static_cast<uint32_t>(nDstSize + 1078);
    out.nPaletteEntries = 256;
    out.nPpmX = src.nPpmX;
    out.nPpmY = src.nPpmY;
    dst = out;
    return 1;
}

bool AppendBmpBytes(std::string& out, const BmpInfo& info, const uint8_t* pBits, const uint8_t* pPalette) {
    const uint64_t nEntries = info.nPaletteEntries;
    if (nEntries > 256) return false;
    if (static_cast<uint64_t>(info.nFileSize) != static_cast<uint64_t>(info.nDataSize) + 4 * nEntries + 54)
        return false;
    uint8_t h[54] = {};
    h[0] = 'B';
    h[1] = 'M';
    PutU32(h + 2, info.nFileSize);
    PutU32(h + 10, static_cast<uint32_t>(54 + 4 * nEntries));
    PutU32(h + 14, kInfoHeaderBytes);
    PutU32(h + 18, info.nWidth);
    PutU32(h + 22, info.nHeight);
    PutU16(h + 26, 1);
    PutU16(h + 28, static_cast<uint16_t>(info.nBitCount));
    PutU32(h + 34, info.nDataSize);
    PutU32(h + 38, info.nPpmX);
    PutU32(h + 42, info.nPpmY);
    PutU32(h + 46, info.nPaletteEntries);
    out.reserve(out.size() + info.nFileSize);
    out.append(reinterpret_cast<const char*>(h), sizeof h);
    out.append(reinterpret_cast<const char*>(pPalette), 4 * nEntries);
    out.append(reinterpret_cast<const char*>(pBits), info.nDataSize);
    return true;
}

int CBmpFile::WriteBmp(const std::string& strPath, const BmpInfo& info, const uint8_t* pBits,
                       const uint8_t* pPalette, Prompts& prompts) {
    std::string bytes;
    try {
        if (!AppendBmpBytes(bytes, info, pBits, pPalette)) return 0;
    } catch (const std::bad_alloc&) {
        prompts.ShowMessage("内存分配失败");
        return 0;
    }
    if (!WriteFileAtomically(strPath, bytes)) {
        prompts.ShowMessage("无法创建该文件!");
        return 0;
    }
    return 1;
}

int CBmpFile::DrawDib(DibSurface& surface, const BmpInfo& info, int nSrcLeft, int nSrcTop, int nSrcRight,
                      int nSrcBottom, int nDstLeft, int nDstTop, int nDstRight, int nDstBottom,
                      const uint8_t* pBits, const uint8_t* pPalette, uint32_t nRop) {
    if (pBits == nullptr || info.nWidth == 0 || info.nHeight == 0) return 0;
    DibBlit blit;
    blit.pInfo = &info;
    blit.pBits = pBits;
    blit.nColors = static_cast<int>(std::min<uint32_t>(info.nPaletteEntries, 256));
    for (int i = 0; i < blit.nColors && pPalette != nullptr; ++i)
        blit.aColors[i] = (uint32_t{pPalette[4 * i + 2]} << 16) | (uint32_t{pPalette[4 * i + 1]} << 8) |
                          pPalette[4 * i];
    blit.nSrcLeft = nSrcLeft;
    blit.nSrcTop = nSrcTop;
    blit.nSrcRight = nSrcRight;
    blit.nSrcBottom = nSrcBottom;
    blit.nDstLeft = nDstLeft;
    blit.nDstTop = nDstTop;
    blit.nDstRight = nDstRight;
    blit.nDstBottom = nDstBottom;
    blit.nRop = nRop;
    surface.StretchDib(blit);
    const int64_t nLines = nSrcBottom > nSrcTop ? int64_t{nSrcBottom} - nSrcTop : int64_t{nSrcTop} - nSrcBottom;
    return static_cast<int>(std::min<int64_t>(nLines, info.nHeight));
}

void FillGreyPalette(uint8_t* pPalette) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t v = static_cast<uint8_t>(i == 255 ? 255 : i);
        pPalette[4 * i] = v;
        pPalette[4 * i + 1] = v;
        pPalette[4 * i + 2] = v;
        pPalette[4 * i + 3] = 0;
    }
}
