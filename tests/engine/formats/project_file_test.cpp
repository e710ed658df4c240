#include "engine/formats/project_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/util/little_endian.h"

namespace {

// Fixed blocks with two rectangles, polygons of 3 and 4 vertices and three pairs,
// followed by seven vertices.
std::string GoodBlocks() {
    std::vector<CDPoint> points;
    for (int i = 0; i < 7; ++i) points.emplace_back(i, 2 * i);
    ParamRecord params[256] = {};
    params[5].nMethod = 4;
    std::string out;
    AppendBitmapProjectBlocks(out, params, {{1, 1}, {2, 5}, {4, 255}}, {CDRect(0, 0, 4, 4), CDRect(1, 2, 3, 4)}, {3, 4},
                              points);
    return out;
}

uint8_t* At(std::string& b, size_t offset) { return reinterpret_cast<uint8_t*>(b.data()) + offset; }
constexpr size_t kPairs = kProjectParamBytes;
constexpr size_t kRects = kPairs + kProjectPairBytes;
constexpr size_t kCounts = kRects + kProjectRectBytes;

struct BlockCase {
    const char* name;
    std::function<void(std::string&)> change;
    size_t nPairs, nRects, nCounts, nPoints;
};
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class ProjectBlocksTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ProjectBlocksTest, ListsEndAtTheirFirstEmptyOrImpossibleEntry) {
    const BlockCase& c = GetParam();
    std::string bytes = GoodBlocks();
    c.change(bytes);
    BitmapProjectBlocks blocks;
    ASSERT_TRUE(ReadBitmapProjectBlocks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), blocks));
    EXPECT_EQ(blocks.arrPairs.size(), c.nPairs);
    EXPECT_EQ(blocks.arrRects.size(), c.nRects);
    EXPECT_EQ(blocks.arrCounts.size(), c.nCounts);
    EXPECT_EQ(blocks.arrPoints.size(), c.nPoints);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ProjectBlocksTest,
    ::testing::Values(
        BlockCase{"as_written", [](std::string&) {}, 3, 2, 2, 7},
        BlockCase{"first_pair_block_0", [](std::string& b) { PutI32(At(b, kPairs), 0); }, 0, 2, 2, 7},
        BlockCase{"group_above_255", [](std::string& b) { PutI32(At(b, kPairs + 12), 256); }, 1, 2, 2, 7},
        BlockCase{"block_that_does_not_exist", [](std::string& b) { PutI32(At(b, kPairs + 8), 5); }, 1, 2, 2, 7},
        BlockCase{"zero_rectangle_ends_list", [](std::string& b) { std::fill(b.begin() + kRects, b.begin() + kRects + 40, '\0'); }, 2, 0, 2, 7},
        BlockCase{"non_finite_rectangle", [](std::string& b) { PutF64(At(b, kRects + 40 + 8), NAN); }, 2, 1, 2, 7},
        BlockCase{"polygon_past_the_vertices", [](std::string& b) { PutI32(At(b, kCounts + 4), 5); }, 2, 2, 1, 7},
        BlockCase{"negative_count", [](std::string& b) { PutI32(At(b, kCounts), -1); }, 2, 2, 0, 7},
        BlockCase{"partial_vertex_ignored", [](std::string& b) { b.append(23, '\1'); }, 3, 2, 2, 7},
        BlockCase{"vertices_cut_short", [](std::string& b) { b.resize(b.size() - 24); }, 2, 2, 1, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectBlocks, FixedLayoutAndShortTrailers) {
    const std::string bytes = GoodBlocks();
    EXPECT_EQ(bytes.size(), kBitmapProjectBlockBytes + 7 * 24);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(p[5 * 56 + 8], 4) << "record 5's method";
    EXPECT_EQ(GetI32(p + kPairs + 8), 2);
    EXPECT_EQ(GetI32(p + kPairs + 12), 5);
    EXPECT_EQ(GetU32(p + kRects + 40), 0u) << "class word";
    EXPECT_EQ(GetF64(p + kRects + 40 + 16), 2.0) << "y1 of the second rectangle";
    EXPECT_EQ(GetI32(p + kCounts + 4), 4);
    EXPECT_EQ(GetF64(p + kBitmapProjectBlockBytes + 24 + 16), 2.0) << "y of the second vertex";

    BitmapProjectBlocks blocks;
    EXPECT_FALSE(ReadBitmapProjectBlocks(p, kBitmapProjectBlockBytes - 1, blocks));
    EXPECT_FALSE(ReadBitmapProjectBlocks(nullptr, 0, blocks));
}

TEST(ProjectBlocks, ListsLongerThan256KeepTheirFirstEntries) {
    std::vector<CDRect> rects(300, CDRect(1, 1, 2, 2));
    std::vector<BlockGroupPair> pairs(300, BlockGroupPair{1, 1});
    ParamRecord params[256] = {};
    std::string out;
    AppendBitmapProjectBlocks(out, params, pairs, rects, {}, {});
    EXPECT_EQ(out.size(), kBitmapProjectBlockBytes);
    BitmapProjectBlocks blocks;
    ASSERT_TRUE(ReadBitmapProjectBlocks(reinterpret_cast<const uint8_t*>(out.data()), out.size(), blocks));
    EXPECT_EQ(blocks.arrRects.size(), 256u);
    EXPECT_EQ(blocks.arrPairs.size(), 256u);
}

}  // namespace

