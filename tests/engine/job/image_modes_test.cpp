// Photo engraving: tone adjustments, resampling, the image modes and their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/job/image_modes.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_image.h"

namespace {

Picture Grey(int32_t w, int32_t h, const std::vector<uint8_t>& v, uint32_t nPpm = 10000) {
    Picture p;
    p.nWidth = w;
    p.nHeight = h;
    p.nPpmX = p.nPpmY = nPpm;
    p.pixels = v;
    return p;
}

// A horizontal ramp from white (left) to black (right).
Picture Ramp(int32_t w, int32_t h) {
    Picture p = Grey(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h)));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p.At(x, y) = static_cast<uint8_t>(std::lround(255.0 * (1.0 - (x + 0.5) / w)));
    return p;
}

std::string Dots(const Picture& p) {
    std::string s;
    for (uint8_t v : p.pixels) s += v == 0 ? '#' : v == 255 ? '.' : '?';
    return s;
}

TEST(ImageModes, DotModesFollowTheToneOfARamp) {
    const Picture ramp = Ramp(1000, 200);
    for (ImageMode mode : {ImageMode::kFloyd, ImageMode::kJarvis, ImageMode::kStucki, ImageMode::kAtkinson,
                           ImageMode::kSierra, ImageMode::kOrdered, ImageMode::kHalftone}) {
        Picture p = ramp;
        ASSERT_TRUE(ApplyImageMode(p, mode, 128, 8.0, 45.0));
        for (int tenth = 0; tenth < 10; ++tenth) {
            double dDark = 0.0, dBurned = 0.0, n = 0.0;
            for (int32_t y = 0; y < p.nHeight; ++y)
                for (int32_t x = tenth * 100; x < (tenth + 1) * 100; ++x) {
                    dDark += (255.0 - ramp.At(x, y)) / 255.0;
                    ASSERT_TRUE(p.At(x, y) == 0 || p.At(x, y) == 255) << ImageModeName(mode);
                    dBurned += p.At(x, y) == 0 ? 1.0 : 0.0;
                    n += 1.0;
                }
            EXPECT_NEAR(100.0 * dBurned / n, 100.0 * dDark / n, 3.0) << ImageModeName(mode) << ", tenth " << tenth;
        }
    }
}

TEST(ImageModes, GrayscalePowerRisesLinearlyFromLeastToMost) {
    const std::array<uint16_t, 256> t = GreyPowerTable(PowerCurve{}, 100, 900);
    EXPECT_EQ(t[255], 100);
    EXPECT_EQ(t[0], 900);
    for (int g = 254; g >= 0; --g) {
        EXPECT_GE(t[static_cast<size_t>(g)], t[static_cast<size_t>(g) + 1]) << g;
        const double dIdeal = 100.0 + 800.0 * (255.0 - g) / 255.0;
        EXPECT_NEAR(t[static_cast<size_t>(g)], dIdeal, 8.0) << "within 1 % of the range, grey " << g;
    }
    // Grayscale leaves the levels for the power table.
    Picture p = Ramp(256, 1);
    const Picture before = p;
    ASSERT_TRUE(ApplyImageMode(p, ImageMode::kGrayscale, 128, 0, 0));
    EXPECT_EQ(p.pixels, before.pixels);
}

TEST(ImageModes, PowerCurveMapsDarknessThroughItsPoints) {
    PowerCurve c;
    ASSERT_TRUE(ParsePowerCurve("0:0, 50:30,100:100", &c));
    EXPECT_DOUBLE_EQ(c.At(0), 0);
    EXPECT_DOUBLE_EQ(c.At(25), 15);
    EXPECT_DOUBLE_EQ(c.At(75), 65);
    EXPECT_EQ(PowerCurveText(c), "0:0,50:30,100:100");
    const std::array<uint16_t, 256> t = GreyPowerTable(c, 0, 1000);
    EXPECT_EQ(t[255], 0);
    EXPECT_EQ(t[0], 1000);
    EXPECT_NEAR(t[128], 300, 3);  // half dark: 30 %
    for (const char* bad : {"50:30,40:10", "0:0,50", "x:1", "0:0,100:101", "1e2:3", "nan:1", "0:0,,1:1", "-1:0"})
        EXPECT_FALSE(ParsePowerCurve(bad, &c)) << bad;
    EXPECT_TRUE(ParsePowerCurve("", &c));
    EXPECT_TRUE(c.points.empty());
}

