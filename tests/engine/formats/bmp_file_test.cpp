/*
 * Checks how CBmpFile reads, converts, writes and draws bitmaps, mostly on files built in memory
 * from a BmpSpec. Convert takes bytes through two steps, reading and then ToBlackWhite; several
 * tests also put the file on disk and run ReadBlackWhite, which does both in one pass and must
 * give the same bytes. Converted images hold 0 or 255 for each pixel, rows from the bottom up,
 * padded to a multiple of four. Refusals are checked by status and by the message left in
 * QuietPrompts.
 */
#include "engine/formats/bmp_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "engine/document/prompts.h"
#include "engine/formats/bmp_builder.h"
#include "engine/text/interface_text.h"
#include "engine/util/sha256.h"
#include "engine/view/canvas.h"
#include "support/temp_dir.h"

namespace {

// The black-and-white image of a file's bytes, through ReadBmpBytes and ToBlackWhite.
struct BlackWhite {
    BmpStatus status = BmpStatus::NotBitmap;
    BmpInfo info;
    std::vector<uint8_t> bits;
};

// On a refusal this returns early with bits empty and info at its defaults, so check status before
// indexing bits. The buffer is sized before ToBlackWhite, which writes through a bare pointer.
BlackWhite Convert(const std::string& bytes) {
    BlackWhite out;
    CBmpFile bmp;
    BmpInfo src;
    std::unique_ptr<uint8_t[]> pBits;
    uint8_t palette[kPaletteBytes];
    out.status = bmp.ReadBmpBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), src, pBits, palette);
    if (out.status != BmpStatus::Ok) return out;
    out.bits.resize(BlackWhiteBytes(src));
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, so it cannot stand
    // in a function that returns one.
    EXPECT_EQ(bmp.ToBlackWhite(src, out.info, palette, pBits.get(), src.nDataSize, out.bits.data()), 1);
    return out;
}

uint32_t Grey(uint32_t v) { return v << 16 | v << 8 | v; }

