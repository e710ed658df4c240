#include "engine/job/image_modes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numbers>

#include <unistd.h>

#include <charconv>

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_image.h"

namespace {

uint64_t g_nMemoryLimit = 0;  // 0: the machine's own

// The memory a picture may take: half of the machine's physical memory.
uint64_t UsableMemoryBytes() {
    if (g_nMemoryLimit != 0) return g_nMemoryLimit;
    const long nPages = ::sysconf(_SC_PHYS_PAGES);
    const long nPage = ::sysconf(_SC_PAGESIZE);
    if (nPages <= 0 || nPage <= 0) return uint64_t{1} << 32;
    return static_cast<uint64_t>(nPages) / 2 * static_cast<uint64_t>(nPage);
}

// A plain decimal number (no locale, no exponent, no "nan").
bool ReadDecimal(std::string_view s, double* pValue) {
    if (s.empty()) return false;
    for (char ch : s)
        if ((ch < '0' || ch > '9') && ch != '.' && ch != '-' && ch != '+') return false;
    if (s.front() == '+') s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *pValue, std::chars_format::fixed);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(*pValue);
}

// The shortest text that reads back as v.
std::string WriteDecimal(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

constexpr const char* kModeNames[kImageModeCount] = {"threshold", "grayscale", "floyd",   "jarvis",  "stucki",
                                                    "atkinson",  "sierra",    "ordered", "halftone"};

constexpr double kLargestSizeMm = 10000.0;           // ten metres: beyond any machine
constexpr int64_t kLargestGrid = int64_t{1} << 31;  // pixels of a resampled grid

uint8_t ClampByte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(std::lround(v));
}

// Bayer's 8 x 8 index matrix.
constexpr uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// The fraction of a square cell [-1, 1]^2 covered by a centred round dot of radius r.
double DotArea(double r) {
    if (r <= 0.0) return 0.0;
    if (r <= 1.0) return std::numbers::pi * r * r / 4.0;
    if (r >= std::numbers::sqrt2) return 1.0;
    return std::sqrt(r * r - 1.0) + r * r * (std::numbers::pi / 4.0 - std::acos(1.0 / r));
}

// Rounds a / d to the nearest whole number (halves away from zero) for d > 0.
template <int D>
inline int RoundDiv(int a) {
    // An offset keeps the division unsigned, so that it is a multiply and a shift.
    constexpr unsigned kOffset = 1u << 20;  // errors stay far below this many divisors
    return static_cast<int>((static_cast<unsigned>(a + D / 2) + kOffset * D) / D) - static_cast<int>(kOffset);
}

// Error diffusion with the kernel's taps known at compile time: errors accumulate in
// three rows of whole numbers in units of 1/D of a level, a pixel reads its
// accumulated error rounded to the nearest level, and every row runs the other way
// from the one before (kernel mirrored).
template <int D, int NTaps>
struct Diffuser {
    int dx[NTaps];
    int dy[NTaps];
    int w[NTaps];
};

template <int D, int NTaps>
bool Diffuse(Picture& pic, const Diffuser<D, NTaps>& k, StopFlag pStop) {
    const int32_t w = pic.nWidth;
    const int32_t h = pic.nHeight;
    constexpr int kPad = 2;
    const size_t nRow = static_cast<size_t>(w) + 2 * kPad;
    std::unique_ptr<int[]> acc(new (std::nothrow) int[3 * nRow]);
    if (!acc) return false;
    std::fill(acc.get(), acc.get() + 3 * nRow, 0);
    int* rows[3] = {acc.get(), acc.get() + nRow, acc.get() + 2 * nRow};
    for (int32_t y = 0; y < h; ++y) {
        if ((y & 63) == 0 && IsStopped(pStop)) return false;
        uint8_t* p = pic.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        int* r0 = rows[0] + kPad;
        int* r1 = rows[1] + kPad;
        int* r2 = rows[2] + kPad;
        int* rr[3] = {r0, r1, r2};
        const auto pixel = [&](int32_t x, int dir) {
            const int v = p[x] + RoundDiv<D>(r0[x]);
            const int out = ((127 - v) >> 31) & 255;  // a mask, not a branch
            p[x] = static_cast<uint8_t>(out);
            const int e = v - out;
            for (int t = 0; t < NTaps; ++t) rr[k.dy[t]][x + dir * k.dx[t]] += e * k.w[t];
        };
        if ((y & 1) == 0) {
            for (int32_t x = 0; x < w; ++x) pixel(x, 1);
        } else {
            for (int32_t x = w - 1; x >= 0; --x) pixel(x, -1);
        }
        // The rows move up: the next row's accumulator becomes the current one.
        int* pDone = rows[0];
        rows[0] = rows[1];
        rows[1] = rows[2];
        rows[2] = pDone;
        std::fill(pDone, pDone + nRow, 0);
    }
    return true;
}

