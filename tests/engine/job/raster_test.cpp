// Sweeping, slope shading, compensation, block cut-out and filling.
#include <numeric>
#include <random>

#include <gtest/gtest.h>

#include "engine/job/raster.h"
#include "engine/job/job_test_util.h"
#include "support/builders.h"

namespace {

// 3937 pixels per metre is 100 dpi.
constexpr uint32_t k100Dpi = 3937;

// One swept line piece: its two end points and the values at them, read from wWord2 and wWord3.
// The defaulted comparison is exact, so expected coordinates must be values the sweep reproduces
// bit for bit.
struct RasterRun {
    double x1, y1, x2, y2;
    int v1, v2;
    bool operator==(const RasterRun&) const = default;
};
std::ostream& operator<<(std::ostream& os, const RasterRun& r) {
    return os << "(" << r.x1 << "," << r.y1 << ")->(" << r.x2 << "," << r.y2 << ") " << r.v1 << "->" << r.v2;
}

// Runs SweepPicture and copies its ring into plain values. The call must also report success, so
// an empty result from here means "nothing to engrave" and not a refused sweep.
std::vector<RasterRun> Sweep(const Picture& pic, int nPrecision, int nSweep, int nAnchor, double x0 = 0, double y0 = 0) {
    SegNode* pRing = nullptr;
    EXPECT_TRUE(SweepPicture(pic, &pRing, x0, y0, nPrecision, nSweep, false, nAnchor));
    std::vector<RasterRun> runs;
    if (pRing != nullptr) {
        const SegNode* s = pRing;
        do {
            runs.push_back({s->x1, s->y1, s->x2, s->y2, s->wWord2, s->wWord3});
            s = s->pNext;
        } while (s != pRing);
        // The runs are copied before this point because the ring goes away with the owner at the
        // end of the block.
        PenListHandle owner;  // free the ring through a path
        PenNode* pPen = AppendPen(owner.Address(), 0);
        AppendPath(pPen)->pFirstSeg = pRing;
    }
    return runs;
}

// nSweep 0 and 1 run along rows, 2 and 3 along columns, the odd ones serpentine. nAnchor names the
// starting corner: 1 top left, 3 top right, 7 bottom left, 9 bottom right.
struct SweepCase {
    const char* name;
    std::vector<std::string> art;
    int nPrecision, nSweep, nAnchor;
    std::vector<RasterRun> expected;
};
// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class SweepTest : public testing::TestWithParam<SweepCase> {};

TEST_P(SweepTest, GivesTheRuns) {
    const SweepCase& c = GetParam();
    Picture pic = PictureFromArt(c.art, k100Dpi);
    InvertPicture(pic);  // '#' engraves
    // Inverting makes '#' 255 and '.' 0 but changes the digits too, so they are written again: a
    // '3' has to reach the sweep as 30.
    for (size_t y = 0; y < c.art.size(); ++y)  // digits keep their values
        for (size_t x = 0; x < c.art[y].size(); ++x)
            if (c.art[y][x] >= '0' && c.art[y][x] <= '9') pic.At(static_cast<int>(x), static_cast<int>(y)) = static_cast<uint8_t>((c.art[y][x] - '0') * 10);
    EXPECT_EQ(Sweep(pic, c.nPrecision, c.nSweep, c.nAnchor), c.expected);
}

// The line step is the picture's 100 dpi divided by the precision, so 50 visits rows 0 and 2 of
// four. Pixels of value 0 break a line into runs. Within a run a segment goes on while the value
// changes evenly: in Ramp the pixels 10, 20, 30, 20 give one piece from 10 to 30 and a second from
// 30 to 20, which share the pixel at x = 3.
INSTANTIATE_TEST_SUITE_P(
    Pictures, SweepTest,
    testing::Values(
        SweepCase{"Step1EveryRow", {"###", "###", "###"}, 100, 0, 1,
                  {{0, 0, 2, 0, 255, 255}, {0, 1, 2, 1, 255, 255}, {0, 2, 2, 2, 255, 255}}},
        SweepCase{"Step2EverySecondRow", {"###", "###", "###", "###"}, 50, 0, 1, {{0, 0, 2, 0, 255, 255}, {0, 2, 2, 2, 255, 255}}},
        SweepCase{"SerpentineGap", {"##.", "##.", "...", "...", "##."}, 100, 1, 1,
                  {{0, 0, 1, 0, 255, 255}, {1, 1, 0, 1, 255, 255}, {0, 4, 1, 4, 255, 255}}},
        SweepCase{"Ramp", {".1232."}, 100, 0, 1, {{1, 0, 3, 0, 10, 30}, {3, 0, 4, 0, 30, 20}}},
        SweepCase{"SinglePixel", {"...", ".#.", "..."}, 100, 0, 1, {{1, 1, 1, 1, 255, 255}}},
        SweepCase{"Anchor9FromTheBottomRight", {"#..", "..#"}, 100, 0, 9, {{2, 1, 2, 1, 255, 255}, {0, 0, 0, 0, 255, 255}}},
        SweepCase{"Anchor9RowRunsRightToLeft", {"...", "###"}, 100, 0, 9, {{2, 1, 0, 1, 255, 255}}},
        SweepCase{"ColumnsFromTheTopLeft", {"#.", "#.", ".#"}, 100, 2, 1, {{0, 0, 0, 1, 255, 255}, {1, 2, 1, 2, 255, 255}}},
        SweepCase{"ColumnsSerpentineFromTheBottom", {"##", "##"}, 100, 3, 7, {{0, 1, 0, 0, 255, 255}, {1, 0, 1, 1, 255, 255}}},
        SweepCase{"NoPrecisionNoLines", {"##"}, 0, 0, 1, {}}),
    [](const testing::TestParamInfo<SweepCase>& i) { return std::string(i.param.name); });

TEST(Sweep, AConstantRunOfFullValueIsOneSegment) {
    // Background is 255, the value the sweep engraves in full, so this picture needs no inversion.
    Picture pic = MakeWhitePicture(6, 1, k100Dpi, k100Dpi);
    EXPECT_EQ(Sweep(pic, 100, 0, 1), (std::vector<RasterRun>{{0, 0, 5, 0, 255, 255}}));
}

TEST(Sweep, OriginAndFractionalStepsAreKept) {
    Picture pic = MakeWhitePicture(2, 3, k100Dpi, k100Dpi);
    // Positions along a line come out whole, 10.5 giving 10 and 11, while the line's own position
    // keeps its fraction. The second line, 2.5 down, reads row 2 and lands at 20 + 2.5 = 22.5; a
    // third at 5 would be past the last of three rows.
    const auto runs = Sweep(pic, 40, 0, 1, 10.5, 20);  // step 2.5: rows 0 and 2
    EXPECT_EQ(runs, (std::vector<RasterRun>{{10, 20, 11, 20, 255, 255}, {10, 22.5, 11, 22.5, 255, 255}}));
}

TEST(Sweep, EmptyPicturesAndNoResolutionGiveNothing) {
    EXPECT_TRUE(Sweep(Picture(), 100, 0, 1).empty());
    EXPECT_TRUE(Sweep(MakeWhitePicture(3, 3, 0, 0), 100, 0, 1).empty());  // 0 dpi
}

// Checks column sweeps against row sweeps, which the table above pins down more fully. The sides
// differ in length, so mixing up width and height would show, and the fixed seed repeats the same
// picture on each run.
TEST(Sweep, ColumnsAreTheRowsOfTheTransposedPicture) {
    std::mt19937 rng(5);
    Picture pic = MakeWhitePicture(150, 70, k100Dpi, k100Dpi);
    for (uint8_t& v : pic.pixels) v = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng() % 4 * 60);
    Picture tr = MakeWhitePicture(70, 150, k100Dpi, k100Dpi);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 150; ++x) tr.At(y, x) = pic.At(x, y);
    // 200 and 300 are finer than the picture, so the step is below one pixel and rows are read
    // more than once; 40 gives the fractional step 2.5.
    for (int nPrecision : {100, 50, 40, 200, 300}) {
        // Transposing maps column sweeps 2 and 3 to row sweeps 0 and 1. It swaps the top right and
        // bottom left corners, so anchor 3 becomes 7, while 1 and 9 lie on the diagonal and stay.
        for (const auto& [nSweep, nAnchor, nTrAnchor] : {std::tuple{2, 1, 1}, std::tuple{3, 1, 1}, std::tuple{2, 3, 7}, std::tuple{3, 9, 9}}) {
            auto cols = Sweep(pic, nPrecision, nSweep, nAnchor);
            auto rows = Sweep(tr, nPrecision, nSweep - 2, nTrAnchor);
            // The row runs are in transposed coordinates; swapping x and y brings them back to
            // those of the original picture.
            for (RasterRun& r : rows) {
                std::swap(r.x1, r.y1);
                std::swap(r.x2, r.y2);
            }
            EXPECT_EQ(cols, rows) << "precision " << nPrecision << ", sweep " << nSweep << ", anchor " << nAnchor;
        }
    }
}

