#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/open_vector.h"
#include "engine/document/prompts.h"
#include "engine/formats/dxf/dxf_colors.h"
#include "engine/formats/dxf/dxf_reader.h"
#include "engine/formats/dxf_test_util.h"
#include "engine/formats/path_cleanup.h"
#include "engine/model/pen_list.h"
#include "support/pen_text.h"
#include "engine/settings/interface_msg.h"
#include "engine/settings/data_dir.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_window.h"
#include "support/temp_dir.h"

namespace {

// Answers like QuietPrompts and counts the questions.
class CountingPrompts : public QuietPrompts {
public:
    int AskPrecision(int nStored) override {
        ++m_nPrecisionAsked;
        m_nStoredSeen = nStored;
        return m_nAnswer != 0 ? m_nAnswer : nStored;
    }
    int m_nAnswer = 0;
    int m_nPrecisionAsked = 0;
    int m_nStoredSeen = 0;
};

std::string DstBytes() {
    std::string s = "LA:TEST";
    s.resize(512, ' ');
    s += std::string("\x01\x00\x03\x80\x00\x03\x00\x00\xF3", 9);
    return s;
}

std::string DsbBytes() {
    std::string s(512, ' ');
    s.replace(34, 3, "001");
    s += std::string("\x80\x00\x05\x80\x05\x00\xF8\x00\x00", 9);
    return s;
}

}  // namespace

TEST(OpenDocument, DxfFileNameTest) {
    struct {
        const char* pszPath;
        bool bDxf;
    } const kCases[] = {{"a.dxf", true}, {"/x/B.DXF", true}, {"c.DxF", true}, {".dxf", true},
                        {"d.dxf.plt", false}, {"dxf", false}, {"e.dxfx", false}, {"", false}};
    for (const auto& c : kCases) EXPECT_EQ(IsDxfFileName(c.pszPath), c.bDxf) << c.pszPath;
}

TEST(OpenDocument, PlotFileAsksPrecisionAndCleansUp) {
    TempDataDir data;
    UpdateInterfaceMsg(g_strInterfaceMsgPath, [](InterfaceMsgRecord& r) { r.Set(InterfaceWord::PltPrecision, 300); });
    const std::string path = data.Write("a.plt", "IN;SP1;PU0,0;PD10,0;PU20,0;PD30,0;PU10,0.005;PD20,0;SP0;");
    for (int nAnswer : {1016, 0}) {
        CCorvexaDoc doc;
        CountingPrompts prompts;
        prompts.m_nAnswer = nAnswer;
        ASSERT_TRUE(OpenDocumentFile(doc, path, prompts));
        EXPECT_EQ(prompts.m_nPrecisionAsked, 1);
        EXPECT_EQ(prompts.m_nStoredSeen, 300);
        EXPECT_EQ(doc.m_dUnitsPerInch, nAnswer ? nAnswer : 300);
        EXPECT_EQ(doc.m_nDocKind, DocKind::Vector);
        EXPECT_EQ(doc.m_dWidth, 30);
        EXPECT_EQ(doc.m_dHeight, 0.005);
        // Ordered, then joined into one path, Y turned down.
        EXPECT_EQ(PenListText(doc.m_pPenList), "1:(0,0.005)(10,0.005)(20,0.005)(30,0.005)");
        ASSERT_EQ(doc.m_arrPenColors.size(), 1u);
        EXPECT_EQ(doc.m_arrPenColors[0].nPen, 1u);
    }
}

TEST(OpenDocument, StoredPrecisionOutsideItsRangeCountsAsTheDefault) {
    TempDataDir data;
    const std::string path = data.Write("a.plt", "SP1;PU0,0;PD1,1;PU;");
    struct {
        uint32_t nWord;
        int nSeen;
    } const kCases[] = {{0, 1016}, {0xFFFFFFFFu, 1016}, {2147483647u, 1016}, {2001, 1016}, {1, 1}, {2000, 2000}};
    for (const auto& c : kCases) {
        UpdateInterfaceMsg(g_strInterfaceMsgPath, [&c](InterfaceMsgRecord& r) { r.Set(InterfaceWord::PltPrecision, c.nWord); });
        CCorvexaDoc doc;
        CountingPrompts prompts;
        ASSERT_TRUE(OpenDocumentFile(doc, path, prompts));
        EXPECT_EQ(prompts.m_nStoredSeen, c.nSeen) << c.nWord;
        EXPECT_EQ(doc.m_dUnitsPerInch, c.nSeen) << c.nWord;
    }
}

