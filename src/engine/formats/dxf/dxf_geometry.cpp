/*
 * Turns arcs, ellipses and bulged polylines into vertices, and cuts the finished polylines into
 * dashes. Arcs and ellipses take the same path: the angles are put in rising order, a step is
 * chosen from the drawn size, and a sweep appends the points to the caller's polyline. Bulged
 * sides are first converted to a centre, radius and angles and then go through the arc code. The
 * dash cutter works on the flattened vertices with the style looked up by line-type name, and
 * nothing is kept between calls.
 */
#include "engine/formats/dxf/dxf_geometry.h"

#include <cmath>

namespace {

constexpr double kTurn = 6.283185307;  // the full turn of the angle rules
constexpr double kPi = 3.14159265358979323846;

bool Finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Brings dEnd within one turn of dStart and both into the positive range, the end
// beyond the start; the shared angle handling of arcs and ellipses.
void NormaliseAngles(double& dStart, double& dEnd) {
    // Rounding noise must go before negative angles are lifted below: a start of -1e-12 with an
    // end of one turn would become almost a full turn itself, and the circle would shrink to an
    // arc of 1e-12.
    if (std::fabs(dStart) < 1e-9) dStart = 0;
    if (std::fabs(dEnd) < 1e-9) dEnd = 0;
    // Removes a huge difference at once; the loops below take off one turn at a time and would not
    // end where a turn is lost in rounding.
    if (std::fabs(dEnd - dStart) > 1000) dEnd = dStart + std::fmod(dEnd - dStart, kTurn);
    while (dEnd > dStart + 6.283285307) dEnd -= kTurn;
    while (dEnd < dStart - kTurn - 0.0001) dEnd += kTurn;
    if (dStart < 0) dStart += kTurn;
    if (dEnd < 0) dEnd += kTurn;
    // An arc from 6.109 to 0.175 (350 to 10 degrees) now ends at 6.458, and equal angles become a
    // full turn.
    if (dEnd <= dStart) dEnd += kTurn;
}

// Step in radians for a curve of the given circumference.
double StepFor(double s, double dCircumference, double dSmallest) {
    // With s = 0.35 the base step is 0.035. A circumference of 10 doubles it to 0.07, 60 leaves it
    // as it is, and 1000 cuts it to about 0.027.
    double d = s / 10.0;
    if (dCircumference < 60)
        d *= 2.2 - 0.02 * dCircumference;
    else if (dCircumference > 60)
        d *= 1.0153 - 0.000255 * dCircumference;
    // The factor falls below zero for circumferences near 4000 and beyond, and Sweep would never
    // reach its end with a step of zero or less.
    if (!(d >= dSmallest)) d = dSmallest;
    return d;
}

// Compares the ends of the whole polyline, including vertices that were there before the latest
// curve. It only sets the flag and keeps the repeated end vertex.
void MarkClosedWhenMeeting(DxfPolyline& poly) {
    if (poly.aVerts.size() < 2) return;
    const DxfPoint& a = poly.aVerts.front();
    const DxfPoint& b = poly.aVerts.back();
    if (std::hypot(a.x - b.x, a.y - b.y) < 0.01) poly.bClosed = true;
}

template <typename Emit>
void Sweep(double dStart, double dEnd, double dStep, Emit&& emit) {
    emit(dStart);
    for (int k = 1;; ++k) {
        // Multiplying instead of adding up keeps rounding errors from growing along the curve.
        const double t = dStart + k * dStep;
        if (!(t < dEnd)) break;
        emit(t);
    }
    emit(dEnd);
}

}  // namespace

void FlattenArc(DxfPolyline& poly, double cx, double cy, double r, double dStart, double dEnd, double s, bool bCcw,
                double dStepRadius) {
    // Values that are not finite leave poly untouched.
    if (!Finite({cx, cy, r, dStart, dEnd, s, dStepRadius})) return;
    NormaliseAngles(dStart, dEnd);
    const double dStep = StepFor(s, 2 * kPi * std::fabs(dStepRadius), 0.009);
    // The parameter rises in both directions; a clockwise arc only flips the sign of the sine.
    const double sy = bCcw ? 1.0 : -1.0;
    Sweep(dStart, dEnd, dStep,
          [&](double t) { poly.aVerts.push_back({cx + r * std::cos(t), cy + sy * r * std::sin(t)}); });
    MarkClosedWhenMeeting(poly);
}

