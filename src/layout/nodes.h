// The nodes of a drawing and of a machine job: a ring of pens, each owning a ring of
// paths, each owning a ring of straight segments. Rings are circular and doubly
// linked; a ring of one element points to itself both ways. A list is named by its
// first pen (null: empty).
//
// The program builds these nodes and the machine link reads them in place (the job
// header's first pen, job_blocks.h), so the data fields keep fixed offsets and
// widths (asserted below); the links follow the data as native pointers. Nodes are
// made and freed only by the program: their operator new and delete are the node
// pool's (engine/model/node_pool.cpp), which the link does not carry, so a node the
// link tried to make or free would fail its build.
#pragma once

#include <cstddef>
#include <cstdint>

struct PathNode;
struct SegNode;

struct PenNode {
    uint16_t nPen = 0;          // pen number (in a job: the pen or group number)
    uint16_t nPad2 = 0;
    uint32_t nSequence = 0;     // engraving sequence (job pens; 0 in a drawing)
    uint8_t nKind = 0;          // job pen kind: 0 none, 1 vector paths, 2 raster sweep data
    uint8_t nDirection = 0;     // sweep direction 0..3 (job pens)
    uint16_t nPad10 = 0;
    float fSpeedA = 0.0f;       // millimetres per second (job pens)
    float fSpeedB = 0.0f;       // millimetres per second (job pens)
    uint16_t nDepthMost = 0;    // hundredths of a millimetre (job pens)
    uint16_t nDepthLeast = 0;   // hundredths of a millimetre (job pens)
    float fHitTime = 0.0f;      // milliseconds (job pens)
    uint32_t nReserved = 0;     // output engine's own word (0 in a drawing)
    uint32_t nExtracted = 0;    // drawing: 1 on a pen made by a selection extraction; job: output engine's word
    PathNode* pFirstPath = nullptr;  // first path of the pen's ring
    PenNode* pPrev = nullptr;        // previous pen
    PenNode* pNext = nullptr;        // next pen

    static void* operator new(size_t nBytes);
    static void operator delete(void* pNode) noexcept;
};

struct PathNode {
    uint32_t bClosed = 0;       // 1 when the path closes on itself
    int32_t bHitPoint = 0;      // job: 1 for a dot; drawing: 1 on a point, or minus the pen it was extracted from
    double dMinX = 0.0;         // box of the segment end points, drawing units
    double dMinY = 0.0;
    double dMinZ = 0.0;         // not used
    double dMaxX = 0.0;
    double dMaxY = 0.0;
    double dMaxZ = 0.0;         // not used
    SegNode* pFirstSeg = nullptr;  // first segment of the path's ring
    PathNode* pPrev = nullptr;     // previous path of the pen
    PathNode* pNext = nullptr;     // next path of the pen

    static void* operator new(size_t nBytes);
    static void operator delete(void* pNode) noexcept;
};

struct SegNode {
    uint16_t nType = 0;         // 0 = straight segment (every reader writes 0)
    uint16_t wWord2 = 0;        // output engine's word (raster runs: start value)
    uint16_t wWord3 = 0;        // output engine's word (raster runs: end value)
    uint16_t nPad6 = 0;
    double x1 = 0.0;            // start point, drawing units
    double y1 = 0.0;
    double z1 = 0.0;            // not used
    double x2 = 0.0;            // end point, drawing units
    double y2 = 0.0;
    double z2 = 0.0;            // not used
    SegNode* pPrev = nullptr;   // previous segment
    SegNode* pNext = nullptr;   // next segment

    static void* operator new(size_t nBytes);
    static void operator delete(void* pNode) noexcept;
};

static_assert(offsetof(PenNode, nPen) == 0 && offsetof(PenNode, nPad2) == 2 && offsetof(PenNode, nSequence) == 4);
static_assert(offsetof(PenNode, nKind) == 8 && offsetof(PenNode, nDirection) == 9 && offsetof(PenNode, nPad10) == 10);
static_assert(offsetof(PenNode, fSpeedA) == 12 && offsetof(PenNode, fSpeedB) == 16);
static_assert(offsetof(PenNode, nDepthMost) == 20 && offsetof(PenNode, nDepthLeast) == 22);
static_assert(offsetof(PenNode, fHitTime) == 24 && offsetof(PenNode, nReserved) == 28);
static_assert(offsetof(PenNode, nExtracted) == 32 && offsetof(PenNode, pFirstPath) == 40);
static_assert(offsetof(PenNode, pPrev) == 48 && offsetof(PenNode, pNext) == 56 && sizeof(PenNode) == 64);

static_assert(offsetof(PathNode, bClosed) == 0 && offsetof(PathNode, bHitPoint) == 4);
static_assert(offsetof(PathNode, dMinX) == 8 && offsetof(PathNode, dMinY) == 16 && offsetof(PathNode, dMinZ) == 24);
static_assert(offsetof(PathNode, dMaxX) == 32 && offsetof(PathNode, dMaxY) == 40 && offsetof(PathNode, dMaxZ) == 48);
static_assert(offsetof(PathNode, pFirstSeg) == 56 && offsetof(PathNode, pPrev) == 64);
static_assert(offsetof(PathNode, pNext) == 72 && sizeof(PathNode) == 80);

static_assert(offsetof(SegNode, nType) == 0 && offsetof(SegNode, wWord2) == 2 && offsetof(SegNode, wWord3) == 4);
static_assert(offsetof(SegNode, nPad6) == 6 && offsetof(SegNode, x1) == 8 && offsetof(SegNode, y1) == 16);
static_assert(offsetof(SegNode, z1) == 24 && offsetof(SegNode, x2) == 32 && offsetof(SegNode, y2) == 40);
static_assert(offsetof(SegNode, z2) == 48 && offsetof(SegNode, pPrev) == 56 && offsetof(SegNode, pNext) == 64);
static_assert(sizeof(SegNode) == 72);