TEST(OpenDocument, PrecisionBelowOneBecomesOne) {
    TempDataDir data;
    CCorvexaDoc doc;
    CountingPrompts prompts;
    prompts.m_nAnswer = -7;
    ASSERT_TRUE(OpenDocumentFile(doc, data.Write("a.plt", "SP1;PU0,0;PD1,1;PU;"), prompts));
    EXPECT_EQ(doc.m_dUnitsPerInch, 1);
}

TEST(OpenDocument, LargeDrawingsAreReduced) {
    struct {
        const char* pszPlot;
        int nDiv;
        const char* pszPens;
    } const kCases[] = {
        {"SP1;PU0,0;PD20000,10000;PU;", 2, "1:(0,5000)(10000,0)"},
        {"SP1;PU0,0;PD19999,10000;PU;", 1, "1:(0,10000)(19999,0)"},
        {"SP1;PU0,0;PD100000,100000;PU;", 35, ""},
    };
    TempDataDir data;
    for (const auto& c : kCases) {
        CCorvexaDoc doc;
        CountingPrompts prompts;
        prompts.m_nAnswer = 1000;
        ASSERT_TRUE(OpenDocumentFile(doc, data.Write("big.plt", c.pszPlot), prompts));
        EXPECT_EQ(doc.m_nScaleDiv, c.nDiv) << c.pszPlot;
        EXPECT_DOUBLE_EQ(doc.m_dUnitsPerInch, 1000.0 / c.nDiv);
        if (*c.pszPens) {
            EXPECT_EQ(PenListText(doc.m_pPenList), c.pszPens);
        }
    }
}

TEST(OpenDocument, FailuresGiveTheirMessages) {
    TempDataDir data;
    const std::string strWide(200, '9');
    const std::string strHuge = "SP1;PU0,0;PD" + std::string(400, '9') + ",1;PU;";
    struct {
        const char* pszName;
        std::string bytes;  // empty name: the file is not created
        int nMessage;       // entry of segment 3, -1 for none
    } const kCases[] = {
        {"", "", 0},
        {"empty.plt", "", 2},
        {"garbage.plt", "\x01\x02\x03 hello \xff", 2},
        {"only-sp0.plt", "SP0;", 2},
        {"huge.plt", strHuge, 2},
        {"wide.plt", "SP1;PU0,0;PD" + strWide + "," + strWide + ",-" + strWide + ",-" + strWide + ";PU;", 2},
    };
    for (const auto& c : kCases) {
        const std::string path = *c.pszName ? data.Write(c.pszName, c.bytes) : data.File("missing.plt");
        CCorvexaDoc doc;
        QuietPrompts prompts;
        EXPECT_FALSE(OpenDocumentFile(doc, path, prompts)) << path;
        EXPECT_EQ(prompts.m_strLastMessage, IText(3, c.nMessage)) << path;
        EXPECT_EQ(doc.m_nDocKind, DocKind::None);
        EXPECT_EQ(doc.m_pPenList, nullptr);
    }
}

TEST(OpenDocument, StitchFilesOpenWithTheirUnits) {
    TempDataDir data;
    struct {
        const char* pszName;
        std::string bytes;
        double dUnits;
        const char* pszPens;
    } const kCases[] = {
        {"a.dst", DstBytes(), 1016, "1:(0,4)(4,4)(4,0)"},
        {"b.dsb", DsbBytes(), 254, "1:(0,5)(5,5)(5,0)"},
    };
    for (const auto& c : kCases) {
        CCorvexaDoc doc;
        CountingPrompts prompts;
        ASSERT_TRUE(OpenDocumentFile(doc, data.Write(c.pszName, c.bytes), prompts)) << c.pszName;
        EXPECT_EQ(prompts.m_nPrecisionAsked, 0);
        EXPECT_EQ(doc.m_dUnitsPerInch, c.dUnits);
        EXPECT_EQ(PenListText(doc.m_pPenList), c.pszPens);
        EXPECT_EQ(doc.m_nDocKind, DocKind::Vector);
    }
    // A DSB file with only its header and end record has nothing to draw, and says so.
    std::string empty(512, ' ');
    empty += std::string("\xF8\x00\x00", 3);
    CCorvexaDoc doc;
    QuietPrompts prompts;
    EXPECT_FALSE(OpenDocumentFile(doc, data.Write("e.dsb", empty), prompts));
    EXPECT_EQ(prompts.m_strLastMessage, IText(kWindowSegment, kTextEmptyFile));
}