namespace {

// Plot text and the trailer the writer puts behind it: records with pen 2's speeds set,
// colours of pens 1 and 2 (the second name cut in the middle of a UTF-8 character).
std::string GoodVectorProject(std::string_view extension = {}) {
    std::string out = "IN;SP1;PU0,0;PD10,10;SP0;";
    const auto nPlot = static_cast<uint32_t>(out.size());
    ParamRecord params[kParamRecordCount] = {};
    params[2].fOutlineSpeed = 0.6f;
    params[2].nSequence = 7;
    AppendVectorProjectTrailer(out, nPlot, 1016.0, params,
                               {PenColor{MakeColor(255, 0, 0), 1, 2, "Red"}, PenColor{0x00FF00, 2, 1, "Grün und mehr"}});
    if (!extension.empty()) {
        std::string block = "CVXX";
        uint8_t n[4];
        PutU32(n, static_cast<uint32_t>(extension.size()));
        block.append(reinterpret_cast<const char*>(n), 4).append(extension).append(reinterpret_cast<const char*>(n), 4);
        block += "CVXX";
        out.insert(out.size() - 8, block);
    }
    return out;
}

TrailerRead Read(const std::string& bytes, VectorProjectTrailer& out) {
    return ReadVectorProjectTrailer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

}  // namespace

TEST(VectorProjectTrailer, ReadsWhatTheWriterWrote) {
    for (const std::string& ext : {std::string(), std::string("{\"pens\":{}}")}) {
        auto t = std::make_unique<VectorProjectTrailer>();
        ASSERT_EQ(Read(GoodVectorProject(ext), *t), TrailerRead::Read) << ext;
        EXPECT_EQ(t->aParams[2].fOutlineSpeed, 0.6f);
        EXPECT_EQ(t->aParams[2].nSequence, 7u);
        ASSERT_EQ(t->arrColors.size(), 2u);
        EXPECT_EQ(t->arrColors[0].crColor, MakeColor(255, 0, 0));
        EXPECT_EQ(t->arrColors[0].nOrder, 2u);
        EXPECT_EQ(t->arrColors[0].strName, "Red");
        EXPECT_EQ(t->arrColors[1].nPen, 2u);
        EXPECT_EQ(t->arrColors[1].strName, "Grün und ") << "cut at 10 bytes, whole characters";
        EXPECT_EQ(t->strExtension, ext);
    }
}

TEST(VectorProjectTrailer, PlotTextAloneHasNoTrailer) {
    auto t = std::make_unique<VectorProjectTrailer>();
    for (const char* text : {"IN;SP1;PD1,1;SP0;", "IN;SP1;PD1,1;SP0;PU0,0;IN;\r\n", "IN;PD1,1;", ""})
        EXPECT_EQ(Read(text, *t), TrailerRead::None) << text;
}

// Every trailer that does not add up is refused whole.
TEST(VectorProjectTrailer, DamagedTrailersAreRefused) {
    const std::string good = GoodVectorProject();
    const size_t L = good.size();
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    const Case cases[] = {
        {"offset beyond the file", [](std::string& b) { PutU32(At(b, b.size() - 4), 0x7FFFFFF0u); }},
        {"offset zero", [](std::string& b) { PutU32(At(b, b.size() - 4), 0); }},
        {"offset not behind SP0;", [](std::string& b) { PutU32(At(b, b.size() - 4), GetU32(At(b, b.size() - 4)) - 1); }},
        {"too many colours", [](std::string& b) { PutU32(At(b, b.size() - 8), 0xFFFFFFFFu); }},
        {"one colour too many", [](std::string& b) { PutU32(At(b, b.size() - 8), 3); }},
        {"cut short", [L](std::string& b) { b.erase(L - 30, 1); }},
        {"bytes that are no extension", [](std::string& b) { b.insert(b.size() - 8, std::string("\0\0\0\0", 4)); }},
        {"extension length wrong",
         [](std::string& b) {
             b = GoodVectorProject("{}");
             PutU32(At(b, b.size() - 8 - 16 - 2 + 4), 99);
         }},
        {"only the last bytes", [](std::string& b) { b = "IN;SP0;" + b.substr(b.size() - 8); }},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        auto t = std::make_unique<VectorProjectTrailer>();
        t->strExtension = "untouched";
        EXPECT_EQ(Read(bytes, *t), TrailerRead::Damaged) << c.what;
        EXPECT_EQ(t->strExtension, "untouched") << c.what;
    }
}