// Each kernel on 4 x 4 pictures whose dots were worked out with the kernel's textbook
// weights (rows alternate direction, each pixel reads its accumulated error rounded to
// the nearest level): a weight one off, or a weight on the wrong pixel, changes a dot of
// at least one of them.
TEST(ImageModes, EachErrorDiffusionKernelGivesItsDots) {
    struct Case {
        ImageMode mode;
        std::vector<uint8_t> grey;
        const char* dots;
    };
    const Case cases[] = {
        {ImageMode::kFloyd, {48, 50, 53, 193, 59, 95, 136, 216, 114, 129, 218, 207, 178, 147, 142, 148}, "###.##.....#.##."},
        {ImageMode::kJarvis, {75, 150, 156, 107, 108, 136, 83, 194, 48, 137, 70, 147, 188, 76, 112, 45}, "#..####.#.#..#.#"},
        {ImageMode::kJarvis, {217, 177, 107, 118, 118, 104, 164, 117, 137, 210, 76, 204, 181, 134, 213, 120}, "..####....#..#.#"},
        {ImageMode::kJarvis, {156, 186, 90, 193, 107, 114, 200, 125, 44, 67, 93, 217, 151, 137, 55, 112}, "..#.##.###....##"},
        {ImageMode::kStucki, {211, 193, 169, 69, 63, 148, 210, 164, 174, 73, 187, 163, 89, 53, 120, 89}, "...###...#.###.#"},
        {ImageMode::kStucki, {152, 121, 56, 181, 127, 120, 176, 76, 85, 176, 148, 63, 123, 85, 180, 133}, ".##.#..##..###.."},
        {ImageMode::kAtkinson, {108, 215, 110, 100, 137, 212, 64, 115, 208, 143, 136, 50, 73, 87, 108, 60}, "#.##..#...####.#"},
        {ImageMode::kSierra, {60, 125, 164, 218, 194, 135, 64, 60, 97, 108, 108, 123, 96, 161, 100, 192}, "#....#####.#..#."},
        {ImageMode::kSierra, {109, 108, 200, 176, 168, 43, 43, 225, 36, 167, 98, 118, 63, 109, 56, 209}, "##...##.#.###.#."},
    };
    for (const Case& c : cases) {
        Picture p = Grey(4, 4, c.grey);
        ASSERT_TRUE(DiffuseError(p, c.mode));
        EXPECT_EQ(Dots(p), c.dots) << ImageModeName(c.mode);
    }
    // The fast Floyd-Steinberg of the mode gives the general filter's dots.
    Picture a = Grey(67, 41, std::vector<uint8_t>(67 * 41));
    uint32_t seed = 1;
    for (uint8_t& v : a.pixels) v = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    Picture b = a;
    ASSERT_TRUE(ApplyImageMode(a, ImageMode::kFloyd, 128, 0, 0));
    ASSERT_TRUE(DiffuseError(b, ImageMode::kFloyd));
    EXPECT_EQ(a.pixels, b.pixels);
    // The weights of each kernel add up to its divisor (Atkinson passes on 6/8).
    for (ImageMode mode : {ImageMode::kFloyd, ImageMode::kJarvis, ImageMode::kStucki, ImageMode::kSierra}) {
        int n = 0;
        for (const DiffusionTap& t : KernelOf(mode).taps) n += t.nWeight;
        EXPECT_EQ(n, KernelOf(mode).nDivisor) << ImageModeName(mode);
    }
}

TEST(ImageModes, ThresholdAndOrderedOnFlatGreys) {
    Picture p = Grey(3, 1, {127, 128, 200});
    ASSERT_TRUE(ApplyImageMode(p, ImageMode::kThreshold, 128, 0, 0));
    EXPECT_EQ(Dots(p), "#..");
    p = Grey(3, 1, {127, 128, 200});
    ASSERT_TRUE(ApplyImageMode(p, ImageMode::kThreshold, 201, 0, 0));
    EXPECT_EQ(Dots(p), "###");
    p = Grey(8, 8, std::vector<uint8_t>(64, 128));
    ASSERT_TRUE(ApplyImageMode(p, ImageMode::kOrdered, 128, 0, 0));
    EXPECT_EQ(std::count(p.pixels.begin(), p.pixels.end(), 0), 32);
}