// A DST path's box grows with every position, the jump that ends it included: the
// drawing is measured and placed by those boxes, not by its stitches alone.
TEST(OpenDocument, StitchDrawingKeepsItsTrailingJumpInItsBox) {
    TempDataDir data;
    std::string dst = "LA:JUMP";
    dst.resize(512, ' ');
    // +1 x, +1 y, +1 x as stitches, a jump of -9 x, the end record.
    dst += std::string("\x01\x00\x03\x80\x00\x03\x01\x00\x03\x08\x00\x83\x00\x00\xF3", 15);
    CCorvexaDoc doc;
    QuietPrompts prompts;
    ASSERT_TRUE(OpenDocumentFile(doc, data.Write("jump.dst", dst), prompts));
    EXPECT_EQ(PenListText(doc.m_pPenList), "1:(28,4)(32,4)(32,0)(36,0)");
    EXPECT_EQ(doc.m_dWidth, 36);
    EXPECT_EQ(doc.m_dHeight, 4);
    const PathNode* pPath = doc.m_pPenList->pFirstPath;
    EXPECT_EQ(pPath->dMinX, 0);
    EXPECT_EQ(pPath->dMaxX, 36);
    EXPECT_EQ(pPath->dMinY, 0);
    EXPECT_EQ(pPath->dMaxY, 4);
}

namespace {

// Records the DXF question and answers it with fixed switches.
class DxfPrompts : public QuietPrompts {
public:
    bool AskDxfOptions(bool& bAnnotations, bool& bText) override {
        ++m_nAsked;
        m_bStoredAnnotations = bAnnotations;
        bAnnotations = m_bAnnotations;
        bText = false;
        return !m_bCancel;
    }
    bool m_bCancel = false;
    bool m_bAnnotations = false;
    bool m_bStoredAnnotations = false;
    int m_nAsked = 0;
};

std::string CircleDxf() {
    return DxfFile(DxfCircle(10, 10, 10, 1));
}

// A 2 x 2 picture of 24 bits per pixel.
std::string TinyBmp() {
    std::string s = std::string("BM", 2);
    auto u32 = [&s](uint32_t v) { for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF); };
    auto u16 = [&s](uint16_t v) { s += static_cast<char>(v & 0xFF); s += static_cast<char>(v >> 8); };
    u32(54 + 16); u32(0); u32(54);
    u32(40); u32(2); u32(2); u16(1); u16(24); u32(0); u32(16); u32(2835); u32(2835); u32(0); u32(0);
    s += std::string("\x00\x00\x00\xff\xff\xff\x00\x00", 8);
    s += std::string("\xff\xff\xff\x00\x00\x00\x00\x00", 8);
    return s;
}

}  // namespace

TEST(OpenDocument, DxfPensTakeTheirColourNumbersWhereTheStoreHasNone) {
    TempDataDir data;
    const std::string strDxf = data.Write("circle.dxf", CircleDxf());  // colour 1, pen 2
    {
        CCorvexaDoc doc;
        DxfPrompts prompts;
        ASSERT_TRUE(OpenDocumentFile(doc, strDxf, prompts));
        ASSERT_EQ(doc.m_arrPenColors.size(), 1u);
        EXPECT_EQ(doc.m_arrPenColors[0].crColor, MakeColor(255, 0, 0));
    }
    // A colour the store holds for the pen wins.
    {
        std::vector<PenColor> colors(8);
        for (int n = 1; n <= 8; ++n) colors[n - 1].nPen = static_cast<uint32_t>(n), colors[n - 1].strName = "p";
        colors[1].crColor = MakeColor(0, 128, 0);
        CCorvexaDoc store;
        store.ReadParamsFromStore();
        ASSERT_TRUE(store.WriteParamsToStore(colors));
        CCorvexaDoc doc;
        DxfPrompts prompts;
        ASSERT_TRUE(OpenDocumentFile(doc, strDxf, prompts));
        EXPECT_EQ(doc.m_arrPenColors[0].crColor, MakeColor(0, 128, 0));
    }
    for (const auto& [n, cr] : std::vector<std::pair<int, uint32_t>>{{1, MakeColor(255, 0, 0)}, {5, MakeColor(0, 0, 255)},
                                                                      {7, 0}, {0, 0}, {10, MakeColor(255, 0, 0)},
                                                                      {14, MakeColor(153, 0, 0)}, {250, MakeColor(51, 51, 51)},
                                                                      {256, 0}})
        EXPECT_EQ(DxfColorNumberRgb(n), cr) << n;
    EXPECT_EQ(DxfColorNumberOfPen(8), 7);
    EXPECT_EQ(DxfColorNumberOfPen(2), 1);
    EXPECT_EQ(DxfColorNumberOfPen(1), -1);
}