void FlattenEllipse(DxfPolyline& poly, double cx, double cy, double mx, double my, double dRatio, double dStart,
                    double dEnd, double s, bool bCcw, double dStepScale) {
    if (!Finite({cx, cy, mx, my, dRatio, dStart, dEnd, s, dStepScale})) return;
    const double a = std::hypot(mx, my);
    // The sign of b carries the direction, so the sweep itself is the same for a mirrored ellipse.
    const double b = a * dRatio * (bCcw ? 1.0 : -1.0);
    const double phi = std::atan2(my, mx);
    const double cp = std::cos(phi), sp = std::sin(phi);
    NormaliseAngles(dStart, dEnd);
    const double dStep = StepFor(s, 2 * kPi * a * std::fabs(dStepScale), 0.01);
    Sweep(dStart, dEnd, dStep, [&](double t) {
        const double ct = std::cos(t), st = std::sin(t);
        poly.aVerts.push_back({cx + a * ct * cp - b * st * sp, cy + a * ct * sp + b * st * cp});
    });
    MarkClosedWhenMeeting(poly);
}

DxfPolyline FlattenBulgePolyline(const std::vector<DxfVertex>& aVerts, bool bClosed, double dStepScale) {
    DxfPolyline poly;
    poly.bClosed = bClosed;
    const size_t n = aVerts.size();
    for (size_t i = 0; i < n; ++i) {
        const DxfVertex& v = aVerts[i];
        const bool bLast = i + 1 == n;
        // The last vertex of an open polyline has no next vertex to curve towards, so its bulge is
        // ignored.
        const double bulge = (bLast && !bClosed) || n < 2 ? 0.0 : v.bulge;
        // A bulge that vanishes at 1e-11 is a straight side.
        if (!(std::fabs(bulge) >= 1e-11) || !std::isfinite(bulge)) {
            poly.aVerts.push_back({v.x, v.y});
            continue;
        }
        const DxfVertex& w = aVerts[bLast ? 0 : i + 1];
        const double dx = w.x - v.x, dy = w.y - v.y;
        const double c = std::hypot(dx, dy);
        // Coincident vertices have no chord direction, and the centre below divides by c.
        if (!(c > 0) || !std::isfinite(c)) {
            poly.aVerts.push_back({v.x, v.y});
            continue;
        }
        // For a bulge of 0.4142 from (0, 0) to (10, 0), theta is a quarter turn, r is 7.07 and d
        // is 5, which puts the centre at (5, 5), left of the chord. Above a bulge of 1 the tangent
        // turns negative and moves the centre to the other side.
        const double theta = 4.0 * std::atan(std::fabs(bulge));
        const double r = c / (2.0 * std::sin(theta / 2.0));
        const double d = (c / 2.0) / std::tan(theta / 2.0);
        const double side = bulge > 0 ? 1.0 : -1.0;
        const double ccx = (v.x + w.x) / 2.0 - side * d * dy / c;
        const double ccy = (v.y + w.y) / 2.0 + side * d * dx / c;
        const double a0 = std::atan2(v.y - ccy, v.x - ccx);
        const double a1 = std::atan2(w.y - ccy, w.x - ccx);
        const bool bWasClosed = poly.bClosed;
        // FlattenArc measures clockwise angles clockwise, hence the negated angles in the second
        // call. Each arc adds both of its ends, so a joint with the next side can appear twice.
        if (bulge > 0)
            FlattenArc(poly, ccx, ccy, r, a0, a1, kDxfAngularStep, true, r * dStepScale);
        else
            FlattenArc(poly, ccx, ccy, r, -a0, -a1, kDxfAngularStep, false, r * dStepScale);
        poly.bClosed = poly.bClosed || bWasClosed;
        // An arc that ends at the last vertex completes the polyline.
        if (i + 2 == n && !bClosed) break;
    }
    return poly;
}

