// Windows bitmap files: reading, the black-and-white 8-bit image the system engraves,
// writing, and drawing a picture through its palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/bmp_info.h"

class Canvas;
class Prompts;

// What the header check of a bitmap file found.
enum class BmpStatus {
    Ok,           // a picture this reader handles
    NotBitmap,    // shorter than 58 bytes or no "BM" signature: another reader may take it
    Unsupported,  // a bit count other than 1, 8, 24 or 32
    Damaged,      // compressed, or the header disagrees with the file
    Unreadable,   // the file does not open
};

// Where the pixels of a checked file lie.
struct BmpLayout {
    uint64_t nDataOffset = 0;  // bytes from the start of the file
    uint64_t nSrcStride = 0;   // bytes of one stored row, 4-byte padded
    bool bTopDown = false;     // rows stored top row first (negative height)
};

// Checks the header bytes pHead[0, nHead) of a file nFileLength bytes long; on Ok fills
// info (name word 0), layout and the nPaletteEntries entries of pPalette (1024 bytes).
// nHead must cover min(nFileLength, kBmpHeadBytes).
BmpStatus ParseBmpHeader(const uint8_t* pHead, size_t nHead, uint64_t nFileLength, BmpInfo& info,
                         BmpLayout& layout, uint8_t* pPalette);

inline constexpr size_t kBmpHeadBytes = 2048;  // headers and palette always lie in these

// Stateless operations on bitmap files, constructed around each use.
class CBmpFile {
public:
    virtual ~CBmpFile() = default;

    // Reads the picture at strPath: description into info, palette into pPalette
    // (1024 bytes, zero-filled behind the file's entries), pixel rows bottom-up into
    // pBits (info.nDataSize bytes). Shows text 3.0 when the file does not open, text
    // 3.1 for an unsupported bit count, text 3.2 for a damaged or compressed file.
    // Returns 1 on success, 0 otherwise; *pStatus (when given) says why.
    int ReadBmp(const std::string& strPath, BmpInfo& info, std::unique_ptr<uint8_t[]>& pBits, uint8_t* pPalette,
                Prompts& prompts, BmpStatus* pStatus = nullptr);

    // ReadBmp and ToBlackWhite in one pass over the file, a band of rows at a time, so
    // that the file's pixels are never held whole: src gets the file's description,
    // dst and pDstBits the black-and-white image. Messages and result as ReadBmp.
    // With pSha256, the SHA-256 of the image (pDstBits, row padding included) is
    // worked out on a second thread while the file is read, band after band, for a
    // file stored bottom-up (the image's own row order); it is left as it is otherwise.
    // With pGreyBits, the grey levels of a picture of more than one bit (weighted
    // brightness, rounded; same layout as pDstBits) go there; null for a one-bit file or
    // when there is no memory for them.
    int ReadBlackWhite(const std::string& strPath, BmpInfo& src, BmpInfo& dst, std::unique_ptr<uint8_t[]>& pDstBits,
                       Prompts& prompts, BmpStatus* pStatus = nullptr, std::string* pSha256 = nullptr,
                       std::unique_ptr<uint8_t[]>* pGreyBits = nullptr);

    // The same from bytes in memory (no messages).
    BmpStatus ReadBmpBytes(const uint8_t* pData, size_t nData, BmpInfo& info, std::unique_ptr<uint8_t[]>& pBits,
                           uint8_t* pPalette);

    // Makes the 8-bit black-and-white image of src: every pixel 0 or 255. pSrcBits holds
    // nSrcBytes bytes; pDstBits must hold BlackWhiteBytes(src). Returns 1, or 0 for an
    // unsupported bit count or too few source bytes (nothing is written then). With
    // pGreyBits (as many bytes as pDstBits) the grey levels go there too.
    int ToBlackWhite(const BmpInfo& src, BmpInfo& dst, const uint8_t* pSrcPalette, const uint8_t* pSrcBits,
                     size_t nSrcBytes, uint8_t* pDstBits, uint8_t* pGreyBits = nullptr);

    // Writes info, pixels and palette as a bitmap file at strPath (replacing it only
    // once everything is written). Returns 1, or 0 when the description is inconsistent
    // or the file cannot be written (then "无法创建该文件!" is shown).
    int WriteBmp(const std::string& strPath, const BmpInfo& info, const uint8_t* pBits, const uint8_t* pPalette,
                 Prompts& prompts);

    // Stretches the source rectangle (pixels, top row 0) of an 8-bit picture onto the
    // destination rectangle of canvas through its 256-entry palette; returns the lines
    // drawn, 0 without pixels.
    int DrawDib(Canvas& canvas, const BmpInfo& info, int nSrcLeft, int nSrcTop, int nSrcRight, int nSrcBottom,
                int nDstLeft, int nDstTop, int nDstRight, int nDstBottom, const uint8_t* pBits,
                const uint8_t* pPalette);
};

// Bytes of one row of a picture of nWidth pixels at nBitCount bits, 4-byte padded.
inline constexpr uint64_t BmpStride(uint64_t nWidth, uint64_t nBitCount) { return (nBitCount * nWidth + 31) / 32 * 4; }

// Bytes of the black-and-white image ToBlackWhite makes from src.
inline uint64_t BlackWhiteBytes(const BmpInfo& src) { return BmpStride(src.nWidth, 8) * src.nHeight; }

// Appends the headers and palette of a bitmap file to out; false as below.
bool AppendBmpHeaders(std::string& out, const BmpInfo& info, const uint8_t* pPalette);

// Appends the bytes of a bitmap file (headers, palette, pixels) to out. False when the
// description is inconsistent (file size != data size + 4 x palette entries + 54).
bool AppendBmpBytes(std::string& out, const BmpInfo& info, const uint8_t* pBits, const uint8_t* pPalette);

// Fills the 1024-byte palette with the document's grey ramp: entry i grey i for
// i 0..254, entry 255 white.
void FillGreyPalette(uint8_t* pPalette);
