// Clean-up of imported vector paths: pens without geometry removed, paths ordered by
// nearest neighbour, touching pieces joined, closed contours snapped shut, scaling.
// Every operation works in place on the rings and accepts an empty list.
#pragma once

#include <span>

struct PenNode;
struct PathNode;

// Removes every pen whose path ring is empty or whose first path has no segment; the
// head moves on when the head goes, and becomes null when no pen is left.
void PrunePens(PenNode** ppHead);

// Orders the paths of one pen by nearest neighbour from its first path: each next path
// is the remaining one with an end point nearest to either end of the current path
// (squared distances; ties keep the earlier path in ring order). A distance counts
// only when it is a number below DBL_MAX; where none does, the earliest remaining
// path comes next. Paths keep their direction. Pens of up to 48 paths go through
// OrderPathsQuadratic, which is the faster there; larger ones through a tree of end
// points in about n log n, whose result must equal OrderPathsQuadratic's (the tests
// compare them on random inputs, hard layouts and non-finite coordinates).
void OrderPaths(PenNode* pPen);
// OrderPaths with up to nThreads threads, the same order for every count: they build
// the tree of a large pen, and with more than one, every path's nearest candidates are
// found ahead by them, so that the walk searches the tree only where all its
// candidates are taken. OrderPaths takes all the cores from 16,384 paths on, else one.
// The paths' nodes are made anew in their new order (pointers to them do not hold).
void OrderPathsWithThreads(PenNode* pPen, unsigned nThreads);

// OrderPaths for every pen of the list, in ring order.
void OrderPenList(PenNode* pHead);

// The same order found by comparing every remaining path at each step (n squared):
// the rule as stated, and what the tree is held to.
void OrderPathsQuadratic(PenNode* pPen);

// Joins, within each pen, each open path with the one before it in the ring when
// their ends meet within dTolerance on both axes (strictly), reversing it when needed,
// and snaps closed paths shut (start set to end). A closed path is never extended.
// Every path whose points this moved or joined is measured again: a list whose boxes
// were those of their segments (GetSegRingBounds) keeps them so.
void JoinPaths(PenNode* pHead, double dTolerance);

// Reverses a path: every segment's ends exchanged, the ring run the other way, the
// former last segment first. The box is unchanged.
void ReversePath(PathNode* pPath);

// Multiplies every path box and segment coordinate by dFactor.
void ScaleDrawing(PenNode* pHead, double dFactor);

// Multiplies every box and segment coordinate of the paths by dFactor and the product
// by dThen (left out when 1), in one walk: each value is what ScaleDrawing by dFactor
// and then by dThen makes of it. Paths are scaled each on its own, by several threads
// for many paths.
void ScalePaths(std::span<PathNode* const> aPaths, double dFactor, double dThen);

// True when every segment coordinate and path box value of the list is finite.
bool PenListIsFinite(const PenNode* pHead);