TEST(ImageModes, ToneAdjustmentsChangeNothingAtTheirDefaults) {
    const std::array<uint8_t, 256> id = ToneTable(ToneAdjust{});
    for (int i = 0; i < 256; ++i) EXPECT_EQ(id[static_cast<size_t>(i)], i);
    ToneAdjust inv;
    inv.bInvert = true;
    EXPECT_EQ(ToneTable(inv)[0], 255);
    EXPECT_EQ(ToneTable(inv)[200], 55);
    ToneAdjust bright;
    bright.dBrightness = 20;
    EXPECT_EQ(ToneTable(bright)[100], 151);
    EXPECT_EQ(ToneTable(bright)[250], 255);
    ToneAdjust contrast;
    contrast.dContrast = 100;
    EXPECT_EQ(ToneTable(contrast)[120], 0);
    EXPECT_EQ(ToneTable(contrast)[135], 255);
    ToneAdjust gamma;
    gamma.dGamma = 2.0;
    EXPECT_EQ(ToneTable(gamma)[64], 128);  // sqrt(0.25) = 0.5: mid tones lighter
}

TEST(ImageModes, ResamplingAveragesWhenShrinkingAndInterpolatesWhenGrowing) {
    const Picture src = Grey(4, 2, {0, 100, 200, 255, 50, 50, 50, 50});
    Picture out;
    ASSERT_TRUE(ResampleGrey(src, 2, 1, &out));
    EXPECT_EQ(out.pixels, (std::vector<uint8_t>{50, 139}));  // (0+100+50+50)/4, (200+255+50+50)/4 rounded
    const Picture two = Grey(2, 1, {0, 200});
    ASSERT_TRUE(ResampleGrey(two, 4, 1, &out));
    EXPECT_EQ(out.pixels, (std::vector<uint8_t>{0, 50, 150, 200}));
    const Picture one = Grey(1, 1, {77});
    ASSERT_TRUE(ResampleGrey(one, 5, 3, &out));
    EXPECT_EQ(out.pixels, std::vector<uint8_t>(15, 77));
    ASSERT_TRUE(ResampleGrey(one, 1, 1, &out));
    EXPECT_EQ(out.pixels, std::vector<uint8_t>(1, 77));
}

TEST(ImageModes, SizeAndLineIntervalSetTheGrid) {
    const Picture src = Ramp(200, 100);  // 10000 ppm: 0.1 mm a pixel, 20 x 10 mm
    ImageProcessing proc;
    ImageGrid grid;
    ASSERT_EQ(PlanImageGrid(proc, 200, 100, 10000, 10000, &grid), ImageProblem::kNone);
    EXPECT_EQ(grid.nWidth, 200);
    EXPECT_EQ(grid.nHeight, 100);
    proc.widthMm = 40.0;  // height follows
    proc.lineMm = 0.2;
    ASSERT_EQ(PlanImageGrid(proc, 200, 100, 10000, 10000, &grid), ImageProblem::kNone);
    EXPECT_EQ(grid.nWidth, 200);
    EXPECT_EQ(grid.nHeight, 100);
    EXPECT_DOUBLE_EQ(grid.dHeightMm, 20.0);
    proc.heightMm = 5.0;  // aspect unlocked
    Picture out;
    ASSERT_EQ(ProcessImage(src, proc, &out, &grid), ImageProblem::kNone);
    EXPECT_EQ(out.nWidth, 200);
    EXPECT_EQ(out.nHeight, 25);
    EXPECT_EQ(out.nPpmX, 5000u);
}

