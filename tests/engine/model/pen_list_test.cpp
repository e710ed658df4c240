#include <gtest/gtest.h>

#include "engine/model/pen_list.h"
#include "support/builders.h"

TEST(PenList, FreeEmptyListOnlyNullsHead) {
    PenNode* pHead = nullptr;
    FreePenList(&pHead);
    EXPECT_EQ(pHead, nullptr);
}

TEST(PenList, CopyOfOneSegmentPenLinksToItself) {
    PenListHandle src;
    PenNode* pPen = MakePen(src.Address(), 4, {{1, 2}, {3, 4}});
    pPen->nSequence = 7;
    pPen->fSpeedA = 2.5f;
    PenListHandle dst;
    PenNode* pCopy = CopyPenAppend(pPen, dst.Address());
    ASSERT_EQ(dst.Get(), pCopy);
    EXPECT_NE(pCopy, pPen);
    EXPECT_EQ(pCopy->pPrev, pCopy);
    EXPECT_EQ(pCopy->pNext, pCopy);
    PathNode* pPath = pCopy->pFirstPath;
    ASSERT_NE(pPath, nullptr);
    EXPECT_NE(pPath, pPen->pFirstPath);
    EXPECT_EQ(pPath->pPrev, pPath);
    EXPECT_EQ(pPath->pNext, pPath);
    SegNode* pSeg = pPath->pFirstSeg;
    ASSERT_NE(pSeg, nullptr);
    EXPECT_NE(pSeg, pPen->pFirstPath->pFirstSeg);
    EXPECT_EQ(pSeg->pPrev, pSeg);
    EXPECT_EQ(pSeg->pNext, pSeg);
    EXPECT_EQ(pCopy->nPen, 4);
    EXPECT_EQ(pCopy->nSequence, 7u);
    EXPECT_EQ(pCopy->fSpeedA, 2.5f);
    EXPECT_EQ(pSeg->x2, 3.0);
}

TEST(PenList, CopyAppendsAtTailAndKeepsOrder) {
    PenListHandle src;
    PenNode* pA = MakePen(src.Address(), 1, {{0, 0}, {1, 0}, {1, 1}});
    MakePath(pA, {{5, 5}, {6, 6}});
    PenNode* pB = MakePen(src.Address(), 2, {{9, 9}, {8, 8}});
    PenNode* pEmpty = AppendPen(src.Address(), 3);

    PenListHandle dst;
    CopyPenAppend(pA, dst.Address());
    CopyPenAppend(pB, dst.Address());
    PenNode* pEmptyCopy = CopyPenAppend(pEmpty, dst.Address());
    EXPECT_EQ(pEmptyCopy->pFirstPath, nullptr);
    ASSERT_EQ(RingCount(dst.Get()), 3u);
    EXPECT_EQ(dst.Get()->nPen, 1);
    EXPECT_EQ(dst.Get()->pNext->nPen, 2);
    EXPECT_EQ(dst.Get()->pPrev->nPen, 3);
    EXPECT_EQ(RingCount(dst.Get()->pFirstPath), 2u);
    EXPECT_EQ(RingCount(dst.Get()->pFirstPath->pFirstSeg), 2u);
    EXPECT_EQ(dst.Get()->pFirstPath->pNext->pFirstSeg->x1, 5.0);
    EXPECT_EQ(CountSegments(dst.Get()), CountSegments(src.Get()));
}

TEST(PenList, CopyPathAndSegRingOfNullGiveNull) {
    PathNode* pPath = reinterpret_cast<PathNode*>(1);
    CopyPath(nullptr, &pPath);
    EXPECT_EQ(pPath, nullptr);
    SegNode* pSeg = reinterpret_cast<SegNode*>(1);
    CopySegRing(nullptr, &pSeg);
    EXPECT_EQ(pSeg, nullptr);
}

TEST(PenList, FreeSegRingFreesSegmentsAndNullsVariable) {
    PenListHandle list;
    PenNode* pPen = MakePen(list.Address(), 1, {{0, 0}, {1, 1}, {2, 2}});
    PathNode* pPath = pPen->pFirstPath;
    PathNode* pVar = pPath;
    FreeSegRing(&pVar);
    EXPECT_EQ(pVar, nullptr);
    EXPECT_EQ(pPath->pFirstSeg, nullptr);
}

TEST(PenList, BoundsStartMaximaAtMinusTwenty) {
    PenListHandle list;
    MakePen(list.Address(), 1, {{-100, -90}, {-50, -60}});
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    GetPenListBounds(list.Get(), &minX, &minY, &maxX, &maxY);
    EXPECT_EQ(minX, -100.0);
    EXPECT_EQ(minY, -90.0);
    EXPECT_EQ(maxX, -20.0);
    EXPECT_EQ(maxY, -20.0);
}

TEST(PenList, BoundsCoverEveryPenAndUpdatePathBoxes) {
    PenListHandle list;
    PenNode* p1 = MakePen(list.Address(), 1, {{10, 20}, {30, 5}});
    MakePen(list.Address(), 2, {{-3, 40}, {100, 41}});
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    GetPenListBounds(list.Get(), &minX, &minY, &maxX, &maxY);
    EXPECT_EQ(minX, -3.0);
    EXPECT_EQ(minY, 5.0);
    EXPECT_EQ(maxX, 100.0);
    EXPECT_EQ(maxY, 41.0);
    EXPECT_EQ(p1->pFirstPath->dMinY, 5.0);
    EXPECT_EQ(p1->pFirstPath->dMaxX, 30.0);
}

TEST(PenList, BoundsWriteNothingWithoutFirstSegment) {
    double minX = 7, minY = 7, maxX = 7, maxY = 7;
    GetPenListBounds(nullptr, &minX, &minY, &maxX, &maxY);
    PenListHandle list;
    AppendPen(list.Address(), 1);
    GetPenListBounds(list.Get(), &minX, &minY, &maxX, &maxY);
    AppendPath(list.Get());
    GetPenListBounds(list.Get(), &minX, &minY, &maxX, &maxY);
    EXPECT_EQ(minX + minY + maxX + maxY, 28.0);
}

TEST(PenList, HandleFreesAndReleases) {
    PenListHandle a;
    MakePen(a.Address(), 1, {{0, 0}, {1, 1}});
    PenListHandle b(std::move(a));
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    PenNode* p = b.Release();
    EXPECT_FALSE(b);
    FreePenList(&p);
    EXPECT_EQ(p, nullptr);
}

// A list left to the end of the process is gone from its head either way; with nodes
// on the heap (sanitizer builds) it is freed, which the leak check sees.
TEST(PenList, ReleaseAtExitEmptiesTheHead) {
    PenListHandle a;
    MakePen(a.Address(), 1, {{0, 0}, {1, 1}});
    PenNode* p = a.Release();
    ReleasePenListAtExit(&p);
    EXPECT_EQ(p, nullptr);
    ReleasePenListAtExit(&p);
    EXPECT_EQ(p, nullptr);
}
