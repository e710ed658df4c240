// The PCX decoder on arbitrary bytes, and the decoded picture through the
// black-and-white conversion.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/formats/bmp_file.h"
#include "engine/formats/pcx_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedImage img;
    if (DecodePcx(data, size, img) != DecodeResult::Decoded) return 0;
    if (!img.pBits || img.nWidth == 0 || img.nHeight == 0) std::abort();
    BmpInfo src;
    src.nWidth = img.nWidth;
    src.nHeight = img.nHeight;
    src.nBitCount = 24;
    const size_t nBytes = static_cast<size_t>(BmpStride(img.nWidth, 24) * img.nHeight);
    if (BlackWhiteBytes(src) > (uint64_t{64} << 20)) return 0;
    std::vector<uint8_t> bits(BlackWhiteBytes(src));
    uint8_t palette[kPaletteBytes] = {};
    BmpInfo dst;
    CBmpFile bmp;
    if (bmp.ToBlackWhite(src, dst, palette, img.pBits.get(), nBytes, bits.data()) != 1) std::abort();
    return 0;
}
