// What reaches the document on OK and what Cancel restores.
#include <gtest/gtest.h>

#include <cstring>

#include "../view/tool_harness.h"
#include "../view/view_fixtures.h"
#include "engine/params/sheet_results.h"
#include "engine/view/view_model.h"

namespace {

bool SameRecords(const ParamRecord* a, const ParamRecord* b) {
    return std::memcmp(a, b, kParamBlockBytes) == 0;
}

class PenResults : public ::testing::Test {
protected:
    void SetUp() override {
        MakeVectorDoc(doc, {{{0, 0}, {10, 10}}, {{0, 0}, {5, 5}}});
        view.OnInitialUpdate();
    }
    CCorvexaDoc doc;
    CViewModel view{doc};
};

TEST_F(PenResults, WholeSettingsLimitDepthsAndCompensation) {
    ParamRecord& w = view.Params()[2];
    w.nDepthMost = 12000;
    w.nDepthLeast = 0x8001;  // top bit set: a negative word
    w.fRepair = -1.0f;
    w.fSpeed = 9.0f;
    w.nNo = 77;
    w.nMethod = 12;
    view.Params()[3].nMethod = 9;  // pen 3 is not in the table
    CommitPenSheet(view, true);
    const ParamRecord& d = doc.m_pParams[2];
    EXPECT_EQ(d.nDepthMost, 10000);
    EXPECT_EQ(d.nDepthLeast, 0);
    EXPECT_FLOAT_EQ(d.fRepair, -0.6f);
    EXPECT_EQ(d.nMethod, 12);
    EXPECT_EQ(d.fSpeed, 0.0f) << "speed, number and sequence are not copied";
    EXPECT_EQ(d.nNo, 0);
    EXPECT_EQ(doc.m_pParams[3].nMethod, 0);
    EXPECT_EQ(view.Params()[2].nDepthMost, 10000) << "limited in the working table too";
}

TEST_F(PenResults, ImportSettingsCopyWithoutLimits) {
    view.Params()[1].nDepthMost = 12000;
    view.Params()[1].fRepair = -1.0f;
    CommitPenSheet(view, false);
    EXPECT_EQ(doc.m_pParams[1].nDepthMost, 12000);
    EXPECT_FLOAT_EQ(doc.m_pParams[1].fRepair, -1.0f);
}

TEST_F(PenResults, CancelRestoresRecordsAndColours) {
    const std::vector<PenColor> saved = view.PenColors();
    std::unique_ptr<ParamRecord[]> before(new ParamRecord[kParamRecordCount]);
    std::memcpy(before.get(), doc.m_pParams.get(), kParamBlockBytes);
    view.Params()[1].nMethod = 6;
    view.Params()[2].fCarveSpeed = 4.0f;
    view.PenColors()[0].strName = "changed";
    RevertPenSheet(view, saved);
    EXPECT_TRUE(SameRecords(view.Params(), doc.m_pParams.get()));
    EXPECT_TRUE(SameRecords(doc.m_pParams.get(), before.get()));
    EXPECT_EQ(view.PenColors()[0].strName, "");
}

TEST_F(PenResults, PensWithoutARecordAreSkipped) {
    view.PenColors().push_back(PenColor{0, 457, 3, "far"});
    view.PenColors().push_back(PenColor{0, 0xFFFFFFFFu, 4, "farther"});
    CommitPenSheet(view, true);
    RevertPenSheet(view, view.PenColors());
    EXPECT_EQ(view.PenColors().size(), 4u);
}

class GroupResults : public ::testing::Test {
protected:
    void SetUp() override {
        MakeBitmapDoc(doc, 100, 100);
        doc.m_arrGroupRects = {CDRect(0, 0, 10, 10), CDRect(20, 20, 30, 30)};
        doc.m_arrGroupPairs = {{1, 1}};
        doc.m_pParams[1].nBlockCount = 1;
        doc.m_pParams[2].nBlockCount = 1;
        doc.m_pParams[2].nPrecision = 300;
        view.OnInitialUpdate();
    }
    CCorvexaDoc doc;
    CViewModel view{doc};
};

TEST_F(GroupResults, OkCopiesCountsAndTheRecordsOfUsedGroups) {
    view.Params()[1].nBlockCount = 0;
    view.Params()[2].nBlockCount = 0;
    view.Params()[2].nPrecision = 50;  // unused now: only its count is copied
    view.Params()[3].nBlockCount = 2;
    view.Params()[3].fSpeed = 8.0f;
    view.Params()[0].fSpeed = 5.0f;  // record 0 is not the group sheet's
    CommitGroupSheet(view, {{1, 3}, {2, 3}});
    EXPECT_EQ(doc.m_pParams[2].nBlockCount, 0);
    EXPECT_EQ(doc.m_pParams[2].nPrecision, 300);
    EXPECT_EQ(doc.m_pParams[3].fSpeed, 8.0f);
    EXPECT_EQ(doc.m_pParams[0].fSpeed, 0.0f);
    ASSERT_EQ(view.Pairs().size(), 2u);
    EXPECT_EQ(view.Pairs()[1].nGroup, 3);
}

TEST_F(GroupResults, CancelLeavesDocumentAndPairs) {
    std::unique_ptr<ParamRecord[]> before(new ParamRecord[kParamRecordCount]);
    std::memcpy(before.get(), doc.m_pParams.get(), kParamBlockBytes);
    view.Params()[1].fIncline = 2.0f;
    view.Params()[4].nBlockCount = 3;
    RevertGroupSheet(view);
    EXPECT_TRUE(SameRecords(view.Params(), doc.m_pParams.get()));
    EXPECT_TRUE(SameRecords(doc.m_pParams.get(), before.get()));
    ASSERT_EQ(view.Pairs().size(), 1u);
}

}  // namespace

