// Pictures in formats other than Windows bitmaps (PNG, JPEG, GIF, TIFF, ...). The engine
// does not decode them itself: the program and the command line install a decoder
// built on the platform's image library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A decoded picture as 24-bit rows.
struct DecodedImage {
    uint32_t nWidth = 0;   // pixels
    uint32_t nHeight = 0;  // pixels
    uint32_t nPpmX = 0;    // pixels per metre across as the file gives it; 0 when it gives none
    uint32_t nPpmY = 0;    // pixels per metre down; 0 when the file gives none
    std::unique_ptr<uint8_t[]> pBits;  // rows bottom row first, blue green red, BmpStride(width, 24) bytes each
};

enum class DecodeResult {
    NotImage,  // not a picture format the decoder knows (judged by content, not by name)
    Decoded,   // out holds the picture
    Failed,    // a known picture format that cannot be decoded (damaged, too large)
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual DecodeResult Decode(const std::string& strPath, DecodedImage& out) = 0;
};

// The decoder the opener asks; null (the default) means only bitmaps are read.
void SetImageDecoder(ImageDecoder* pDecoder);
ImageDecoder* GetImageDecoder();
