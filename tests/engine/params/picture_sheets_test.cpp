// The general-settings and group-settings sheets of a picture, driven without a window.
#include <gtest/gtest.h>

#include "engine/document/corvexa_doc.h"
#include "engine/params/group_sheet_model.h"
#include "engine/params/whole_sheet_model.h"
#include "engine/text/interface_text.h"
#include "engine/view/view_model.h"
#include "../view/recording_canvas.h"
#include "support/builders.h"

namespace {

class WholeSheet : public ::testing::Test {
protected:
    void SetUp() override {
        theInterfaceText.FillBuiltInTexts();
        MakeBitmap(doc, 1000, 500, 39370);
    }
    ParamRecord& R0() { return doc.m_pParams[0]; }
    CCorvexaDoc doc;
    CWholeSheetModel sheet;
};

TEST_F(WholeSheet, OpensFromRecord0) {
    R0().nMethod = 4;
    R0().nSweep = 2;
    R0().bHitPoint = 0;
    sheet.Open(R0(), doc.m_pBmpInfo.get());
    const CWholePage1Model& p1 = sheet.m_page1;
    EXPECT_EQ(p1.m_nMethod, kMaleIndex);
    ASSERT_GE(p1.m_cbMale.nCurSel, 0);
    EXPECT_EQ(p1.m_cbMale.arrEntries[static_cast<size_t>(p1.m_cbMale.nCurSel)], IText(4, 2));
    EXPECT_EQ(p1.m_cbFemale.arrEntries[static_cast<size_t>(p1.m_cbFemale.nCurSel)], IText(4, 1));
    EXPECT_TRUE(p1.m_cbMale.bEnabled);
    EXPECT_FALSE(p1.m_cbFemale.bEnabled || p1.m_edHitTime.bEnabled);
    EXPECT_TRUE(std::is_sorted(p1.m_cbMale.arrEntries.begin(), p1.m_cbMale.arrEntries.end()));
    EXPECT_EQ(p1.m_edPrecision.strText, "1000");
}

TEST_F(WholeSheet, InformationPage) {
    sheet.Open(R0(), doc.m_pBmpInfo.get());
    EXPECT_EQ(sheet.m_page3.m_strWidth, "25(" + IText(10, 6) + ")");
    EXPECT_EQ(sheet.m_page3.m_strHeight, "13(" + IText(10, 5) + ")");
    EXPECT_EQ(sheet.m_page3.m_strPicturePrecision, "39370" + IText(10, 7) + "(1000dpi)");
    EXPECT_EQ(sheet.m_page3.m_strMachinePrecision, "39370" + IText(10, 8) + "(1000dpi)");
    doc.m_pBmpInfo->nPpmX = doc.m_pBmpInfo->nPpmY = 0;
    sheet.Open(R0(), doc.m_pBmpInfo.get());
    EXPECT_EQ(sheet.m_page3.m_strWidth, "0(" + IText(10, 6) + ")");
}

struct CommitCase {
    const char* pszPrecision;
    const char* pszIncline;
    const char* pszRepair;
    uint16_t nPrecision;
    float fIncline, fRepair;
};

TEST_F(WholeSheet, CommitLimits) {
    for (const CommitCase& c : {CommitCase{"0", "7.5", "1", 1, 4.0f, 0.6f}, CommitCase{"5000", "-1", "-2", 2000, 0.0f, -0.6f},
                                CommitCase{"1e9", "nan", "abc", 1, 0.0f, 0.0f}}) {
        sheet.Open(R0(), doc.m_pBmpInfo.get());
        sheet.m_page1.OnPrecisionText(c.pszPrecision);
        sheet.ShowPage(1);
        sheet.m_page2.OnInclineText(c.pszIncline);
        sheet.m_page2.OnRepairText(c.pszRepair);
        sheet.LeavePage();
        ParamRecord r = R0();
        sheet.Commit(r);
        EXPECT_EQ(r.nPrecision, c.nPrecision) << c.pszPrecision;
        EXPECT_FLOAT_EQ(r.fIncline, c.fIncline) << c.pszIncline;
        EXPECT_FLOAT_EQ(r.fRepair, c.fRepair) << c.pszRepair;
        EXPECT_EQ(r.nBlockCount, 1);
    }
}

TEST_F(WholeSheet, DefaultSpeedAndDepthStoreZero) {
    R0().fSpeed = 3.0f;
    R0().nDepthMost = 120;
    sheet.Open(R0(), doc.m_pBmpInfo.get());
    sheet.ShowPage(1);
    CWholePage2Model& p2 = sheet.m_page2;
    EXPECT_TRUE(p2.m_rbSpeedDefine.bChecked && p2.m_rbDepthOwn.bChecked);
    p2.OnSpeedText("9");
    p2.OnSpeedDefault();
    EXPECT_EQ(p2.m_edSpeed.strText, "0");
    p2.OnLeastText("0.005");
    p2.OnMostText("0.00");
    sheet.ShowPage(0);
    ParamRecord r = R0();
    sheet.Commit(r);
    EXPECT_EQ(r.fSpeed, 0.0f);
    EXPECT_EQ(r.nDepthLeast + r.nDepthMost, 0);
}

TEST_F(WholeSheet, OkWithoutVisitingPage2KeepsItsValues) {
    R0().fSpeed = 3.0f;
    R0().nDepthMost = 120;
    R0().nMethod = 5;
    R0().nSweep = 3;
    sheet.Open(R0(), doc.m_pBmpInfo.get());
    sheet.m_page1.OnFemaleDirection(FindEntry(sheet.m_page1.m_cbFemale.arrEntries, IText(4, 0)));
    ParamRecord r = R0();
    sheet.Commit(r);
    EXPECT_EQ(r.fSpeed, 3.0f);
    EXPECT_EQ(r.nDepthMost, 120);
    EXPECT_EQ(r.nMethod, 5);
    EXPECT_EQ(r.nSweep, 0);
}

// A 200 x 100 picture at 10000 pixels per metre (10 pixels a millimetre) with three
// rectangle blocks and one triangle.
class GroupSheet : public ::testing::Test {
protected:
    void SetUp() override {
        theInterfaceText.FillBuiltInTexts();
        MakeBitmap(doc, 200, 100, 10000);
        doc.m_arrGroupRects = {CDRect(0, 0, 50, 50), CDRect(60, 0, 120, 40), CDRect(10, 10, 30, 30)};
        doc.m_arrGroupPoints = {CDPoint(100, 50), CDPoint(190, 50), CDPoint(150, 99)};
        doc.m_arrGroupPointCounts = {3};
        view.OnInitialUpdate();
    }
    void Open(std::vector<int32_t> selection = {}) {
        sheet.Open(doc, view.Params(), view.Pairs(), selection);
        sheet.ShowPage(0);
    }
    void Assign(int nBlock, int nGroup) {
        p1.OnSelectBlock(FindEntry(p1.m_cbBlock.arrEntries, std::to_string(nBlock)));
        p1.OnSelectGroup(nGroup);
    }
    CCorvexaDoc doc;
    CViewModel view{doc};
    CGroupSheetModel sheet;
    CGroupPage1Model& p1 = sheet.m_page1;
};

TEST_F(GroupSheet, Page1ListsAndAssignments) {
    Open();
    EXPECT_EQ(p1.m_cbBlock.arrEntries, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(p1.m_cbGroup.arrEntries.size(), 5u);
    EXPECT_EQ(p1.m_edBottomRight.strText, "20,10");
    Assign(2, 3);
    Assign(2, 1);
    ASSERT_EQ(p1.m_arrPairs.size(), 1u);
    EXPECT_EQ(p1.m_arrPairs[0].nBlock, 2);
    EXPECT_EQ(p1.m_arrPairs[0].nGroup, 1);
    EXPECT_EQ(p1.m_edTopLeft.strText, "6,0");
    EXPECT_EQ(p1.m_edBottomRight.strText, "12,4");
    Assign(4, 2);
    EXPECT_EQ(p1.m_edTopLeft.strText, "10,5");
    EXPECT_EQ(p1.m_edBottomRight.strText, "19,9");
    p1.OnSelectGroup(0);  // "0" releases nothing
    EXPECT_EQ(p1.m_arrPairs.size(), 2u);
    p1.OnSelectBlock(0);
    EXPECT_EQ(p1.m_cbGroup.nCurSel, 0);
    EXPECT_EQ(p1.m_edTopLeft.strText, "0,0");
}

TEST_F(GroupSheet, BlockListSortsAsTextWithASelection) {
    doc.m_arrGroupRects.assign(12, CDRect(0, 0, 10, 10));
    Open({12, 2, 10});
    EXPECT_EQ(p1.m_cbBlock.arrEntries, (std::vector<std::string>{"0", "10", "12", "2"}));
    p1.OnSelectBlock(1);
    EXPECT_EQ(p1.m_nCurBlock, 10);
}

TEST_F(GroupSheet, LeavingPage1CountsBlocksAndPage2ListsTheGroups) {
    Open();
    Assign(1, 1);
    Assign(2, 1);
    sheet.ShowPage(1);
    EXPECT_EQ(view.Params()[1].nBlockCount, 2);
    CGroupPage2Model& p2 = sheet.m_page2;
    EXPECT_EQ(p2.m_cbGroup.arrEntries, (std::vector<std::string>{IText(12, 10), "1"}));
    EXPECT_EQ(p2.m_edPrecision.strText, "96");
    EXPECT_FALSE(p2.m_rbMethod[0].bEnabled);
    p2.OnMethod(0);  // no group chosen: nothing happens
    EXPECT_EQ(view.Params()[1].nMethod, 5);
    p2.OnSelectGroup(1);
    EXPECT_TRUE(p2.m_rbMethod[kFemaleIndex].bChecked && p2.m_cbFemale.bEnabled);
    EXPECT_EQ(p2.m_cbFemale.nCurSel, 1);
    p2.OnMethod(kMaleIndex);
    EXPECT_EQ(view.Params()[1].nMethod, 4);
    EXPECT_TRUE(p2.m_cbMale.bEnabled && !p2.m_cbFemale.bEnabled);
    p2.OnMaleDirection(3);
    EXPECT_EQ(view.Params()[1].nSweep, 3);
    p2.OnPrecisionText("0");
    EXPECT_EQ(view.Params()[1].nPrecision, 1);
    p2.OnMethod(0);
    EXPECT_EQ(view.Params()[1].nMethod, 1);
    EXPECT_FALSE(p2.m_cbMale.bEnabled);
}

TEST_F(GroupSheet, SelectionRestrictsTheGroupList) {
    view.Pairs() = {{1, 1}, {2, 2}};
    Open({2});
    sheet.ShowPage(2);
    EXPECT_EQ(sheet.m_page3.m_cbGroup.arrEntries, (std::vector<std::string>{IText(13, 11), "2"}));
}

TEST_F(GroupSheet, Page3SpeedAndDepths) {
    view.Pairs() = {{1, 1}};
    view.Params()[1].fSpeed = 12.5f;
    Open();
    sheet.ShowPage(2);
    CGroupPage3Model& p3 = sheet.m_page3;
    EXPECT_FALSE(p3.m_rbSpeedDefault.bEnabled || p3.m_edSpeed.bEnabled);
    EXPECT_TRUE(p3.m_edIncline.bEnabled);
    p3.OnSelectGroup(1);
    EXPECT_TRUE(p3.m_rbSpeedDefine.bChecked && p3.m_edSpeed.bEnabled);
    EXPECT_EQ(p3.m_edSpeed.strText, "12.500");
    EXPECT_TRUE(p3.m_rbDepthDefault.bChecked);
    p3.OnSpeedDefault();
    EXPECT_FALSE(p3.m_edSpeed.bEnabled);
    EXPECT_EQ(view.Params()[1].fSpeed, 12.5f);
    p3.OnDepthOwn();
    p3.OnMostText("150");
    EXPECT_EQ(view.Params()[1].nDepthMost, 10000);
    p3.OnLeastText("-3");
    EXPECT_EQ(view.Params()[1].nDepthLeast, 0);
    p3.OnInclineText("5");
    EXPECT_EQ(view.Params()[1].fIncline, 4.0f);
    p3.OnSelectGroup(0);
    p3.OnSpeedText("7");
    EXPECT_EQ(view.Params()[1].fSpeed, 12.5f) << "none chosen: no record changes";
}

// A group with both depths 0 shows Default and "0.00" but leaves the depth edits'
// enables as the group shown before left them.
TEST_F(GroupSheet, Page3DefaultDepthsLeaveTheEditsEnablesAlone) {
    view.Pairs() = {{1, 1}, {2, 2}};
    view.Params()[1].nDepthMost = 250;
    Open();
    sheet.ShowPage(2);
    CGroupPage3Model& p3 = sheet.m_page3;
    ASSERT_EQ(p3.m_cbGroup.arrEntries.size(), 3u);
    p3.OnSelectGroup(2);  // group 2, both depths 0, right after activation
    EXPECT_TRUE(p3.m_rbDepthDefault.bChecked);
    EXPECT_EQ(p3.m_edMost.strText, "0.00");
    EXPECT_FALSE(p3.m_edLeast.bEnabled || p3.m_edMost.bEnabled) << "disabled since the page became active";
    p3.OnSelectGroup(1);  // own depths
    EXPECT_TRUE(p3.m_rbDepthOwn.bChecked && p3.m_edLeast.bEnabled && p3.m_edMost.bEnabled);
    EXPECT_EQ(p3.m_edMost.strText, "2.50");
    p3.OnSelectGroup(2);
    EXPECT_TRUE(p3.m_rbDepthDefault.bChecked);
    EXPECT_EQ(p3.m_edLeast.strText, "0.00");
    EXPECT_EQ(p3.m_edMost.strText, "0.00");
    EXPECT_TRUE(p3.m_edLeast.bEnabled && p3.m_edMost.bEnabled);
}

TEST(Thumbnail, KeepsProportionsAboveTheMinimum) {
    EXPECT_EQ(ThumbnailSize(1000, 500), (CanvasPoint{140, 70}));
    EXPECT_EQ(ThumbnailSize(1000, 100), (CanvasPoint{140, 70}));
    EXPECT_EQ(ThumbnailSize(300, 400), (CanvasPoint{105, 140}));
    EXPECT_EQ(ThumbnailSize(0, 0), (CanvasPoint{140, 70}));
}

TEST_F(GroupSheet, PreviewDrawsThePictureAndTheBlocks) {
    view.Pairs().clear();
    Open({2, 4});
    Assign(2, 1);
    RecordingCanvas canvas;
    p1.PaintPreview(canvas);
    const auto pictures = canvas.Of("picture");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].values, (std::vector<int>{0, 0, 200, 100, 20, 95, 140, 70}));
    const auto pens = canvas.Of("pen");
    const auto lines = canvas.Of("polyline");
    ASSERT_EQ(lines.size(), 2u) << "only the selected blocks 2 and 4";
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[0].values[0], 0x00FF00) << "block 2 is the current one";
    EXPECT_EQ(lines[0].points, (std::vector<CanvasPoint>{{62, 95}, {104, 95}, {104, 123}, {62, 123}, {62, 95}}));
    EXPECT_EQ(pens[1].values[0], 0xFF0000);
    EXPECT_EQ(lines[1].points, (std::vector<CanvasPoint>{{90, 130}, {153, 130}, {125, 164}, {90, 130}}));
}

TEST_F(GroupSheet, BlocksUnderTheContextPoint) {
    struct Case {
        float fZoom;
        CanvasPoint pt;
        std::vector<int32_t> blocks;
    };
    for (const Case& c : {Case{1.0f, {20, 20}, {1, 3}}, Case{1.0f, {150, 60}, {4}}, Case{2.0f, {300, 120}, {4}},
                          Case{1.0f, {50, 50}, {}}}) {
        view.Geometry().SetZoom(c.fZoom);
        view.SetContextPoint(c.pt);
        EXPECT_FALSE(view.PrepareGroupSelection());
        EXPECT_EQ(view.GroupList(), c.blocks);
        EXPECT_EQ(view.ContextPoint(), (CanvasPoint{0, 0}));
    }
}

}  // namespace
