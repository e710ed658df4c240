// Shortest-path order of one pen's paths: greedy nearest neighbour over every
// possible entry point (either end of an open path, any vertex of a closed one),
// then local search on the order (2-opt and Or-opt moves over each end's nearest
// neighbours, each open path's direction, each closed path's entry vertex), a move
// only taken when it shortens the travel. The result is never longer in travel than
// plain greedy nearest neighbour from the same start.
#pragma once

#include <cstddef>
#include <vector>

#include "layout/nodes.h"

namespace dravikon {

// One path in the order it is to be drawn.
struct PathVisit {
    const PathNode* pPath = nullptr;
    const SegNode* pStart = nullptr;  // the segment the drawing starts with
    bool bReversed = false;           // open path drawn from its last end backwards
};

// True when the path ends where it starts (or is marked closed).
bool IsClosedPath(const PathNode* pPath);

// The paths of pPen in drawing order, without reordering.
std::vector<PathVisit> PathsAsDrawn(const PenNode* pPen);

// The paths of pPen ordered for short travel, starting from (dStartX, dStartY).
std::vector<PathVisit> OrderShortest(const PenNode* pPen, double dStartX, double dStartY);

// Plain greedy nearest neighbour over every entry point, the order the search starts from.
std::vector<PathVisit> OrderGreedy(const PenNode* pPen, double dStartX, double dStartY);

// Where a visit starts and where it ends.
void VisitEnds(const PathVisit& v, double& dInX, double& dInY, double& dOutX, double& dOutY);

// Total travel (pen-up distance) of visiting the paths in order from the start.
double TravelLength(const std::vector<PathVisit>& visits, double dStartX, double dStartY);

}  // namespace dravikon
