// The contour editor's rules on real pen rings, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/pen_list.h"
#include "engine/output/path_edit_model.h"
#include "support/builders.h"

namespace {

// "x1,y1>x2,y2 ..." of the path's segments from its first one.
std::string Segs(const PathNode* p) {
    std::string s;
    const SegNode* first = p->pFirstSeg;
    const SegNode* g = first;
    do {
        if (!s.empty()) s += ' ';
        s += std::to_string(static_cast<int>(g->x1)) + "," + std::to_string(static_cast<int>(g->y1)) + ">" +
             std::to_string(static_cast<int>(g->x2)) + "," + std::to_string(static_cast<int>(g->y2));
        // the backward links agree with the forward ones
        EXPECT_EQ(g->pNext->pPrev, g);
        g = g->pNext;
    } while (g != first);
    return s;
}

struct Drawing {
    PenNode* pPens = nullptr;
    ~Drawing() { FreePenList(&pPens); }
};

}  // namespace

TEST(PathEditModel, ReversingFigures) {
    struct Case {
        std::vector<Pt> points;
        std::string once;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}}, "10,10>10,0 10,0>0,0"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, "10,0>0,0 0,0>10,10 10,10>10,0"},
        {{{0, 0}, {10, 0}}, "10,0>0,0"},
    };
    for (const Case& c : cases) {
        Drawing d;
        PenNode* pen = AppendPen(&d.pPens, 1);
        PathNode* p = AppendPath(pen);
        for (size_t i = 0; i + 1 < c.points.size(); ++i) {
            SegNode* s = AppendSeg(p, c.points[i].first, c.points[i].second, c.points[i + 1].first, c.points[i + 1].second);
            s->wWord2 = static_cast<uint16_t>(i + 1);
            s->wWord3 = static_cast<uint16_t>(100 + i);
        }
        const std::string before = Segs(p);
        ReverseFigure(p);
        EXPECT_EQ(Segs(p), c.once);
        ReverseFigure(p);
        EXPECT_EQ(Segs(p), before);
    }
}

TEST(PathEditModel, OneSegmentExchangesItsWords) {
    Drawing d;
    PenNode* pen = AppendPen(&d.pPens, 1);
    PathNode* p = AppendPath(pen);
    SegNode* s = AppendSeg(p, 1, 2, 3, 4);
    s->wWord2 = 7;
    s->wWord3 = 9;
    ReverseFigure(p);
    EXPECT_EQ(Segs(p), "3,4>1,2");
    EXPECT_EQ(s->wWord2, 9);
    EXPECT_EQ(s->wWord3, 7);
}

