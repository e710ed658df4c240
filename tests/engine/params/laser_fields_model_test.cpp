// The laser fields of the sheets without a window: what the controls show, what a
// typed text stores, and what OK and Cancel do with it.
#include <gtest/gtest.h>

#include "../view/view_fixtures.h"
#include "engine/params/laser_fields_model.h"
#include "engine/params/plt_sheet_model.h"
#include "engine/params/sheet_results.h"
#include "engine/params/whole_sheet_model.h"
#include "engine/view/view_model.h"

TEST(LaserFieldsModel, ShowsUnsetFieldsAsTheirDefaultsAndStoresWhatIsTyped) {
    CLaserFieldsModel m;
    m.Show(nullptr);
    EXPECT_FALSE(m.m_edPower.bEnabled);
    EXPECT_EQ(m.m_edPower.strText, "");
    RecordExtras e;
    m.Show(&e);
    EXPECT_TRUE(m.m_edPower.bEnabled);
    EXPECT_EQ(m.m_edPower.strText, "100.00");
    EXPECT_EQ(m.m_edMinPower.strText, "0.00");
    EXPECT_EQ(m.m_edPasses.strText, "1");
    EXPECT_EQ(m.m_edPassDepth.strText, "0.00");
    EXPECT_FALSE(m.m_chkAirAssist.bChecked);
    EXPECT_FALSE(e.AnySet()) << "showing stores nothing";
    m.OnPowerText("150");
    EXPECT_EQ(e.laser.power, 100.0);
    EXPECT_EQ(m.m_edPower.strText, "150") << "the edit keeps what is typed";
    m.OnPowerText("4");  // on the way to 45: the minimum power is not touched while typing
    m.OnMinPowerText("20");
    m.OnPowerText("45");
    EXPECT_EQ(e.laser.minPower, 20.0);
    m.OnPassesText("0");
    EXPECT_EQ(e.laser.passes, 1);
    m.OnPassDepthText("abc");
    EXPECT_EQ(e.laser.passDepth, 0.0);
    m.OnAirAssist(true);
    m.OnConstantPower(true);
    EXPECT_EQ(e.laser.powerMode, PowerMode::kConstant);
    m.OnMinPowerText("90");
    LimitTypedLaserFields(e.laser);
    EXPECT_EQ(e.laser.minPower, 45.0);
}

class LaserResults : public ::testing::Test {
protected:
    void SetUp() override {
        MakeVectorDoc(doc, {{{0, 0}, {10, 10}}, {{0, 0}, {5, 5}}});
        view.OnInitialUpdate();
    }
    CCorvexaDoc doc;
    CViewModel view{doc};
};

TEST_F(LaserResults, PenSheetOkStoresAndCancelRevertsTheFields) {
    CPltSheetModel sheet;
    sheet.Open(view.PenColors(), view.Params(), view.Extras().data());
    sheet.ShowPage(1);
    sheet.m_page2.OnSelectPen(1);
    const int nPen = static_cast<int>(view.PenColors()[1].nPen);
    sheet.m_page2.m_laser.OnPowerText("45");
    EXPECT_FALSE(doc.m_arrExtras[static_cast<size_t>(nPen)].AnySet()) << "nothing reaches the document before OK";
    CommitPenSheet(view, true);
    EXPECT_EQ(doc.m_arrExtras[static_cast<size_t>(nPen)].laser.power, 45.0);

    const std::vector<PenColor> saved = view.PenColors();
    sheet.Open(view.PenColors(), view.Params(), view.Extras().data());
    sheet.ShowPage(1);
    sheet.m_page2.OnSelectPen(1);
    EXPECT_EQ(sheet.m_page2.m_laser.m_edPower.strText, "45.00");
    sheet.m_page2.m_laser.OnPowerText("10");
    RevertPenSheet(view, saved);
    EXPECT_EQ(view.Extras()[static_cast<size_t>(nPen)].laser.power, 45.0);
    EXPECT_EQ(doc.m_arrExtras[static_cast<size_t>(nPen)].laser.power, 45.0);
}

TEST(LaserResultsWhole, GeneralSettingsCommitRecord0sFieldsOnOk) {
    CWholeSheetModel sheet;
    ParamRecord r0;
    RecordExtras e0;
    e0.laser.passes = 2;
    sheet.Open(r0, e0, nullptr);
    EXPECT_EQ(sheet.m_page2.m_laser.m_edPasses.strText, "2");
    sheet.m_page2.m_laser.OnPowerText("30");
    EXPECT_FALSE(e0.laser.power.has_value()) << "nothing before OK";
    RecordExtras out;
    sheet.CommitExtras(out);
    EXPECT_EQ(out.laser.power, 30.0);
    EXPECT_EQ(out.laser.passes, 2);
}
