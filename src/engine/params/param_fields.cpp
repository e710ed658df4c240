#include "engine/params/param_fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "layout/number_text.h"

#include "engine/job/image_modes.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_image.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }


// A decimal field's text as a number; a negative zero counts as zero.
double FieldReal(std::string_view text) {
    const double v = ParseNumber<double>(text);
    return v == 0.0 ? 0.0 : v;
}

// A double narrowed to the float range; bClamped when it was beyond it.
Converted<float> ToFloat(double v) {
    if (v > FLT_MAX) return {FLT_MAX, true};
    if (v < -FLT_MAX) return {-FLT_MAX, true};
    return {static_cast<float>(v), false};
}

// v limited to lo..hi.
template <typename T>
Converted<T> Limit(double v, T lo, T hi) {
    if (v < lo) return {lo, true};
    if (v > hi) return {hi, true};
    return {static_cast<T>(v), false};
}

constexpr std::array<ParamField, 33> kFields = {
    ParamField::kMethod,    ParamField::kSweep,      ParamField::kPrecision, ParamField::kOutlineSpeed,
    ParamField::kCarveSpeed, ParamField::kSpeed,     ParamField::kIncline,   ParamField::kDepthMost,
    ParamField::kDepthLeast, ParamField::kRepair,    ParamField::kHitPoint,  ParamField::kHitTime,
    ParamField::kHitRange,  ParamField::kPower,      ParamField::kMinPower,  ParamField::kPasses,
    ParamField::kPassDepth, ParamField::kAirAssist,  ParamField::kPowerMode,
    ParamField::kImageMode, ParamField::kThreshold, ParamField::kBrightness, ParamField::kContrast,
    ParamField::kGamma, ParamField::kInvert, ParamField::kPowerCurve, ParamField::kHalftoneCells,
    ParamField::kHalftoneAngle, ParamField::kImageWidth, ParamField::kImageHeight, ParamField::kLineInterval,
    ParamField::kOverscan, ParamField::kScanOffset,
};

constexpr std::array<const char*, 33> kKeys = {
    "method", "sweep", "precision", "outlineSpeed", "carveSpeed", "speed", "incline",
    "depthMost", "depthLeast", "repair", "hitPoint", "hitTime", "hitRange",
    "power", "minPower", "passes", "passDepth", "airAssist", "powerMode",
    "imageMode", "threshold", "brightness", "contrast", "gamma", "invert", "powerCurve", "halftoneCells",
    "halftoneAngle", "imageWidth", "imageHeight", "lineInterval", "overscan", "scanOffset",
};

// A plain decimal number without the locale: digits with one optional point and sign,
// blanks around it; nothing for anything else (no "nan", no exponent, no hex).
std::optional<double> PlainDecimal(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if ((c < '0' || c > '9') && c != '.' && c != '-') return std::nullopt;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v == 0.0 ? 0.0 : v;
}

bool IsBlankText(std::string_view text) {
    for (char c : text)
        if (!IsBlank(c)) return false;
    return true;
}