// Floyd-Steinberg row by row with the errors of the row itself and of the row below
// carried in registers, which makes it several times faster than the general filter.
// Gives exactly what Diffuse gives with kFloydDiffuser.
template <int Dir>
void FloydRow(uint8_t* p, const int* cur, int* next, int32_t w) {
    int carry = 0;  // 7 e of the pixel before
    int nPrev = 0;  // what next[x - Dir] has had so far
    int nCur = 0;   // what next[x] has had so far
    int32_t x = Dir > 0 ? 0 : w - 1;
    for (int32_t i = 0; i < w; ++i, x += Dir) {
        // The level with its error, rounded: (16 p + acc + 8) >> 4; the carry to the next
        // pixel is worked out beside the choice, which keeps the chain from pixel to
        // pixel short.
        // The choice is a mask, not a branch: dots are what a branch predictor
        // cannot guess.
        const int s = 16 * p[x] + cur[x] + 8 + carry;
        const int v = s >> 4;
        const int white = (2047 - s) >> 31;  // all ones where v is 128 or more
        p[x] = static_cast<uint8_t>(white & 255);
        const int e = v - (white & 255);
        carry = 7 * v - (white & (7 * 255));
        next[x - Dir] = nPrev + 3 * e;
        nPrev = nCur + 5 * e;
        nCur = e;
    }
    next[x - Dir] = nPrev;  // the last pixel's own
}

bool FloydSteinberg(Picture& pic, StopFlag pStop) {
    const int32_t w = pic.nWidth;
    constexpr int kPad = 2;
    const size_t nRow = static_cast<size_t>(w) + 2 * kPad;
    std::unique_ptr<int[]> acc(new (std::nothrow) int[2 * nRow]);
    if (!acc) return false;
    std::fill(acc.get(), acc.get() + 2 * nRow, 0);
    int* cur = acc.get() + kPad;
    int* next = acc.get() + nRow + kPad;
    for (int32_t y = 0; y < pic.nHeight; ++y) {
        if ((y & 63) == 0 && IsStopped(pStop)) return false;
        uint8_t* p = pic.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        if ((y & 1) == 0) FloydRow<1>(p, cur, next, w);
        else FloydRow<-1>(p, cur, next, w);
        std::swap(cur, next);
        std::fill(next - kPad, next - kPad + nRow, 0);
    }
    return true;
}

constexpr Diffuser<16, 4> kFloydDiffuser{{1, -1, 0, 1}, {0, 1, 1, 1}, {7, 3, 5, 1}};
constexpr Diffuser<48, 12> kJarvisDiffuser{{1, 2, -2, -1, 0, 1, 2, -2, -1, 0, 1, 2},
                                           {0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2},
                                           {7, 5, 3, 5, 7, 5, 3, 1, 3, 5, 3, 1}};
constexpr Diffuser<42, 12> kStuckiDiffuser{{1, 2, -2, -1, 0, 1, 2, -2, -1, 0, 1, 2},
                                           {0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2},
                                           {8, 4, 2, 4, 8, 4, 2, 1, 2, 4, 2, 1}};