struct ColourCase {
    const char* name;
    uint32_t rgb;     // 0x00RRGGBB
    uint8_t nExpect;  // 0 black, 255 white
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class BrightnessTest : public ::testing::TestWithParam<ColourCase> {};

// Every bit count that carries colours decides black or white by the same weighted sum.
TEST_P(BrightnessTest, SameDecisionForEveryColourDepth) {
    const ColourCase& c = GetParam();
    // The colour arrives by two routes: at 8 bits through palette entry 0, which the default pixel
    // function picks, and at 24 and 32 bits straight from the pixel.
    for (uint16_t nBits : {8, 24, 32}) {
        BmpSpec s;
        s.nBitCount = nBits;
        if (nBits == 8) {
            s.palette = {c.rgb};
        } else {
            s.pixel = [&c](int, int) { return c.rgb; };
        }
        const BlackWhite bw = Convert(MakeBmpBytes(s));
        ASSERT_EQ(bw.status, BmpStatus::Ok) << nBits;
        EXPECT_EQ(bw.bits, (std::vector<uint8_t>{c.nExpect, c.nExpect, 255, 255})) << nBits << " bits, then padding";
    }
}

// Grey 127 and 128 hold the threshold from both sides. The pure colours show that the channels
// weigh differently: a plain average would make red, green and blue 85 each and so all black, yet
// green must come out white.
INSTANTIATE_TEST_SUITE_P(Colours, BrightnessTest,
                         ::testing::Values(ColourCase{"red_76_5_black", 0xFF0000, 0}, ColourCase{"green_white", 0x00FF00, 255},
                                           ColourCase{"grey128_white", Grey(128), 255},
                                           ColourCase{"grey127_black", Grey(127), 0}, ColourCase{"blue_black", 0x0000FF, 0},
                                           ColourCase{"white", 0xFFFFFF, 255}, ColourCase{"black", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// With x = 1 set, the source byte is 0x40 and its first four bits are 0, 1, 0, 0. White as entry 0
// turns them into 255, 0, 255, 255; black first gives 0, 255, 0, 0. The fourth is a padding bit
// that goes through the palette like a pixel, while deeper formats get white padding.
TEST(BmpFile, OneBitPaletteOrderDecidesWhichBitIsWhite) {
    for (const bool bFirstWhite : {true, false}) {
        BmpSpec s;
        s.nWidth = 3;
        s.nBitCount = 1;
        s.palette = bFirstWhite ? std::vector<uint32_t>{0xFFFFFF, 0} : std::vector<uint32_t>{0, 0xFFFFFF};
        s.pixel = [](int x, int) { return x == 1 ? 1u : 0u; };
        const BlackWhite bw = Convert(MakeBmpBytes(s));
        ASSERT_EQ(bw.status, BmpStatus::Ok);
        const uint8_t zero = bFirstWhite ? 255 : 0;
        const uint8_t one = bFirstWhite ? 0 : 255;
        EXPECT_EQ(bw.bits, (std::vector<uint8_t>{zero, one, zero, zero})) << "last byte: padding as a 0 bit";
    }
}

// Ten pixels of 8 bits are 80 bits, rounded up to 96, so a row takes 12 bytes and two rows 24. The
// 1078 bytes before them are 14 + 40 of headers and 256 palette entries of four bytes, though the
// source has two entries.
TEST(BmpFile, TenPixelRowIsTwelveBytesEndingInWhite) {
    BmpSpec s;
    s.nWidth = 10;
    s.nHeight = 2;
    s.nBitCount = 8;
    s.palette = {0, 0xFFFFFF};
    const BlackWhite bw = Convert(MakeBmpBytes(s));
    ASSERT_EQ(bw.status, BmpStatus::Ok);
    EXPECT_EQ(bw.info.nBytesPerRow, 12u);
    EXPECT_EQ(bw.info.nDataSize, 24u);
    EXPECT_EQ(bw.info.nFileSize, 24u + 1078);
    EXPECT_EQ(bw.info.nPaletteEntries, 256u);
    EXPECT_EQ(bw.info.nBitCount, 8u);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(bw.bits[row * 12 + 9], 0);
        EXPECT_EQ(bw.bits[row * 12 + 10], 255);
        EXPECT_EQ(bw.bits[row * 12 + 11], 255);
    }
}

TEST(BmpFile, ZeroResolutionBecomesFortyThousand) {
    BmpSpec s;
    BlackWhite bw = Convert(MakeBmpBytes(s));
    EXPECT_EQ(bw.info.nPpmX, 40000u);
    EXPECT_EQ(bw.info.nPpmY, 40000u);
    // Two different values, so that swapped axes would show; a resolution other than zero passes
    // through unchanged.
    s.nPpmX = 11811;
    s.nPpmY = 5000;
    bw = Convert(MakeBmpBytes(s));
    EXPECT_EQ(bw.info.nPpmX, 11811u);
    EXPECT_EQ(bw.info.nPpmY, 5000u);
}

TEST(BmpFile, TopDownRowsAreFlipped) {
    BmpSpec s;
    s.nWidth = 2;
    s.nHeight = 3;
    s.pixel = [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; };
    const BlackWhite bottomUp = Convert(MakeBmpBytes(s));
    // The pixel function counts y from the bottom whatever the sign, so the builder stores the
    // same picture with its rows in the opposite order.
    s.nHeight = -3;
    const BlackWhite topDown = Convert(MakeBmpBytes(s));
    ASSERT_EQ(topDown.status, BmpStatus::Ok);
    EXPECT_EQ(topDown.info.nHeight, 3u);
    EXPECT_EQ(topDown.bits, bottomUp.bits);

    TempDir dir;
    QuietPrompts prompts;
    CBmpFile bmp;
    BmpInfo src, dst;
    std::unique_ptr<uint8_t[]> pBits;
    ASSERT_EQ(bmp.ReadBlackWhite(dir.Write("td.bmp", MakeBmpBytes(s)), src, dst, pBits, prompts), 1);
    EXPECT_EQ(std::vector<uint8_t>(pBits.get(), pBits.get() + dst.nDataSize), bottomUp.bits);
}

// The image's hash worked out while a file is read, band after band, is the hash of
// the image read; a top-down file leaves it to be worked out afterwards.
TEST(BmpFile, HashWhileReadingIsTheImagesHash) {
    BmpSpec s;
    s.nBitCount = 24;
    s.nWidth = 1999;  // padded rows on both sides
    s.nHeight = 3001;  // 18 MB of rows: more than one band
    s.pixel = [](int x, int y) { return ((x * 7 + y * 3) % 11) < 5 ? 0xFFFFFFu : 0x101010u; };
    TempDir dir;
    const std::string bottomUp = dir.Write("bu.bmp", MakeBmpBytes(s));
    s.nHeight = -3001;
    const std::string topDown = dir.Write("td.bmp", MakeBmpBytes(s));
    QuietPrompts prompts;
    CBmpFile bmp;
    for (const std::string& path : {bottomUp, topDown}) {
        BmpInfo src, dst;
        std::unique_ptr<uint8_t[]> pBits;
        // A marker no hash can equal: if it survives the call, the reader left the string alone,
        // as a top-down file requires.
        std::string hash = "unset";
        ASSERT_EQ(bmp.ReadBlackWhite(path, src, dst, pBits, prompts, nullptr, &hash), 1);
        // The image begins with its bottom row, but a top-down file delivers the top row first, so
        // a hash fed in reading order would take the rows in the wrong order.
        EXPECT_EQ(hash, path == bottomUp ? Sha256Hex(pBits.get(), dst.nDataSize) : "unset") << path;
    }
}

// A 32-bit file with a 40-byte header and the masks behind it.
std::string Bitfields32(uint32_t nRedMask) {
    BmpSpec s;
    s.nBitCount = 32;
    s.nCompression = 3;
    // MakeBmpBytes writes these from offset 54 and starts the pixels behind them, at 54 + 12 = 66.
    s.palette = {nRedMask, 0x0000FF00, 0x000000FF};  // the three masks take the palette's place
    s.pixel = [](int, int) { return 0x00FF00u; };
    return MakeBmpBytes(s);
}

TEST(BmpFile, StandardBitfieldsReadLikePlain32Bit) {
    const BlackWhite bw = Convert(Bitfields32(0x00FF0000));
    ASSERT_EQ(bw.status, BmpStatus::Ok);
    EXPECT_EQ(bw.bits[0], 255);
    EXPECT_EQ(Convert(Bitfields32(0x0000F800)).status, BmpStatus::Damaged);
}

struct RefusalCase {
    const char* name;
    std::function<void(std::string&)> damage;  // applied to a good 2 x 2 24-bit file
    BmpStatus expect;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Each row is 6 bytes padded to 8, so the file has 54 + 16 = 70 bytes. The damages in the table of
// refusals are offsets into this layout.
std::string GoodFile() {
    BmpSpec s;
    s.nWidth = 2;
    s.nHeight = 2;
    return MakeBmpBytes(s);
}

void Put32(std::string& b, size_t at, uint32_t v) { PutU32(reinterpret_cast<uint8_t*>(b.data()) + at, v); }

// Every refused file is refused from its header, with the reader's message, and is
// never read past its end (the sanitizers watch the reads).
TEST_P(RefusalTest, RefusedWithItsMessage) {
    const RefusalCase& c = GetParam();
    std::string bytes = GoodFile();
    c.damage(bytes);
    // The damaged bytes go through three readers: from memory here, then from disk through ReadBmp
    // and ReadBlackWhite. All three must give the same status.
    EXPECT_EQ(Convert(bytes).status, c.expect);

    TempDir dir;
    const std::string path = dir.Write("case.bmp", bytes);
    QuietPrompts prompts;
    CBmpFile bmp;
    BmpInfo info;
    std::unique_ptr<uint8_t[]> pBits;
    uint8_t palette[kPaletteBytes];
    BmpStatus status = BmpStatus::Ok;
    EXPECT_EQ(bmp.ReadBmp(path, info, pBits, palette, prompts, &status), 0);
    EXPECT_EQ(status, c.expect);
    // Unsupported and Damaged have a text each; a file that is no bitmap at all is turned away
    // without a message.
    const std::string expectMessage = c.expect == BmpStatus::Unsupported ? IText(3, 1)
                                      : c.expect == BmpStatus::Damaged   ? IText(3, 2)
                                                                         : std::string();
    EXPECT_EQ(prompts.m_strLastMessage, expectMessage);

    // A fresh object, because the first still holds ReadBmp's message and would hide a
    // ReadBlackWhite that shows none.
    QuietPrompts onePass;
    BmpInfo dst;
    EXPECT_EQ(bmp.ReadBlackWhite(path, info, dst, pBits, onePass, &status), 0);
    EXPECT_EQ(status, c.expect);
    EXPECT_EQ(onePass.m_strLastMessage, expectMessage);
}

// Offsets used: 2 file size, 10 start of pixels, 18 width, 22 height, 28 bit count, 30
// compression. size_beyond_file claims 71 bytes where 70 exist; rows_missing needs 3 x 8 = 24
// bytes of rows where 16 follow. more_than_256_entries inserts 257 x 4 = 1028 bytes and corrects
// size and offset, so that the palette's length alone is wrong. lowest_height is the one 32-bit
// value whose negation does not fit. Names must be unique, since gtest builds the test names from
// them.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusalTest,
    ::testing::Values(
        RefusalCase{"four_bits", [](std::string& b) { b[28] = 4; }, BmpStatus::Unsupported},
        RefusalCase{"sixteen_bits", [](std::string& b) { b[28] = 16; }, BmpStatus::Unsupported},
        RefusalCase{"no_signature", [](std::string& b) { b[0] = 'X'; }, BmpStatus::NotBitmap},
        RefusalCase{"shorter_than_58", [](std::string& b) { b.resize(57); }, BmpStatus::NotBitmap},
        RefusalCase{"rle8", [](std::string& b) { b[28] = 8; Put32(b, 30, 1); }, BmpStatus::Damaged},
        RefusalCase{"rle4", [](std::string& b) { Put32(b, 30, 2); }, BmpStatus::Damaged},
        RefusalCase{"size_beyond_file", [](std::string& b) { Put32(b, 2, static_cast<uint32_t>(b.size() + 1)); }, BmpStatus::Damaged},
        RefusalCase{"offset_beyond_size", [](std::string& b) { Put32(b, 10, static_cast<uint32_t>(b.size() + 4)); }, BmpStatus::Damaged},
        RefusalCase{"more_than_256_entries", [](std::string& b) { b.insert(54, 1028, '\0'); Put32(b, 2, static_cast<uint32_t>(b.size())); Put32(b, 10, 54 + 1028); }, BmpStatus::Damaged},
        RefusalCase{"zero_width", [](std::string& b) { Put32(b, 18, 0); }, BmpStatus::Damaged},
        RefusalCase{"zero_height", [](std::string& b) { Put32(b, 22, 0); }, BmpStatus::Damaged},
        RefusalCase{"negative_width", [](std::string& b) { Put32(b, 18, 0xFFFFFFFE); }, BmpStatus::Damaged},
        RefusalCase{"product_overflows", [](std::string& b) { Put32(b, 18, 0x7FFFFFFF); Put32(b, 22, 0x7FFFFFFF); }, BmpStatus::Damaged},
        RefusalCase{"lowest_height", [](std::string& b) { Put32(b, 22, 0x80000000); }, BmpStatus::Damaged},
        RefusalCase{"rows_missing", [](std::string& b) { Put32(b, 22, 3); }, BmpStatus::Damaged},
        RefusalCase{"core_header", [](std::string& b) { Put32(b, 14, 12); }, BmpStatus::Damaged}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpFile, UnopenableFileShowsFileDoesNotExist) {
    TempDir dir;
    QuietPrompts prompts;
    CBmpFile bmp;
    BmpInfo info;
    std::unique_ptr<uint8_t[]> pBits;
    uint8_t palette[kPaletteBytes];
    EXPECT_EQ(bmp.ReadBmp(dir.File("missing.bmp"), info, pBits, palette, prompts), 0);
    EXPECT_EQ(prompts.m_strLastMessage, IText(3, 0));
}

// The picture every fixture holds: 9 x 5, columns 0-2 and the bottom row black;
// row padding as the file's bit count gives it.
std::vector<uint8_t> FixtureImage(uint8_t nPad) {
    // Starts white, then puts nPad in columns 9 to 11 and black on top. The black pass stops at x
    // = 8, so the bottom row's padding keeps nPad.
    std::vector<uint8_t> bits(12 * 5, 255);
    for (int y = 0; y < 5; ++y)
        for (int x = 9; x < 12; ++x) bits[static_cast<size_t>(y) * 12 + x] = nPad;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            if (y == 0 || x < 3) bits[static_cast<size_t>(y) * 12 + x] = 0;
    return bits;
}

TEST(BmpFile, FilesOfOtherWritersGiveTheExpectedPixels) {
    for (const char* name : {"bw1.bmp", "pal8.bmp", "rgb24.bmp", "rgba32.bmp", "rgb24_300dpi.bmp"}) {
        TempDir dir;
        QuietPrompts prompts;
        CBmpFile bmp;
        BmpInfo src, dst;
        std::unique_ptr<uint8_t[]> pBits;
        uint8_t palette[kPaletteBytes];
        ASSERT_EQ(bmp.ReadBmp(std::string(CORVEXA_FIXTURES) + "/bmp/" + name, src, pBits, palette, prompts), 1) << name;
        std::vector<uint8_t> bits(BlackWhiteBytes(src));
        ASSERT_EQ(bmp.ToBlackWhite(src, dst, palette, pBits.get(), src.nDataSize, bits.data()), 1) << name;
        // At 1 bit the padding is looked up in the palette, where a 0 bit is black in this
        // fixture; at the other depths it is white.
        EXPECT_EQ(bits, FixtureImage(src.nBitCount == 1 ? 0 : 255)) << name;

        BmpInfo srcOnePass, dstOnePass;
        std::unique_ptr<uint8_t[]> pOnePass;
        ASSERT_EQ(bmp.ReadBlackWhite(std::string(CORVEXA_FIXTURES) + "/bmp/" + name, srcOnePass, dstOnePass, pOnePass,
                                     prompts), 1);
        EXPECT_EQ(std::vector<uint8_t>(pOnePass.get(), pOnePass.get() + dstOnePass.nDataSize), bits) << name;
        // Compared byte for byte, so a BmpInfo field that the two paths fill differently fails
        // here without being named.
        EXPECT_EQ(std::memcmp(&srcOnePass, &src, sizeof src), 0);
        EXPECT_EQ(std::memcmp(&dstOnePass, &dst, sizeof dst), 0);
    }
}

TEST(BmpFile, WrittenFileHasTheFixedLayoutAndReadsBack) {
    BmpSpec s;
    s.nWidth = 10;
    s.nHeight = 3;
    s.nPpmX = 11811;
    s.nPpmY = 3000;
    s.pixel = [](int x, int y) { return (x * y) % 3 ? 0xFFFFFFu : 0u; };
    const BlackWhite bw = Convert(MakeBmpBytes(s));
    ASSERT_EQ(bw.status, BmpStatus::Ok);
    uint8_t grey[kPaletteBytes];
    FillGreyPalette(grey);

    TempDir dir;
    QuietPrompts prompts;
    CBmpFile bmp;
    ASSERT_EQ(bmp.WriteBmp(dir.File("out.bmp"), bw.info, bw.bits.data(), grey, prompts), 1);
    const std::string written = dir.Read("out.bmp");
    // Three rows of 12 bytes behind 1078 bytes of headers and palette: 1114, the value expected at
    // offset 2.
    ASSERT_EQ(written.size(), 36u + 1078);
    const auto* p = reinterpret_cast<const uint8_t*>(written.data());
    const uint32_t expect[][2] = {{2, 1114}, {10, 1078}, {14, 40}, {18, 10}, {22, 3}, {30, 0}, {34, 36},
                                  {38, 11811}, {42, 3000}, {46, 256}, {50, 0}};
    for (const auto& e : expect) EXPECT_EQ(GetU32(p + e[0]), e[1]) << "offset " << e[0];
    EXPECT_EQ(GetU16(p), 0x4D42);
    EXPECT_EQ(GetU32(p + 6), 0u);
    EXPECT_EQ(GetU16(p + 26), 1);
    EXPECT_EQ(GetU16(p + 28), 8);
    EXPECT_EQ(std::memcmp(p + 54, grey, kPaletteBytes), 0);

    const BlackWhite again = Convert(written);
    ASSERT_EQ(again.status, BmpStatus::Ok);
    EXPECT_EQ(again.bits, bw.bits);
    EXPECT_EQ(again.info.nPpmX, 11811u);

    BmpInfo bad = bw.info;
    // A file size one byte off is enough for WriteBmp to refuse, and nothing can then be read back
    // under that name.
    bad.nFileSize += 1;
    EXPECT_EQ(bmp.WriteBmp(dir.File("bad.bmp"), bad, bw.bits.data(), grey, prompts), 0);
    EXPECT_EQ(dir.Read("bad.bmp"), "");
    theInterfaceText.FillBuiltInTexts();  // the message comes from the table
    // The folder is missing, so the file cannot be created. The literal below is a built-in text,
    // which is why those are loaded first.
    EXPECT_EQ(bmp.WriteBmp(dir.File("no/such/folder.bmp"), bw.info, bw.bits.data(), grey, prompts), 0);
    EXPECT_EQ(prompts.m_strLastMessage, "无法创建该文件!");
}

class RecordingCanvas : public Canvas {
public:
    struct Call {
        // A copy of the struct, but its pBits and pPalette still point at the caller's arrays, so
        // the test can compare addresses to see that nothing was duplicated.
        CanvasPicture pic;
        int src[4];
        int dst[4];
    };
    void SetPen(uint32_t, CanvasLine) override {}
    void Line(int, int, int, int) override {}
    void Polyline(const CanvasPoint*, size_t) override {}
    void FillPolygons(const CanvasPoint*, const int*, size_t, uint32_t) override {}
    void Pixel(int, int, uint32_t) override {}
    void Box(int, int, int, int, uint32_t, uint32_t) override {}
    void Fill(int, int, int, int, uint32_t) override {}
    void AndMark(RotationMark, int, int) override {}
    void DrawPicture(const CanvasPicture& pic, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) override {
        calls.push_back(Call{pic, {sx, sy, sw, sh}, {dx, dy, dw, dh}});
    }
    std::vector<Call> calls;
};

TEST(BmpFile, DrawDibStretchesThePictureThroughItsPalette) {
    BmpInfo info;
    info.nWidth = 4;
    info.nHeight = 6;
    info.nBitCount = 8;
    info.nBytesPerRow = 4;
    info.nPaletteEntries = 256;
    std::vector<uint8_t> bits(24, 0);
    uint8_t palette[kPaletteBytes];
    FillGreyPalette(palette);

    RecordingCanvas canvas;
    CBmpFile bmp;
    // Rectangles go in as corners and reach the canvas as position and size: (0, 1) to (4, 5)
    // becomes 4 x 4 at (0, 1), and (10, 10) to (50, 90) becomes 40 x 80 at (10, 10).
    EXPECT_EQ(bmp.DrawDib(canvas, info, 0, 1, 4, 5, 10, 10, 50, 90, bits.data(), palette), 4);
    ASSERT_EQ(canvas.calls.size(), 1u);
    const RecordingCanvas::Call& c = canvas.calls[0];
    EXPECT_EQ(c.pic.pBits, bits.data());
    EXPECT_EQ(c.pic.pPalette, palette);
    EXPECT_EQ(c.pic.nBytesPerRow, 4);
    EXPECT_EQ((std::vector<int>(c.src, c.src + 4)), (std::vector<int>{0, 1, 4, 4}));
    EXPECT_EQ((std::vector<int>(c.dst, c.dst + 4)), (std::vector<int>{10, 10, 40, 80}));
    // Null pixels give 0, and the call count stays at 1: the canvas is not touched.
    EXPECT_EQ(bmp.DrawDib(canvas, info, 0, 0, 4, 6, 0, 0, 4, 6, nullptr, palette), 0);
    EXPECT_EQ(canvas.calls.size(), 1u);
}

}  // namespace