// ---- Slope shading ---------------------------------------------------------------

// The levels as one spreading pass per level over the whole picture gives them.
void ReferenceLevels(Picture& pic, int n) {
    // The step is rounded down, so the last pass writes 255 itself and not n * L. With n = 4 the
    // levels are 63, 126, 189 and then 255, not 252.
    const int L = 255 / n;
    for (int k = 0; k < n; ++k) {
        const int next = k == n - 1 ? 255 : (k + 1) * L;
        const std::vector<uint8_t> before = pic.pixels;
        for (int y = 0; y < pic.nHeight; ++y)
            for (int x = 0; x < pic.nWidth; ++x) {
                if (before[static_cast<size_t>(y * pic.nWidth + x)] != k * L) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= pic.nWidth || ny >= pic.nHeight) continue;
                        // Only pixels still at 255 are written, so the earliest pass to reach a
                        // pixel decides its level. Starting from ink alone, that makes the level
                        // the distance to the nearest ink, diagonal steps counting as one.
                        if (pic.At(nx, ny) == 255) pic.At(nx, ny) = static_cast<uint8_t>(next);
                    }
            }
    }
}

TEST(ShadeSlope, LevelsMatchOnePassPerLevel) {
    std::mt19937 rng(7);
    // Width 1 is the edge case: its only pass writes 255 over 255 and the picture stays as it was.
    for (int n : {1, 2, 3, 5, 17, 60}) {
        Picture pic = MakeWhitePicture(61, 47, k100Dpi, k100Dpi);
        for (uint8_t& v : pic.pixels) v = rng() % 23 == 0 ? 0 : 255;
        Picture ref = pic;
        ReferenceLevels(ref, n);
        ASSERT_TRUE(ShadeLevels(pic, n));
        EXPECT_EQ(pic.pixels, ref.pixels) << "width " << n;
    }
}