// Atkinson passes on six eighths of the error.
constexpr Diffuser<8, 6> kAtkinsonDiffuser{{1, 2, -1, 0, 1, 0}, {0, 0, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 1}};
constexpr Diffuser<32, 10> kSierraDiffuser{{1, 2, -2, -1, 0, 1, 2, -1, 0, 1},
                                           {0, 0, 1, 1, 1, 1, 1, 2, 2, 2},
                                           {5, 3, 2, 4, 5, 4, 2, 2, 3, 2}};

// Atkinson's filter passes on three quarters of the error, which pushes dark tones to
// black and light ones to white. This table, measured once on flat patches, gives the
// grey whose Atkinson dots burn the share of a patch each grey's darkness asks for.
const std::array<uint8_t, 256>& AtkinsonToneTable() {
    static const std::array<uint8_t, 256> table = [] {
        constexpr int32_t kSide = 64;
        std::array<double, 256> burned{};  // burned share of a flat patch of each grey
        for (int g = 0; g < 256; ++g) {
            Picture p;
            p.nWidth = p.nHeight = kSide;
            p.pixels.assign(static_cast<size_t>(kSide) * kSide, static_cast<uint8_t>(g));
            Diffuse(p, kAtkinsonDiffuser, nullptr);
            burned[static_cast<size_t>(g)] =
                static_cast<double>(std::count(p.pixels.begin(), p.pixels.end(), uint8_t{0})) / (kSide * kSide);
        }
        std::array<uint8_t, 256> t{};
        for (int g = 0; g < 256; ++g) {
            const double dWant = (255.0 - g) / 255.0;
            int best = g;
            double dBest = 2.0;
            for (int c = 0; c < 256; ++c) {
                const double d = std::fabs(burned[static_cast<size_t>(c)] - dWant);
                if (d < dBest - 1e-12 || (std::fabs(d - dBest) <= 1e-12 && std::abs(c - g) < std::abs(best - g))) {
                    dBest = d;
                    best = c;
                }
            }
            t[static_cast<size_t>(g)] = static_cast<uint8_t>(best);
        }
        return t;
    }();
    return table;
}

template <int D, int NTaps>
DiffusionKernel KernelFrom(const Diffuser<D, NTaps>& k) {
    DiffusionKernel out{D, {}};
    for (int t = 0; t < NTaps; ++t)
        out.taps.push_back({static_cast<int8_t>(k.dx[t]), static_cast<int8_t>(k.dy[t]), static_cast<int16_t>(k.w[t])});
    return out;
}

void Ordered(Picture& pic) {
    for (int32_t y = 0; y < pic.nHeight; ++y) {
        uint8_t* p = pic.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pic.nWidth);
        const uint8_t* m = kBayer8[y & 7];
        for (int32_t x = 0; x < pic.nWidth; ++x) p[x] = p[x] < 4 * m[x & 7] + 2 ? 0 : 255;
    }
}

// Round dots on a screen turned by the angle: a pixel is burned when the darkness
// around it is above the share of the cell covered by a dot reaching it, so that a
// cell's burned share follows its darkness.
bool Halftone(Picture& pic, double dCell, double dAngleDeg, StopFlag pStop) {
    const double a = dAngleDeg * std::numbers::pi / 180.0;
    const double c = std::cos(a) / dCell, s = std::sin(a) / dCell;
    for (int32_t y = 0; y < pic.nHeight; ++y) {
        if ((y & 63) == 0 && IsStopped(pStop)) return false;
        uint8_t* p = pic.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pic.nWidth);
        const double py = y + 0.5;
        for (int32_t x = 0; x < pic.nWidth; ++x) {
            const double px = x + 0.5;
            const double u = px * c + py * s, v = py * c - px * s;
            const double fu = 2.0 * (u - std::floor(u)) - 1.0, fv = 2.0 * (v - std::floor(v)) - 1.0;
            const double dDark = (255.0 - p[x]) / 255.0;
            p[x] = dDark > DotArea(std::sqrt(fu * fu + fv * fv)) ? 0 : 255;
        }
    }
    return true;
}