TEST(ImageModes, BadSettingsGiveASentenceAndNothingIsBuilt) {
    struct Case {
        const char* what;
        ImageProcessing proc;
        ImageProblem expected;
    };
    const auto with = [](auto fn) {
        ImageProcessing p;
        fn(p);
        return p;
    };
    const Case cases[] = {
        {"line 0", with([](ImageProcessing& p) { p.lineMm = 0.0; }), ImageProblem::kLineInterval},
        {"line -1", with([](ImageProcessing& p) { p.lineMm = -1.0; }), ImageProblem::kLineInterval},
        {"line nan", with([](ImageProcessing& p) { p.lineMm = std::nan(""); }), ImageProblem::kLineInterval},
        {"width 0", with([](ImageProcessing& p) { p.widthMm = 0.0; }), ImageProblem::kSize},
        {"height 1e6", with([](ImageProcessing& p) { p.heightMm = 1e6; }), ImageProblem::kSize},
        {"below a line", with([](ImageProcessing& p) { p.widthMm = 0.01; }), ImageProblem::kSize},
        {"2^31 pixels",
         with([](ImageProcessing& p) {
             p.widthMm = 5000.0;
             p.heightMm = 5000.0;
             p.lineMm = 0.05;
         }),
         ImageProblem::kGridTooLarge},
        {"gamma 0", with([](ImageProcessing& p) { p.adjust.dGamma = 0.0; }), ImageProblem::kGamma},
        {"gamma -1", with([](ImageProcessing& p) { p.adjust.dGamma = -1.0; }), ImageProblem::kGamma},
        {"cells 0",
         with([](ImageProcessing& p) {
             p.mode = ImageMode::kHalftone;
             p.dHalftoneCells = 0.0;
         }),
         ImageProblem::kHalftoneCells},
        {"cells finer than the lines",
         with([](ImageProcessing& p) {
             p.mode = ImageMode::kHalftone;
             p.dHalftoneCells = 200.0;
         }),
         ImageProblem::kHalftoneCells},
        {"contrast 101", with([](ImageProcessing& p) { p.adjust.dContrast = 101; }), ImageProblem::kBrightness},
        {"threshold 256", with([](ImageProcessing& p) { p.nThreshold = 256; }), ImageProblem::kThreshold},
    };
    theInterfaceText.FillBuiltInTexts();
    const Picture src = Ramp(200, 100);
    for (const Case& c : cases) {
        Picture out;
        ImageGrid grid;
        EXPECT_EQ(ProcessImage(src, c.proc, &out, &grid), c.expected) << c.what;
        EXPECT_TRUE(out.Empty()) << c.what;
        EXPECT_FALSE(ImageProblemText(c.expected).empty()) << c.what;
    }
    // A grid within 2^31 pixels but beyond the memory there is.
    SetImageMemoryLimit(uint64_t{1} << 20);
    ImageProcessing big;
    big.widthMm = 1000.0;
    big.lineMm = 0.1;
    Picture out;
    EXPECT_EQ(ProcessImage(src, big, &out), ImageProblem::kOutOfMemory);
    SetImageMemoryLimit(0);
    EXPECT_EQ(ImageProblemText(ImageProblem::kOutOfMemory), ImageTexts()[kTextGridNoMemory].pszBuiltIn);
    EXPECT_NE(std::string(ImageTexts()[kTextGridNoMemory].pszEnglish).find("memory"), std::string::npos);
}

TEST(ImageModes, ModeNamesReadBack) {
    for (int i = 0; i < kImageModeCount; ++i) {
        ImageMode m = ImageMode::kThreshold;
        ASSERT_TRUE(ParseImageMode(ImageModeName(static_cast<ImageMode>(i)), &m));
        EXPECT_EQ(static_cast<int>(m), i);
    }
    ImageMode m = ImageMode::kThreshold;
    EXPECT_TRUE(ParseImageMode("Jarvis", &m));
    EXPECT_EQ(m, ImageMode::kJarvis);
    EXPECT_FALSE(ParseImageMode("floyd-steinberg", &m));
}

TEST(ImageModes, OnePixelPictureGoesThroughEveryMode) {
    for (int i = 0; i < kImageModeCount; ++i) {
        ImageProcessing proc;
        proc.mode = static_cast<ImageMode>(i);
        proc.dHalftoneCells = 10.0;
        proc.lineMm = 1.0;
        Picture out;
        EXPECT_EQ(ProcessImage(Grey(1, 1, {90}, 1000), proc, &out), ImageProblem::kNone) << i;
        EXPECT_EQ(out.nWidth, 1);
        EXPECT_EQ(out.nHeight, 1);
    }
}

}  // namespace
