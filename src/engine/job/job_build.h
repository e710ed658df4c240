// Building the pens of a job: vector pens, the groups of a picture and the whole
// picture. Each builder returns a ring of new job pens (null when it made nothing).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/job/picture.h"
#include "engine/model/geometry.h"

class CCorvexaDoc;
struct BlockGroupPair;
struct ParamRecord;
struct PenNode;
struct PathNode;

// What every builder of one run shares.
struct JobBuildContext {
    const CCorvexaDoc* pDoc = nullptr;
    int nAnchor = 3;             // 1..9
    bool bInnerToOuter = false;  // the path order "inner ring to outer ring"
    StopFlag pStop = nullptr;
    // Photo engraving of the whole picture beside groups: the grey levels with the
    // groups' blocks blanked as they are built (null otherwise).
    Picture* pGreyWorking = nullptr;
};

// Path orders of the output.
enum JobPathOrder : int {
    kOrderDrawn = 0,     // paths as drawn
    kOrderShortest = 1,  // shortest path: the machine link orders them
    kOrderInner = 2,     // inner ring to outer ring
};

// The pens made from drawing pen pDrawPen with parameter record nPen and sequence
// nSequence: for method 6 the outline pen, 9 the sweep pen, 12 the sweep pen followed
// by the outline pen; nothing for 0 or any other method.
PenNode* BuildVectorPen(const JobBuildContext& ctx, const PenNode* pDrawPen, uint32_t nSequence);

// The polygon of block nBlock (from 1: rectangles first, then polygons); false when
// there is no such block.
bool GetBlockPolygon(const CCorvexaDoc& doc, int32_t nBlock, std::vector<CDPoint>* pPolygon);

// The pen of group nGroup: every block of the group (pairs in order) is cut out of
// pic and traced or swept; with pWorking the blocks are blanked there. With bBuild
// false the blocks are only blanked. Null when the group made no path.
PenNode* BuildGroupPen(const JobBuildContext& ctx, int nGroup, const std::vector<BlockGroupPair>& pairs, const PictureRef& pic,
                       Picture* pWorking, bool bBuild);

// The pen of the whole picture (record 0) over pic, which is used up. With pic empty
// the document's own picture is used (traced in place, or copied for a sweep).
PenNode* BuildPicturePen(const JobBuildContext& ctx, Picture&& pic);

// The groups that are output: records 1..255 with blocks assigned, in order.
std::vector<int> JobGroupList(const CCorvexaDoc& doc);
