// The pen parameter sheet's page rules, driven without a window.
#include <gtest/gtest.h>

#include <memory>

#include "engine/params/plt_sheet_model.h"
#include "engine/text/interface_text.h"

namespace {

// A table of n pens numbered first, first + 1, ...; pen i coloured i, named "P<i>".
std::vector<PenColor> Pens(int n, uint32_t nFirst = 1) {
    std::vector<PenColor> t;
    for (int i = 0; i < n; ++i) {
        PenColor pc;
        pc.nPen = nFirst + static_cast<uint32_t>(i);
        pc.crColor = pc.nPen;
        pc.nOrder = static_cast<uint32_t>(i + 1);
        pc.strName = "P" + std::to_string(pc.nPen);
        t.push_back(pc);
    }
    return t;
}

class PltSheet : public ::testing::Test {
protected:
    void SetUp() override { theInterfaceText.FillBuiltInTexts(); }
    void Open(int nPage) {
        sheet.Open(table, params.get());
        sheet.ShowPage(nPage);
    }
    std::vector<PenColor> table = Pens(3);
    std::unique_ptr<ParamRecord[]> params{new ParamRecord[kParamRecordCount]()};
    CPltSheetModel sheet;
    CPltPage2Model& p2 = sheet.m_page2;
    CPltPage3Model& p3 = sheet.m_page3;
};

TEST_F(PltSheet, MethodFollowsTheThreeChecks) {
    params[1].nMethod = 12;
    Open(1);
    EXPECT_TRUE(p2.m_chkOutline.bChecked && p2.m_chkSweep.bChecked);
    EXPECT_TRUE(p2.m_edOutlineSpeed.bEnabled && p2.m_edCarveSpeed.bEnabled && p2.m_cbDirection.bEnabled);
    p2.OnOutline(false);
    EXPECT_EQ(params[1].nMethod, 9);
    EXPECT_FALSE(p2.m_edOutlineSpeed.bEnabled);

    p2.OnSweep(false);
    EXPECT_EQ(params[1].nMethod, 0);
    EXPECT_FALSE(p2.m_chkNoOutput.bChecked);  // not until the pen is shown again
    p2.OnSelectPen(0);
    EXPECT_TRUE(p2.m_chkNoOutput.bChecked);
    EXPECT_FALSE(p2.m_chkOutline.bEnabled || p2.m_chkSweep.bEnabled || p2.m_edPrecision.bEnabled);
}

TEST_F(PltSheet, ClearingNoOutputRestoresTheChecksMethod) {
    params[1].nMethod = 6;
    Open(1);
    p2.OnNoOutput(true);
    EXPECT_EQ(params[1].nMethod, 0);
    EXPECT_FALSE(p2.m_edOutlineSpeed.bEnabled);
    p2.OnNoOutput(false);
    EXPECT_EQ(params[1].nMethod, 6);
    EXPECT_TRUE(p2.m_edOutlineSpeed.bEnabled && p2.m_edPrecision.bEnabled);
    EXPECT_FALSE(p2.m_edCarveSpeed.bEnabled);
}

TEST_F(PltSheet, ANoOutputPenNeverKeepsTheSweepCheckOfThePenBefore) {
    params[1].nMethod = 12;
    params[2].nMethod = 0;
    Open(1);
    EXPECT_TRUE(p2.m_chkSweep.bChecked);
    p2.OnSelectPen(1);
    EXPECT_TRUE(p2.m_chkNoOutput.bChecked);
    EXPECT_FALSE(p2.m_chkSweep.bChecked || p2.m_chkOutline.bChecked);
    EXPECT_FALSE(p2.m_cbDirection.bEnabled || p2.m_edCarveSpeed.bEnabled);
    p2.OnNoOutput(false);
    EXPECT_EQ(params[2].nMethod, 0) << "neither check set: the method stays";
}

TEST_F(PltSheet, Page2TextsAreStoredAtEveryChange) {
    params[2].nMethod = 9;
    params[2].nSweep = 3;
    params[2].bHitPoint = 1;
    params[2].fCarveSpeed = 1.25f;
    Open(1);
    p2.OnSelectPen(1);
    EXPECT_EQ(p2.m_cbDirection.nCurSel, 3);
    EXPECT_EQ(p2.m_edCarveSpeed.strText, "1.250");
    EXPECT_TRUE(p2.m_edHitTime.bEnabled);
    p2.OnOutlineSpeedText("-5");
    EXPECT_EQ(params[2].fOutlineSpeed, 0.0f);
    p2.OnPrecisionText("3000");
    EXPECT_EQ(params[2].nPrecision, 2000);
    p2.OnHitTimeText("nan");
    EXPECT_EQ(params[2].fHitTime, 0.0f);
    p2.OnDirection(2);
    EXPECT_EQ(params[2].nSweep, 2);
    p2.OnHitPoint(false);
    EXPECT_EQ(params[2].bHitPoint, 0u);
    EXPECT_FALSE(p2.m_edHitRange.bEnabled);
    EXPECT_EQ(params[1].nPrecision, 0) << "only the chosen pen changes";
}

TEST_F(PltSheet, PenListKeepsTableOrder) {
    table = Pens(12);
    Open(1);
    ASSERT_EQ(p2.m_cbPen.arrEntries.size(), 12u);
    EXPECT_EQ(p2.m_cbPen.arrEntries[10], "11" + IText(5, 5) + "(P11)");
    params[11].nPrecision = 77;
    p2.OnSelectPen(10);
    EXPECT_EQ(p2.m_edPrecision.strText, "77");
}

TEST_F(PltSheet, Page3LimitsAndTheDefaultCheck) {
    params[1].nMethod = 12;
    Open(2);
    EXPECT_TRUE(p3.m_chkDefault.bChecked);
    EXPECT_FALSE(p3.m_edLeast.bEnabled);
    p3.OnDefault(false);
    p3.OnLeastText("12.345");
    EXPECT_EQ(params[1].nDepthLeast, 1234);
    p3.OnMostText("150");
    EXPECT_EQ(params[1].nDepthMost, 10000);
    p3.OnLeastText("-2");
    EXPECT_EQ(params[1].nDepthLeast, 0);
    p3.OnInclineText("-1");
    EXPECT_EQ(params[1].fIncline, 0.0f);
    p3.OnInclineText("9");
    EXPECT_EQ(params[1].fIncline, 4.0f);
    for (bool bChecked : {true, false}) {
        params[1].nDepthMost = params[1].nDepthLeast = 55;
        p3.OnDefault(bChecked);
        EXPECT_EQ(params[1].nDepthMost + params[1].nDepthLeast, 0);
        EXPECT_EQ(p3.m_edMost.strText, "0.00");
        EXPECT_EQ(p3.m_edMost.bEnabled, !bChecked);
    }
}

TEST_F(PltSheet, CompensationIsStoredOnFocusLossOnly) {
    params[1].nMethod = 6;
    Open(2);
    p3.OnRepairText("0.75");
    EXPECT_EQ(params[1].fRepair, 0.0f);
    p3.OnRepairFocusOut();
    EXPECT_FLOAT_EQ(params[1].fRepair, 0.6f);
}

TEST_F(PltSheet, CompensationLeavingTheEditLimitsAStoredValue) {
    params[1].nMethod = 6;
    params[1].fRepair = 1.5f;
    params[2].nMethod = 6;
    params[2].fRepair = -2.0f;
    Open(2);
    EXPECT_EQ(p3.m_edRepair.strText, "1.500");
    p3.OnRepairLeave();  // leaving the page without the edit having had the focus
    EXPECT_EQ(params[1].fRepair, 1.5f);
    p3.OnRepairFocusOut();
    EXPECT_FLOAT_EQ(params[1].fRepair, 0.6f);
    p3.OnSelectPen(1);
    p3.OnRepairFocusOut();
    EXPECT_FLOAT_EQ(params[2].fRepair, -0.6f);
}

TEST_F(PltSheet, Page3ShowsDifferentlyOnActivationAndOnChoosing) {
    params[1].nMethod = 0;
    params[1].nDepthMost = 250;
    params[2].nMethod = 6;
    params[2].fIncline = 1.5f;
    Open(2);
    EXPECT_EQ(p3.m_edMost.strText, "0.00");
    EXPECT_EQ(p3.m_edIncline.strText, "0");
    EXPECT_FALSE(p3.m_chkDefault.bEnabled || p3.m_edMost.bEnabled || p3.m_edIncline.bEnabled);
    p3.OnSelectPen(0);
    EXPECT_EQ(p3.m_edMost.strText, "2.50");
    p3.OnInclineText("3");
    p3.OnSelectPen(1);
    EXPECT_EQ(p3.m_edIncline.strText, "3") << "method 6 keeps the incline text";
    EXPECT_FALSE(p3.m_edIncline.bEnabled);
    EXPECT_TRUE(p3.m_chkDefault.bEnabled);
}

TEST_F(PltSheet, Page1EditsTheViewTableWhenLeft) {
    table = Pens(5);
    Open(0);
    CPltPage1Model& p1 = sheet.m_page1;
    EXPECT_EQ(p1.m_strPenText, " 1" + IText(5, 5) + "->");
    p1.OnOrderChanged("7");
    EXPECT_EQ(p1.CellText(0, 3), " 1 ");
    p1.OnOrderChanged("3");
    EXPECT_EQ(p1.CellText(0, 3), " 3 ");
    p1.OnOrderChanged("-1");
    EXPECT_EQ(p1.CellText(0, 3), " 3 ");
    p1.OnNameChanged("Cut");
    p1.OnColorChosen(MakeColor(10, 20, 30));
    EXPECT_EQ(p1.CellText(0, 2), "RGB(10,20,30)");
    EXPECT_EQ(table[0].strName, "P1") << "the view's table changes when the page is left";

    p1.OnSelectRow(1);
    EXPECT_EQ(p1.m_strName, "P2");  // the chosen pen's own name and order
    EXPECT_EQ(p1.m_strOrder, std::to_string(p1.Table()[1].nOrder));
    EXPECT_EQ(p1.CellText(0, 1), "Cut");
    EXPECT_EQ(p1.CellText(1, 1), "P2");

    sheet.ShowPage(1);
    EXPECT_EQ(table[0].strName, "Cut");
    EXPECT_EQ(table[0].nOrder, 3u);
    EXPECT_EQ(p2.m_cbPen.arrEntries[0], "1" + IText(5, 5) + "(Cut)");
}

TEST_F(PltSheet, TheChosenPenStaysChosenAcrossPages) {
    table = Pens(5);
    Open(1);
    p2.OnSelectPen(2);
    sheet.ShowPage(2);
    EXPECT_EQ(p3.m_cbPen.nCurSel, 2);
    EXPECT_EQ(p3.Record(), &params[table[2].nPen]);
    sheet.ShowPage(0);
    EXPECT_EQ(sheet.m_page1.m_nSel, 2);
    EXPECT_EQ(sheet.m_page1.m_strName, "P3");
    sheet.m_page1.OnSelectRow(4);
    sheet.ShowPage(1);
    EXPECT_EQ(p2.m_cbPen.nCurSel, 4);
    EXPECT_EQ(p2.Record(), &params[table[4].nPen]);
}

TEST_F(PltSheet, LaterPagesDoNotUndoPage1) {
    Open(0);
    sheet.ShowPage(1);
    sheet.ShowPage(0);
    sheet.m_page1.OnNameChanged("Engrave");
    sheet.ShowPage(2);
    EXPECT_EQ(p3.m_cbPen.arrEntries[0], "1" + IText(5, 5) + "(Engrave)");
    sheet.LeavePage();
    EXPECT_EQ(table[0].strName, "Engrave");
}

TEST_F(PltSheet, EmptyTableAndPensWithoutARecord) {
    table.clear();
    Open(0);
    EXPECT_FALSE(sheet.m_page1.HasRow());
    sheet.m_page1.OnNameChanged("x");
    sheet.m_page1.OnColorChosen(5);
    sheet.ShowPage(1);
    EXPECT_FALSE(p2.m_cbPen.bEnabled || p2.m_chkNoOutput.bEnabled || p2.m_edPrecision.bEnabled);
    p2.OnPrecisionText("5");
    sheet.ShowPage(2);
    EXPECT_FALSE(p3.m_chkDefault.bEnabled || p3.m_edRepair.bEnabled);
    EXPECT_TRUE(table.empty());

    table = Pens(2, 456);  // 456 has a record, 457 has none
    Open(1);
    p2.OnPrecisionText("33");
    EXPECT_EQ(params[456].nPrecision, 33);
    p2.OnSelectPen(1);
    EXPECT_EQ(p2.Record(), nullptr);
    EXPECT_FALSE(p2.m_chkOutline.bEnabled || p2.m_edHitTime.bEnabled || p2.m_chkHitPoint.bEnabled);
    EXPECT_EQ(p2.m_edPrecision.strText, "");
    p2.OnNoOutput(true);
    p2.OnSelectPen(0);
    EXPECT_TRUE(p2.m_chkNoOutput.bEnabled && p2.m_chkHitPoint.bEnabled);
}

}  // namespace
