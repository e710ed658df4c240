// Flattening of DXF curves into vertex lists, and the line types that cut polylines
// into dashes. Angles are radians, lengths drawing units (millimetres).
#pragma once

#include <string>
#include <vector>

#include "engine/formats/dxf/dxf_model.h"

struct DxfPoint {
    double x = 0, y = 0;
};

// A polyline on its way to the pen list.
struct DxfPolyline {
    std::vector<DxfPoint> aVerts;
    bool bClosed = false;
};

// Step parameter of every curve.
inline constexpr double kDxfAngularStep = 0.35;

// Appends the arc of centre (cx, cy) and radius r from dStart to dEnd (counter-clockwise
// when bCcw, else clockwise with angles measured clockwise) to poly, one vertex per step
// s / 10 radians scaled by the circumference (at least 0.009), the last exactly at the
// end; marks poly closed when its first and last vertex lie within 0.01. dStepRadius is
// the radius the step is chosen for (the drawn size of a scaled arc).
void FlattenArc(DxfPolyline& poly, double cx, double cy, double r, double dStart, double dEnd, double s,
                bool bCcw, double dStepRadius);
inline void FlattenArc(DxfPolyline& poly, double cx, double cy, double r, double dStart, double dEnd, double s,
                       bool bCcw = true) {
    FlattenArc(poly, cx, cy, r, dStart, dEnd, s, bCcw, r);
}

// Appends the ellipse arc of centre (cx, cy), major-axis end (mx, my) relative to the
// centre and axis ratio from parameter dStart to dEnd; the smallest step is 0.01.
// bCcw false runs the minor axis the other way (a mirrored ellipse).
void FlattenEllipse(DxfPolyline& poly, double cx, double cy, double mx, double my, double dRatio, double dStart,
                    double dEnd, double s, bool bCcw, double dStepScale = 1.0);

// Vertices of a polyline with bulges: straight vertices as they are, arcs between a
// vertex of non-zero bulge and the next flattened (positive bulge counter-clockwise).
// A closed polyline's last bulge curves its closing side.
DxfPolyline FlattenBulgePolyline(const std::vector<DxfVertex>& aVerts, bool bClosed, double dStepScale = 1.0);

// How a line type draws.
struct DxfLineStyle {
    bool bDashed = false;        // false: continuous (unknown, fewer than 2 elements, or complex)
    std::vector<double> aDashes; // > 0 dash, < 0 gap, 0 dot
    double dTotal = 0;           // total pattern length
};

// Looks the name up without regard to case.
DxfLineStyle FindLineType(const DxfDrawing& drawing, const std::string& strName);

// One drawn piece of a dashed polyline.
struct DxfDashPiece {
    bool bDot = false;           // a dot at (x1, y1)
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Cuts the polyline by the pattern: the pattern repeats n = L / P times, the leftover
// L - nP split between a first and a last element of the first dash's kind. Empty when
// the polyline is to be drawn continuous (n = 0, or too many pieces).
std::vector<DxfDashPiece> DashPolyline(const DxfPolyline& poly, const DxfLineStyle& style);
