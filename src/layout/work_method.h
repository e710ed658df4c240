// Names of the codes that the drawing and the job store as plain numbers: work
// methods, job pen kinds and the sort modes of the inner-to-outer order. The stored
// fields keep their integer types and widths (they are part of the node and file
// layouts); code converts where it decides by a value. No dependencies: the engine
// and the machine link both include this header.
#pragma once

#include <cstdint>

// ParamRecord::nMethod. A vector pen (or a plot imported into a picture) uses 0, 6, 9
// and 12; a picture's record 0 and its groups use 1, 3, 4 and 5.
enum class WorkMethod : uint8_t {
    kPenNoOutput = 0,           // the pen is not engraved
    kPictureOutline = 1,        // the ink's outlines are traced and cut
    kPictureTowardLine = 3,     // no geometry (the pen is dropped)
    kPictureMaleCarve = 4,      // the picture is swept as it is
    kPictureFemaleCarve = 5,    // the picture is swept inverted
    kPenOutline = 6,            // cut and line output as drawn
    kPenSweep = 9,              // the closed paths are swept
    kPenSweepAndOutline = 12,   // swept, then cut as drawn
};

// The method of a stored or passed code; a code beyond a byte gives 255, no method.
constexpr WorkMethod MethodOf(int nMethod) {
    return static_cast<WorkMethod>(nMethod >= 0 && nMethod <= 255 ? nMethod : 255);
}
constexpr uint8_t MethodCode(WorkMethod method) { return static_cast<uint8_t>(method); }

// A vector pen's method with an outline part (6, 12): its paths are cut as drawn.
constexpr bool IsOutline(WorkMethod m) { return m == WorkMethod::kPenOutline || m == WorkMethod::kPenSweepAndOutline; }
// A vector pen's method with a sweep part (9, 12): its closed paths are swept (and
// drawn filled in the view).
constexpr bool IsSweep(WorkMethod m) { return m == WorkMethod::kPenSweep || m == WorkMethod::kPenSweepAndOutline; }
// A picture's method that sweeps the picture line by line (4, 5).
constexpr bool IsCarve(WorkMethod m) {
    return m == WorkMethod::kPictureMaleCarve || m == WorkMethod::kPictureFemaleCarve;
}

// PenNode::nKind of a job pen: what the machine link makes of it.
enum class PenKind : uint8_t {
    kNone = 0,     // nothing (a TowardLine pen)
    kVector = 1,   // vector paths, cut
    kRaster = 2,   // raster sweep data, engraved line by line
    kPhoto = 3,    // photo engraving: each path one stretch of a line, run in order; each segment at
                   // the constant power of its start value (0: the laser off), rapid moves between paths
};

constexpr PenKind KindOf(uint8_t nKind) { return static_cast<PenKind>(nKind); }
constexpr uint8_t KindCode(PenKind kind) { return static_cast<uint8_t>(kind); }

// The sort mode of the inner-to-outer order (1..4, from the anchor): which way the
// centres of sibling paths are sorted, by y in the first pass and by x in the second.
enum class SortMode : int {
    kLowYLowX = 1,    // smaller y first, then smaller x
    kLowYHighX = 2,   // smaller y first, then larger x
    kHighYLowX = 3,   // larger y first, then smaller x
    kHighYHighX = 4,  // larger y first, then larger x
};

constexpr SortMode SortModeOf(int nMode) { return static_cast<SortMode>(nMode); }
constexpr int SortModeCode(SortMode mode) { return static_cast<int>(mode); }
// Whether the passes sort upwards; any other value sorts as kHighYHighX.
constexpr bool SortsLowYFirst(SortMode m) { return m == SortMode::kLowYLowX || m == SortMode::kLowYHighX; }
constexpr bool SortsLowXFirst(SortMode m) { return m == SortMode::kLowYLowX || m == SortMode::kHighYLowX; }
