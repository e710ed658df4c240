// The job preview: polylines, travel moves and the projection into a frame.
#include <gtest/gtest.h>

#include "engine/model/pen_list.h"
#include "engine/output/job_preview.h"
#include "support/builders.h"

TEST(JobPreview, PathsTravelAndTheWayHome) {
    PenNode* job = nullptr;
    PenNode* pen = MakePen(&job, 2, {{10, 0}, {20, 0}, {20, 5}});
    MakePath(pen, {{30, 5}, {40, 5}});
    const std::vector<PenColor> colors = {{MakeColor(255, 0, 0), 2, 1, ""}};
    // Anchor 1: the machine's Y grows upwards, so job y down stays down on the screen.
    const JobPreview pv = BuildJobPreview(job, 1, &colors);
    ASSERT_EQ(pv.arrStarts.size(), 2u);
    EXPECT_EQ(pv.arrColors[0], MakeColor(255, 0, 0));
    EXPECT_EQ(pv.nSegments, 3u);
    // From the origin to the first path, between the paths, and home.
    ASSERT_EQ(pv.arrTravel.size(), 12u);
    EXPECT_FLOAT_EQ(pv.arrTravel[2], 10);
    EXPECT_FLOAT_EQ(pv.arrTravel[10], 0);
    EXPECT_DOUBLE_EQ(pv.dMaxX, 40);
    EXPECT_DOUBLE_EQ(pv.dMaxY, 5);
    // Anchor 9 turns both axes.
    const JobPreview turned = BuildJobPreview(job, 9, &colors);
    EXPECT_DOUBLE_EQ(turned.dMinX, -40);
    EXPECT_DOUBLE_EQ(turned.dMinY, -5);

    ProjectedPreview pr;
    ProjectJobPreview(pv, 100, 100, 10, pr);
    EXPECT_DOUBLE_EQ(pr.dScale, 2.0);
    EXPECT_EQ(pr.ptOrigin, (CanvasPoint{10, 45}));
    ASSERT_EQ(pr.arrCounts.size(), 2u);
    EXPECT_EQ(pr.arrCounts[0], 3);
    FreePenList(&job);
}

TEST(JobPreview, PointsOnOnePixelAreMerged) {
    PenNode* job = nullptr;
    PenNode* pen = AppendPen(&job, 1);
    PathNode* p = AppendPath(pen);
    for (int i = 0; i < 1000; ++i) AppendSeg(p, i * 0.01, 0, (i + 1) * 0.01, 0);
    MakePath(pen, {{0, 100}, {100, 100}});
    const JobPreview pv = BuildJobPreview(job, 1, nullptr);
    EXPECT_EQ(pv.nSegments, 1001u);
    ProjectedPreview pr;
    ProjectJobPreview(pv, 110, 110, 5, pr);
    EXPECT_LE(pr.arrCounts[0], 12);
    EXPECT_TRUE(BuildJobPreview(nullptr, 1, nullptr).Empty());
    FreePenList(&job);
}

namespace {

// The first point of every polyline.
std::vector<std::pair<float, float>> Firsts(const JobPreview& pv) {
    std::vector<std::pair<float, float>> v;
    for (uint32_t s : pv.arrStarts) v.emplace_back(pv.arrPoints[2 * s], pv.arrPoints[2 * s + 1]);
    return v;
}

}  // namespace

TEST(JobPreview, EveryCopyOfTheGridAsTheLinkPlacesIt) {
    PenNode* job = nullptr;
    MakePen(&job, 1, {{10, 0}, {20, 0}, {20, 5}});
    const CopiesGrid grid{2, 3, 8.0, 25.0};
    struct Case {
        int nAnchor;
        std::vector<std::pair<float, float>> firsts;  // row by row
    };
    const Case cases[] = {
        // Top left: right across, down the screen (the machine's -Y).
        {1, {{10, 0}, {35, 0}, {60, 0}, {10, 8}, {35, 8}, {60, 8}}},
        // Bottom left: right across, up the screen.
        {7, {{10, 0}, {35, 0}, {60, 0}, {10, -8}, {35, -8}, {60, -8}}},
        // Bottom right: leftwards and up; the job itself is turned.
        {9, {{-10, 0}, {-35, 0}, {-60, 0}, {-10, -8}, {-35, -8}, {-60, -8}}},
    };
    for (const Case& c : cases) {
        const JobPreview one = BuildJobPreview(job, c.nAnchor, nullptr);
        const JobPreview all = ReplicateJobPreview(one, c.nAnchor, grid);
        EXPECT_EQ(Firsts(all), c.firsts) << c.nAnchor;
        EXPECT_EQ(all.nSegments, 12u);
        EXPECT_EQ(all.arrPoints.size(), 6 * one.arrPoints.size());
        // From the origin to the first copy, from each copy to the next, and home.
        ASSERT_EQ(all.arrTravel.size(), 7u * 4);
        EXPECT_TRUE(all.bHome);
        EXPECT_FLOAT_EQ(all.arrTravel[0], 0);
        EXPECT_FLOAT_EQ(all.arrTravel[4], one.arrPoints[4]);  // the end of copy 1 ...
        EXPECT_FLOAT_EQ(all.arrTravel[6], c.firsts[1].first);  // ... to the start of copy 2
        EXPECT_FLOAT_EQ(all.arrTravel.back(), 0);
    }
    const JobPreview all = ReplicateJobPreview(BuildJobPreview(job, 1, nullptr), 1, grid);
    EXPECT_DOUBLE_EQ(all.dMaxX, 70);
    EXPECT_DOUBLE_EQ(all.dMaxY, 13);
    EXPECT_DOUBLE_EQ(all.dMinX, 0);  // the origin
    // One copy is the job's own preview.
    const JobPreview one = BuildJobPreview(job, 1, nullptr);
    EXPECT_EQ(ReplicateJobPreview(one, 1, CopiesGrid{}).arrPoints, one.arrPoints);
    EXPECT_EQ(ReplicateJobPreview(one, 1, CopiesGrid{0, 0, 5, 5}).arrPoints, one.arrPoints);
    EXPECT_TRUE(ReplicateJobPreview(JobPreview{}, 1, grid).Empty());
    FreePenList(&job);
}

