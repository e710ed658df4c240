// Whole runs: a picture with two groups and an imported pen, a vector drawing with
// methods 6, 9 and 12, stopping and empty documents.
#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/prompts.h"
#include "engine/job/job_run.h"
#include "engine/job/job_test_util.h"
#include "support/builders.h"
#include "support/temp_dir.h"

namespace {

struct Runs {
    JobSource source;
    PenListHandle drawing;
    std::vector<PenColor> colors;
    std::vector<BlockGroupPair> pairs;
};

void PrepareSource(Runs& r) {
    r.source.pPens = r.drawing.Get();
    r.source.pPenColors = &r.colors;
    r.source.pPairs = &r.pairs;
}

// A 40 x 30 picture at 1000 pixels per metre (one pixel per millimetre, 25 dpi):
// group 1 (Outline) holds a 4 x 4 square in block 1, group 2 (FemaleCarve) one in
// block 2; a bar below is left to the whole picture (FemaleCarve); imported pen 257
// (outline) is a 4 x 4 square in the bottom left corner.
void MakeTwoGroupPicture(CCorvexaDoc& doc, Runs& r) {
    MakeBitmap(doc, 40, 30, 1000);
    FillBitmapRect(doc, 8, 8, 11, 11, 0);
    FillBitmapRect(doc, 22, 8, 25, 11, 0);
    FillBitmapRect(doc, 5, 20, 34, 21, 0);
    doc.m_nAnchor = 1;
    ParamRecord* p = doc.m_pParams.get();
    p[0].nMethod = 5;
    p[0].nSweep = 0;
    p[0].fSpeed = 1.2f;  // 20 mm/s
    p[1].nMethod = 1;
    p[1].fSpeed = 6.0f;  // 100 mm/s
    p[1].nBlockCount = 1;
    p[1].nSequence = 9;
    p[2].nMethod = 5;
    p[2].nSweep = 0;
    p[2].fSpeed = 3.0f;  // 50 mm/s
    p[2].nBlockCount = 1;
    p[2].nDepthMost = 40;
    p[257].nMethod = 6;
    p[257].fOutlineSpeed = 0.6f;  // 10 mm/s
    doc.m_arrGroupRects = {CDRect(5, 5, 15, 15), CDRect(20, 5, 30, 15)};
    r.pairs = {{1, 1}, {2, 2}};
    MakePen(r.drawing.Address(), 257, {{0, 25}, {4, 25}, {4, 29}, {0, 29}, {0, 25}}, true);
    r.colors = {PenColor{0, 257, 1, "Imported"}};
    PrepareSource(r);
    SetJobExtent(doc, r.drawing.Get());
}

TEST(JobRun, PictureWithTwoGroupsAndAnImportedPen) {
    CCorvexaDoc doc;
    Runs r;
    MakeTwoGroupPicture(doc, r);
    int nLastDone = 0, nLastTotal = 0;
    ASSERT_EQ(RunJob(doc, r.source, JobRunOptions{}, nullptr, [&](int d, int t) { nLastDone = d; nLastTotal = t; }),
              JobRunStatus::Done);
    EXPECT_EQ(nLastDone, nLastTotal);
    EXPECT_EQ(nLastTotal, 4);  // two groups, the picture, one pen

    const auto pens = PensOf(doc.m_pPenList);
    ASSERT_EQ(pens.size(), 4u);
    // The rest of the picture first: only the bar, the group blocks are blanked.
    EXPECT_EQ(pens[0]->nPen, 0);
    EXPECT_EQ(pens[0]->nKind, 2);
    EXPECT_FLOAT_EQ(pens[0]->fSpeedA, 20.0f);
    ASSERT_EQ(PathsOf(pens[0]).size(), 1u);
    EXPECT_EQ(SegsOf(PathsOf(pens[0])[0]), (std::vector<Seg>{{5, 20, 34, 20}, {5, 21, 34, 21}}));
    // Group 1 traced, in picture millimetres.
    EXPECT_EQ(pens[1]->nPen, 1);
    EXPECT_EQ(pens[1]->nKind, 1);
    EXPECT_EQ(pens[1]->nSequence, 9u);
    EXPECT_FLOAT_EQ(pens[1]->fSpeedA, 100.0f);
    ASSERT_EQ(PathsOf(pens[1]).size(), 1u);
    EXPECT_EQ(SegsOf(PathsOf(pens[1])[0]),
              (std::vector<Seg>{{8, 9, 8, 11}, {8, 11, 11, 11}, {11, 11, 11, 8}, {11, 8, 8, 8}, {8, 8, 8, 9}}));
    // Group 2 swept from its block's origin.
    EXPECT_EQ(pens[2]->nPen, 2);
    EXPECT_EQ(pens[2]->nKind, 2);
    EXPECT_EQ(pens[2]->nDepthMost, 40);
    EXPECT_FLOAT_EQ(pens[2]->fSpeedB, 50.0f);
    ASSERT_EQ(PathsOf(pens[2]).size(), 1u);
    EXPECT_EQ(SegsOf(PathsOf(pens[2])[0]),
              (std::vector<Seg>{{22, 8, 25, 8}, {22, 9, 25, 9}, {22, 10, 25, 10}, {22, 11, 25, 11}}));
    // The imported pen last.
    EXPECT_EQ(pens[3]->nPen, 257);
    EXPECT_EQ(pens[3]->nKind, 1);
    EXPECT_FLOAT_EQ(pens[3]->fSpeedA, 10.0f);
    EXPECT_EQ(SegsOf(PathsOf(pens[3])[0]).front(), Seg(0, 25, 4, 25));

    EXPECT_EQ(doc.m_JobHeader.dWidth, 40);
    EXPECT_EQ(doc.m_JobHeader.dHeight, 30);
    EXPECT_EQ(doc.m_JobHeader.dXOffset, 0);
    // The drawing is untouched.
    EXPECT_EQ(SegsOf(r.drawing.Get()->pFirstPath).front(), Seg(0, 25, 4, 25));
}

TEST(JobRun, PictureWithoutGroupsOrOneEntry) {
    struct Case {
        const char* name;
        JobRunOptions opt;
        std::vector<int> pens;  // pen numbers of the job
    };
    JobRunOptions noGroups;
    noGroups.bIncludeGroups = false;
    JobRunOptions allGroups;
    allGroups.bEverything = false;
    allGroups.nEntryGroup = 0;
    JobRunOptions group2 = allGroups;
    group2.nEntryGroup = 2;
    JobRunOptions pen257 = allGroups;
    pen257.nEntryGroup = -1;
    pen257.nEntryPen = 257;
    for (const Case& c : {Case{"no groups", noGroups, {0}}, Case{"all groups", allGroups, {1, 2, 257}},
                          Case{"group 2", group2, {2}}, Case{"pen 257", pen257, {257}}}) {
        CCorvexaDoc doc;
        Runs r;
        MakeTwoGroupPicture(doc, r);
        ASSERT_EQ(RunJob(doc, r.source, c.opt), JobRunStatus::Done) << c.name;
        std::vector<int> got;
        for (const PenNode* p : PensOf(doc.m_pPenList)) got.push_back(p->nPen);
        EXPECT_EQ(got, c.pens) << c.name;
        if (std::string(c.name) == "no groups") {  // the group blocks are still left out of the picture pen
            EXPECT_EQ(SegsOf(PathsOf(doc.m_pPenList)[0]).size(), 2u);
        }
    }
}

// A vector drawing at 254 units per inch (ten units per millimetre): pen 1 method 6,
// pen 2 method 9, pen 3 method 12, with engraving orders 3, 1 and 2.
void MakeVectorDrawing(CCorvexaDoc& doc, Runs& r) {
    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 254;
    doc.m_nAnchor = 1;
    MakePen(r.drawing.Address(), 1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, true);
    MakePen(r.drawing.Address(), 2, {{200, 0}, {250, 0}, {250, 50}, {200, 50}, {200, 0}}, true);
    MakePen(r.drawing.Address(), 3, {{300, 0}, {310, 0}, {310, 10}, {300, 10}, {300, 0}}, true);
    ParamRecord* p = doc.m_pParams.get();
    p[1].nMethod = 6;
    p[1].fOutlineSpeed = 6.0f;  // 100 mm/s
    p[2].nMethod = 9;
    p[2].fCarveSpeed = 3.0f;    // 50 mm/s
    p[2].nPrecision = 127;      // step 2 at 254 dpi
    p[2].nSweep = 0;
    p[3].nMethod = 12;
    p[3].fOutlineSpeed = 1.2f;  // 20 mm/s
    p[3].fCarveSpeed = 0.6f;    // 10 mm/s
    p[3].nPrecision = 0;        // 500 lines per inch: step 0.508
    p[3].nSweep = 1;
    r.colors = {PenColor{0, 1, 3, "a"}, PenColor{0, 2, 1, "b"}, PenColor{0, 3, 2, "c"}};
    PrepareSource(r);
    SetJobExtent(doc, r.drawing.Get());
}

TEST(JobRun, VectorDrawingWithMethods6_9And12) {
    CCorvexaDoc doc;
    Runs r;
    MakeVectorDrawing(doc, r);
    EXPECT_EQ(doc.m_dJobX1, 310);
    EXPECT_EQ(doc.m_dWidth, 330);
    ASSERT_EQ(RunJob(doc, r.source, JobRunOptions{}), JobRunStatus::Done);

    const auto pens = PensOf(doc.m_pPenList);
    ASSERT_EQ(pens.size(), 4u);
    // Order 1: pen 2's sweep; order 2: pen 3's sweep then its outline; order 3: pen 1.
    EXPECT_EQ(pens[0]->nPen, 2);
    EXPECT_EQ(pens[0]->nKind, 2);
    EXPECT_EQ(pens[0]->nSequence, 1u);
    EXPECT_FLOAT_EQ(pens[0]->fSpeedA, 50.0f);
    EXPECT_EQ(pens[1]->nPen, 3);
    EXPECT_EQ(pens[1]->nKind, 2);
    EXPECT_FLOAT_EQ(pens[1]->fSpeedA, 10.0f);
    EXPECT_EQ(pens[2]->nPen, 3);
    EXPECT_EQ(pens[2]->nKind, 1);
    EXPECT_FLOAT_EQ(pens[2]->fSpeedA, 20.0f);
    EXPECT_EQ(pens[3]->nPen, 1);
    EXPECT_EQ(pens[3]->nKind, 1);
    EXPECT_EQ(pens[3]->nSequence, 3u);
    EXPECT_FLOAT_EQ(pens[3]->fSpeedB, 100.0f);

    // Pen 2: 26 lines two units apart over its 51 x 51 fill, in millimetres.
    const auto sweep2 = SegsOf(PathsOf(pens[0])[0]);
    ASSERT_EQ(sweep2.size(), 26u);
    EXPECT_EQ(sweep2[0], Seg(20, 0, 25, 0));
    EXPECT_EQ(sweep2[1], Seg(20, 0.2, 25, 0.2));
    EXPECT_EQ(PathsOf(pens[0])[0]->dMaxX, 25);
    // Pen 3: 22 serpentine lines 0.508 units apart.
    const auto sweep3 = SegsOf(PathsOf(pens[1])[0]);
    ASSERT_EQ(sweep3.size(), 22u);
    EXPECT_EQ(sweep3[0], Seg(30, 0, 31, 0));
    EXPECT_EQ(sweep3[1], Seg(31, 0.0508, 30, 0.0508));
    // Outlines keep their drawn corners.
    EXPECT_EQ(SegsOf(PathsOf(pens[2])[0]).front(), Seg(30, 0, 31, 0));
    EXPECT_EQ(SegsOf(PathsOf(pens[3])[0]),
              (std::vector<Seg>{{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}}));

    EXPECT_DOUBLE_EQ(doc.m_JobHeader.dWidth, 31);
    EXPECT_DOUBLE_EQ(doc.m_JobHeader.dHeight, 10);
}

TEST(JobRun, MirrorAndOneEntryAndMethod0) {
    CCorvexaDoc doc;
    Runs r;
    MakeVectorDrawing(doc, r);
    JobRunOptions opt;
    opt.bEverything = false;
    opt.nEntryPen = 1;
    opt.bMirror = true;
    ASSERT_EQ(RunJob(doc, r.source, opt), JobRunStatus::Done);
    ASSERT_EQ(PensOf(doc.m_pPenList).size(), 1u);
    EXPECT_EQ(SegsOf(PathsOf(doc.m_pPenList)[0]).front(), Seg(31, 0, 21, 0));  // axis 31

    doc.m_pParams[1].nMethod = 0;
    ASSERT_EQ(RunJob(doc, r.source, opt), JobRunStatus::Done);
    EXPECT_EQ(doc.m_pPenList, nullptr);  // the previous job was freed, the new one is empty
    EXPECT_EQ(doc.m_JobHeader.dWidth, 0);
}

TEST(JobRun, AStoppedRunFreesItsWorkAndPutsTheListBack) {
    CCorvexaDoc doc;
    Runs r;
    MakeVectorDrawing(doc, r);
    PenNode* pPrevious = nullptr;
    MakePen(&pPrevious, 9, {{0, 0}, {1, 1}});
    doc.m_pPenList = pPrevious;
    std::atomic<bool> bStop{false};
    int nCalls = 0;
    const auto status = RunJob(doc, r.source, JobRunOptions{}, &bStop, [&](int, int) {
        if (++nCalls == 1) bStop = true;  // stop after the first pen
    });
    EXPECT_EQ(status, JobRunStatus::Stopped);
    EXPECT_EQ(nCalls, 1);
    EXPECT_EQ(doc.m_pPenList, pPrevious);
    EXPECT_EQ(PensOf(r.drawing.Get()).size(), 3u);
}

// A run stopped or failing part-way (its progress receiver throws here, as a run out
// of memory would) frees what it built, puts the document's list back and leaves
// the drawing whole; the next run works as usual.
TEST(JobRun, ARunEndedPartWayLeavesTheDrawingAndTheListAsTheyWere) {
    struct Case {
        const char* pszName;
        bool bPicture;
        bool bDrawingInDocument;  // the document's list is the drawing the run reads
        int nEntryGroup;          // -1: everything
        int nEndAt;               // the progress call that stops or throws
        bool bThrow;
    };
    const Case cases[] = {
        {"vector, the first pen", false, false, -1, 1, true},
        {"vector, a later pen", false, false, -1, 2, true},
        {"vector, the drawing in the document", false, true, -1, 2, true},
        {"vector, stopped, the drawing in the document", false, true, -1, 2, false},
        {"picture, the first group", true, false, -1, 1, true},
        {"picture, the picture pen", true, false, -1, 3, true},
        {"picture, the imported pens", true, false, -1, 4, true},
        {"picture, stopped at the imported pens", true, false, -1, 4, false},
        {"picture, all groups", true, false, 0, 2, true},
        {"picture, all groups then the imported pens", true, true, 0, 3, true},
    };
    for (const Case& c : cases) {
        CCorvexaDoc doc;
        Runs r;
        if (c.bPicture)
            MakeTwoGroupPicture(doc, r);
        else
            MakeVectorDrawing(doc, r);
        PenListHandle previous;
        if (c.bDrawingInDocument) {
            doc.m_pPenList = r.drawing.Get();
        } else {
            MakePen(previous.Address(), 9, {{0, 0}, {1, 1}});
            doc.m_pPenList = previous.Release();  // the document owns it from here
        }
        PenNode* const pBefore = doc.m_pPenList;
        const size_t nBefore = CountSegments(pBefore);
        const size_t nDrawing = CountSegments(r.drawing.Get());
        JobRunOptions opt;
        if (c.nEntryGroup >= 0) {
            opt.bEverything = false;
            opt.nEntryGroup = c.nEntryGroup;
        }
        std::atomic<bool> bStop{false};
        int nCalls = 0;
        const JobProgress progress = [&](int, int) {
            if (++nCalls != c.nEndAt) return;
            if (c.bThrow) throw std::runtime_error("no memory left");
            bStop = true;
        };
        if (c.bThrow)
            EXPECT_THROW(RunJob(doc, r.source, opt, &bStop, progress), std::runtime_error) << c.pszName;
        else
            EXPECT_EQ(RunJob(doc, r.source, opt, &bStop, progress), JobRunStatus::Stopped) << c.pszName;
        EXPECT_EQ(nCalls, c.nEndAt) << c.pszName;
        EXPECT_EQ(doc.m_pPenList, pBefore) << c.pszName;
        EXPECT_EQ(CountSegments(doc.m_pPenList), nBefore) << c.pszName;
        EXPECT_EQ(CountSegments(r.drawing.Get()), nDrawing) << c.pszName;

        bStop = false;
        ASSERT_EQ(RunJob(doc, r.source, opt), JobRunStatus::Done) << c.pszName;
        EXPECT_NE(doc.m_pPenList, nullptr) << c.pszName;
        EXPECT_NE(doc.m_pPenList, pBefore) << c.pszName;
        EXPECT_EQ(CountSegments(r.drawing.Get()), nDrawing) << c.pszName;
    }
}

TEST(JobRun, DegenerateAndAbsurdVectorPathsGiveWhatCanBeMade) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CCorvexaDoc doc;
    Runs r;
    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 254;
    doc.m_nAnchor = 5;
    PenNode* pPen = MakePen(r.drawing.Address(), 1, {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, true);  // all points equal
    MakePath(pPen, {{7, 7}});                                                                   // zero length
    MakePath(pPen, {{nan, 0}, {10, 0}, {10, 10}, {nan, 0}}, true);
    MakePen(r.drawing.Address(), 2, {{0, 0}, {1e15, 0}, {1e15, 1e15}, {0, 0}}, true);  // far too large to fill
    for (int i : {1, 2}) {
        doc.m_pParams[i].nMethod = 12;
        doc.m_pParams[i].fRepair = 0.5f;
        doc.m_pParams[i].fIncline = 1.0f;
        doc.m_pParams[i].bHitPoint = 1;
        doc.m_pParams[i].fHitRange = 1.0f;
    }
    r.colors = {PenColor{0, 1, 1, "a"}, PenColor{0, 2, 2, "b"}};
    PrepareSource(r);
    SetJobExtent(doc, r.drawing.Get());
    ASSERT_EQ(RunJob(doc, r.source, [] { JobRunOptions o; o.nPathOrder = kOrderInner; return o; }()), JobRunStatus::Done);
    for (const PenNode* p : PensOf(doc.m_pPenList)) EXPECT_EQ(p->nKind, 1) << "no sweep pen for pen " << p->nPen;
}

TEST(JobRun, PrecisionAboveTheResolutionAndBlocksOutsideThePicture) {
    CCorvexaDoc doc;
    Runs r;
    MakeTwoGroupPicture(doc, r);
    doc.m_pParams[0].nPrecision = 65535;  // far finer than the picture's 25 dpi
    doc.m_arrGroupRects.push_back(CDRect(-10, -10, 50, 50));  // block 3, partly outside
    r.pairs.push_back({3, 2});
    r.pairs.push_back({99, 1});  // no such block
    ASSERT_EQ(RunJob(doc, r.source, JobRunOptions{}), JobRunStatus::Done);
    const auto pens = PensOf(doc.m_pPenList);
    ASSERT_EQ(pens.size(), 4u);
    // 64 lines per pixel row of the bar: two rows, one run each.
    EXPECT_EQ(SegsOf(PathsOf(pens[0])[0]).size(), 128u);
    EXPECT_EQ(PathsOf(pens[2]).size(), 1u);  // group 2 keeps only its own block
}

TEST(JobRun, EmptyDocumentsAndEmptyPicturesGiveAnEmptyJob) {
    CCorvexaDoc empty;
    EXPECT_EQ(RunJob(empty, JobSource{}, JobRunOptions{}), JobRunStatus::Done);
    EXPECT_EQ(empty.m_pPenList, nullptr);

    CCorvexaDoc white;
    MakeBitmap(white, 1, 1, 1000);
    SetJobExtent(white, nullptr);
    EXPECT_EQ(RunJob(white, JobSource{}, JobRunOptions{}), JobRunStatus::Done);
    EXPECT_EQ(white.m_pPenList, nullptr);

    CCorvexaDoc blank;
    MakeBitmap(blank, 5, 5, 1000);
    FillBitmapRect(blank, 0, 0, 4, 4, 0);
    blank.m_pParams[0].nMethod = 1;  // Outline of an all-ink picture: one rectangle
    SetJobExtent(blank, nullptr);
    EXPECT_EQ(RunJob(blank, JobSource{}, JobRunOptions{}), JobRunStatus::Done);
    EXPECT_EQ(PensOf(blank.m_pPenList).size(), 1u);

    blank.m_pParams[0].nMethod = 5;  // FemaleCarve sweeps a copy: five rows, the picture unchanged
    EXPECT_EQ(RunJob(blank, JobSource{}, JobRunOptions{}), JobRunStatus::Done);
    ASSERT_EQ(PensOf(blank.m_pPenList).size(), 1u);
    EXPECT_EQ(SegsOf(PathsOf(blank.m_pPenList)[0]).size(), 5u);
    EXPECT_EQ(blank.m_pBits[0], 0);
}

TEST(JobRun, StitchFileOfManyColoursStacksEveryPenBySequence) {
    TempDataDir data;
    CCorvexaDoc doc;
    QuietPrompts prompts;
    ASSERT_TRUE(OpenDocumentFile(doc, CORVEXA_FIXTURES "/stitch/three-hundred-colours.dst", prompts));
    Runs r;
    r.drawing.Reset(doc.m_pPenList);
    doc.m_pPenList = nullptr;
    r.colors = doc.m_arrPenColors;
    ASSERT_EQ(r.colors.size(), 300u);
    // Sequences 0..6 in a scrambled order, many pens sharing each one; the pens of one
    // sequence keep the table's order.
    for (size_t i = 0; i < r.colors.size(); ++i) r.colors[i].nOrder = static_cast<uint32_t>((i * 5 + i / 7) % 7);
    std::vector<size_t> expected(r.colors.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(),
                     [&r](size_t a, size_t b) { return r.colors[a].nOrder < r.colors[b].nOrder; });
    PrepareSource(r);
    SetJobExtent(doc, r.drawing.Get());
    ASSERT_EQ(RunJob(doc, r.source, JobRunOptions{}), JobRunStatus::Done);
    const std::vector<const PenNode*> pens = PensOf(doc.m_pPenList);
    ASSERT_EQ(pens.size(), expected.size());
    for (size_t k = 0; k < pens.size(); ++k) {
        EXPECT_EQ(pens[k]->nPen, r.colors[expected[k]].nPen) << k;
        EXPECT_EQ(pens[k]->nSequence, r.colors[expected[k]].nOrder) << k;
    }
}

}  // namespace