// Weights of one axis of a resampling: for each destination pixel the first source
// pixel and the weights (sum 1 << 14) of the source pixels from there.
struct AxisWeights {
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<int32_t> offset;   // into weights
    std::vector<int32_t> weights;
};
constexpr int kWeightBits = 14;

AxisWeights MakeAxisWeights(int32_t nSrc, int32_t nDst) {
    AxisWeights aw;
    aw.first.resize(static_cast<size_t>(nDst));
    aw.count.resize(static_cast<size_t>(nDst));
    aw.offset.resize(static_cast<size_t>(nDst));
    const double scale = static_cast<double>(nSrc) / nDst;
    std::vector<double> tmp;
    for (int32_t i = 0; i < nDst; ++i) {
        tmp.clear();
        int32_t first = 0;
        if (nDst < nSrc) {  // area average: the destination pixel covers [i, i + 1) x scale
            const double a = i * scale, b = (i + 1) * scale;
            first = static_cast<int32_t>(std::floor(a));
            const int32_t last = std::min(nSrc - 1, static_cast<int32_t>(std::ceil(b)) - 1);
            for (int32_t j = first; j <= last; ++j) tmp.push_back(std::min<double>(b, j + 1) - std::max<double>(a, j));
        } else {  // bilinear between the two nearest pixel centres
            const double pos = std::clamp((i + 0.5) * scale - 0.5, 0.0, static_cast<double>(nSrc - 1));
            first = std::min(static_cast<int32_t>(pos), nSrc - 1);
            const double f = pos - first;
            tmp.push_back(1.0 - f);
            if (first + 1 < nSrc) tmp.push_back(f);
        }
        double sum = 0.0;
        for (double t : tmp) sum += t;
        aw.first[static_cast<size_t>(i)] = first;
        aw.count[static_cast<size_t>(i)] = static_cast<int32_t>(tmp.size());
        aw.offset[static_cast<size_t>(i)] = static_cast<int32_t>(aw.weights.size());
        int32_t given = 0;
        for (size_t j = 0; j < tmp.size(); ++j) {
            const int32_t q = j + 1 == tmp.size() ? (1 << kWeightBits) - given
                                                  : static_cast<int32_t>(std::lround(tmp[j] / sum * (1 << kWeightBits)));
            aw.weights.push_back(q);
            given += q;
        }
    }
    return aw;
}

}  // namespace

const char* ImageModeName(ImageMode mode) {
    const int n = static_cast<int>(mode);
    return n >= 0 && n < kImageModeCount ? kModeNames[n] : "threshold";
}

bool ParseImageMode(std::string_view text, ImageMode* pMode) {
    for (int i = 0; i < kImageModeCount; ++i) {
        const std::string_view name = kModeNames[i];
        if (name.size() != text.size()) continue;
        bool bSame = true;
        for (size_t j = 0; j < name.size() && bSame; ++j)
            bSame = name[j] == (text[j] >= 'A' && text[j] <= 'Z' ? static_cast<char>(text[j] - 'A' + 'a') : text[j]);
        if (bSame) {
            *pMode = static_cast<ImageMode>(i);
            return true;
        }
    }
    return false;
}

bool IsDotMode(ImageMode mode) { return mode != ImageMode::kThreshold && mode != ImageMode::kGrayscale; }

bool IsErrorDiffusion(ImageMode mode) {
    return mode == ImageMode::kFloyd || mode == ImageMode::kJarvis || mode == ImageMode::kStucki ||
           mode == ImageMode::kAtkinson || mode == ImageMode::kSierra;
}