DxfLineStyle FindLineType(const DxfDrawing& drawing, const std::string& strName) {
    DxfLineStyle style;
    const auto it = drawing.mapLineTypes.find(DxfKey(strName));
    if (it == drawing.mapLineTypes.end()) return style;
    const DxfLineType& lt = it->second;
    if (lt.nElements < 2 || lt.bComplex || lt.aDashes.size() < 2) return style;
    style.aDashes = lt.aDashes;
    style.dTotal = std::fabs(lt.dTotal);
    // Without a usable total the pattern length is the sum of its parts: 5, -2, 0, -2 gives 9.
    if (!(style.dTotal > 0)) {
        style.dTotal = 0;
        for (double d : lt.aDashes) style.dTotal += std::fabs(d);
    }
    style.bDashed = style.dTotal > 0 && std::isfinite(style.dTotal);
    return style;
}

std::vector<DxfDashPiece> DashPolyline(const DxfPolyline& poly, const DxfLineStyle& style) {
    std::vector<DxfDashPiece> pieces;
    if (!style.bDashed || poly.aVerts.size() < 2) return pieces;
    std::vector<DxfPoint> pts = poly.aVerts;
    if (poly.bClosed) pts.push_back(pts.front());
    double L = 0;
    for (size_t i = 1; i < pts.size(); ++i) L += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    const double P = style.dTotal;
    const double fn = std::floor(L / P);
    const size_t k = style.aDashes.size();
    // A line shorter than one pattern gives no pieces, and the limit bounds the memory a tiny
    // pattern on a long line could take.
    if (!(fn >= 1) || fn * static_cast<double>(k) > 200000) return pieces;
    const size_t n = static_cast<size_t>(fn);
    const double d0 = style.aDashes[0];
    // With L = 25 and the pattern 6, -4, n is 2 and dEdge is (25 - 20 + 6) / 2 = 5.5. The elements
    // 5.5, 4, 6, 4, 5.5 then add up to 25.
    const double dEdge = (L - fn * P + std::fabs(d0)) / 2.0;

    // Walking cursor along the polyline.
    size_t seg = 1;  // segment from pts[seg - 1] to pts[seg]
    double along = 0;  // distance into that segment
    auto segLen = [&](size_t i) { return std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y); };
    auto pointAt = [&](size_t i, double t) {
        const double len = segLen(i);
        // Also keeps zero-length segments, such as repeated joints, from dividing by zero.
        if (len <= 0 || t >= len) return pts[i];
        const double f = t / len;
        return DxfPoint{pts[i - 1].x + (pts[i].x - pts[i - 1].x) * f, pts[i - 1].y + (pts[i].y - pts[i - 1].y) * f};
    };
    auto walk = [&](double len, bool bDraw) {
        while (seg < pts.size()) {
            const double left = segLen(seg) - along;
            const DxfPoint a = pointAt(seg, along);
            if (len < left) {
                along += len;
                if (bDraw && len > 0) {
                    const DxfPoint b = pointAt(seg, along);
                    pieces.push_back({false, a.x, a.y, b.x, b.y});
                }
                return;
            }
            // A dash that runs round a corner becomes one piece per segment, and the rest of its
            // length carries on into the next.
            if (bDraw && left > 0) pieces.push_back({false, a.x, a.y, pts[seg].x, pts[seg].y});
            len -= left;
            ++seg;
            along = 0;
        }
    };
    // A dot is placed at the cursor before walking; its length is non-zero only for the edge
    // elements of a pattern that starts with a dot.
    auto element = [&](double value, double len) {
        if (value == 0) {
            if (seg < pts.size()) {
                const DxfPoint a = pointAt(seg, along);
                pieces.push_back({true, a.x, a.y, a.x, a.y});
            }
            walk(len, false);
        } else {
            walk(len, value > 0);
        }
    };
    element(d0, dEdge);
    // The first edge element stands in for the first dash of the first repetition, so this round
    // starts at element 1.
    for (size_t j = 1; j < k; ++j) element(style.aDashes[j], std::fabs(style.aDashes[j]));
    for (size_t rep = 1; rep < n; ++rep)
        for (size_t j = 0; j < k; ++j) element(style.aDashes[j], std::fabs(style.aDashes[j]));
    element(d0, dEdge);
    return pieces;
}