// Stores an image field's text; false when the text is refused.
bool StoreImageField(ImageFields& f, ParamField field, std::string_view text, bool& bClamped) {
    const bool bClear = IsBlankText(text);
    const std::optional<double> d = PlainDecimal(text);
    const auto decimal = [&](std::optional<double>& dst, double lo, double hi, double scale) {
        if (bClear) return dst.reset(), true;
        if (!d) return false;
        const double v = std::clamp(*d, lo, hi);
        bClamped = v != *d;
        dst = std::round(v * scale) / scale;
        return true;
    };
    const auto positive = [&](std::optional<double>& dst, double hi, bool bRefuseAbove) {
        if (bClear) return dst.reset(), true;
        if (!d || !(*d > 0.0) || (bRefuseAbove && *d > hi)) return false;
        const double v = std::min(*d, hi);
        bClamped = v != *d;
        dst = std::round(v * 1000.0) / 1000.0;
        return dst > 0.0;
    };
    switch (field) {
    case ParamField::kImageMode: {
        if (bClear) return f.mode.reset(), true;
        ImageMode mode = ImageMode::kThreshold;
        std::string_view t = text;
        while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
        while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
        if (!ParseImageMode(t, &mode)) return false;
        f.mode = mode;
        return true;
    }
    case ParamField::kThreshold: {
        if (bClear) return f.threshold.reset(), true;
        if (!d || *d != std::trunc(*d)) return false;
        f.threshold = static_cast<int>(std::clamp(*d, 0.0, 255.0));
        bClamped = *f.threshold != *d;
        return true;
    }
    case ParamField::kBrightness: return decimal(f.brightness, -kToneLimit, kToneLimit, 100.0);
    case ParamField::kContrast: return decimal(f.contrast, -kToneLimit, kToneLimit, 100.0);
    case ParamField::kGamma: return positive(f.gamma, kGammaMax, false) && (f.gamma = std::max(*f.gamma, kGammaMin), true);
    case ParamField::kInvert: {
        if (bClear) return f.invert.reset(), true;
        if (!d) return false;
        f.invert = *d != 0.0;
        bClamped = *d != 0.0 && *d != 1.0;
        return true;
    }
    case ParamField::kPowerCurve: {
        if (bClear) return f.powerCurve.reset(), true;
        PowerCurve curve;
        if (!ParsePowerCurve(text, &curve)) return false;
        f.powerCurve = PowerCurveText(curve);
        return true;
    }
    case ParamField::kHalftoneCells: return positive(f.halftoneCells, kHalftoneCellsMax, false);
    case ParamField::kHalftoneAngle: return decimal(f.halftoneAngle, -360.0, 360.0, 100.0);
    case ParamField::kImageWidth: return positive(f.width, kImageSizeMax, true);
    case ParamField::kImageHeight: return positive(f.height, kImageSizeMax, true);
    case ParamField::kLineInterval: {
        std::string_view t = text;
        while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
        if (t.size() > 3 && (t.substr(t.size() - 3) == "lpi" || t.substr(t.size() - 3) == "LPI")) {
            const std::optional<double> lpi = PlainDecimal(t.substr(0, t.size() - 3));
            if (!lpi || !(*lpi > 0.0)) return false;
            const double mm = std::min(25.4 / *lpi, kLineIntervalMax);
            bClamped = mm != 25.4 / *lpi;
            f.lineInterval = std::round(mm * 1e6) / 1e6;
            return *f.lineInterval > 0.0;
        }
        return positive(f.lineInterval, kLineIntervalMax, false);
    }
    case ParamField::kOverscan:
        if (d && *d < 0.0) return false;
        return decimal(f.overscan, 0.0, kOverscanMax, 100.0);
    case ParamField::kScanOffset: return decimal(f.scanOffset, -kScanOffsetLimit, kScanOffsetLimit, 1000.0);
    default: return false;
    }
}