std::string ImageProblemText(ImageProblem problem) {
    switch (problem) {
        case ImageProblem::kNone: return {};
        case ImageProblem::kLineInterval: return IText(kImageSegment, kTextBadLineInterval);
        case ImageProblem::kSize: return IText(kImageSegment, kTextBadImageSize);
        case ImageProblem::kGridTooLarge: return IText(kImageSegment, kTextGridTooLarge);
        case ImageProblem::kOutOfMemory: return IText(kImageSegment, kTextGridNoMemory);
        case ImageProblem::kGamma: return IText(kImageSegment, kTextBadGamma);
        case ImageProblem::kHalftoneCells: return IText(kImageSegment, kTextBadHalftoneCells);
        case ImageProblem::kPowerCurve: return IText(kImageSegment, kTextBadPowerCurve);
        case ImageProblem::kBrightness: return IText(kImageSegment, kTextBadBrightness);
        case ImageProblem::kThreshold: return IText(kImageSegment, kTextBadThreshold);
        case ImageProblem::kNoPicture: return IText(kImageSegment, kTextNoPicture);
        case ImageProblem::kOverscan: return IText(kImageSegment, kTextBadOverscan);
        case ImageProblem::kScanOffset: return IText(kImageSegment, kTextBadScanOffset);
    }
    return {};
}

std::array<uint8_t, 256> ToneTable(const ToneAdjust& adjust) {
    std::array<uint8_t, 256> t{};
    const double c = std::clamp(adjust.dContrast, -100.0, 100.0) / 100.0;
    const double slope = c >= 1.0 ? 1e9 : std::tan((c + 1.0) * std::numbers::pi / 4.0);
    const double g = adjust.dGamma > 0.0 ? adjust.dGamma : 1.0;
    for (int i = 0; i < 256; ++i) {
        if (adjust.IsIdentity()) {
            t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
            continue;
        }
        double x = i / 255.0 + adjust.dBrightness / 100.0;
        x = std::clamp(x, 0.0, 1.0);
        if (adjust.dContrast != 0.0) x = std::clamp((x - 0.5) * slope + 0.5, 0.0, 1.0);
        if (g != 1.0) x = std::pow(x, 1.0 / g);
        if (adjust.bInvert) x = 1.0 - x;
        t[static_cast<size_t>(i)] = ClampByte(x * 255.0);
    }
    return t;
}

double PowerCurve::At(double d) const {
    if (points.empty()) return std::clamp(d, 0.0, 100.0);
    if (d <= points.front().first) return points.front().second;
    if (d >= points.back().first) return points.back().second;
    for (size_t i = 1; i < points.size(); ++i) {
        if (d <= points[i].first) {
            const auto& [x0, y0] = points[i - 1];
            const auto& [x1, y1] = points[i];
            return y0 + (y1 - y0) * (d - x0) / (x1 - x0);
        }
    }
    return points.back().second;
}

bool ParsePowerCurve(std::string_view text, PowerCurve* pCurve) {
    PowerCurve curve;
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    };
    text = trim(text);
    if (text.empty()) {
        *pCurve = curve;
        return true;
    }
    constexpr size_t kMostPoints = 32;
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view item = trim(text.substr(0, comma));
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos) return false;
        double d = 0.0, p = 0.0;
        if (!ReadDecimal(trim(item.substr(0, colon)), &d) || !ReadDecimal(trim(item.substr(colon + 1)), &p))
            return false;
        if (!(d >= 0.0 && d <= 100.0 && p >= 0.0 && p <= 100.0)) return false;
        if (!curve.points.empty() && !(d > curve.points.back().first)) return false;
        curve.points.emplace_back(d, p);
        if (curve.points.size() > kMostPoints) return false;
        if (comma == std::string_view::npos) break;
        text = text.substr(comma + 1);
    }
    *pCurve = std::move(curve);
    return true;
}

std::string PowerCurveText(const PowerCurve& curve) {
    std::string out;
    for (const auto& [d, p] : curve.points) {
        if (!out.empty()) out += ',';
        out += WriteDecimal(d);
        out += ':';
        out += WriteDecimal(p);
    }
    return out;
}

