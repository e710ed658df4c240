#include "engine/formats/dxf/dxf_colors.h"

#include <array>
#include <cmath>

#include "engine/model/pen_color.h"

namespace {

// Numbers 10..249 run through 24 hues 15 degrees apart, ten numbers a hue: five
// values, each at full and at half saturation.
constexpr std::array<int, 5> kValues = {255, 204, 153, 127, 76};
// Numbers 250..255: greys from dark to white.
constexpr std::array<int, 6> kGreys = {51, 91, 132, 173, 214, 255};

uint32_t Rgb(int r, int g, int b) {
    return MakeColor(static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b));
}

uint32_t HueColor(int n) {
    const int nBand = n / 10 - 1;  // a band of 15 degrees for each ten
    const double dHue = nBand * 15.0;  // degrees
    const int nLevel = (n % 10) / 2;
    const bool bHalf = (n % 10) % 2 == 1;
    const double v = kValues[static_cast<size_t>(nLevel)];
    const double lo = bHalf ? v / 2.0 : 0.0;
    // The colour wheel at dHue between the value v and the lowest channel lo.
    const double h = dHue / 60.0;
    const int nSector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double rise = lo + (v - lo) * f, fall = v - (v - lo) * f;
    double r = v, g = lo, b = lo;
    switch (nSector) {
    case 0: r = v, g = rise, b = lo; break;
    case 1: r = fall, g = v, b = lo; break;
    case 2: r = lo, g = v, b = rise; break;
    case 3: r = lo, g = fall, b = v; break;
    case 4: r = rise, g = lo, b = v; break;
    default: r = v, g = lo, b = fall; break;
    }
    return Rgb(static_cast<int>(std::lround(r)), static_cast<int>(std::lround(g)), static_cast<int>(std::lround(b)));
}

}  // namespace

uint32_t DxfColorNumberRgb(int n) {
    switch (n) {
    case 1: return Rgb(255, 0, 0);
    case 2: return Rgb(255, 255, 0);
    case 3: return Rgb(0, 255, 0);
    case 4: return Rgb(0, 255, 255);
    case 5: return Rgb(0, 0, 255);
    case 6: return Rgb(255, 0, 255);
    case 8: return Rgb(128, 128, 128);
    case 9: return Rgb(192, 192, 192);
    default: break;
    }
    if (n >= 10 && n <= 249) return HueColor(n);
    if (n >= 250 && n <= 255) {
        const int g = kGreys[static_cast<size_t>(n - 250)];
        return Rgb(g, g, g);
    }
    return Rgb(0, 0, 0);
}

int DxfColorNumberOfPen(int nPen) {
    if (nPen == 8) return 7;
    if (nPen >= 2 && nPen <= 256) return nPen - 1;
    return -1;
}
