// The multiple-copies preview's rules, without a window.
#include <gtest/gtest.h>

#include "engine/output/copies_model.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "support/temp_dir.h"

namespace {

// A job box of w x h millimetres at 1016 units per inch from (0, 0), anchor a.
CopiesInput Box(double w, double h, int a = 1) {
    CopiesInput in;
    in.nAnchor = a;
    in.dUnitsPerInch = 1016;
    in.dX2 = w * 40;
    in.dY2 = h * 40;
    return in;
}

// Sheet W x H, start point, rows and columns, pitches, in a frame of fw x fh.
CCopiesModel Laid(const CopiesInput& in, int W, int H, int sx, int sy, int rows, int cols, int fw, int fh,
                  const char* rowPitch = nullptr, const char* colPitch = nullptr) {
    CCopiesModel m(in);
    m.Open("/nonexistent/InterfaceMsg", CopiesRect{0, 0, fw, fh});
    m.m_strSheetWidth = std::to_string(W);
    m.m_strSheetHeight = std::to_string(H);
    m.m_strStartX = std::to_string(sx);
    m.m_strStartY = std::to_string(sy);
    m.m_strRows = std::to_string(rows);
    m.m_strColumns = std::to_string(cols);
    if (rowPitch != nullptr) m.m_strRowPitch = rowPitch;
    if (colPitch != nullptr) m.m_strColumnPitch = colPitch;
    m.Layout();
    return m;
}

}  // namespace

TEST(CopiesModel, PitchesAreTheBoxPlusOneMillimetre) {
    CCopiesModel m(Box(100, 50));
    EXPECT_EQ(m.m_strColumnPitch, "101");
    EXPECT_EQ(m.m_strRowPitch, "51");
    EXPECT_EQ(m.m_strRows, "1");
}

TEST(CopiesModel, OpeningReadsTheSheetFromTheSettings) {
    TempDataDir data;
    UpdateInterfaceMsg(g_strInterfaceMsgPath, [](InterfaceMsgRecord& r) {
        r.Set(InterfaceWord::SheetWidth, 600);
        r.Set(InterfaceWord::StartX, 25);
    });
    CCopiesModel m(Box(10, 10));
    m.Open(g_strInterfaceMsgPath, CopiesRect{0, 0, 400, 200});
    EXPECT_EQ(m.m_strSheetWidth, "600");
    EXPECT_EQ(m.m_strSheetHeight, "1000");
    EXPECT_EQ(m.m_strStartX, "25");
    EXPECT_EQ(m.m_strStartY, "0");
}

TEST(CopiesModel, TheSheetFillsTheFrameByHeightWhenTheFrameIsWider) {
    const CCopiesModel m = Laid(Box(10, 10), 1200, 1000, 0, 0, 1, 1, 400, 200);
    EXPECT_EQ(m.Sheet(), (CopiesRect{80, 0, 320, 200}));
    EXPECT_DOUBLE_EQ(m.Scale(), 0.2);
    const CCopiesModel wide = Laid(Box(10, 10), 1200, 300, 0, 0, 1, 1, 400, 200);
    EXPECT_EQ(wide.Sheet(), (CopiesRect{0, 50, 400, 150}));
}

TEST(CopiesModel, StartXIsMeasuredFromTheRightEdge) {
    const CCopiesModel atRight = Laid(Box(100, 50), 1000, 1000, 0, 0, 1, 1, 400, 400);
    EXPECT_EQ(atRight.StartX(), 400);
    EXPECT_TRUE(atRight.Copies().empty());  // nothing fits to the right of the right edge
    const CCopiesModel atLeft = Laid(Box(100, 50), 1000, 1000, 1000, 0, 1, 1, 400, 400);
    EXPECT_EQ(atLeft.StartX(), 0);
    EXPECT_EQ(atLeft.Copies().size(), 1u);
    const CCopiesModel outside = Laid(Box(100, 50), 1000, 1000, 1001, -1, 1, 1, 400, 400);
    EXPECT_EQ(outside.StartX(), 0);
    EXPECT_EQ(outside.StartY(), 0);
}

TEST(CopiesModel, ColumnsThatDoNotFitAreLeftOut) {
    // A 400 mm sheet at 1 px/mm, the start at the left edge, copies 100 mm wide at a
    // 151 mm pitch: the third would end at 402.
    const CCopiesModel m = Laid(Box(100, 50), 400, 400, 400, 0, 1, 3, 400, 400, "51", "151");
    const auto copies = m.Copies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_DOUBLE_EQ(copies[0].dx, 0);
    EXPECT_DOUBLE_EQ(copies[1].dx, 151);
}

TEST(CopiesModel, ARowThatCrossesTheAreaIsSkippedAndLaterRowsAreTried) {
    // Anchor 4 repeats upwards from the start point; a box that reaches above its own
    // origin puts the first row below the area's bottom, the next ones fit.
    CopiesInput in = Box(20, 20, 4);
    in.dY1 = -20 * 40;
    in.dY2 = 10 * 40;
    const CCopiesModel m = Laid(in, 400, 400, 400, 300, 3, 1, 400, 400, "31", "21");
    const auto copies = m.Copies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_DOUBLE_EQ(copies[0].dy - copies[1].dy, 31);
}

TEST(CopiesModel, AnEmptySheetDrawsNoCopies) {
    for (int w : {0, 1000}) {
        const CCopiesModel m = Laid(Box(10, 10), w, 1000 - w, 0, 0, 2, 2, 400, 200);
        EXPECT_TRUE(m.SheetEmpty());
        EXPECT_TRUE(m.Copies().empty());
        EXPECT_EQ(m.Sheet(), (CopiesRect{0, 0, 400, 200}));
    }
}

TEST(CopiesModel, ClosingStoresTheSheet) {
    TempDataDir data;
    CCopiesModel m(Box(10, 10));
    m.Open(g_strInterfaceMsgPath, CopiesRect{0, 0, 400, 200});
    m.m_strSheetWidth = "800";
    m.m_strSheetHeight = "600.7";
    m.m_strStartX = "12";
    m.m_strStartY = "x";
    ASSERT_TRUE(m.Close(g_strInterfaceMsgPath));
    InterfaceMsgRecord rec;
    ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
    EXPECT_EQ(rec.Get(InterfaceWord::SheetWidth), 800u);
    EXPECT_EQ(rec.Get(InterfaceWord::SheetHeight), 600u);
    EXPECT_EQ(rec.Get(InterfaceWord::StartX), 12u);
    EXPECT_EQ(rec.Get(InterfaceWord::StartY), 0u);
}
