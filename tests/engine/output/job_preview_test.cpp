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
