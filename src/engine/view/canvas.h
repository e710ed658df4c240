// The drawing surface the view paints through. The program implements it with
// QPainter on an off-screen image; tests implement it by recording the calls.
// All positions are whole device pixels; colours are colour values (red in the low
// byte, then green, then blue).
#pragma once

#include <cstddef>
#include <cstdint>

struct CanvasPoint {
    int x = 0;  // pixels
    int y = 0;  // pixels
    bool operator==(const CanvasPoint&) const = default;
};

enum class CanvasLine {
    Solid,   // continuous one-pixel line
    Dotted,  // one-pixel dotted line
};

// An 8-bit picture held bottom-up, as the document keeps it.
struct CanvasPicture {
    const uint8_t* pBits = nullptr;     // rows bottom-up
    int nWidth = 0;                     // pixels
    int nHeight = 0;                    // pixels
    int nBytesPerRow = 0;               // bytes of one stored row (padded)
    const uint8_t* pPalette = nullptr;  // 256 entries of blue, green, red, reserved
};

// The marks of the rotation box, 14 x 14 pixels each.
enum class RotationMark {
    TopLeft,
    TopRight,
    BottomRight,
    BottomLeft,
    Pivot,
};
inline constexpr int kRotationMarkSize = 14;  // pixels

class Canvas {
public:
    virtual ~Canvas() = default;

    // Chooses the one-pixel pen of later Line and Polyline calls.
    virtual void SetPen(uint32_t crColor, CanvasLine style) = 0;

    // A line from (x1, y1) to (x2, y2), end point included.
    virtual void Line(int x1, int y1, int x2, int y2) = 0;

    // Lines through nCount points in order.
    virtual void Polyline(const CanvasPoint* pPoints, size_t nCount) = 0;

    // Fills the region made of nPolygons polygons with the alternate (even-odd) rule;
    // polygon i has pCounts[i] points, taken one polygon after the other from pPoints.
    virtual void FillPolygons(const CanvasPoint* pPoints, const int* pCounts, size_t nPolygons,
                              uint32_t crColor) = 0;

    // One pixel.
    virtual void Pixel(int x, int y, uint32_t crColor) = 0;

    // The rectangle covering pixels x..x+w-1, y..y+h-1: its border in crPen, its
    // inside in crBrush.
    virtual void Box(int x, int y, int w, int h, uint32_t crPen, uint32_t crBrush) = 0;

    // Fills pixels x..x+w-1, y..y+h-1 with crColor.
    virtual void Fill(int x, int y, int w, int h, uint32_t crColor) = 0;

    // Stretches the source rectangle of the picture (whole pixels, counted from the
    // picture's top-left corner) into the destination rectangle, through the palette,
    // without smoothing.
    virtual void DrawPicture(const CanvasPicture& picture, int nSrcX, int nSrcY, int nSrcW, int nSrcH,
                             int nDstX, int nDstY, int nDstW, int nDstH) = 0;

    // Combines a rotation-box mark with the surface by a bitwise AND, its top-left
    // corner at (x, y).
    virtual void AndMark(RotationMark mark, int x, int y) = 0;
};
