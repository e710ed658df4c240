#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engine/formats/plt_reader.h"
#include "engine/formats/path_cleanup.h"
#include "engine/model/pen_list.h"
#include "support/pen_text.h"
#include "support/temp_dir.h"

namespace {

struct PltCase {
    const char* pszName;
    const char* pszInput;
    const char* pszPens;  // expected pen list, "" when ReadPlt fails
};

void PrintTo(const PltCase& c, std::ostream* os) { *os << c.pszName; }

class PltScanTest : public ::testing::TestWithParam<PltCase> {};

const PltCase kPltCases[] = {
    {"PenDownPolyline", "IN;SP1;PU100,200;PD300,200,300,400;PU;SP0;", "1:(100,200)(300,200)(300,400)"},
    {"PensSortedByNumber", "SP2;PU0,0;PD10,10;SP1;PU5,5;PD6,6;PU;", "1:(5,5)(6,6) | 2:(0,0)(10,10)"},
    {"SamePenTwice", "SP1;PU0,0;PD10,0;SP1;PU20,0;PD30,0;PU;", "1:(0,0)(10,0) (20,0)(30,0)"},
    {"PaBeforeAnyPu", "SP1;PA10,10;PD20,20;PU;", ""},
    {"BlankAfterPu", "SP1;PU 10,10;PD20,20;PU;", ""},
    {"LineTypeEndsPath", "SP1;PU0,0;PD10,10;LT;PD20,20;PU;", "1:(0,0)(10,10)"},
    {"NegativeCoordinates", "SP1;PU-5,-5;PD5,5;PU;", "1:(-5,-5)(5,5)"},
    {"OnlySp0", "SP0;", ""},
    {"TwoDotsInNumber", "SP1;PU0,0;PD1.5.7,2;PU;", "1:(0,0)(1.5,2)"},
    {"PenUpPairsDrawn", "SP1;PU0,0,5,5;PD10,10;PU;", "1:(0,0)(5,5)(10,10)"},
    {"PaAfterPuStartsPath", "SP1;PU;PA10,10;PD20,20;PU;", "1:(10,10)(20,20)"},
    {"PaWhileDownContinues", "SP1;PU0,0;PD5,5;PA7,7;PU;", "1:(0,0)(5,5)(7,7)"},
    {"OtherCommandsNumbers", "SP1;PU0,0;VS20;PD5,5;PU;", "1:(0,0)(20,5)(5,5)"},
    {"FourDigitPen", "SP1234;PU0,0;PD1,1;PU;", "123:(0,0)(1,1)"},
    {"BarePuContinuesPath", "SP1;PU0,0;PD1,1;PU;PD2,2;PU;", "1:(0,0)(1,1)(2,2)"},
    {"SinglePair", "SP1;PU3,4;PU;", "1:(3,4)(3,4)"},
    {"XWithoutY", "SP1;PU0,0;PD5,5,7;PU;", "1:(0,0)(5,5)(7,5)"},
    {"NumberRunsIntoLastBytes", "SP1;PU0,0;PD12,34567", "1:(0,0)(12,34567)"},
    {"NumberInLastBytesUnread", "SP1;PU0,0;PD12,345", "1:(0,0)(12,0)"},
    {"EmptyFirstPathRemovesPen", "SP1;PU-;LT;PU1,1;PD2,2;PU;", ""},
    {"EmptyLaterPathDropped", "SP1;PU1,1;PD2,2;PU-;LT;PU3,3;PD4,4;PU;", "1:(1,1)(2,2) (3,3)(4,4)"},
    {"LowerCaseSkipped", "sp1;pu0,0;pd1,1;pu;", ""},
    {"SpWithoutNumber", "SP;PU0,0;PD1,1;PU;", ""},
    {"LeadingDotSkipped", "SP1;PU0,0;PD.5,1;PU;", "1:(0,0)(5,1)"},
    {"ExponentIsNotANumberPart", "SP1;PU0,0;PD1e300,5;PU;", "1:(0,0)(1,300)(5,300)"},
    {"Sp01EndsFile", "SP1;PU0,0;PD1,1;SP01;PU5,5;PD6,6;PU;", "1:(0,0)(1,1)"},
    {"NoSp", "PU0,0;PD10,10;PU;", ""},
    {"Empty", "", ""},
    {"ShorterThanLookAhead", "SP1", ""},
};

}  // namespace

