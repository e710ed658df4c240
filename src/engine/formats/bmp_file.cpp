#include "engine/formats/bmp_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include <utility>

#include "engine/document/prompts.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_window.h"
#include "engine/util/cores.h"
#include "engine/util/file_io.h"
#include "engine/util/little_endian.h"
#include "engine/util/sha256.h"
#include "engine/view/canvas.h"

namespace {

constexpr uint64_t kFileHeaderBytes = 14;     // "BM", size, two reserved words, data offset
constexpr uint32_t kInfoHeaderBytes = 40;     // the header size this writer uses
constexpr uint32_t kLargestInfoHeader = 124;  // the newest header layout
constexpr uint32_t kBitfields = 3;            // compression code of masked 16/32-bit pixels
constexpr int32_t kDefaultPpm = 40000;        // pixels per metre when a file gives none
// Shorter files are not taken for bitmaps: the smallest whole one is its 54 bytes of
// headers and one row of 4 bytes (one pixel of 24 or 32 bits).
constexpr uint64_t kMinFileBytes = 58;

bool SupportedBitCount(uint32_t n) { return n == 1 || n == 8 || n == 24 || n == 32; }

// Weighted brightness 0.3 R + 0.59 G + 0.11 B >= 128, in hundredths so that exact
// values (a grey of 128) are not lost to rounding.
inline uint8_t BlackOrWhite(uint32_t r, uint32_t g, uint32_t b) {
    return 30 * r + 59 * g + 11 * b >= 12800 ? 255 : 0;
}

// The same weighted brightness as a grey level 0..255, rounded down, so that a grey of
// 128 or more is exactly what BlackOrWhite makes white.
inline uint8_t GreyOf(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint8_t>((30 * r + 59 * g + 11 * b) / 100);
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
    if (status == BmpStatus::Unsupported) prompts.ShowMessage(IText(kMessageSegment, kMsgNotReadable));
    if (status == BmpStatus::Damaged) prompts.ShowMessage(IText(kMessageSegment, kMsgDamaged));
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

namespace {

// Opens strPath and checks its header; on failure shows the message and returns false.
bool OpenAndParse(const std::string& strPath, FileHandle& f, BmpInfo& info, BmpLayout& layout, uint8_t* pPalette,
                  Prompts& prompts, BmpStatus& status) {
    status = BmpStatus::NotBitmap;
    if (!f.Open(strPath, O_RDONLY)) {
        status = BmpStatus::Unreadable;
        prompts.ShowMessage(IText(kMessageSegment, kMsgFileMissing));
        return false;
    }
    const int64_t nLength = f.Size();
    if (nLength < static_cast<int64_t>(kMinFileBytes)) return false;
    uint8_t head[kBmpHeadBytes];
    const size_t nWant = static_cast<size_t>(std::min<int64_t>(nLength, kBmpHeadBytes));
    if (f.ReadAt(0, head, nWant) != static_cast<int64_t>(nWant)) {
        status = BmpStatus::Damaged;
    } else {
        status = ParseBmpHeader(head, nWant, static_cast<uint64_t>(nLength), info, layout, pPalette);
    }
    ShowStatus(status, prompts);
    return status == BmpStatus::Ok;
}

}  // namespace

int CBmpFile::ReadBmp(const std::string& strPath, BmpInfo& info, std::unique_ptr<uint8_t[]>& pBits,
                      uint8_t* pPalette, Prompts& prompts, BmpStatus* pStatus) {
    BmpStatus dummy;
    BmpStatus& status = pStatus != nullptr ? *pStatus : dummy;
    FileHandle f;
    BmpInfo parsed;
    BmpLayout layout;
    if (!OpenAndParse(strPath, f, parsed, layout, pPalette, prompts, status)) return 0;

    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[std::max<uint32_t>(parsed.nDataSize, 1)]);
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

namespace {

// Turns the rows of one picture into rows of the black-and-white image.
class RowConverter {
public:
    RowConverter(const BmpInfo& src, const uint8_t* pPalette)
        : m_nWidth(src.nWidth), m_nBitCount(src.nBitCount), m_nSrcStride(BmpStride(src.nWidth, src.nBitCount)),
          m_nDstStride(BmpStride(src.nWidth, 8)) {
        for (int i = 0; i < 256; ++i) {
            m_lut[i] = BlackOrWhite(pPalette[4 * i + 2], pPalette[4 * i + 1], pPalette[4 * i]);
            m_greyLut[i] = GreyOf(pPalette[4 * i + 2], pPalette[4 * i + 1], pPalette[4 * i]);
        }
        // 1 bit: a set first byte (blue) of entry 0 makes 0 bits white.
        m_nZeroBit = pPalette[0] != 0 ? 255 : 0;
        m_nOneBit = static_cast<uint8_t>(255 - m_nZeroBit);
        m_nPad = m_nBitCount == 1 ? m_nZeroBit : 255;
    }

    uint64_t SrcStride() const { return m_nSrcStride; }
    uint64_t DstStride() const { return m_nDstStride; }

    void Row(const uint8_t* s, uint8_t* d) const {
        const uint64_t n = m_nWidth;
        switch (m_nBitCount) {
            case 1:
                for (uint64_t x = 0; x < n; ++x) d[x] = (s[x >> 3] >> (7 - (x & 7))) & 1 ? m_nOneBit : m_nZeroBit;
                break;
            case 8:
                for (uint64_t x = 0; x < n; ++x) d[x] = m_lut[s[x]];
                break;
            case 24:
                for (uint64_t x = 0; x < n; ++x, s += 3) d[x] = BlackOrWhite(s[2], s[1], s[0]);
                break;
            default:
                for (uint64_t x = 0; x < n; ++x, s += 4) d[x] = BlackOrWhite(s[2], s[1], s[0]);
                break;
        }
        std::memset(d + n, m_nPad, m_nDstStride - n);
    }

    // The grey levels of one row (same layout as Row's), for pictures of more than one bit.
    void GreyRow(const uint8_t* s, uint8_t* d) const {
        const uint64_t n = m_nWidth;
        switch (m_nBitCount) {
            case 1:
                for (uint64_t x = 0; x < n; ++x) d[x] = (s[x >> 3] >> (7 - (x & 7))) & 1 ? m_nOneBit : m_nZeroBit;
                break;
            case 8:
                for (uint64_t x = 0; x < n; ++x) d[x] = m_greyLut[s[x]];
                break;
            case 24:
                for (uint64_t x = 0; x < n; ++x, s += 3) d[x] = GreyOf(s[2], s[1], s[0]);
                break;
            default:
                for (uint64_t x = 0; x < n; ++x, s += 4) d[x] = GreyOf(s[2], s[1], s[0]);
                break;
        }
        std::memset(d + n, m_nPad, m_nDstStride - n);
    }

private:
    uint64_t m_nWidth;      // pixels
    uint32_t m_nBitCount;   // 1, 8, 24 or 32
    uint64_t m_nSrcStride;  // bytes of a source row
    uint64_t m_nDstStride;  // bytes of a destination row
    uint8_t m_lut[256];     // 8 bits: palette index to 0 or 255
    uint8_t m_greyLut[256]; // 8 bits: palette index to its grey level
    uint8_t m_nZeroBit = 0, m_nOneBit = 255, m_nPad = 255;
};

// Runs row(i) for every i below nRows (rows of nRowBytes bytes), spread over a few
// threads when there is enough work: one thread per 2 MB, at most eight.
template <typename Fn>
void ForEachRowInParallel(uint64_t nRows, uint64_t nRowBytes, const Fn& row) {
    const uint64_t nWork = nRows * nRowBytes / (uint64_t{2} << 20) + 1;
    const uint64_t nThreads =
        std::min<uint64_t>({UsableCores(), 8, nWork, nRows});
    if (nThreads <= 1) {
        for (uint64_t i = 0; i < nRows; ++i) row(i);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(nThreads - 1);
    const uint64_t nPer = (nRows + nThreads - 1) / nThreads;
    const auto part = [&row, nPer, nRows](uint64_t t) {
        for (uint64_t i = t * nPer; i < std::min(nRows, (t + 1) * nPer); ++i) row(i);
    };
    try {
        for (uint64_t t = 1; t < nThreads; ++t) threads.emplace_back(part, t);
    } catch (const std::system_error&) {
        // Too few threads to be had: the remaining parts run here.
    }
    for (uint64_t t = threads.size() + 1; t < nThreads; ++t) part(t);
    part(0);
    for (std::thread& th : threads) th.join();
}

// The description of the black-and-white image of src; false when it would not fit
// the 32-bit size fields of a bitmap file.
bool BlackWhiteInfo(const BmpInfo& src, BmpInfo& out) {
    const uint64_t nDstStride = BmpStride(src.nWidth, 8);
    const uint64_t nDstSize = nDstStride * src.nHeight;
    if (nDstSize + 1078 > std::numeric_limits<uint32_t>::max()) return false;
    out = BmpInfo{};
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
    return true;
}

}  // namespace

int CBmpFile::ToBlackWhite(const BmpInfo& src, BmpInfo& dst, const uint8_t* pSrcPalette, const uint8_t* pSrcBits,
                           size_t nSrcBytes, uint8_t* pDstBits, uint8_t* pGreyBits) {
    if (!SupportedBitCount(src.nBitCount)) return 0;
    const RowConverter conv(src, pSrcPalette);
    const uint64_t nHeight = src.nHeight;
    if (nHeight != 0 && (conv.SrcStride() == 0 || nHeight > nSrcBytes / conv.SrcStride())) return 0;
    BmpInfo out;
    if (!BlackWhiteInfo(src, out)) return 0;
    for (uint64_t y = 0; y < nHeight; ++y) {
        conv.Row(pSrcBits + y * conv.SrcStride(), pDstBits + y * conv.DstStride());
        if (pGreyBits != nullptr) conv.GreyRow(pSrcBits + y * conv.SrcStride(), pGreyBits + y * conv.DstStride());
    }
    dst = out;
    return 1;
}

int CBmpFile::ReadBlackWhite(const std::string& strPath, BmpInfo& src, BmpInfo& dst,
                             std::unique_ptr<uint8_t[]>& pDstBits, Prompts& prompts, BmpStatus* pStatus,
                             std::string* pSha256, std::unique_ptr<uint8_t[]>* pGreyBits) {
    BmpStatus dummy;
    BmpStatus& status = pStatus != nullptr ? *pStatus : dummy;
    FileHandle f;
    BmpInfo parsed;
    BmpLayout layout;
    uint8_t palette[kPaletteBytes];
    if (!OpenAndParse(strPath, f, parsed, layout, palette, prompts, status)) return 0;

    BmpInfo out;
    std::unique_ptr<uint8_t[]> bits;
    if (BlackWhiteInfo(parsed, out)) bits.reset(new (std::nothrow) uint8_t[std::max<uint32_t>(out.nDataSize, 1)]);
    // Grey levels only where the file has more than two tones; without the memory for
    // them the picture still opens, black and white.
    std::unique_ptr<uint8_t[]> grey;
    if (bits && pGreyBits != nullptr && parsed.nBitCount != 1)
        grey.reset(new (std::nothrow) uint8_t[std::max<uint32_t>(out.nDataSize, 1)]);
    const RowConverter conv(parsed, palette);
    const uint64_t nBandRows = std::max<uint64_t>(1, (uint64_t{16} << 20) / conv.SrcStride());
    std::unique_ptr<uint8_t[]> band(bits ? new (std::nothrow) uint8_t[nBandRows * conv.SrcStride()] : nullptr);
    if (!band) {
        status = BmpStatus::Damaged;
        ShowStatus(status, prompts);
        return 0;
    }
    const uint64_t nRows = parsed.nHeight;
    // The image's hash follows the bands on a thread of its own: each band's hashing
    // waits for the one before. Ends before bits.
    std::unique_ptr<Sha256Stream> hash;
    if (pSha256 != nullptr && !layout.bTopDown) hash = std::make_unique<Sha256Stream>();
    std::future<void> hashed;
    auto hashBand = [&](uint64_t nFirstRow, uint64_t nBandRowCount) {
        if (!hash) return;
        const uint8_t* p = bits.get() + nFirstRow * conv.DstStride();
        const size_t nBytes = static_cast<size_t>(nBandRowCount * conv.DstStride());
        try {
            hashed = std::async(std::launch::async, [h = hash.get(), before = std::move(hashed), p, nBytes]() mutable {
                if (before.valid()) before.get();
                h->Update(p, nBytes);
            });
        } catch (const std::system_error&) {  // no thread to be had: hashed here
            if (hashed.valid()) hashed.get();
            hash->Update(p, nBytes);
        }
    };
    for (uint64_t y0 = 0; y0 < nRows; y0 += nBandRows) {
        const uint64_t n = std::min(nBandRows, nRows - y0);
        const uint64_t nBytes = n * conv.SrcStride();
        if (f.ReadAt(static_cast<int64_t>(layout.nDataOffset + y0 * conv.SrcStride()), band.get(), nBytes) !=
            static_cast<int64_t>(nBytes)) {
            status = BmpStatus::Damaged;
            ShowStatus(status, prompts);
            return 0;
        }
        ForEachRowInParallel(n, conv.SrcStride(), [&](uint64_t i) {
            const uint64_t y = layout.bTopDown ? nRows - 1 - (y0 + i) : y0 + i;
            conv.Row(band.get() + i * conv.SrcStride(), bits.get() + y * conv.DstStride());
            if (grey) conv.GreyRow(band.get() + i * conv.SrcStride(), grey.get() + y * conv.DstStride());
        });
        hashBand(y0, n);
    }
    if (hash) {
        if (hashed.valid()) hashed.get();
        *pSha256 = hash->Hex();
    }
    src = parsed;
    dst = out;
    pDstBits = std::move(bits);
    if (pGreyBits != nullptr) *pGreyBits = std::move(grey);
    return 1;
}

bool AppendBmpHeaders(std::string& out, const BmpInfo& info, const uint8_t* pPalette) {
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
    out.append(reinterpret_cast<const char*>(h), sizeof h);
    out.append(reinterpret_cast<const char*>(pPalette), 4 * nEntries);
    return true;
}

bool AppendBmpBytes(std::string& out, const BmpInfo& info, const uint8_t* pBits, const uint8_t* pPalette) {
    out.reserve(out.size() + info.nFileSize);
    if (!AppendBmpHeaders(out, info, pPalette)) return false;
    out.append(reinterpret_cast<const char*>(pBits), info.nDataSize);
    return true;
}

int CBmpFile::WriteBmp(const std::string& strPath, const BmpInfo& info, const uint8_t* pBits,
                       const uint8_t* pPalette, Prompts& prompts) {
    std::string head;
    if (!AppendBmpHeaders(head, info, pPalette)) return 0;
    if (!WriteFileAtomically(strPath, {head, std::string_view(reinterpret_cast<const char*>(pBits), info.nDataSize)})) {
        prompts.ShowMessage(IText(kWindowSegment, kTextCannotCreate));
        return 0;
    }
    return 1;
}

int CBmpFile::DrawDib(Canvas& canvas, const BmpInfo& info, int nSrcLeft, int nSrcTop, int nSrcRight, int nSrcBottom,
                      int nDstLeft, int nDstTop, int nDstRight, int nDstBottom, const uint8_t* pBits,
                      const uint8_t* pPalette) {
    if (pBits == nullptr || pPalette == nullptr || info.nBitCount != 8 || info.nWidth == 0 || info.nHeight == 0)
        return 0;
    CanvasPicture pic;
    pic.pBits = pBits;
    pic.nWidth = static_cast<int>(info.nWidth);
    pic.nHeight = static_cast<int>(info.nHeight);
    pic.nBytesPerRow = static_cast<int>(info.nBytesPerRow);
    pic.pPalette = pPalette;
    canvas.DrawPicture(pic, nSrcLeft, nSrcTop, nSrcRight - nSrcLeft, nSrcBottom - nSrcTop, nDstLeft, nDstTop,
                       nDstRight - nDstLeft, nDstBottom - nDstTop);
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