TEST(ShadeSlope, LevelsMatchOnePassPerLevelWithSlopeValuesPresent) {
    // Pixels already at a level spread from their own pass.
    std::mt19937 rng(9);
    for (int n : {3, 6}) {
        const int L = 255 / n;
        Picture pic = MakeWhitePicture(40, 30, k100Dpi, k100Dpi);
        for (uint8_t& v : pic.pixels) {
            const unsigned r = rng() % 40;
            // L * 2 is a level, 170 for n = 3 and 84 for n = 6, so such pixels spread in pass 2.
            // 77 is no level for either width: it neither spreads nor gets overwritten.
            v = r == 0 ? 0 : r == 1 ? static_cast<uint8_t>(L * 2) : r == 2 ? 77 : 255;
        }
        Picture ref = pic;
        ReferenceLevels(ref, n);
        ASSERT_TRUE(ShadeLevels(pic, n));
        EXPECT_EQ(pic.pixels, ref.pixels) << "width " << n;
    }
}

// Ridge lifting as a plain recursive walk over a copy of the shaded picture.
void ReferenceLift(const std::vector<uint8_t>& S, Picture& pic, int x, int y, int k, int f, int v, int d) {
    const int w = pic.nWidth, h = pic.nHeight;
    // Heights are read from the untouched copy S while results go to pic, so values already lifted
    // never steer the walk.
    auto s = [&](int px, int py) { return static_cast<int>(S[static_cast<size_t>(py * w + px)]); };
    // Tells whether no neighbour of a pixel is higher than lim. The walk uses it to leave out
    // pixels that also border a higher part of the slope.
    auto noneAbove = [&](int px, int py, int lim) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = px + dx, ny = py + dy;
                if ((dx || dy) && nx >= 0 && ny >= 0 && nx < w && ny < h && s(nx, ny) > lim) return false;
            }
        return true;
    };
    const int wv = v == 255 ? k * d : v - d;
    // Both limits end the walk without writing. k falls by one per step, so a ridge at level 2
    // changes itself and the ring below, and f caps the depth on wide slopes.
    if (k < 1 || f < 1) return;
    // The order of the neighbours is part of the result: two branches can reach one pixel at
    // different depths, and the last write stands.
    const int order[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& o : order) {
        const int rx = x + o[0], ry = y + o[1];
        if (rx < 0 || ry < 0 || rx >= w || ry >= h) continue;
        if (s(rx, ry) < s(x, y) && noneAbove(rx, ry, s(x, y))) ReferenceLift(S, pic, rx, ry, k - 1, f - 1, wv, d);
    }
    pic.At(x, y) = static_cast<uint8_t>(wv);
}

