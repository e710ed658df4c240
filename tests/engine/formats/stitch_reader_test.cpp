/*
 * Feeds a stitch reader small DST and DSB files built in memory and compares the pen list it
 * fills, written out as text, with an expected string. Dst and Dsb put a 512-byte header before
 * the records and, unless told otherwise, an end record after them. Tables of cases drive the
 * parameterised tests. In the expected text a space parts two paths of one pen and a bar parts two
 * pens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pen_text.h"
#include "engine/formats/stitch_reader.h"
#include "engine/model/pen_list.h"
#include "support/temp_dir.h"

namespace {

using Rec = std::vector<uint8_t>;

// A DST file: "LA" header of 512 bytes, then the records.
std::string Dst(const std::vector<Rec>& records, bool bEnd = true) {
    std::string s = "LA:TEST";
    s.resize(512, ' ');
    for (const Rec& r : records) s.append(r.begin(), r.end());
    // The length is given because the bytes hold zeros; a plain literal would end at the first
    // one.
    if (bEnd) s += std::string("\x00\x00\xF3", 3);
    return s;
}

// DST records for moves in 0.1 mm steps (|d| <= 1, 3, 9 combinations used below).
Rec DstX(int dx, uint8_t b3 = 0x03) {
    uint8_t b1 = 0;
    if (dx == 1) b1 = 0x01;
    if (dx == -1) b1 = 0x02;
    if (dx == 9) b1 = 0x04;
    return {b1, 0, b3};
}
Rec DstY(int dy, uint8_t b3 = 0x03) {
    uint8_t b1 = 0;
    if (dy == 1) b1 = 0x80;
    if (dy == 9) b1 = 0x20;
    return {b1, 0, b3};
}
const uint8_t kJump = 0x83, kColour = 0xC3;

struct DstCase {
    const char* pszName;
    std::string bytes;
    int nResult;
    const char* pszPens;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DstCase.
void PrintTo(const DstCase& c, std::ostream* os) { *os << c.pszName; }

class DstTest : public ::testing::TestWithParam<DstCase> {};

// A step of 9 is 36 units: in JumpNotDrawn two stitches reach (72,0), the jump 0x24 adds 36 on
// both axes, and a new path runs from (108,36) to (144,36). A colour change still moves with the
// old pen and repeats its end point, where the next pen starts.
const DstCase kDstCases[] = {
    {"OneStepIsFourUnits", Dst({DstX(1)}), 1, "1:(0,0)(4,0)"},
    {"NotLa", "XA" + Dst({DstX(1)}).substr(2), 0, ""},
    {"Empty", "", 0, ""},
    // Stitches at (0,0) and (40,0), a jump to (76,36) and a stitch 36 further in X.
    {"JumpNotDrawn", Dst({DstX(9), DstX(9), {0x24, 0, kJump}, DstX(9)}), 1, "1:(0,0)(36,0)(72,0) (108,36)(144,36)"},
    {"JumpAtEndDropped", Dst({DstX(1), {0x01, 0, kJump}}), 1, "1:(0,0)(4,0)"},
    {"ColourChangeMakesNextPen", Dst({DstX(1), DstX(1, kColour), DstY(1)}), 1,
     "1:(0,0)(4,0)(8,0)(8,0) | 2:(8,0)(8,4)"},
    {"NoEndRecordReadToEnd", Dst({DstX(1), DstX(1)}, false) + "\x01", 1, "1:(0,0)(4,0)(8,0)"},
    {"SingleZeroStitchDropped", Dst({{0, 0, 0x03}}), 1, ""},
    {"HeaderOnly", std::string("LA") + std::string(510, ' '), 1, ""},
};

}  // namespace

TEST_P(DstTest, ReadsAsTheRulesSay) {
    const DstCase& c = GetParam();
    CStitchReader reader;
    PenListHandle list;
    EXPECT_EQ(reader.ReadDstBytes(c.bytes, list.Address()), c.nResult);
    EXPECT_EQ(PenListText(list.Get()), c.pszPens);
}

// The case name becomes part of the test name, so it must be unique and hold just letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Stitch, DstTest, ::testing::ValuesIn(kDstCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(Stitch, DstClosedWhenBackAtStart) {
    CStitchReader reader;
    PenListHandle list;
    ASSERT_EQ(reader.ReadDstBytes(Dst({DstX(1), DstY(1), DstX(-1), {0x40, 0, 0x03}}), list.Address()), 1);
    EXPECT_EQ(PenListText(list.Get()), "1:(0,0)(4,0)(4,4)(0,4)(0,0)");
    EXPECT_EQ(list.Get()->pFirstPath->bClosed, 1u);
    EXPECT_EQ(list.Get()->pFirstPath->bHitPoint, 0);
}

namespace {

// A DSB file: 512-byte header with the colour count at bytes 34..36, then records.
std::string Dsb(const char* pszColours, const std::vector<Rec>& records, bool bEnd = true) {
    std::string s(512, ' ');
    // The count must be three characters long, or the header changes size and the records shift.
    s.replace(34, 3, pszColours);
    for (const Rec& r : records) s.append(r.begin(), r.end());
    if (bEnd) s += std::string("\xF8\x00\x00", 3);
    return s;
}

struct DsbCase {
    const char* pszName;
    std::string bytes;
    int nResult;
    const char* pszPens;
};

void PrintTo(const DsbCase& c, std::ostream* os) { *os << c.pszName; }

class DsbTest : public ::testing::TestWithParam<DsbCase> {};

// Records are control, Y, X in whole units. The high nibble sets the signs: from (-2,1), 0xC0 with
// 3 and 4 subtracts Y and adds X, giving (2,-2). In ColourCycleOfThree the four changes lead to
// pens 2, 3, 1 and 2. A bad nibble empties the result even after a good stitch.
const DsbCase kDsbCases[] = {
    {"HeaderAndEndOnly", Dsb("001", {}), 1, "1:"},
    {"TooShort", std::string(512, ' '), 0, ""},
    {"MoveThenTwoStitchesOnePath", Dsb("001", {{0x88, 5, 5}, {0x80, 0, 10}, {0x80, 10, 0}}), 1,
     "1:(5,5)(15,5)(15,15)"},
    {"StitchAfterJumpNotDrawn", Dsb("001", {{0x80, 0, 10}, {0x81, 0, 30}, {0x80, 0, 10}, {0x80, 0, 10}}), 1,
     "1:(0,0)(10,0) (50,0)(60,0)"},
    {"Directions", Dsb("001", {{0xA0, 1, 2}, {0xC0, 3, 4}, {0xE0, 5, 6}}), 1, "1:(0,0)(-2,1)(2,-2)(-4,-7)"},
    {"ColourCycleOfThree",
     Dsb("003", {{0x80, 0, 1}, {0x89, 0, 1}, {0x80, 0, 1}, {0x89, 0, 1}, {0x89, 0, 1}, {0x89, 0, 1}}), 1,
     "1:(0,0)(1,0) (4,0)(5,0) | 2:(1,0)(2,0)(3,0) (5,0)(6,0) | 3:(3,0)(4,0)"},
    {"ColourChangeWithoutMoveDisconnects", Dsb("002", {{0x80, 0, 1}, {0x89, 0, 0}, {0x80, 0, 1}, {0x80, 0, 1}}), 1,
     "1:(0,0)(1,0) | 2:(2,0)(3,0)"},
    {"ColourChangeWithMoveDrawn", Dsb("002", {{0x8A, 0, 7}}), 1, "1: | 2:(0,0)(7,0)"},
    {"BadHighNibble", Dsb("001", {{0x80, 0, 1}, {0x90, 0, 1}}), 0, ""},
    {"BadLowNibble", Dsb("001", {{0x83, 0, 1}}), 0, ""},
    {"NoEndRecord", Dsb("001", {{0x80, 0, 1}}, false) + "\x80", 1, "1:(0,0)(1,0)"},
};

}  // namespace

TEST_P(DsbTest, ReadsAsTheRulesSay) {
    const DsbCase& c = GetParam();
    CStitchReader reader;
    PenListHandle list;
    // If it were kept, pen 9 would show up in the text below.
    AppendPen(list.Address(), 9);  // freed by the reader first
    EXPECT_EQ(reader.ReadDsbBytes(c.bytes, list.Address()), c.nResult);
    EXPECT_EQ(PenListText(list.Get()), c.pszPens);
}

INSTANTIATE_TEST_SUITE_P(Stitch, DsbTest, ::testing::ValuesIn(kDsbCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(Stitch, NormalizeStitchFlipsWithOffsets) {
    CStitchReader reader;
    reader.SetOffsetX(10);
    reader.SetOffsetY(20);
    PenListHandle list;
    ASSERT_EQ(reader.ReadDsbBytes(Dsb("001", {{0x80, 0, 10}, {0x80, 10, 0}}), list.Address()), 1);
    // The points (0,0), (10,0) and (10,10) have height 10, so Y becomes 10 - y + 20 and X becomes
    // x + 10. The returned size leaves the offsets out.
    double w = 0, h = 0;
    reader.NormalizeStitch(list.Get(), &w, &h);
    EXPECT_EQ(PenListText(list.Get()), "1:(10,30)(20,30)(20,20)");
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
}

TEST(Stitch, FilesFromDisk) {
    TempDir dir;
    CStitchReader reader;
    PenListHandle list;
    EXPECT_EQ(reader.ReadDst(dir.File("missing.dst"), list.Address()), 0);
    EXPECT_EQ(reader.ReadDsb(dir.File("missing.dsb"), list.Address()), 0);
    EXPECT_EQ(reader.ReadDst(dir.Write("a.dst", Dst({DstX(1)})), list.Address()), 1);
    EXPECT_EQ(PenListText(list.Get()), "1:(0,0)(4,0)");
}