// v in hundredths; values just below a hundredth in binary count as it.
double ToHundredths(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

Converted<uint16_t> ConvertPrecision(std::string_view text, ParamUse use) {
    const uint16_t nMin = use == ParamUse::kPicture ? 1 : 0;
    return Limit<uint16_t>(ParseNumber<int>(text), nMin, static_cast<uint16_t>(kPrecisionMax));
}

Converted<float> ConvertSpeed(std::string_view text) {
    const double v = FieldReal(text);
    if (v < 0.0) return {0.0f, true};
    if (v == 0.0) return {0.0f, false};
    const float f = ToFloat(v).value;  // compared as stored, so that "0.001" is the limit itself
    if (f < kSpeedMin) return {kSpeedMin, true};
    if (f > kSpeedMax) return {kSpeedMax, true};
    return {f, false};
}

Converted<float> ConvertHitTime(std::string_view text) { return Limit<float>(FieldReal(text), 0.0f, kHitTimeMax); }

Converted<float> ConvertHitRange(std::string_view text) { return Limit<float>(FieldReal(text), 0.0f, kHitRangeMax); }

Converted<float> ConvertIncline(std::string_view text) {
    return Limit<float>(FieldReal(text), 0.0f, kInclineMax);
}

Converted<uint16_t> ConvertDepth(std::string_view text) {
    double d = FieldReal(text) * 100.0;
    // A decimal typed with two places is often just below its hundredths in binary
    // (0.29 x 100 = 28.999999999999996): such a value counts as the whole number.
    const double r = std::round(d);
    if (std::fabs(d - r) <= 1e-9 * std::fmax(1.0, std::fabs(d))) d = r;
    return Limit<uint16_t>(std::trunc(d), 0, static_cast<uint16_t>(kDepthMax));
}

Converted<float> ConvertRepair(std::string_view text) {
    return Limit<float>(FieldReal(text), -kRepairLimit, kRepairLimit);
}

Converted<float> ConvertDecimal(std::string_view text) { return ToFloat(FieldReal(text)); }

Converted<uint8_t> ConvertSweep(std::string_view text) {
    return Limit<uint8_t>(ParseNumber<int>(text), 0, static_cast<uint8_t>(kSweepDirections - 1));
}

Converted<uint32_t> ConvertHitPoint(std::string_view text) {
    const int n = ParseNumber<int>(text);
    return {n != 0 ? 1u : 0u, n != 0 && n != 1};
}

Converted<double> ConvertPercent(std::string_view text, double dMax) {
    const Converted<double> c = Limit<double>(FieldReal(text), 0.0, dMax);
    return {ToHundredths(c.value), c.bClamped};
}

Converted<int> ConvertPasses(std::string_view text) { return Limit<int>(ParseNumber<int>(text), kPassesMin, kPassesMax); }

Converted<double> ConvertPassDepth(std::string_view text) {
    const Converted<double> c = Limit<double>(FieldReal(text), 0.0, kPassDepthMax);
    return {ToHundredths(c.value), c.bClamped};
}

Converted<int> ConvertPowerMode(std::string_view text) { return Limit<int>(ParseNumber<int>(text), 0, 1); }

float LimitRepair(float fRepair) {
    if (std::isnan(fRepair)) return 0.0f;
    if (fRepair < -kRepairLimit) return -kRepairLimit;
    if (fRepair > kRepairLimit) return kRepairLimit;
    return fRepair;
}

uint16_t LimitDepthWord(uint16_t nDepth) {
    const int16_t n = static_cast<int16_t>(nDepth);
    if (n < 0) return 0;
    if (n > kDepthMax) return kDepthMax;
    return static_cast<uint16_t>(n);
}

namespace {

// f limited to lo..hi, NaN to 0; true when it changed.
bool LimitFloat(float& f, float lo, float hi) {
    const float before = f;
    if (std::isnan(f)) f = 0.0f;
    else if (f < lo) f = lo;
    else if (f > hi) f = hi;
    return std::bit_cast<uint32_t>(before) != std::bit_cast<uint32_t>(f);
}

// A speed: 0, or kSpeedMin..kSpeedMax.
bool LimitSpeed(float& f) {
    if (f == 0.0f || std::isnan(f) || f < 0.0f) {
        const bool changed = !(f == 0.0f) || std::signbit(f);
        f = 0.0f;
        return changed;
    }
    return LimitFloat(f, kSpeedMin, kSpeedMax);
}

template <typename T>
bool LimitWhole(T& n, T hi) {
    if (n <= hi) return false;
    n = hi;
    return true;
}

}  // namespace

bool LimitParamRecord(ParamRecord& rec, ParamUse use) {
    bool changed = false;
    if (use == ParamUse::kPen) changed |= LimitWhole<uint16_t>(rec.nPrecision, static_cast<uint16_t>(kPrecisionMax));
    changed |= LimitWhole<uint8_t>(rec.nSweep, static_cast<uint8_t>(kSweepDirections - 1));
    changed |= LimitSpeed(rec.fOutlineSpeed);
    changed |= LimitSpeed(rec.fCarveSpeed);
    changed |= LimitSpeed(rec.fSpeed);
    changed |= LimitFloat(rec.fIncline, 0.0f, kInclineMax);
    changed |= LimitFloat(rec.fRepair, -kRepairLimit, kRepairLimit);
    changed |= LimitFloat(rec.fHitTime, 0.0f, kHitTimeMax);
    changed |= LimitFloat(rec.fHitRange, 0.0f, kHitRangeMax);
    const uint16_t most = LimitDepthWord(rec.nDepthMost), least = LimitDepthWord(rec.nDepthLeast);
    changed |= most != rec.nDepthMost || least != rec.nDepthLeast;
    rec.nDepthMost = most;
    rec.nDepthLeast = least;
    return changed;
}

bool IsMethodCode(int nMethod, ParamUse use) {
    const WorkMethod method = MethodOf(nMethod);
    if (use == ParamUse::kPen) return method == WorkMethod::kPenNoOutput || IsOutline(method) || IsSweep(method);
    return method == WorkMethod::kPictureOutline || method == WorkMethod::kPictureTowardLine || IsCarve(method);
}

const char* ParamFieldKey(ParamField field) {
    const auto i = static_cast<size_t>(field);
    return i < kKeys.size() ? kKeys[i] : "";
}

std::optional<ParamField> FindParamField(std::string_view key) {
    for (size_t i = 0; i < kKeys.size(); ++i) {
        if (key == kKeys[i]) return kFields[i];
    }
    return std::nullopt;
}

std::span<const ParamField> AllParamFields() { return kFields; }

bool IsRecordExtraField(ParamField field) { return static_cast<int>(field) >= static_cast<int>(ParamField::kPower); }

bool IsImageField(ParamField field) { return static_cast<int>(field) >= static_cast<int>(ParamField::kImageMode); }

bool IsTextField(ParamField field) {
    return field == ParamField::kImageMode || field == ParamField::kPowerCurve || field == ParamField::kLineInterval;
}

std::string RefusedImageFieldText(ParamField field) {
    switch (field) {
    case ParamField::kImageMode: return IText(kImageSegment, kTextBadImageMode);
    case ParamField::kThreshold: return IText(kImageSegment, kTextBadThreshold);
    case ParamField::kBrightness:
    case ParamField::kContrast: return IText(kImageSegment, kTextBadBrightness);
    case ParamField::kGamma: return IText(kImageSegment, kTextBadGamma);
    case ParamField::kPowerCurve: return IText(kImageSegment, kTextBadPowerCurve);
    case ParamField::kHalftoneCells: return IText(kImageSegment, kTextBadHalftoneCells);
    case ParamField::kImageWidth:
    case ParamField::kImageHeight: return IText(kImageSegment, kTextBadImageSize);
    case ParamField::kLineInterval: return IText(kImageSegment, kTextBadLineInterval);
    case ParamField::kOverscan: return IText(kImageSegment, kTextBadOverscan);
    case ParamField::kScanOffset: return IText(kImageSegment, kTextBadScanOffset);
    default: return IText(kImageSegment, kTextBadNumber);
    }
}

FieldStore StoreParamField(ParamRecord& rec, ParamField field, std::string_view text, ParamUse use) {
    if (IsRecordExtraField(field)) return FieldStore::kRefused;
    RecordExtras unused;
    return StoreParamField(rec, unused, field, text, use);
}

std::string FormatParamField(const ParamRecord& rec, ParamField field) {
    return FormatParamField(rec, RecordExtras(), field);
}

FieldStore StoreParamField(ParamRecord& rec, RecordExtras& extras, ParamField field, std::string_view text,
                           ParamUse use) {
    bool bClamped = false;
    auto put = [&bClamped](auto& dst, auto conv) {
        dst = conv.value;
        bClamped = conv.bClamped;
    };
    LaserFields& laser = extras.laser;
    if (IsImageField(field))
        return !StoreImageField(extras.image, field, text, bClamped) ? FieldStore::kRefused
               : bClamped                                            ? FieldStore::kClamped
                                                                     : FieldStore::kStored;
    switch (field) {
    case ParamField::kMethod: {
        const int n = ParseNumber<int>(text);
        if (!IsMethodCode(n, use)) return FieldStore::kRefused;
        rec.nMethod = static_cast<uint8_t>(n);
        break;
    }
    case ParamField::kSweep: put(rec.nSweep, ConvertSweep(text)); break;
    case ParamField::kPrecision: put(rec.nPrecision, ConvertPrecision(text, use)); break;
    case ParamField::kOutlineSpeed: put(rec.fOutlineSpeed, ConvertSpeed(text)); break;
    case ParamField::kCarveSpeed: put(rec.fCarveSpeed, ConvertSpeed(text)); break;
    case ParamField::kSpeed: put(rec.fSpeed, ConvertSpeed(text)); break;
    case ParamField::kIncline: put(rec.fIncline, ConvertIncline(text)); break;
    case ParamField::kDepthMost: put(rec.nDepthMost, ConvertDepth(text)); break;
    case ParamField::kDepthLeast: put(rec.nDepthLeast, ConvertDepth(text)); break;
    case ParamField::kRepair: put(rec.fRepair, ConvertRepair(text)); break;
    case ParamField::kHitPoint: put(rec.bHitPoint, ConvertHitPoint(text)); break;
    case ParamField::kHitTime: put(rec.fHitTime, ConvertHitTime(text)); break;
    case ParamField::kHitRange: put(rec.fHitRange, ConvertHitRange(text)); break;
    case ParamField::kPower:
        put(laser.power, ConvertPercent(text, kPowerMax));
        if (laser.minPower && *laser.minPower > *laser.power) laser.minPower = laser.power;
        break;
    case ParamField::kMinPower: put(laser.minPower, ConvertPercent(text, laser.Power())); break;
    case ParamField::kPasses: put(laser.passes, ConvertPasses(text)); break;
    case ParamField::kPassDepth: put(laser.passDepth, ConvertPassDepth(text)); break;
    case ParamField::kAirAssist: {
        const Converted<uint32_t> c = ConvertHitPoint(text);
        laser.airAssist = c.value != 0;
        bClamped = c.bClamped;
        break;
    }
    case ParamField::kPowerMode: {
        const Converted<int> c = ConvertPowerMode(text);
        laser.powerMode = static_cast<PowerMode>(c.value);
        bClamped = c.bClamped;
        break;
    }
    default: break;  // the image fields, stored above
    }
    return bClamped ? FieldStore::kClamped : FieldStore::kStored;
}

std::string FormatParamField(const ParamRecord& rec, const RecordExtras& extras, ParamField field) {
    const LaserFields& laser = extras.laser;
    const ImageFields& image = extras.image;
    const auto opt = [](const std::optional<double>& v, int nPlaces) { return v ? FormatNumber(*v, nPlaces) : std::string(); };
    switch (field) {
    case ParamField::kImageMode: return ImageModeName(image.Mode());
    case ParamField::kThreshold: return std::to_string(image.threshold.value_or(kDefaultThreshold));
    case ParamField::kBrightness: return FormatNumber(image.brightness.value_or(0.0), 2);
    case ParamField::kContrast: return FormatNumber(image.contrast.value_or(0.0), 2);
    case ParamField::kGamma: return FormatNumber(image.gamma.value_or(1.0), 2);
    case ParamField::kInvert: return image.invert.value_or(false) ? "1" : "0";
    case ParamField::kPowerCurve: return image.powerCurve.value_or(std::string());
    case ParamField::kHalftoneCells: return FormatNumber(image.halftoneCells.value_or(kDefaultHalftoneCells), 2);
    case ParamField::kHalftoneAngle: return FormatNumber(image.halftoneAngle.value_or(kDefaultHalftoneAngle), 2);
    case ParamField::kImageWidth: return opt(image.width, 3);
    case ParamField::kImageHeight: return opt(image.height, 3);
    case ParamField::kLineInterval: return opt(image.lineInterval, 4);
    case ParamField::kOverscan: return FormatNumber(image.overscan.value_or(0.0), 2);
    case ParamField::kScanOffset: return FormatNumber(image.scanOffset.value_or(0.0), 3);
    default: break;
    }
    switch (field) {
    case ParamField::kMethod: return std::to_string(rec.nMethod);
    case ParamField::kSweep: return std::to_string(rec.nSweep);
    case ParamField::kPrecision: return std::to_string(rec.nPrecision);
    case ParamField::kOutlineSpeed: return FormatNumber(rec.fOutlineSpeed, 3);
    case ParamField::kCarveSpeed: return FormatNumber(rec.fCarveSpeed, 3);
    case ParamField::kSpeed: return FormatNumber(rec.fSpeed, 3);
    case ParamField::kIncline: return FormatNumber(rec.fIncline, 3);
    case ParamField::kDepthMost: return FormatNumber(rec.nDepthMost * 0.01, 2);
    case ParamField::kDepthLeast: return FormatNumber(rec.nDepthLeast * 0.01, 2);
    case ParamField::kRepair: return FormatNumber(rec.fRepair, 3);
    case ParamField::kHitPoint: return std::to_string(rec.bHitPoint);
    case ParamField::kHitTime: return FormatNumber(rec.fHitTime, 3);
    case ParamField::kHitRange: return FormatNumber(rec.fHitRange, 3);
    case ParamField::kPower: return FormatNumber(laser.Power(), 2);
    case ParamField::kMinPower: return FormatNumber(laser.MinPower(), 2);
    case ParamField::kPasses: return std::to_string(laser.Passes());
    case ParamField::kPassDepth: return FormatNumber(laser.PassDepth(), 2);
    case ParamField::kAirAssist: return laser.AirAssist() ? "1" : "0";
    case ParamField::kPowerMode: return std::to_string(static_cast<int>(laser.Mode()));
    default: break;  // the image fields, written above
    }
    return {};
}

namespace {
bool IsControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }
}  // namespace

bool HasControlBytes(std::string_view text) { return std::any_of(text.begin(), text.end(), IsControlByte); }

std::string WithoutControlBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (!IsControlByte(c)) out += c;
    return out;
}