TEST(ShadeSlope, RidgeLiftingMatchesThePlainWalk) {
    std::mt19937 rng(3);
    int nDiffering = 0;
    // Sparse to dense ink, narrow to wide slopes, and pictures taller than the band of
    // rows the lifting keeps.
    for (int round = 0; round < 60; ++round) {
        // The first 20 rounds use widths 3 to 12 with one ink pixel in 9, the others widths 2 to
        // 41 with one in 2 to 31. The last 20 use the tall 23 x 90 picture.
        const int n = round < 20 ? 3 + static_cast<int>(rng() % 10) : 2 + static_cast<int>(rng() % 40);
        const int L = 255 / n;
        const unsigned nInkOneIn = round < 20 ? 9 : 2 + rng() % 30;
        Picture pic = MakeWhitePicture(round < 40 ? 48 : 23, round < 40 ? 40 : 90, k100Dpi, k100Dpi);
        for (uint8_t& v : pic.pixels) v = rng() % nInkOneIn == 0 ? 0 : 255;
        ASSERT_TRUE(ShadeLevels(pic, n));
        Picture ref = pic;
        const std::vector<uint8_t> S = pic.pixels;
        for (int y = 0; y < ref.nHeight; ++y)
            for (int x = 0; x < ref.nWidth; ++x) {
                const int v = S[static_cast<size_t>(y * ref.nWidth + x)];
                // A ridge pixel is above 0, below 150 and has no higher neighbour. Equal
                // neighbours are allowed, so each pixel of a flat ridge starts its own walk, in
                // row order.
                bool bMax = v > 0 && v < 150;
                for (int dy = -1; dy <= 1 && bMax; ++dy)
                    for (int dx = -1; dx <= 1 && bMax; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if ((dx || dy) && nx >= 0 && ny >= 0 && nx < ref.nWidth && ny < ref.nHeight &&
                            S[static_cast<size_t>(ny * ref.nWidth + nx)] > v)
                            bMax = false;
                    }
                if (!bMax || v / L == 0) continue;
                // k is the level number, T the height raised by a third of the way to 255, and d
                // the drop per step. For n = 5 and v = 102: L = 51, k = 2, T = 102 + 51 = 153, d =
                // 76.
                const int k = v / L, T = v + (255 - v) / 3, d = T / k;
                // The walk takes d off before it writes, so it is started with T + d for the ridge
                // itself to get T.
                ReferenceLift(S, ref, x, y, k, 8, T + d, d);
            }
        ASSERT_TRUE(LiftRidges(pic, n));
        // Adds one for each pixel that differs; the sum runs over all rounds and is checked once
        // at the end.
        nDiffering += static_cast<int>(std::inner_product(pic.pixels.begin(), pic.pixels.end(), ref.pixels.begin(), 0, std::plus<>(),
                                                          [](uint8_t a, uint8_t b) { return a != b ? 1 : 0; }));
    }
    EXPECT_EQ(nDiffering, 0);
}

TEST(ShadeSlope, LevelsGrowAwayFromTheInk) {
    Picture pic = PictureFromArt({"#....."});
    ASSERT_TRUE(ShadeLevels(pic, 4));  // step 63
    // The pixel four steps away is reached by the last pass, which writes 255, so it looks the
    // same as the one beyond it.
    EXPECT_EQ(pic.pixels, (std::vector<uint8_t>{0, 63, 126, 189, 255, 255}));
}

TEST(ShadeSlope, WidthsOutsideTheRangeShadeNothing) {
    // Width 0 has no step at all and 400 would give 255 / 400 = 0; 255 is refused as well, though
    // its step would be 1.
    for (int n : {0, -3, 255, 400}) {
        Picture pic = PictureFromArt({"#...."});
        const auto before = pic.pixels;
        ShadeSlope(pic, n);
        EXPECT_EQ(pic.pixels, before) << n;
    }
}

