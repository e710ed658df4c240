// The bitmap reader and the black-and-white conversion on arbitrary bytes; a picture
// that is read must survive writing and reading back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/formats/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CBmpFile bmp;
    BmpInfo src;
    std::unique_ptr<uint8_t[]> pBits;
    uint8_t palette[kPaletteBytes];
    if (bmp.ReadBmpBytes(data, size, src, pBits, palette) != BmpStatus::Ok) return 0;
    if (BlackWhiteBytes(src) > (uint64_t{64} << 20)) return 0;  // 1-bit pictures grow eightfold
    std::vector<uint8_t> bits(BlackWhiteBytes(src));
    BmpInfo dst;
    if (bmp.ToBlackWhite(src, dst, palette, pBits.get(), src.nDataSize, bits.data()) != 1) return 0;

    uint8_t grey[kPaletteBytes];
    FillGreyPalette(grey);
    std::string written;
    if (!AppendBmpBytes(written, dst, bits.data(), grey)) std::abort();
    BmpInfo again;
    std::unique_ptr<uint8_t[]> pAgain;
    uint8_t palAgain[kPaletteBytes];
    if (bmp.ReadBmpBytes(reinterpret_cast<const uint8_t*>(written.data()), written.size(), again, pAgain, palAgain) !=
        BmpStatus::Ok)
        std::abort();
    if (again.nDataSize != dst.nDataSize || std::memcmp(pAgain.get(), bits.data(), bits.size()) != 0) std::abort();
    return 0;
}