std::array<uint16_t, 256> GreyPowerTable(const PowerCurve& curve, int nMinS, int nMaxS) {
    std::array<uint16_t, 256> t{};
    nMinS = std::clamp(nMinS, 0, 65535);
    nMaxS = std::clamp(nMaxS, nMinS, 65535);
    for (int g = 0; g < 256; ++g) {
        const double dDark = (255.0 - g) * 100.0 / 255.0;
        const double f = std::clamp(curve.At(dDark), 0.0, 100.0) / 100.0;
        t[static_cast<size_t>(g)] = static_cast<uint16_t>(std::lround(nMinS + (nMaxS - nMinS) * f));
    }
    return t;
}

void SetImageMemoryLimit(uint64_t nBytes) { g_nMemoryLimit = nBytes; }

ImageProblem CheckImageProcessing(const ImageProcessing& proc) {
    if (!(proc.adjust.dGamma > 0.0) || !std::isfinite(proc.adjust.dGamma) || proc.adjust.dGamma > 100.0)
        return ImageProblem::kGamma;
    if (!(std::fabs(proc.adjust.dBrightness) <= 100.0) || !(std::fabs(proc.adjust.dContrast) <= 100.0))
        return ImageProblem::kBrightness;
    if (proc.nThreshold < 0 || proc.nThreshold > 255) return ImageProblem::kThreshold;
    if (proc.mode == ImageMode::kHalftone &&
        (!(proc.dHalftoneCells > 0.0) || !std::isfinite(proc.dHalftoneCells) || !std::isfinite(proc.dHalftoneAngle)))
        return ImageProblem::kHalftoneCells;
    return ImageProblem::kNone;
}

ImageProblem PlanImageGrid(const ImageProcessing& proc, int64_t nSrcWidth, int64_t nSrcHeight, double dSrcPpmX,
                           double dSrcPpmY, ImageGrid* pGrid) {
    if (const ImageProblem p = CheckImageProcessing(proc); p != ImageProblem::kNone) return p;
    if (nSrcWidth <= 0 || nSrcHeight <= 0) return ImageProblem::kNoPicture;
    if (!(dSrcPpmX > 0.0)) dSrcPpmX = 40000.0;
    if (!(dSrcPpmY > 0.0)) dSrcPpmY = dSrcPpmX;
    const double dOwnW = static_cast<double>(nSrcWidth) * 1000.0 / dSrcPpmX;
    const double dOwnH = static_cast<double>(nSrcHeight) * 1000.0 / dSrcPpmY;
    double dW = proc.widthMm.value_or(0.0), dH = proc.heightMm.value_or(0.0);
    if (!proc.widthMm && !proc.heightMm) {
        dW = dOwnW;
        dH = dOwnH;
    } else if (!proc.widthMm) {
        dW = dH * dOwnW / dOwnH;  // aspect kept
    } else if (!proc.heightMm) {
        dH = dW * dOwnH / dOwnW;
    }
    if (!(dW > 0.0 && dH > 0.0) || !(dW <= kLargestSizeMm && dH <= kLargestSizeMm)) return ImageProblem::kSize;
    const double dLine = proc.lineMm.value_or(1000.0 / dSrcPpmY);
    if (!(dLine > 0.0) || !std::isfinite(dLine)) return ImageProblem::kLineInterval;
    const double dCols = std::round(dW / dLine), dRows = std::round(dH / dLine);
    if (dCols < 1.0 || dRows < 1.0) return ImageProblem::kSize;
    if (dCols * dRows > static_cast<double>(kLargestGrid) || dCols > 2e9 || dRows > 2e9)
        return ImageProblem::kGridTooLarge;
    const int64_t nCols = static_cast<int64_t>(dCols), nRows = static_cast<int64_t>(dRows);
    // The source copy, the resampled picture and its half-way pass at once.
    const uint64_t nNeed = static_cast<uint64_t>(nCols) * static_cast<uint64_t>(nRows) * 2 +
                           static_cast<uint64_t>(nCols) * static_cast<uint64_t>(nSrcHeight);
    if (nNeed > UsableMemoryBytes()) return ImageProblem::kOutOfMemory;
    if (proc.mode == ImageMode::kHalftone && 25.4 / proc.dHalftoneCells / dLine < 2.0)
        return ImageProblem::kHalftoneCells;
    pGrid->nWidth = nCols;
    pGrid->nHeight = nRows;
    pGrid->dLineMm = dLine;
    pGrid->dWidthMm = static_cast<double>(nCols) * dLine;
    pGrid->dHeightMm = static_cast<double>(nRows) * dLine;
    return ImageProblem::kNone;
}

