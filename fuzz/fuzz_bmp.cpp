// The bitmap reader and the black-and-white conversion on arbitrary bytes: the one-pass
// file reader must agree with reading then converting, and a picture that is read must
// survive writing and reading back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "engine/document/prompts.h"
#include "engine/formats/bmp_file.h"

namespace {

// The one-pass reader over the same bytes as a file; false when it refuses them.
bool ReadOnePass(const uint8_t* data, size_t size, BmpInfo& dst, std::unique_ptr<uint8_t[]>& pBits) {
    static const int fd = memfd_create("fuzz_bmp", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    QuietPrompts prompts;
    CBmpFile bmp;
    BmpInfo src;
    return bmp.ReadBlackWhite("/proc/self/fd/" + std::to_string(fd), src, dst, pBits, prompts) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CBmpFile bmp;
    BmpInfo src;
    std::unique_ptr<uint8_t[]> pBits;
    uint8_t palette[kPaletteBytes];
    const bool bRead = bmp.ReadBmpBytes(data, size, src, pBits, palette) == BmpStatus::Ok;
    if (bRead && BlackWhiteBytes(src) > (uint64_t{64} << 20)) return 0;  // 1-bit pictures grow eightfold
    BmpInfo onePass;
    std::unique_ptr<uint8_t[]> pOnePass;
    if (ReadOnePass(data, size, onePass, pOnePass) != bRead) std::abort();
    if (!bRead) return 0;
    std::vector<uint8_t> bits(BlackWhiteBytes(src));
    BmpInfo dst;
    if (bmp.ToBlackWhite(src, dst, palette, pBits.get(), src.nDataSize, bits.data()) != 1) std::abort();
    if (std::memcmp(&onePass, &dst, sizeof dst) != 0 || std::memcmp(pOnePass.get(), bits.data(), bits.size()) != 0)
        std::abort();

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