TEST(PathEditModel, StartStepsOfClosedFigures) {
    struct Case {
        const char* step;
        const char* shown;
        int nFirstX;  // start x of the first segment afterwards
    };
    const Case cases[] = {{"2", "2", 10}, {"4", "4", 0}, {"0", "1", 10}, {"", "1", 10}, {"600", "500", 0}};
    for (const Case& c : cases) {
        Drawing d;
        PenNode* pen = MakePen(&d.pPens, 1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
        MakePath(pen, {{0, 0}, {50, 0}, {50, 50}});
        CPathEditModel m;
        m.Open(d.pPens, nullptr);
        m.m_strStep = c.step;
        m.StartPosition();
        SCOPED_TRACE(c.step);
        EXPECT_EQ(m.m_strStep, c.shown);
        EXPECT_EQ(static_cast<int>(pen->pFirstPath->pFirstSeg->x1), c.nFirstX);
        if (std::string(c.step) == "2") {
            EXPECT_EQ(static_cast<int>(pen->pFirstPath->pFirstSeg->y1), 10);
        }
        // An open figure stays as it was.
        m.SelectFigure(1);
        const std::string open = Segs(pen->pFirstPath->pNext);
        m.StartPosition();
        EXPECT_EQ(Segs(pen->pFirstPath->pNext), open);
    }
}

TEST(PathEditModel, MovingFiguresInTheCuttingOrder) {
    Drawing d;
    PenNode* pen = AppendPen(&d.pPens, 3);
    for (int i = 1; i <= 5; ++i) MakePath(pen, {{i * 100.0, 0}, {i * 100.0 + 10, 0}});
    CPathEditModel m;
    m.Open(d.pPens, nullptr);
    ASSERT_EQ(m.m_arrFigures.size(), 5u);
    PathNode* first = pen->pFirstPath;
    PathNode* third = first->pNext->pNext;
    m.m_strPosition = "3";
    m.MoveFigure();
    EXPECT_EQ(static_cast<int>(third->pFirstSeg->x1), 100);  // figure 1's segments are third now
    EXPECT_EQ(static_cast<int>(first->pFirstSeg->x1), 300);
    EXPECT_EQ(m.m_pPath, third);
    EXPECT_EQ(m.m_nFigure, 2);
    EXPECT_EQ(m.m_strPosition, "3");
    for (const char* bad : {"0", "6"}) {
        m.m_strPosition = bad;
        m.MoveFigure();
        EXPECT_EQ(m.m_strPosition, "3");
        EXPECT_EQ(m.m_pPath, third);
    }
    m.m_strPosition = "3";  // the current number changes nothing
    m.MoveFigure();
    EXPECT_EQ(static_cast<int>(third->pFirstSeg->x1), 100);
}

TEST(PathEditModel, ALayerOfOneFigureKeepsItsOrderAndLayersResetTheFigure) {
    Drawing d;
    MakePen(&d.pPens, 1, {{0, 0}, {10, 0}});
    PenNode* two = AppendPen(&d.pPens, 2);
    MakePath(two, {{0, 0}, {5, 5}});
    MakePath(two, {{20, 0}, {25, 5}});
    CPathEditModel m;
    m.Open(d.pPens, nullptr);
    m.m_strPosition = "1";
    m.MoveFigure();
    EXPECT_EQ(m.m_nFigureNumber, 1);
    m.m_strStep = "7";
    m.SelectLayer(1);
    m.SelectFigure(1);
    EXPECT_EQ(m.m_nFigureNumber, 2);
    m.SelectLayer(0);
    EXPECT_EQ(m.m_nFigureNumber, 1);
    EXPECT_EQ(m.m_strPosition, "1");
    EXPECT_EQ(m.m_strStep, "7");
    EXPECT_EQ(m.m_arrFigures.size(), 1u);
}

TEST(PathEditModel, StartDirectionAndArrowWings) {
    Drawing d;
    PenNode* pen = MakePen(&d.pPens, 1, {{0, 0}, {5, 0}, {5, 20}});
    const PathNode* p = pen->pFirstPath;
    EXPECT_EQ(GetStartDirection(p), StartDirection::PlusY);
    int a = 0, b = 0;
    GetArrowWings(StartDirection::PlusY, 0, 0, 5, 0, &a, &b);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 5);
    GetArrowWings(StartDirection::PlusX, 0, 0, 30, 1, &a, &b);
    EXPECT_EQ(a, 8);
    EXPECT_EQ(b, 8);
    GetArrowWings(StartDirection::MinusX, 0, 0, -3, -5, &a, &b);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 11);
    // No end point more than 10 units away: no direction, and the preview has no arrow.
    MakePath(pen, {{100, 100}, {104, 103}, {100, 100}});
    EXPECT_EQ(GetStartDirection(p->pNext), StartDirection::None);
    CPathEditModel m;
    m.Open(d.pPens, nullptr);
    EXPECT_TRUE(m.MakePreview(false, 100, 100).bArrow);
    m.SelectFigure(1);
    const PathPreview pv = m.MakePreview(false, 100, 100);
    EXPECT_FALSE(pv.bArrow);
    ASSERT_EQ(pv.arrFigures.size(), 1u);
    const PathPreview all = m.MakePreview(true, 100, 100);
    ASSERT_EQ(all.arrFigures.size(), 2u);
    EXPECT_FALSE(all.arrFigures[0].bHighlight);
    EXPECT_TRUE(all.arrFigures[1].bHighlight);
    EXPECT_EQ(all.arrFigures[1].nNumber, 2);
}

TEST(PathEditModel, TheSwatchShowsPenNumbersUpTo257) {
    Drawing d;
    MakePen(&d.pPens, 300, {{0, 0}, {10, 0}});
    MakePen(&d.pPens, 5, {{0, 0}, {10, 0}});
    const std::vector<PenColor> colors = {{MakeColor(1, 1, 1), 300, 1, ""}, {MakeColor(9, 8, 7), 5, 2, ""}};
    CPathEditModel m;
    m.Open(d.pPens, &colors);
    uint32_t cr = 0;
    EXPECT_FALSE(m.SwatchColor(&cr));
    m.SelectLayer(1);
    ASSERT_TRUE(m.SwatchColor(&cr));
    EXPECT_EQ(cr, MakeColor(9, 8, 7));
}