TEST(ShadeSlope, ANarrowGapGetsItsRidgeLifted) {
    // Two ink walls three pixels apart: the middle is a ridge below 150 and is lifted.
    Picture pic = PictureFromArt({"#...#", "#...#", "#...#"});
    ShadeSlope(pic, 4);
    // Level 126 in the middle: k = 2, T = 126 + 129 / 3 = 169, d = 84; the slope
    // below it gets T - d.
    EXPECT_EQ(pic.At(2, 1), 169);
    // 169 - 84 = 85, one step down from the ridge; the walls are level 0, where the walk ends, and
    // stay ink.
    EXPECT_EQ(pic.At(1, 1), 85);
    EXPECT_EQ(pic.At(0, 1), 0);
}

// ---- Raster compensation ---------------------------------------------------------

TEST(CompensateRaster, ZeroLeavesThePictureAndPositiveMaleCarveEngravesMore) {
    Picture pic = PictureWithInk(20, 20, {{9, 9}, {10, 9}, {9, 10}, {10, 10}, {3, 3}, {4, 3}, {5, 3}, {3, 4}, {4, 4}, {5, 4}, {3, 5}, {4, 5}, {5, 5}});
    const auto before = pic.pixels;
    CompensateRaster(pic, 0, 4);
    EXPECT_EQ(pic.pixels, before);
    auto background = [](const Picture& p) { return std::count(p.pixels.begin(), p.pixels.end(), 255); };
    // An amount of 2 takes one pixel off every side of the ink. That leaves one pixel of the 3 x 3
    // square and nothing of the 2 x 2 one.
    CompensateRaster(pic, 2, 4);  // the ink shrinks by one ring
    EXPECT_GT(background(pic), std::count(before.begin(), before.end(), 255));
    EXPECT_EQ(pic.At(4, 4), 0);  // the 3 x 3 square keeps its centre
    EXPECT_EQ(pic.At(3, 3), 255);
    EXPECT_EQ(pic.At(9, 9), 255);  // the 2 x 2 square is gone

    Picture female = PictureWithInk(10, 10, {{5, 5}});
    // The same amount with method 5 works the other way: a single ink pixel becomes a 3 x 3
    // square, hence the count of 9.
    CompensateRaster(female, 2, 5);  // FemaleCarve engraves the ink: it grows by one ring
    EXPECT_EQ(std::count(female.pixels.begin(), female.pixels.end(), 0), 9);
}

// ---- Block cut-out --------------------------------------------------------------

TEST(CutBlock, AWholePictureRectangleBecomesTheClampedBox) {
    Picture pic = PictureWithInk(100, 80, {});
    std::fill(pic.pixels.begin(), pic.pixels.end(), 0);  // all ink
    Picture working = pic;
    Picture block;
    // The origin starts at -1 so that the checks below prove it was written.
    int32_t ox = -1, oy = -1;
    ASSERT_TRUE(CutBlock(pic, RectangleBlockPolygon(CDRect(0, 0, 100, 80)), &block, &working, &ox, &oy));
    // The box is held 3 pixels in from the picture's sides, to 3..100 - 3 and 3..80 - 3. Both ends
    // count, so the width is 97 - 3 + 1 = 95.
    EXPECT_EQ(ox, 3);
    EXPECT_EQ(oy, 3);
    EXPECT_EQ(block.nWidth, 95);  // 3..97
    EXPECT_EQ(block.nHeight, 75); // 3..77
    EXPECT_EQ(block.At(0, 0), 0);
    EXPECT_EQ(working.At(3, 3), 255);   // blanked inside the block
    EXPECT_EQ(working.At(97, 77), 255);
    EXPECT_EQ(working.At(2, 2), 0);     // outside stays with the whole-picture pass
    EXPECT_EQ(working.At(98, 78), 0);
}

