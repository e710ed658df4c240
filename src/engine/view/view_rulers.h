// The view's rulers and its real-size zoom: where the millimetre ticks of the top and
// left rulers fall, how they are labelled, and which zoom shows a drawing at its real
// size on the screen. The window only draws what these rules give.
#pragma once

#include <string>
#include <vector>

#include "engine/view/canvas.h"

class CViewModel;
struct ViewPort;

// One axis of the view in millimetres: the drawing's millimetre at client pixel 0 and
// the client pixels per millimetre.
struct RulerScale {
    double dMmAtZero = 0.0;
    double dPixelsPerMm = 0.0;
};

// The scales of the top (x) and left (y) rulers for the model scrolled to vp; false for
// a document without a drawing or a resolution.
bool ViewRulerScales(const CViewModel& model, const ViewPort& vp, RulerScale* pX, RulerScale* pY);

enum class TickKind { kMinor, kMiddle, kLabelled };

struct RulerTick {
    int nPixel = 0;        // client pixel along the ruler
    TickKind kind = TickKind::kMinor;
    std::string strLabel;  // millimetres, locale-free ("-20", "2.5"); labelled ticks only
};

// Labelled ticks at least kRulerLabelGap pixels apart, stepped 1, 2, 5 x 10^n mm; minor
// ticks between them at least kRulerMinorGap pixels apart.
constexpr double kRulerLabelGap = 60.0;
constexpr double kRulerMinorGap = 5.0;
// The millimetres between labelled ticks at nPixelsPerMm.
double RulerLabelStep(double dPixelsPerMm);
// The millimetres between minor ticks for that labelled step.
double RulerMinorStep(double dLabelStep, double dPixelsPerMm);
// The ticks of a ruler nLength pixels long; none for a scale without pixels.
std::vector<RulerTick> RulerTicks(const RulerScale& scale, int nLength);

// Logical pixels per real inch of a screen: its physical resolution over its device
// pixel ratio when that is plausible (40..1200), else its logical resolution, else 96.
double ScreenPixelsPerInch(double dPhysicalDpi, double dDevicePixelRatio, double dLogicalDpi);

// The model zoom (logical pixels per drawing unit) that shows a drawing of dUnitsPerInch
// at its real size on a screen of dScreenPpi; 0 when either is not positive.
double RealSizeZoom(double dUnitsPerInch, double dScreenPpi);

// The zoom as a percentage of real size (100 = real size); without a resolution the
// zoom itself in percent.
double RealSizePercent(double dZoom, double dUnitsPerInch, double dScreenPpi);
