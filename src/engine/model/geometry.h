// Value classes for points and rectangles in drawing units.
//
// Both carry a virtual destructor, like the drawing's other value classes, so that
// in memory they are laid out as a class word followed by the coordinates: 24 bytes
// for a point and 40 for a rectangle, the same sizes their records take in files
// (where the class word is written as 0 and ignored on reading).
#pragma once

struct CDPoint {
    double x = 0.0;  // drawing units
    double y = 0.0;  // drawing units; grows downwards

    CDPoint() = default;
    CDPoint(double dx, double dy) : x(dx), y(dy) {}
    CDPoint(const CDPoint&) = default;
    CDPoint& operator=(const CDPoint&) = default;
    virtual ~CDPoint() = default;

    bool operator==(const CDPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CDPoint& o) const { return !(*this == o); }
};

struct CDRect {
    double x1 = 0.0, y1 = 0.0;  // first corner, drawing units
    double x2 = 0.0, y2 = 0.0;  // second corner, drawing units

    CDRect() = default;
    CDRect(double ax1, double ay1, double ax2, double ay2) : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}
    CDRect(const CDRect&) = default;
    CDRect& operator=(const CDRect&) = default;
    virtual ~CDRect() = default;

    double Width() const { return x2 - x1; }
    double Height() const { return y2 - y1; }

    bool operator==(const CDRect& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
    bool operator!=(const CDRect& o) const { return !(*this == o); }
};

static_assert(sizeof(CDPoint) == 24, "a point record is 24 bytes");
static_assert(sizeof(CDRect) == 40, "a rectangle record is 40 bytes");