TEST(OpenDocument, CancelledDxfQuestionOpensNothing) {
    TempDataDir data;
    CCorvexaDoc doc;
    DxfPrompts prompts;
    prompts.m_bCancel = true;
    EXPECT_FALSE(OpenDocumentFile(doc, data.Write("circle.dxf", CircleDxf()), prompts));
    EXPECT_EQ(prompts.m_nAsked, 1);
    EXPECT_TRUE(prompts.m_strLastMessage.empty());
    EXPECT_EQ(doc.m_nDocKind, DocKind::None);
    EXPECT_EQ(doc.m_pPenList, nullptr);
}

TEST(OpenDocument, DxfCircleBecomesPlotterUnits) {
    TempDataDir data;
    UpdateInterfaceMsg(g_strInterfaceMsgPath, [](InterfaceMsgRecord& r) { r.Set(InterfaceWord::DxfAnnotations, 1); });
    CCorvexaDoc doc;
    DxfPrompts prompts;
    ASSERT_TRUE(OpenDocumentFile(doc, data.Write("circle.DXF", CircleDxf()), prompts));
    EXPECT_EQ(prompts.m_nAsked, 1);
    EXPECT_TRUE(prompts.m_bStoredAnnotations);
    EXPECT_EQ(doc.m_dUnitsPerInch, 1016);
    ASSERT_NE(doc.m_pPenList, nullptr);
    EXPECT_EQ(doc.m_pPenList->nPen, 2);
    const PathNode* p = doc.m_pPenList->pFirstPath;
    EXPECT_EQ(RingCount(doc.m_pPenList->pFirstPath), 1u);
    EXPECT_EQ(p->bClosed, 1u);
    EXPECT_NEAR(static_cast<double>(RingCount(p->pFirstSeg)), 180, 2);
    EXPECT_NEAR(p->dMaxX - p->dMinX, 800, 0.5);
    EXPECT_NEAR(p->dMaxY - p->dMinY, 800, 0.5);
    EXPECT_NEAR(doc.m_dWidth, 800, 0.5);
}

TEST(OpenDocument, DxfRefusalsAndEmptyDrawings) {
    TempDataDir data;
    struct {
        const char* pszName;
        std::string bytes;
        std::string strMessage;
        int nAsked;
    } const kCases[] = {
        {"garbage.dxf", "not a drawing\n", IText(3, 2), 0},
        {"truncated.dxf", CircleDxf().substr(0, 120), IText(3, 2), 0},
        {"empty.dxf", DxfFile(""), IText(kWindowSegment, kTextEmptyFile), 1},
        {"circle.dxf.plt", CircleDxf(), IText(3, 2), 0},
        {"huge.dxf", DxfFile(DxfLine(-1e300, -1e300, 1e300, 1e300)), IText(3, 2), 1},
        {"overflow.dxf", DxfFile(DxfLine(-1.5e308, 0, 1.5e308, 1)), IText(3, 2), 1},  // infinite once moved
    };
    for (const auto& c : kCases) {
        CCorvexaDoc doc;
        DxfPrompts prompts;
        EXPECT_FALSE(OpenDocumentFile(doc, data.Write(c.pszName, c.bytes), prompts)) << c.pszName;
        EXPECT_EQ(prompts.m_strLastMessage, c.strMessage) << c.pszName;
        EXPECT_EQ(prompts.m_nAsked, c.nAsked) << c.pszName;
        EXPECT_EQ(doc.m_pPenList, nullptr);
    }
}

TEST(OpenDocument, BitmapRenamedPlotOpensAsBitmap) {
    TempDataDir data;
    CCorvexaDoc doc;
    CountingPrompts prompts;
    ASSERT_TRUE(OpenDocumentFile(doc, data.Write("picture.plt", TinyBmp()), prompts));
    EXPECT_EQ(doc.m_nDocKind, DocKind::Bitmap);
    EXPECT_EQ(prompts.m_nPrecisionAsked, 0);
}

