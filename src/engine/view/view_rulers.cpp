#include "engine/view/view_rulers.h"

#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_measure.h"
#include "engine/view/view_model.h"
#include "layout/number_text.h"

namespace {

constexpr int kMaxTicks = 4000;  // a ruler never draws more, whatever the scale

// The millimetre value of a tick as the ruler writes it: whole millimetres without
// decimals, smaller steps with as many as they need (at most three).
std::string TickLabel(double dMm, double dStep) {
    int nPlaces = 0;
    for (double s = dStep; nPlaces < 3 && s < 0.999; s *= 10.0) ++nPlaces;
    if (std::fabs(dMm) < dStep / 2.0) dMm = 0.0;  // no "-0"
    return FormatNumber(dMm, nPlaces);
}

}  // namespace

bool ViewRulerScales(const CViewModel& model, const ViewPort& vp, RulerScale* pX, RulerScale* pY) {
    CDPoint origin, one;
    if (!PointerInMillimetres(model, CanvasPoint{0, 0}, vp, &origin) ||
        !PointerInMillimetres(model, CanvasPoint{1, 1}, vp, &one))
        return false;
    const double dPx = 1.0 / (one.x - origin.x);
    if (!std::isfinite(dPx) || !(dPx > 0.0)) return false;
    *pX = RulerScale{origin.x, dPx};
    *pY = RulerScale{origin.y, 1.0 / (one.y - origin.y)};
    return true;
}

double RulerLabelStep(double dPixelsPerMm) {
    if (!(dPixelsPerMm > 0.0) || !std::isfinite(dPixelsPerMm)) return 0.0;
    double dDecade = std::pow(10.0, std::floor(std::log10(kRulerLabelGap / dPixelsPerMm)));
    for (;;) {
        for (double f : {1.0, 2.0, 5.0})
            if (f * dDecade * dPixelsPerMm >= kRulerLabelGap * (1.0 - 1e-9)) return f * dDecade;
        dDecade *= 10.0;
    }
}

double RulerMinorStep(double dLabelStep, double dPixelsPerMm) {
    // Tenths of a 1 or 2 step, fifths or halves otherwise, whichever leaves room.
    for (double d : {10.0, 5.0, 4.0, 2.0}) {
        const double dStep = dLabelStep / d;
        if (dStep * dPixelsPerMm >= kRulerMinorGap) return dStep;
    }
    return dLabelStep;
}

std::vector<RulerTick> RulerTicks(const RulerScale& scale, int nLength) {
    std::vector<RulerTick> ticks;
    const double dLabel = RulerLabelStep(scale.dPixelsPerMm);
    if (!(dLabel > 0.0) || nLength <= 0 || !std::isfinite(scale.dMmAtZero)) return ticks;
    const double dMinor = RulerMinorStep(dLabel, scale.dPixelsPerMm);
    const double dPerLabel = std::round(dLabel / dMinor);
    const double dEnd = scale.dMmAtZero + nLength / scale.dPixelsPerMm;
    for (double i = std::ceil(scale.dMmAtZero / dMinor); i * dMinor <= dEnd && ticks.size() < kMaxTicks; ++i) {
        const double dMm = i * dMinor;
        RulerTick t;
        t.nPixel = static_cast<int>(std::lround((dMm - scale.dMmAtZero) * scale.dPixelsPerMm));
        const double dInLabel = std::fmod(i, dPerLabel);
        if (dInLabel == 0.0) {
            t.kind = TickKind::kLabelled;
            t.strLabel = TickLabel(dMm, dLabel);
        } else if (std::fmod(dPerLabel, 2.0) == 0.0 && std::fabs(dInLabel) == dPerLabel / 2.0) {
            t.kind = TickKind::kMiddle;
        }
        ticks.push_back(std::move(t));
    }
    return ticks;
}

double ScreenPixelsPerInch(double dPhysicalDpi, double dDevicePixelRatio, double dLogicalDpi) {
    constexpr double kMin = 40.0, kMax = 1200.0, kDefault = 96.0;
    const double dRatio = dDevicePixelRatio > 0.0 ? dDevicePixelRatio : 1.0;
    const double dPhysical = dPhysicalDpi / dRatio;
    if (std::isfinite(dPhysical) && dPhysical >= kMin && dPhysical <= kMax) return dPhysical;
    if (std::isfinite(dLogicalDpi) && dLogicalDpi >= kMin && dLogicalDpi <= kMax) return dLogicalDpi;
    return kDefault;
}

double RealSizeZoom(double dUnitsPerInch, double dScreenPpi) {
    if (!(dUnitsPerInch > 0.0) || !(dScreenPpi > 0.0)) return 0.0;
    return dScreenPpi / dUnitsPerInch;
}

double RealSizePercent(double dZoom, double dUnitsPerInch, double dScreenPpi) {
    const double dReal = RealSizeZoom(dUnitsPerInch, dScreenPpi);
    return dReal > 0.0 ? dZoom / dReal * 100.0 : dZoom * 100.0;
}
