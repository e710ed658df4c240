#include "engine/formats/plt_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

#include "engine/document/prompts.h"
#include "engine/formats/pen_walk.h"
#include "engine/formats/plt_reader.h"
#include "engine/model/pen_list.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"
#include "engine/util/text_buffer.h"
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

// Fixed decimals written in place read exactly as printf's, for the values a drawing
// holds and for the awkward ones: halves at the last digit, signed zeros, the tiny,
// the huge, what is not finite.
TEST(PltWriter, FixedDecimalsAsPrintfGivesThem) {
    std::vector<double> values = {0.0, -0.0, 0.5e-8, 1.5e-8, 2.5e-8, -0.5e-8, 0.125, 1e-300, 5e-9, -5e-9,
                                  123456789.123456789, 1e15, 1e22, 1e299, 1e300, -1e308,
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 rng(5);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(i % 2 ? d : static_cast<double>(static_cast<int64_t>(bits % 200000000) - 100000000) / 1024.0);
    }
    for (const int decimals : {0, 3, 8}) {
        std::string written, expected;
        TextBuffer out([&written](std::string_view block) {
            written.append(block);
            return true;
        });
        for (const double v : values) {
            out.PutFixed(v, decimals);
            out.Put(' ');
            const int n = std::snprintf(nullptr, 0, "%.*f ", decimals, v);
            std::string one(static_cast<size_t>(n) + 1, '\0');
            std::snprintf(one.data(), one.size(), "%.*f ", decimals, v);
            one.pop_back();
            expected += one;
        }
        out.Flush();
        EXPECT_EQ(written, expected) << decimals << " decimals";
    }
}

// The plot text as the writer made it with printf before it wrote in blocks.
std::string PrintfPltText(const PenNode* pHead, int nSource, int nTarget) {
    double dMaxY = 0.0;
    ForEachPath(const_cast<PenNode*>(pHead), [&](PenNode*, PathNode* pPath) {
        ForEachSeg(pPath, [&](SegNode* s) { dMaxY = std::max({dMaxY, s->y1, s->y2}); });
    });
    std::string out = kHeader;
    auto point = [&](const char* cmd, double x, double y) {
        char buf[800];
        std::snprintf(buf, sizeof buf, "%s%.8f %.8f;\n", cmd, x * nTarget / nSource, (dMaxY - y) * nTarget / nSource);
        out += buf;
    };
    const PenNode* pPen = pHead;
    do {
        out += "SP" + std::to_string(pPen->nPen) + ";\n";
        ForEachPath(const_cast<PenNode*>(pPen), [&](PenNode* pOf, PathNode* pPath) {
            if (pOf != pPen || pPath->pFirstSeg == nullptr) return;
            out += "LT;\n";
            point("PU", pPath->pFirstSeg->x1, pPath->pFirstSeg->y1);
            for (const SegNode* s = pPath->pFirstSeg->pNext; s != pPath->pFirstSeg; s = s->pNext) point("PD", s->x1, s->y1);
            point("PD", pPath->pFirstSeg->pPrev->x2, pPath->pFirstSeg->pPrev->y2);
        });
        pPen = pPen->pNext;
    } while (pPen != pHead);
    return out + "SP0;";
}

// A generated drawing of several megabytes, in memory and through the file: the same
// text as printf's, unit conversion included.
TEST(PltWriter, LargeDrawingAsPrintfWroteIt) {
    std::mt19937_64 rng(9);
    std::uniform_real_distribution<double> u(-5000, 5000);
    PenListHandle pens;
    for (int p = 0; p < 3; ++p) {
        PenNode* pPen = AppendPen(pens.Address(), static_cast<uint16_t>(p + 1));
        for (int i = 0; i < 8000; ++i) {
            PathNode* pPath = AppendPath(pPen);
            for (int k = 0; k < 4; ++k) {
                const double x = i % 3 ? std::round(u(rng) * 1000) / 1000 : u(rng);
                AppendSeg(pPath, x, u(rng), x + 0.001 * k, u(rng));
            }
        }
    }
    for (const auto& [src, dst] : {std::pair{1016, 1016}, std::pair{1016, 1000}, std::pair{1000, 2540}}) {
        const std::string expected = PrintfPltText(pens.Get(), src, dst);
        EXPECT_GT(expected.size(), 3u << 20);
        EXPECT_EQ(BuildPltText(pens.Get(), src, dst), expected);
        TempDir dir;
        QuietPrompts prompts;
        ASSERT_TRUE(WritePlt(pens.Get(), dir.File("big.plt"), src, dst, prompts));
        EXPECT_EQ(dir.Read("big.plt"), expected);
    }
}

// Every vector fixture, read as the program reads it and written as a plot file.
TEST(PltWriter, EveryVectorFixtureAsPrintfWroteIt) {
    const std::filesystem::path root = CORVEXA_FIXTURES;
    for (const char* name : {"plt/inkscape-pens.plt", "plt/inkscape-shapes.plt"}) {
        SCOPED_TRACE(name);
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile((root / name).string(), bytes));
        PenListHandle pens;
        CPltReader reader;
        ASSERT_TRUE(reader.ReadPltBytes(bytes, pens.Address()));
        double w = 0, h = 0;
        NormalizePenList(pens.Get(), 0, 0, &w, &h);
        EXPECT_EQ(BuildPltText(pens.Get(), 1016, 1000), PrintfPltText(pens.Get(), 1016, 1000));
    }
}
