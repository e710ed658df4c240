// The output engine's working picture: 8-bit pixels, one byte each, rows stored from
// the top with no padding. 0 is ink, 255 background; during preparation 1..254 are
// slope levels. The document keeps its picture bottom-up with padded rows; the
// helpers below convert.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class CCorvexaDoc;

struct Picture {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint32_t nPpmX = 0;  // pixels per metre across
    uint32_t nPpmY = 0;  // pixels per metre down
    std::vector<uint8_t> pixels;  // nWidth * nHeight, top row first

    bool Empty() const { return nWidth <= 0 || nHeight <= 0 || pixels.empty(); }
    uint8_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(nWidth) + static_cast<size_t>(x)]; }
    uint8_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(nWidth) + static_cast<size_t>(x)]; }
};

// A read-only view of a picture's pixels with y from the top: over a Picture, or over
// the document's own bottom-up buffer without copying it.
struct PictureRef {
    const uint8_t* pTop = nullptr;  // first pixel of the top row
    ptrdiff_t nStride = 0;          // bytes from one row to the next one down
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint32_t nPpmX = 0;
    uint32_t nPpmY = 0;

    PictureRef() = default;
    PictureRef(const Picture& pic);  // NOLINT: a picture is its own view
    bool Empty() const { return nWidth <= 0 || nHeight <= 0 || pTop == nullptr; }
    uint8_t At(int32_t x, int32_t y) const { return pTop[static_cast<ptrdiff_t>(y) * nStride + x]; }
};

// The document's picture as a view (empty when it has none).
PictureRef DocumentPictureRef(const CCorvexaDoc& doc);

// The document's grey levels as a view: the picture's own grey levels when it has
// them, else its black-and-white image.
PictureRef DocumentGreyRef(const CCorvexaDoc& doc);

// A white picture of the given size (empty when either side is not positive).
Picture MakeWhitePicture(int32_t nWidth, int32_t nHeight, uint32_t nPpmX, uint32_t nPpmY);

// The document's picture, top row first; empty when the document has none or its
// description does not match its buffer.
Picture PictureFromDocument(const CCorvexaDoc& doc);

// Every value v becomes 255 - v.
void InvertPicture(Picture& pic);

// The stop flag of a run: long loops poll it and give up when it is set.
using StopFlag = const std::atomic<bool>*;
inline bool IsStopped(StopFlag pStop) { return pStop != nullptr && pStop->load(std::memory_order_relaxed); }
