// A Canvas that writes down every call, for tests of the painting rules.
#pragma once

#include <string>
#include <vector>

#include "engine/view/canvas.h"

struct CanvasCall {
    std::string strOp;              // "pen", "line", "polyline", "fill-polygons", "pixel", "box", "fill", "picture", "mark"
    std::vector<int> values;        // the call's numbers in argument order
    // Filled by polylines and polygon fills alone; the other calls keep their coordinates in
    // values.
    std::vector<CanvasPoint> points;
};

// Each override turns its arguments into one CanvasCall through Add, and tests read the result
// from calls or through Of. Nothing clears the list, so stages that must be told apart need
// separate canvases.
class RecordingCanvas : public Canvas {
public:
    void SetPen(uint32_t crColor, CanvasLine style) override {
        Add("pen", {static_cast<int>(crColor), style == CanvasLine::Dotted ? 1 : 0});
    }
    void Line(int x1, int y1, int x2, int y2) override { Add("line", {x1, y1, x2, y2}); }
    void Polyline(const CanvasPoint* p, size_t n) override { Add("polyline", {}, p, n); }
    // The points of all polygons arrive in one flat array, so its length is the sum of the counts.
    // Two polygons of 3 and 4 corners record the colour, 3, 4 and seven points.
    void FillPolygons(const CanvasPoint* p, const int* counts, size_t nPolys, uint32_t cr) override {
        size_t nTotal = 0;
        std::vector<int> v{static_cast<int>(cr)};
        for (size_t i = 0; i < nPolys; ++i) {
            v.push_back(counts[i]);
            nTotal += static_cast<size_t>(counts[i]);
        }
        Add("fill-polygons", v, p, nTotal);
    }
    void Pixel(int x, int y, uint32_t cr) override { Add("pixel", {x, y, static_cast<int>(cr)}); }
    void Box(int x, int y, int w, int h, uint32_t crPen, uint32_t crBrush) override {
        Add("box", {x, y, w, h, static_cast<int>(crPen), static_cast<int>(crBrush)});
    }
    void Fill(int x, int y, int w, int h, uint32_t cr) override { Add("fill", {x, y, w, h, static_cast<int>(cr)}); }
    // Records the two rectangles and leaves out the picture itself.
    void DrawPicture(const CanvasPicture&, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) override {
        Add("picture", {sx, sy, sw, sh, dx, dy, dw, dh});
    }
    void AndMark(RotationMark mark, int x, int y) override { Add("mark", {static_cast<int>(mark), x, y}); }

    // The calls named strOp, in order.
    std::vector<CanvasCall> Of(const std::string& strOp) const {
        // Returns copies, empty when nothing matches, so check the size before indexing.
        std::vector<CanvasCall> out;
        for (const CanvasCall& c : calls)
            if (c.strOp == strOp) out.push_back(c);
        return out;
    }

    std::vector<CanvasCall> calls;

private:
    // Copies the points, so the recording does not depend on the caller's array afterwards. The
    // defaults form an empty range, as adding 0 to a null pointer is allowed.
    void Add(const char* op, std::vector<int> v, const CanvasPoint* p = nullptr, size_t n = 0) {
        calls.push_back(CanvasCall{op, std::move(v), std::vector<CanvasPoint>(p, p + n)});
    }
};
