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
    // Measures every path of the pen ring (null: an empty drawing).
    void Build(const PenNode* pList);
    size_t Paths() const { return m_boxes.size(); }

    // Flags in painting order: 1 for a path whose pixels at zoom z, placed at
    // trunc(z p) - (sx, sy) + (ox, oy), may fall inside the area 0..w-1 x 0..h-1.
    void Visible(double z, int sx, int sy, int ox, int oy, int w, int h, std::vector<uint8_t>& flags) const;

private:
    struct Box {
        double x1, y1, x2, y2;  // drawing units
    };
    std::vector<Box> m_boxes;
};