// Files written by other programs (see tests/fixtures/make_vector_fixtures.sh).
TEST(OpenDocument, FixturesFromOtherPrograms) {
    struct {
        const char* pszFile;
        bool bAnnotations;
        double dUnits;
        const char* pszPens;  // pen:paths, ...
    } const kCases[] = {
        {"plt/inkscape-shapes.plt", false, 1016, "1:2"},
        {"plt/inkscape-pens.plt", false, 1016, "1:1 2:1"},
        {"dxf/ezdxf-shapes.dxf", false, 1016, "2:1 3:1 4:1 5:1 6:52 7:1 8:2"},
        {"dxf/ezdxf-shapes.dxf", true, 1016, "2:1 3:1 4:1 5:1 6:52 7:1 8:10"},
        {"dxf/ezdxf-layers-text.dxf", false, 1016, "2:1"},
        {"stitch/square.dst", false, 1016, "1:2 2:1"},
        {"stitch/two-colours.dsb", false, 254, "1:1 2:1"},
    };
    TempDataDir data;
    for (const auto& c : kCases) {
        CCorvexaDoc doc;
        DxfPrompts prompts;
        prompts.m_bAnnotations = c.bAnnotations;
        ASSERT_TRUE(OpenDocumentFile(doc, std::string(CORVEXA_FIXTURES) + "/" + c.pszFile, prompts)) << c.pszFile;
        EXPECT_EQ(doc.m_dUnitsPerInch, c.dUnits);
        std::string pens;
        const PenNode* pen = doc.m_pPenList;
        do {
            if (!pens.empty()) pens += " ";
            pens += std::to_string(pen->nPen) + ":" + std::to_string(RingCount(pen->pFirstPath));
            pen = pen->pNext;
        } while (pen != doc.m_pPenList);
        EXPECT_EQ(pens, c.pszPens) << c.pszFile;
    }
    // The Inkscape drawing: a 30 x 20 mm rectangle and a circle of radius 15 mm.
    CCorvexaDoc doc;
    QuietPrompts prompts;
    ASSERT_TRUE(OpenDocumentFile(doc, std::string(CORVEXA_FIXTURES) + "/plt/inkscape-shapes.plt", prompts));
    const PathNode* rect = doc.m_pPenList->pFirstPath;
    EXPECT_EQ(rect->dMaxX - rect->dMinX, 1200);
    EXPECT_EQ(rect->dMaxY - rect->dMinY, 800);
    EXPECT_EQ(rect->pNext->dMaxX - rect->pNext->dMinX, 1200);
}

// The open scales a DXF drawing by 40 and reduces it in one walk: the same bits as
// the scaling and then the reduction, each walking the drawing, for a drawing that is
// reduced and one that is not.
TEST(OpenDocument, DxfScaledAndReducedAsInTwoSteps) {
    TempDataDir data;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> pos(-3000.123, 5000.456), r(0.5, 90);
    std::string strLarge;
    for (int i = 0; i < 300; ++i) {
        strLarge += DxfLine(pos(rng), pos(rng), pos(rng), pos(rng), i % 9) + DxfCircle(pos(rng), pos(rng), r(rng), i % 5);
        strLarge += Groups({{0, "ARC"}, {8, "0"}, {10, std::to_string(pos(rng))}, {20, std::to_string(pos(rng))},
                            {40, std::to_string(r(rng))}, {50, "12.5"}, {51, "300.25"}});
    }
    auto bits = [](double d) {
        uint64_t n = 0;
        std::memcpy(&n, &d, sizeof n);
        return n;
    };
    for (const std::string& strEntities : {strLarge, DxfLine(0.3, 0.7, 10.1, 20.9) + DxfCircle(5.5, 5.25, 3.3)}) {
        const std::string strPath = data.Write("drawing.dxf", DxfFile(strEntities));
        CCorvexaDoc doc;
        DxfPrompts prompts;
        ASSERT_TRUE(OpenDocumentFile(doc, strPath, prompts));
        CCorvexaDoc two;
        CDxfReader reader;
        ASSERT_TRUE(reader.OpenDxf(strPath));
        reader.ConvertDxf(&two.m_pPenList, false, false);
        OrderPenList(two.m_pPenList);
        JoinPaths(two.m_pPenList, 0.01);
        ScaleDrawing(two.m_pPenList, 40.0);
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        GetPenListBounds(two.m_pPenList, &minX, &minY, &maxX, &maxY, true);
        two.m_dUnitsPerInch = 1016.0;
        ReduceLargeDrawing(two, true);
        EXPECT_EQ(doc.m_nScaleDiv, two.m_nScaleDiv);
        EXPECT_EQ(bits(doc.m_dUnitsPerInch), bits(two.m_dUnitsPerInch));
        EXPECT_EQ(bits(doc.m_dWidth), bits(maxX - minX));
        EXPECT_EQ(bits(doc.m_dHeight), bits(maxY - minY));
        EXPECT_EQ(PenListBits(doc.m_pPenList), PenListBits(two.m_pPenList));
    }
}