TEST(JobRun, EachJobPenGetsTheLaserFieldsOfItsRecord) {
    CCorvexaDoc doc;
    Runs r;
    MakeTwoGroupPicture(doc, r);
    ASSERT_EQ(RunJob(doc, r.source, JobRunOptions{}), JobRunStatus::Done);
    EXPECT_EQ(doc.m_JobHeader.pExtension, nullptr) << "nothing set: the header names no table";
    EXPECT_TRUE(doc.m_arrJobLaser.empty());

    CCorvexaDoc laser;
    Runs r2;
    MakeTwoGroupPicture(laser, r2);
    laser.m_arrExtras[0].laser.power = 20;
    laser.m_arrExtras[2].laser.passes = 3;
    laser.m_arrExtras[257].laser.airAssist = true;
    ASSERT_EQ(RunJob(laser, r2.source, JobRunOptions{}), JobRunStatus::Done);
    ASSERT_EQ(laser.m_JobHeader.pExtension, &laser.m_JobExtension);
    ASSERT_EQ(laser.m_JobExtension.nSize, sizeof(KS_JobExtension));
    const auto pens = PensOf(laser.m_pPenList);
    ASSERT_EQ(pens.size(), 4u);  // the picture, group 1, group 2, pen 257
    ASSERT_EQ(laser.m_JobExtension.nPenCount, 4u);
    const KS_PenLaser* t = laser.m_JobExtension.pPens;
    EXPECT_EQ(t[0].dPower, 20.0);
    EXPECT_EQ(t[1].dPower, 100.0);
    EXPECT_EQ(t[1].nPasses, 1u);
    EXPECT_EQ(t[2].nPasses, 3u);
    EXPECT_EQ(t[3].bAirAssist, 1u);
    EXPECT_EQ(t[3].bConstantPower, 0u);
    for (const PenNode* p : pens) EXPECT_EQ(p->nReserved, 0u) << "the build's tags are taken out again";
}