TEST(JobPreview, ManyCopiesShowAsBoxesAndTheGrid) {
    PenNode* job = nullptr;
    PenNode* pen = MakePen(&job, 1, {{10, 0}, {20, 0}, {20, 5}});
    MakePath(pen, {{30, 5}, {40, 5}});
    const JobPreview one = BuildJobPreview(job, 1, nullptr);
    ASSERT_EQ(one.nSegments, 3u);
    // Room for two copies' paths: the other four are the box of their paths.
    const JobPreview boxed = ReplicateJobPreview(one, 1, CopiesGrid{2, 3, 8.0, 50.0}, 7);
    ASSERT_EQ(boxed.arrStarts.size(), 2u * 2 + 4);
    EXPECT_EQ(boxed.nSegments, 18u);
    const uint32_t nBox = boxed.arrStarts[4];
    const std::vector<float> box(boxed.arrPoints.begin() + 2 * nBox, boxed.arrPoints.begin() + 2 * nBox + 10);
    EXPECT_EQ(box, (std::vector<float>{110, 0, 140, 0, 140, 5, 110, 5, 110, 0}));
    // Past the count of copies drawn, the grid's box stands for the rest.
    const JobPreview grid = ReplicateJobPreview(one, 1, CopiesGrid{1000000, 1000000, 8.0, 50.0}, 7, 3);
    ASSERT_EQ(grid.arrStarts.size(), 2u * 2 + 1 + 1);
    EXPECT_NEAR(grid.dMaxX, 40 + 50.0 * 999999, 8);  // single precision
    EXPECT_NEAR(grid.dMaxY, 5 + 8.0 * 999999, 1);
    EXPECT_EQ(grid.nSegments, 3ull * 1000000 * 1000000);
    FreePenList(&job);
}

// The head's marker lands where the projection puts the same point of the job.
TEST(JobPreview, APointOfTheJobFallsOnItsPixel) {
    JobPreview preview;
    preview.arrPoints = {0, 0, 40, 0, 40, 30};
    preview.arrStarts = {0};
    preview.arrColors = {0};
    preview.dMinX = 0;
    preview.dMinY = 0;
    preview.dMaxX = 40;
    preview.dMaxY = 30;
    ProjectedPreview out;
    ProjectJobPreview(preview, 200, 150, 10, out);
    const CanvasPoint origin = PreviewPixel(preview, 200, 150, 10, 0, 0);
    EXPECT_EQ(origin, out.ptOrigin);
    const CanvasPoint corner = PreviewPixel(preview, 200, 150, 10, 40, 30);
    EXPECT_EQ(corner, out.arrPoints.back());
}

TEST(JobPreview, PhotoRunsAreCopiedWithTheirCopy) {
    JobPreview one;
    one.arrPhotoRuns = {2, 1, 12, 1, 0.5f, 0.1f, 12, 2, 2, 2, 1.0f, 0.1f};
    one.nSegments = 2;
    one.dMaxX = 12;
    one.dMaxY = 2;
    ASSERT_FALSE(one.Empty());
    const JobPreview all = ReplicateJobPreview(one, 1, CopiesGrid{1, 2, 0.0, 20.0});
    ASSERT_EQ(all.arrPhotoRuns.size(), 24u);
    EXPECT_FLOAT_EQ(all.arrPhotoRuns[12], 22);  // the second copy 20 mm across
    EXPECT_FLOAT_EQ(all.arrPhotoRuns[16], 0.5f);
    EXPECT_DOUBLE_EQ(all.dMaxX, 32);
    EXPECT_EQ(all.nSegments, 4u);
    // Beyond the budget a photo copy is its box, in dark grey.
    const JobPreview boxed = ReplicateJobPreview(one, 1, CopiesGrid{1, 2, 0.0, 20.0}, 3);
    ASSERT_EQ(boxed.arrStarts.size(), 1u);
    EXPECT_EQ(boxed.arrColors[0], MakeColor(64, 64, 64));
    EXPECT_EQ(std::vector<float>(boxed.arrPoints.begin(), boxed.arrPoints.begin() + 4), (std::vector<float>{22, 1, 32, 1}));
}
