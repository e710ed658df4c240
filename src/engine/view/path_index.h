// The box of every path of a drawing, in the order the view paints them, so that a
// paint of part of the client area can leave out the paths that cannot reach it.
// The boxes are measured from the segments themselves (not from the paths' stored
// boxes), once per state of the drawing, and hold at every zoom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/model/pen_list.h"

// Pixels a path may reach beyond the box of its end points' pixels.
inline constexpr int kPathBoxSlack = 2;

class CPathIndex {
public:
    // Measures every path of the pen ring (null: an empty drawing). The paths are
    // measured in nParts parts at once through run(part), which must call measure(part)
    // for every part 0..nParts-1 and return when all are done.
    template <typename Run>
    void Build(const PenNode* pList, int nParts, Run run) {
        Collect(pList);
        const size_t n = m_paths.size(), k = static_cast<size_t>(nParts > 0 ? nParts : 1);
        run([this, n, k](int i) { Measure(n * static_cast<size_t>(i) / k, n * static_cast<size_t>(i + 1) / k); });
        m_nSegments = 0;
        for (const uint32_t nSegs : m_segments) m_nSegments += nSegs;
    }
    void Build(const PenNode* pList) {
        Build(pList, 1, [](auto measure) { measure(0); });
    }
    size_t Paths() const { return m_boxes.size(); }
    size_t Segments() const { return m_nSegments; }
    // Segments of path i.
    size_t PathSegments(size_t i) const { return m_segments[i]; }
    // Number of pens, and the first path of pen k (k == Pens(): Paths()).
    size_t Pens() const { return m_penFirst.empty() ? 0 : m_penFirst.size() - 1; }
    size_t PenFirstPath(size_t k) const { return m_penFirst[k]; }

    struct Box {
        double x1, y1, x2, y2;  // drawing units; x2 < x1 for a path without segments
    };
    const Box& PathBox(size_t i) const { return m_boxes[i]; }
    // The pen of path i (0-based, in ring order).
    size_t PenOfPath(size_t i) const;

    // The boxes (before and after) of the paths that an edit from the drawing measured
    // by before to the one measured by after may have changed on the screen: paths
    // added, removed, moved, reshaped, or whose pen's look (penLooks*: one value per
    // pen, such as its colour and whether it fills) changed. False when the paths that
    // stayed are no longer painted in the same order (then anything may have changed).
    static bool ChangedBoxes(const CPathIndex& before, const std::vector<uint64_t>& penLooksBefore,
                             const CPathIndex& after, const std::vector<uint64_t>& penLooksAfter,
                             std::vector<Box>& changed);

    // Flags in painting order: 1 for a path whose pixels at zoom z, placed at
    // trunc(z p) - (sx, sy) + (ox, oy), may fall inside the area 0..w-1 x 0..h-1.
    void Visible(double z, int sx, int sy, int ox, int oy, int w, int h, std::vector<uint8_t>& flags) const;

private:
    // Lists the paths in painting order, their boxes still to be measured.
    void Collect(const PenNode* pList);
    // Measures paths [nFrom, nTo).
    void Measure(size_t nFrom, size_t nTo);

    std::vector<Box> m_boxes;
    std::vector<uint32_t> m_segments;      // segments per path
    std::vector<uint64_t> m_hashes;        // of each path's segment ends, in order
    std::vector<size_t> m_penFirst;        // first path of each pen, then Paths()
    size_t m_nSegments = 0;
    std::vector<const PathNode*> m_paths;  // the paths (compared, never followed after the build)
};