TEST(CutBlock, PixelsOutsideThePolygonBecomeBackground) {
    Picture pic = PictureWithInk(40, 40, {});
    std::fill(pic.pixels.begin(), pic.pixels.end(), 0);
    Picture working = pic;
    Picture block;
    int32_t ox = 0, oy = 0;
    // The hypotenuse is the line x + y = 40 and the block starts at (10, 10). Block pixel (2, 2)
    // is picture pixel (12, 12), with sum 24 inside; (20, 20) is (30, 30), with sum 60 outside.
    const std::vector<CDPoint> triangle{CDPoint(10, 10), CDPoint(30, 10), CDPoint(10, 30)};
    ASSERT_TRUE(CutBlock(pic, triangle, &block, &working, &ox, &oy));
    EXPECT_EQ(block.nWidth, 21);
    EXPECT_EQ(block.At(2, 2), 0);      // inside
    EXPECT_EQ(block.At(20, 20), 255);  // beyond the hypotenuse
    EXPECT_EQ(block.At(0, 20), 0);     // on the outline
    EXPECT_EQ(working.At(12, 12), 255);
    // Blanking follows the polygon and not its box, so this corner of the box is still there for
    // the whole-picture pass.
    EXPECT_EQ(working.At(30, 30), 0);
}

TEST(CutBlock, BlocksOutsideThePictureAndTinyPicturesAreRefused) {
    Picture pic = PictureWithInk(100, 80, {});
    const auto before = pic.pixels;
    Picture working = pic;
    Picture block;
    int32_t ox = 0, oy = 0;
    // A block reaching over an edge is refused whole, not clipped: the first starts left of the
    // picture and the last ends one past its width of 100.
    for (const CDRect& r : {CDRect(-5, 10, 50, 50), CDRect(200, 200, 300, 300), CDRect(10, 10, 101, 50)})
        EXPECT_FALSE(CutBlock(pic, RectangleBlockPolygon(r), &block, &working, &ox, &oy));
    // A refused block must leave the working picture alone, or its pixels would be lost to the
    // whole-picture pass too.
    EXPECT_EQ(working.pixels, before);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(CutBlock(pic, {CDPoint(nan, 1), CDPoint(5, 5), CDPoint(1, 9)}, &block, &working, &ox, &oy));
    EXPECT_FALSE(CutBlock(PictureWithInk(1, 1, {{0, 0}}), RectangleBlockPolygon(CDRect(0, 0, 1, 1)), &block, nullptr, &ox, &oy));
    EXPECT_FALSE(CutBlock(Picture(), RectangleBlockPolygon(CDRect(0, 0, 1, 1)), &block, nullptr, &ox, &oy));
}

// ---- Filling a pen --------------------------------------------------------------

TEST(FillPen, FillsClosedPathsEvenOdd) {
    PenListHandle pens;
    PenNode* pPen = MakePen(pens.Address(), 1, {{10, 20}, {18, 20}, {18, 28}, {10, 28}, {10, 20}}, true);
    MakePath(pPen, {{12, 22}, {16, 22}, {16, 26}, {12, 26}, {12, 22}}, true);  // a hole
    MakePath(pPen, {{0, 0}, {100, 100}});                                       // open: not filled
    Picture pic;
    int32_t ox = 0, oy = 0;
    ASSERT_TRUE(FillPen(pPen, 40000, &pic, &ox, &oy));
    // The open path counts neither for the filling nor for the bounds; with it the origin would be
    // (0, 0). The outer square spans 10 to 18, both ends included, which makes 9 pixels.
    EXPECT_EQ(ox, 10);
    EXPECT_EQ(oy, 20);
    EXPECT_EQ(pic.nWidth, 9);
    EXPECT_EQ(pic.nHeight, 9);
    EXPECT_EQ(pic.nPpmX, 40000u);
    EXPECT_EQ(pic.At(0, 0), 0);
    EXPECT_EQ(pic.At(8, 8), 0);
    // Pixel (1, 4) is pen position (11, 24), between the two squares, and (4, 4) is (14, 24),
    // which both enclose, so even-odd leaves it background.
    EXPECT_EQ(pic.At(1, 4), 0);
    EXPECT_EQ(pic.At(4, 4), 255);  // inside the hole
}

TEST(FillPen, NothingToFillOrAbsurdSizesGiveNoPicture) {
    PenListHandle pens;
    PenNode* pPen = MakePen(pens.Address(), 1, {{0, 0}, {5, 5}});
    Picture pic;
    int32_t ox = 0, oy = 0;
    EXPECT_FALSE(FillPen(pPen, 40000, &pic, &ox, &oy));
    // The pen now has a closed path, so this refusal comes from its size and not from having
    // nothing to fill.
    MakePath(pPen, {{0, 0}, {1e12, 0}, {1e12, 1e12}, {0, 0}}, true);
    EXPECT_FALSE(FillPen(pPen, 40000, &pic, &ox, &oy));
    EXPECT_TRUE(pic.Empty());
}

}  // namespace