bool ResampleGrey(const PictureRef& src, int32_t nWidth, int32_t nHeight, Picture* pOut, StopFlag pStop) {
    if (src.Empty() || nWidth <= 0 || nHeight <= 0) return false;
    Picture out;
    out.nWidth = nWidth;
    out.nHeight = nHeight;
    out.nPpmX = src.nPpmX;
    out.nPpmY = src.nPpmY;
    try {
        out.pixels.resize(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight));
        // Across first, into rows of the destination's width, then down.
        std::vector<uint8_t> across;
        const bool bSameX = nWidth == src.nWidth;
        if (!bSameX) across.resize(static_cast<size_t>(nWidth) * static_cast<size_t>(src.nHeight));
        const AxisWeights ax = MakeAxisWeights(src.nWidth, nWidth);
        for (int32_t y = 0; !bSameX && y < src.nHeight; ++y) {
            if ((y & 255) == 0 && IsStopped(pStop)) return false;
            const uint8_t* s = src.pTop + static_cast<ptrdiff_t>(y) * src.nStride;
            uint8_t* d = across.data() + static_cast<size_t>(y) * static_cast<size_t>(nWidth);
            for (int32_t i = 0; i < nWidth; ++i) {
                const int32_t* wt = ax.weights.data() + ax.offset[static_cast<size_t>(i)];
                const uint8_t* sp = s + ax.first[static_cast<size_t>(i)];
                int32_t sum = 1 << (kWeightBits - 1);
                for (int32_t j = 0; j < ax.count[static_cast<size_t>(i)]; ++j) sum += wt[j] * sp[j];
                d[i] = static_cast<uint8_t>(sum >> kWeightBits);
            }
        }
        const auto rowOf = [&](int32_t y) {
            return bSameX ? src.pTop + static_cast<ptrdiff_t>(y) * src.nStride
                          : across.data() + static_cast<size_t>(y) * static_cast<size_t>(nWidth);
        };
        if (nHeight == src.nHeight) {
            for (int32_t y = 0; y < nHeight; ++y)
                std::memcpy(out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(nWidth), rowOf(y),
                            static_cast<size_t>(nWidth));
        } else {
            const AxisWeights ay = MakeAxisWeights(src.nHeight, nHeight);
            std::vector<int32_t> sum(static_cast<size_t>(nWidth));
            for (int32_t i = 0; i < nHeight; ++i) {
                if ((i & 255) == 0 && IsStopped(pStop)) return false;
                std::fill(sum.begin(), sum.end(), 1 << (kWeightBits - 1));
                const int32_t* wt = ay.weights.data() + ay.offset[static_cast<size_t>(i)];
                for (int32_t j = 0; j < ay.count[static_cast<size_t>(i)]; ++j) {
                    const uint8_t* r = rowOf(ay.first[static_cast<size_t>(i)] + j);
                    const int32_t wj = wt[j];
                    for (int32_t x = 0; x < nWidth; ++x) sum[static_cast<size_t>(x)] += wj * r[x];
                }
                uint8_t* d = out.pixels.data() + static_cast<size_t>(i) * static_cast<size_t>(nWidth);
                for (int32_t x = 0; x < nWidth; ++x) d[x] = static_cast<uint8_t>(sum[static_cast<size_t>(x)] >> kWeightBits);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    *pOut = std::move(out);
    return true;
}

void ApplyTable(Picture& pic, const std::array<uint8_t, 256>& table) {
    for (uint8_t& v : pic.pixels) v = table[v];
}

const DiffusionKernel& KernelOf(ImageMode mode) {
    static const DiffusionKernel kNone{1, {}};
    static const DiffusionKernel kFloyd = KernelFrom(kFloydDiffuser);
    static const DiffusionKernel kJarvis = KernelFrom(kJarvisDiffuser);
    static const DiffusionKernel kStucki = KernelFrom(kStuckiDiffuser);
    static const DiffusionKernel kAtkinson = KernelFrom(kAtkinsonDiffuser);
    static const DiffusionKernel kSierra = KernelFrom(kSierraDiffuser);
    switch (mode) {
        case ImageMode::kFloyd: return kFloyd;
        case ImageMode::kJarvis: return kJarvis;
        case ImageMode::kStucki: return kStucki;
        case ImageMode::kAtkinson: return kAtkinson;
        case ImageMode::kSierra: return kSierra;
        default: return kNone;
    }
}

bool DiffuseError(Picture& pic, ImageMode mode, StopFlag pStop) {
    switch (mode) {
        case ImageMode::kFloyd: return Diffuse(pic, kFloydDiffuser, pStop);
        case ImageMode::kJarvis: return Diffuse(pic, kJarvisDiffuser, pStop);
        case ImageMode::kStucki: return Diffuse(pic, kStuckiDiffuser, pStop);
        case ImageMode::kAtkinson: return Diffuse(pic, kAtkinsonDiffuser, pStop);
        case ImageMode::kSierra: return Diffuse(pic, kSierraDiffuser, pStop);
        default: return false;
    }
}

bool ApplyImageMode(Picture& pic, ImageMode mode, int nThreshold, double dCellPixels, double dAngleDeg, StopFlag pStop) {
    if (pic.Empty()) return true;
    switch (mode) {
        case ImageMode::kThreshold:
            for (uint8_t& v : pic.pixels) v = v < nThreshold ? 0 : 255;
            return true;
        case ImageMode::kGrayscale: return true;
        case ImageMode::kFloyd: return FloydSteinberg(pic, pStop);
        case ImageMode::kJarvis: return Diffuse(pic, kJarvisDiffuser, pStop);
        case ImageMode::kStucki: return Diffuse(pic, kStuckiDiffuser, pStop);
        case ImageMode::kAtkinson:
            ApplyTable(pic, AtkinsonToneTable());
            return Diffuse(pic, kAtkinsonDiffuser, pStop);
        case ImageMode::kSierra: return Diffuse(pic, kSierraDiffuser, pStop);
        case ImageMode::kOrdered: Ordered(pic); return true;
        case ImageMode::kHalftone: return Halftone(pic, std::max(dCellPixels, 1.0), dAngleDeg, pStop);
    }
    return true;
}

ImageProblem ProcessImage(const PictureRef& grey, const ImageProcessing& proc, Picture* pOut, ImageGrid* pGrid,
                          StopFlag pStop) {
    ImageGrid grid;
    if (grey.Empty()) return ImageProblem::kNoPicture;
    if (const ImageProblem p = PlanImageGrid(proc, grey.nWidth, grey.nHeight, grey.nPpmX, grey.nPpmY, &grid);
        p != ImageProblem::kNone)
        return p;
    Picture pic;
    if (!ResampleGrey(grey, static_cast<int32_t>(grid.nWidth), static_cast<int32_t>(grid.nHeight), &pic, pStop))
        return IsStopped(pStop) ? ImageProblem::kNone : ImageProblem::kOutOfMemory;
    const double dPpm = 1000.0 / grid.dLineMm;
    pic.nPpmX = pic.nPpmY = dPpm < 4e9 ? static_cast<uint32_t>(std::lround(dPpm)) : 0;
    if (!proc.adjust.IsIdentity()) ApplyTable(pic, ToneTable(proc.adjust));
    const double dCell = 25.4 / proc.dHalftoneCells / grid.dLineMm;
    if (!ApplyImageMode(pic, proc.mode, proc.nThreshold, dCell, proc.dHalftoneAngle, pStop) && !IsStopped(pStop))
        return ImageProblem::kOutOfMemory;
    *pOut = std::move(pic);
    if (pGrid != nullptr) *pGrid = grid;
    return ImageProblem::kNone;
}
