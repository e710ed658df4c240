// Photo engraving in the job: the sweep of a processed picture into stretches, and
// their preview.
#include <gtest/gtest.h>

#include <vector>

#include "engine/job/photo_sweep.h"
#include "engine/model/pen_list.h"
#include "engine/output/job_preview.h"
#include "layout/work_method.h"

namespace {

struct SweptRun {
    double a1, a2, b;
    int nLevel;
    bool operator==(const SweptRun&) const = default;
};
std::ostream& operator<<(std::ostream& os, const SweptRun& r) {
    return os << "(" << r.a1 << "->" << r.a2 << " @" << r.b << " L" << r.nLevel << ")";
}

// The stretches of a pen, each as its runs along x.
std::vector<std::vector<SweptRun>> Stretches(const PenNode* pPen) {
    std::vector<std::vector<SweptRun>> out;
    const PathNode* p = pPen->pFirstPath;
    if (p == nullptr) return out;
    do {
        out.emplace_back();
        const SegNode* s = p->pFirstSeg;
        do {
            out.back().push_back({s->x1, s->x2, s->y1, s->wWord2});
            EXPECT_EQ(s->y1, s->y2);
            EXPECT_EQ(s->wWord2, s->wWord3);
            s = s->pNext;
        } while (s != p->pFirstSeg);
        p = p->pNext;
    } while (p != pPen->pFirstPath);
    return out;
}

Picture Levels(int32_t w, int32_t h, const std::vector<uint8_t>& v) {
    Picture p;
    p.nWidth = w;
    p.nHeight = h;
    p.pixels = v;
    return p;
}

TEST(PhotoSweep, StretchesHaveOverscansAndReverseRowsTheScanOffset) {
    // Row 0: two pixels at 255, one at 100; row 1 white; row 2 one pixel.
    const Picture lv = Levels(4, 3, {255, 255, 100, 0, 0, 0, 0, 0, 0, 50, 0, 0});
    PhotoSweep sw;
    sw.dPitchX = 2.0;
    sw.dPitchY = 1.0;
    sw.nSweep = 1;  // rows both ways
    sw.nAnchor = 1;  // top left
    sw.dOverscan = 3.0;
    sw.dScanOffset = 0.5;
    sw.dSkip = 100.0;
    PenListHandle pen;
    PenNode* p = AppendPen(pen.Address(), 0);
    ASSERT_TRUE(SweepPhoto(lv, sw, p));
    const auto st = Stretches(p);
    ASSERT_EQ(st.size(), 2u) << "the white row is left out";
    EXPECT_EQ(st[0], (std::vector<SweptRun>{{-3, 0, 0.5, 0}, {0, 4, 0.5, 255}, {4, 6, 0.5, 100}, {6, 9, 0.5, 0}}));
    // The next row with burns runs back, moved by the scan offset.
    EXPECT_EQ(st[1], (std::vector<SweptRun>{{4.5 + 3, 4.5, 2.5, 0}, {4.5, 2.5, 2.5, 50}, {2.5, -0.5, 2.5, 0}}));
}

TEST(PhotoSweep, LongWhiteStretchesAreLeftToRapidMoves) {
    std::vector<uint8_t> row(40, 0);
    row[1] = row[2] = 255;
    row[30] = 255;
    row[34] = 255;  // a gap of three pixels: crossed with the laser off
    PhotoSweep sw;
    sw.nSweep = 0;
    sw.nAnchor = 1;
    sw.dSkip = 10.0;
    PenListHandle pen;
    PenNode* p = AppendPen(pen.Address(), 0);
    ASSERT_TRUE(SweepPhoto(Levels(40, 1, row), sw, p));
    const auto st = Stretches(p);
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0], (std::vector<SweptRun>{{1, 3, 0.5, 255}}));
    EXPECT_EQ(st[1], (std::vector<SweptRun>{{30, 31, 0.5, 255}, {31, 34, 0.5, 0}, {34, 35, 0.5, 255}}));
}

TEST(PhotoSweep, GreyLevelsFollowTheCurveAndWhiteIsNotBurned) {
    Picture pic = Levels(4, 1, {255, 0, 128, 254});
    PowerCurve curve;
    ASSERT_TRUE(ParsePowerCurve("0:0,100:100", &curve));
    PhotoLevels(pic, ImageMode::kGrayscale, curve);
    EXPECT_EQ(pic.pixels, (std::vector<uint8_t>{0, 255, 128, 0}));  // whole percent: 50 % and 0 %
    Picture dots = Levels(3, 1, {0, 255, 0});
    PhotoLevels(dots, ImageMode::kFloyd, curve);
    EXPECT_EQ(dots.pixels, (std::vector<uint8_t>{255, 0, 255}));
}

TEST(PhotoSweep, PreviewDrawsBurnedRunsAsDarkAsTheyBurn) {
    // Two rows 1 mm apart: pixels of 1 mm at levels 255, 255, 60; overscans of 2 mm.
    const Picture lv = Levels(3, 2, {255, 255, 60, 255, 255, 60});
    PhotoSweep sw;
    sw.nAnchor = 1;
    sw.dOverscan = 2.0;
    sw.dSkip = 100.0;
    PenListHandle pen;
    PenNode* p = AppendPen(pen.Address(), 0);
    p->nKind = KindCode(PenKind::kPhoto);
    ASSERT_TRUE(SweepPhoto(lv, sw, p));
    const JobPreview pv = BuildJobPreview(p, 1, nullptr);
    EXPECT_TRUE(pv.arrStarts.empty()) << "photo runs are no lines";
    ASSERT_EQ(pv.arrPhotoRuns.size(), 4u * 6u) << "two burned runs a row; the overscans are not drawn";
    EXPECT_FLOAT_EQ(pv.arrPhotoRuns[5], 1.0f);  // the line width: the step between the rows
    EXPECT_FALSE(pv.Empty());
    // Projected at one pixel per millimetre: the box runs from the home point (0, 0)
    // over the overscans, -2..5 mm across and 0..2 mm down.
    ProjectedPreview pr;
    ProjectJobPreview(pv, 7, 2, 0, pr);
    ASSERT_EQ(pr.nPhotoWidth, 7);
    ASSERT_EQ(pr.arrPhoto.size(), 14u);
    for (int y = 0; y < 2; ++y) {
        const uint8_t* row = pr.arrPhoto.data() + 7 * y;
        EXPECT_EQ(row[0], 255) << "overscan in, row " << y;
        EXPECT_EQ(row[2], 0) << "burned at full power, row " << y;
        EXPECT_EQ(row[3], 0);
        EXPECT_NEAR(row[4], 255 - 60, 1) << "the grey run";
        EXPECT_EQ(row[6], 255) << "overscan out";
    }
}

}  // namespace