TEST_P(PltScanTest, ReadsAsTheRulesSay) {
    const PltCase& c = GetParam();
    CPltReader reader;
    PenListHandle list;
    const bool bOk = reader.ReadPltBytes(c.pszInput, list.Address());
    EXPECT_EQ(bOk, *c.pszPens != 0);
    EXPECT_EQ(PenListText(list.Get()), c.pszPens);
}

INSTANTIATE_TEST_SUITE_P(Plt, PltScanTest, ::testing::ValuesIn(kPltCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(PltReader, PathBoxesAndNodeWords) {
    CPltReader reader;
    PenListHandle list;
    ASSERT_TRUE(reader.ReadPltBytes("SP3;PU10,-4;PD-2,7,30,1;PU;", list.Address()));
    const PathNode* p = list.Get()->pFirstPath;
    EXPECT_EQ(p->dMinX, -2);
    EXPECT_EQ(p->dMaxX, 30);
    EXPECT_EQ(p->dMinY, -4);
    EXPECT_EQ(p->dMaxY, 7);
    EXPECT_EQ(p->bClosed, 0u);
    const SegNode* s = p->pFirstSeg;
    EXPECT_EQ(s->nType, 0);
    EXPECT_EQ(s->wWord2, 0);
    EXPECT_EQ(list.Get()->nSequence, 0u);
}

TEST(PltReader, NormalizeMovesAndFlips) {
    CPltReader reader;
    PenListHandle list;
    ASSERT_TRUE(reader.ReadPltBytes("IN;SP1;PU100,200;PD300,200,300,400;PU;SP0;", list.Address()));
    list.Get()->pFirstPath->bHitPoint = 5;
    double w = 0, h = 0;
    reader.Normalize(list.Get(), 1016, &w, &h);
    EXPECT_EQ(PenListText(list.Get()), "1:(0,200)(200,200)(200,0)");
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(list.Get()->pFirstPath->bHitPoint, 0);

    CPltReader placed;
    placed.SetOffsetX(5);
    placed.SetOffsetY(-3);
    PenListHandle list2;
    ASSERT_TRUE(placed.ReadPltBytes("SP1;PU100,200;PD300,200,300,400;PU;", list2.Address()));
    placed.Normalize(list2.Get(), 1000, &w, &h);
    EXPECT_EQ(PenListText(list2.Get()), "1:(5,197)(205,197)(205,-3)");
    const PathNode* p = list2.Get()->pFirstPath;
    EXPECT_EQ(p->dMinX, 5);
    EXPECT_EQ(p->dMaxX, 205);
    EXPECT_EQ(p->dMinY, -3);
    EXPECT_EQ(p->dMaxY, 197);
}

TEST(PltReader, MissingFileLeavesTheListAlone) {
    TempDir dir;
    CPltReader reader;
    PenNode* pSentinel = reinterpret_cast<PenNode*>(0x10);
    PenNode* pHead = pSentinel;
    EXPECT_FALSE(reader.ReadPlt(dir.File("none.plt"), &pHead));
    EXPECT_EQ(pHead, pSentinel);
    PenListHandle list;
    EXPECT_TRUE(reader.ReadPlt(dir.Write("a.plt", "SP1;PU0,0;PD1,1;PU;"), list.Address()));
}

TEST(PltReader, HugeAndEndlessNumbersStayBounded) {
    // A number of 400 digits reads as infinity, like the standard conversion; the
    // opener refuses such drawings.
    CPltReader reader;
    PenListHandle list;
    const std::string big = "SP1;PU0,0;PD" + std::string(400, '9') + ",1;PU;";
    ASSERT_TRUE(reader.ReadPltBytes(big, list.Address()));
    EXPECT_FALSE(PenListIsFinite(list.Get()));
    // Tiny fractions read as 0 or nearly so, long mantissas exactly.
    PenListHandle list2;
    ASSERT_TRUE(reader.ReadPltBytes("SP1;PU0." + std::string(400, '0') + "1,12345678901234567890.5;PU;", list2.Address()));
    EXPECT_EQ(list2.Get()->pFirstPath->pFirstSeg->x1, 0.0);
    EXPECT_EQ(list2.Get()->pFirstPath->pFirstSeg->y1, 12345678901234567890.5);
}

TEST(PltReader, NumbersReadAsTheirDecimalValue) {
    // Random coordinates of every length, with and without a fraction, leading zeros
    // and sign, ended by the bytes that end numbers in practice, some right at the end
    // of the file: each reads as the standard conversion of its digits.
    std::mt19937 rng(7);
    auto digits = [&rng](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
        return s;
    };
    const char aEnds[] = {',', ';', ' ', 'P', 'L'};
    for (int nCase = 0; nCase < 4000; ++nCase) {
        std::string strNumber = (rng() % 4 == 0 ? "-" : "") + digits(1 + rng() % 20);
        if (rng() % 3 == 0) strNumber += "." + digits(rng() % 7);
        // A number that starts in the last three bytes is not read at all.
        const bool bAtEnd = rng() % 5 == 0 && strNumber.size() > 3;
        const std::string strInput =
            "SP1;PU7," + strNumber + (bAtEnd ? std::string("") : std::string(1, aEnds[rng() % 5]) + "00;");
        CPltReader reader;
        PenListHandle list;
        ASSERT_TRUE(reader.ReadPltBytes(strInput, list.Address())) << strInput;
        EXPECT_EQ(list.Get()->pFirstPath->pFirstSeg->y1, std::strtod(strNumber.c_str(), nullptr)) << strInput;
    }
}

TEST(PltReader, NormalizeOfALargeDrawingMovesEveryNode) {
    // Enough paths that the move is shared among threads: every node moves exactly
    // as in a small drawing.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pos(-50000, 50000);
    std::string plot = "SP1;";
    for (int i = 0; i < 40000; ++i)
        plot += "PU" + std::to_string(pos(rng)) + "," + std::to_string(pos(rng)) + ";PD" + std::to_string(pos(rng)) +
                "," + std::to_string(pos(rng)) + ";";
    plot += "SP2;PU1,2;PD3,4;PU;";
    CPltReader reader;
    reader.SetOffsetX(3);
    reader.SetOffsetY(-2);
    PenListHandle list, original;
    ASSERT_TRUE(reader.ReadPltBytes(plot, list.Address()));
    ASSERT_TRUE(reader.ReadPltBytes(plot, original.Address()));
    double w = 0, h = 0;
    reader.Normalize(list.Get(), 1016, &w, &h);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    GetPenListBounds(original.Get(), &minX, &minY, &maxX, &maxY);
    EXPECT_EQ(w, maxX - minX);
    EXPECT_EQ(h, maxY - minY);
    size_t nSegs = 0;
    const PenNode* pPen = list.Get();
    const PenNode* pOld = original.Get();
    do {
        const PathNode* p = pPen->pFirstPath;
        const PathNode* q = pOld->pFirstPath;
        do {
            const SegNode* s = p->pFirstSeg;
            const SegNode* t = q->pFirstSeg;
            do {
                ASSERT_EQ(s->x1, t->x1 - minX + 3);
                ASSERT_EQ(s->y1, maxY - t->y1 - 2);
                ASSERT_EQ(s->x2, t->x2 - minX + 3);
                ASSERT_EQ(s->y2, maxY - t->y2 - 2);
                ++nSegs;
                s = s->pNext, t = t->pNext;
            } while (s != p->pFirstSeg);
            ASSERT_EQ(p->dMinY, maxY - q->dMaxY - 2);
            p = p->pNext, q = q->pNext;
        } while (p != pPen->pFirstPath);
        pPen = pPen->pNext, pOld = pOld->pNext;
    } while (pPen != list.Get());
    EXPECT_EQ(nSegs, 40001u);
}
