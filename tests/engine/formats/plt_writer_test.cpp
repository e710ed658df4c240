#include "engine/formats/plt_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/document/prompts.h"
#include "engine/formats/plt_reader.h"
#include "engine/model/pen_list.h"
#include "engine/text/interface_text.h"
#include "support/builders.h"
#include "support/temp_dir.h"

namespace {

const std::string kHeader =
    "IN;\nVS32,1;\nVS32,2;\nVS32,3;\nVS32,4;\nVS32,5;\nVS32,6;\nVS32,7;\nVS32,8;\n"
    "WU0;\nPW0.350,1;\nPW0.350,2;\nPW0.350,3;\nPW0.350,4;\nPW0.350,5;\nPW0.350,6;\nPW0.350,7;\nPW0.350,8;\n";

struct PltCase {
    const char* name;
    std::vector<Pt> points;  // one path of pen 1
    int nSource;
    int nTarget;
    std::string body;        // text between the header and the final "SP0;"
};
void PrintTo(const PltCase& c, std::ostream* os) { *os << c.name; }

class PltWriterTest : public ::testing::TestWithParam<PltCase> {};

TEST_P(PltWriterTest, ExactText) {
    const PltCase& c = GetParam();
    PenListHandle pens;
    PenNode* pPen = AppendPen(pens.Address(), 1);
    PathNode* pPath = nullptr;
    for (size_t i = 0; i + 1 < c.points.size(); ++i) {
        if (pPath == nullptr) pPath = AppendPath(pPen);
        AppendSeg(pPath, c.points[i].first, c.points[i].second, c.points[i + 1].first, c.points[i + 1].second);
    }
    EXPECT_EQ(BuildPltText(pens.Get(), c.nSource, c.nTarget), kHeader + c.body + "SP0;");
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, PltWriterTest,
    ::testing::Values(
        PltCase{"one_segment", {{0, 0}, {10, 0}}, 1016, 1016,
                "SP1;\nLT;\nPU0.00000000 0.00000000;\nPD10.00000000 0.00000000;\n"},
        PltCase{"y_turned_back", {{0, 5}, {0, 10}}, 1016, 1016,
                "SP1;\nLT;\nPU0.00000000 5.00000000;\nPD0.00000000 0.00000000;\n"},
        PltCase{"to_1000_from_1016", {{1016, 0}, {508, 0}}, 1016, 1000,
                "SP1;\nLT;\nPU1000.00000000 0.00000000;\nPD500.00000000 0.00000000;\n"},
        PltCase{"three_segments", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1000, 1000,
                "SP1;\nLT;\nPU0.00000000 1.00000000;\nPD1.00000000 1.00000000;\nPD1.00000000 0.00000000;\n"
                "PD0.00000000 0.00000000;\n"},
        PltCase{"below_zero_keeps_max_0", {{-3, -4}, {-1, -2}}, 1016, 1016,
                "SP1;\nLT;\nPU-3.00000000 4.00000000;\nPD-1.00000000 2.00000000;\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PltWriter, HeaderIs161BytesAndPensFollowTheRing) {
    EXPECT_EQ(kHeader.size(), kPltHeaderBytes);
    PenListHandle pens;
    MakePen(pens.Address(), 2, {{0, 0}, {1, 0}});
    MakePen(pens.Address(), 7, {{0, 0}, {0, 1}});
    const std::string text = BuildPltText(pens.Get(), 1016, 1016);
    EXPECT_LT(text.find("SP2;\n"), text.find("SP7;\n"));
    EXPECT_EQ(text.substr(text.size() - 4), "SP0;");
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(PltWriter, EmptyListGivesEmptyFileAndFailureShowsText38) {
    TempDir dir;
    QuietPrompts prompts;
    ASSERT_TRUE(WritePlt(nullptr, dir.Write("e.plt", "old"), 1016, 1016, prompts));
    EXPECT_EQ(dir.Read("e.plt"), "");
    PenListHandle pens;
    MakePen(pens.Address(), 1, {{0, 0}, {1, 0}});
    EXPECT_FALSE(WritePlt(pens.Get(), dir.File("no/folder.plt"), 1016, 1016, prompts));
    EXPECT_EQ(prompts.m_strLastMessage, IText(3, 8));
}

// Every segment of a pen list as text, pens and paths in ring order.
std::string Segments(const PenNode* pHead) {
    std::string out;
    if (pHead == nullptr) return out;
    const PenNode* pPen = pHead;
    do {
        out += "pen " + std::to_string(pPen->nPen) + "\n";
        if (const PathNode* pFirst = pPen->pFirstPath) {
            const PathNode* pPath = pFirst;
            do {
                out += " path";
                if (const SegNode* pSeg = pPath->pFirstSeg) {
                    const SegNode* s = pSeg;
                    do {
                        char buf[160];
                        std::snprintf(buf, sizeof buf, " (%.6f %.6f)-(%.6f %.6f)", s->x1, s->y1, s->x2, s->y2);
                        out += buf;
                        s = s->pNext;
                    } while (s != pSeg);
                }
                out += "\n";
                pPath = pPath->pNext;
            } while (pPath != pFirst);
        }
        pPen = pPen->pNext;
    } while (pPen != pHead);
    return out;
}

TEST(PltWriter, ThePlotReaderReadsBackTheSameDrawing) {
    PenListHandle pens;
    PenNode* pPen = MakePen(pens.Address(), 1, {{0, 0}, {100.5, 0}, {100.5, 40.25}});
    MakePath(pPen, {{10, 10}, {20, 30}});
    MakePen(pens.Address(), 3, {{0, 80}, {33.333, 7.125}});
    PenListHandle back;
    CPltReader reader;
    ASSERT_TRUE(reader.ReadPltBytes(BuildPltText(pens.Get(), 1016, 1016), back.Address()));
    double w = 0, h = 0;
    NormalizePenList(back.Get(), 0, 0, &w, &h);
    EXPECT_EQ(Segments(back.Get()), Segments(pens.Get()));
    EXPECT_DOUBLE_EQ(w, 100.5);
    EXPECT_DOUBLE_EQ(h, 80);
}

// hp2xx, a common plot-file tool, reads what the writer makes without complaint.
TEST(PltWriter, Hp2xxReadsTheFile) {
    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
    TempDir dir;
    QuietPrompts prompts;
    PenListHandle pens;
    MakePen(pens.Address(), 1, {{0, 0}, {1000, 0}, {1000, 800}, {0, 0}});
    MakePen(pens.Address(), 2, {{200, 100}, {600, 700}});
    ASSERT_TRUE(WritePlt(pens.Get(), dir.File("a.plt"), 1016, 1016, prompts));
    const std::string cmd = "hp2xx -q -m eps -f " + dir.File("a.eps") + " " + dir.File("a.plt") + " >" +
                            dir.File("log") + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << dir.Read("log");
    EXPECT_EQ(dir.Read("log"), "");
    EXPECT_FALSE(dir.Read("a.eps").empty());
}

}  // namespace