// "Apply material preset" from the view's context menu goes to what the right click
// was in: on a drawing the pens with paths in that selection, on a picture the groups
// of the blocks there (the whole picture when there is none).
TEST(PresetTargets, TheSelectionUnderTheContextPointChoosesTheRecords) {
    enum class Sel { kNone, kRect, kLasso };
    struct Case {
        const char* what;
        Sel sel;
        CanvasPoint a, b;      // the rectangle's corners, or the lasso's box (client)
        CanvasPoint context;   // the right click that opens the menu
        std::vector<int> targets;
    };
    // Pen 1 at (30, 30), pen 2 at (30, 120), pen 3 at (220, 30) on the screen.
    const Case cases[] = {
        {"rectangle round pens 1 and 2", Sel::kRect, {20, 20}, {80, 140}, {50, 60}, {1, 2}},
        {"lasso round pen 3", Sel::kLasso, {200, 15}, {280, 60}, {240, 40}, {3}},
        {"right click beside the rectangle", Sel::kRect, {20, 20}, {80, 140}, {300, 300}, {}},
        {"rectangle over empty paper", Sel::kRect, {400, 300}, {500, 400}, {450, 350}, {}},
        {"no selection at all", Sel::kNone, {}, {}, {50, 60}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCorvexaDoc doc;
        MakeVectorDoc(doc, {{{10, 10}, {40, 10}}, {{10, 100}, {40, 100}}, {{200, 10}, {230, 10}}});
        ToolHarness h(doc);
        if (c.sel == Sel::kRect) {
            h.Tool(ViewTool::Rectangle);
            h.Drag(c.a.x, c.a.y, c.b.x, c.b.y);
        } else if (c.sel == Sel::kLasso) {
            h.Tool(ViewTool::Line);
            for (CanvasPoint p : {c.a, CanvasPoint{c.b.x, c.a.y}, c.b, CanvasPoint{c.a.x, c.b.y}}) h.Click(p.x, p.y);
            h.RightClick(c.a.x, c.b.y);  // closes the lasso
        }
        EXPECT_TRUE(h.RightClick(c.context.x, c.context.y).bContextMenu);
        bool bPicture = true;
        EXPECT_EQ(PresetTargets(h.view, &bPicture), c.targets);
        EXPECT_FALSE(bPicture);
        EXPECT_EQ(h.view.PenColors().size(), 3u) << "nothing extracted";
    }

    // A picture: the group of the block under the point, else record 0.
    CCorvexaDoc pic;
    MakeBitmapDoc(pic, 200, 200);
    pic.m_arrGroupRects = {CDRect(0, 0, 50, 50), CDRect(100, 100, 150, 150)};
    pic.m_arrGroupPairs = {{1, 4}, {2, 7}};
    ToolHarness h(pic);
    for (auto [pt, target] : {std::pair{CanvasPoint{120, 120}, 7}, {CanvasPoint{80, 80}, 0}}) {
        h.RightClick(pt.x, pt.y);
        bool bPicture = false;
        EXPECT_EQ(PresetTargets(h.view, &bPicture), std::vector<int>{target});
        EXPECT_TRUE(bPicture);
    }
}
