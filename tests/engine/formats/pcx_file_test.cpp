#include "engine/formats/pcx_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/util/little_endian.h"

namespace {

// A PCX header for a nWidth x nHeight picture followed by the encoded lines.
std::string Pcx(int nWidth, int nHeight, int nBits, int nPlanes, int nBytesPerLine, const std::string& data,
                int nDpi = 0) {
    std::string b(128, '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    p[0] = 0x0A;
    p[1] = 5;
    p[2] = 1;
    p[3] = static_cast<uint8_t>(nBits);
    PutU16(p + 8, static_cast<uint16_t>(nWidth - 1));
    PutU16(p + 10, static_cast<uint16_t>(nHeight - 1));
    PutU16(p + 12, static_cast<uint16_t>(nDpi));
    PutU16(p + 14, static_cast<uint16_t>(nDpi));
    for (int c = 0; c < 3; ++c) p[16 + 3 * 2 + c] = c == 0 ? 200 : 10;  // header entry 2: (200, 10, 10)
    p[65] = static_cast<uint8_t>(nPlanes);
    PutU16(p + 66, static_cast<uint16_t>(nBytesPerLine));
    return b + data;
}

struct PcxCase {
    const char* name;
    std::string file;
    DecodeResult expect;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first, when decoded
};
void PrintTo(const PcxCase& c, std::ostream* os) { *os << c.name; }

class PcxTest : public ::testing::TestWithParam<PcxCase> {};

TEST_P(PcxTest, Decodes) {
    const PcxCase& c = GetParam();
    DecodedImage img;
    ASSERT_EQ(DecodePcx(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), img), c.expect);
    if (c.expect != DecodeResult::Decoded) return;
    std::vector<uint32_t> pixels;
    const uint32_t nStride = (24 * img.nWidth + 31) / 32 * 4;
    for (uint32_t y = 0; y < img.nHeight; ++y) {
        const uint8_t* row = img.pBits.get() + (img.nHeight - 1 - y) * nStride;
        for (uint32_t x = 0; x < img.nWidth; ++x)
            pixels.push_back(uint32_t{row[3 * x + 2]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x]);
    }
    EXPECT_EQ(pixels, c.pixels);
}

const std::string k8BitTail = [] {
    std::string t(1, '\x0C');
    for (int i = 0; i < 256; ++i) t += std::string{static_cast<char>(i), static_cast<char>(255 - i), '\0'};
    return t;
}();

INSTANTIATE_TEST_SUITE_P(
    Files, PcxTest,
    ::testing::Values(
        PcxCase{"mono", Pcx(3, 1, 1, 1, 2, std::string("\xA0\x00", 2)), DecodeResult::Decoded, {0xFFFFFF, 0, 0xFFFFFF}},
        PcxCase{"sixteen_colours_in_planes", Pcx(1, 1, 1, 4, 2, std::string("\x00\x00\x80\x00\x00\x00\x00\x00", 8)),
                DecodeResult::Decoded, {0xC80A0A}},
        PcxCase{"run_across_lines", Pcx(2, 2, 8, 1, 2, std::string("\xC4\x07", 2) + k8BitTail), DecodeResult::Decoded,
                {0x07F800, 0x07F800, 0x07F800, 0x07F800}},
        PcxCase{"true_colour_planes", Pcx(1, 1, 8, 3, 2, std::string("\x11\x00\x22\x00\x33\x00", 6)),
                DecodeResult::Decoded, {0x112233}},
        PcxCase{"truncated", Pcx(2, 2, 8, 1, 2, std::string("\xC3\x07", 2)), DecodeResult::Failed, {}},
        PcxCase{"unknown_kind", Pcx(2, 2, 4, 3, 2, std::string(12, '\1')), DecodeResult::Failed, {}},
        PcxCase{"line_shorter_than_width", Pcx(20, 1, 8, 1, 2, std::string(2, '\1')), DecodeResult::Failed, {}},
        PcxCase{"no_pcx", std::string(200, '\n'), DecodeResult::NotImage, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pcx, ResolutionFromTheFile) {
    const std::string file = Pcx(1, 1, 8, 3, 2, std::string(6, '\0'), 300);
    DecodedImage img;
    ASSERT_EQ(DecodePcx(reinterpret_cast<const uint8_t*>(file.data()), file.size(), img), DecodeResult::Decoded);
    EXPECT_EQ(img.nPpmX, 11811u);
}

}  // namespace
