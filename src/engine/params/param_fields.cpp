#include "engine/params/param_fields.h"

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The C locale, so that a decimal point is always '.', whatever the program's locale.
locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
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

constexpr std::array<ParamField, 19> kFields = {
    ParamField::kMethod,    ParamField::kSweep,      ParamField::kPrecision, ParamField::kOutlineSpeed,
    ParamField::kCarveSpeed, ParamField::kSpeed,     ParamField::kIncline,   ParamField::kDepthMost,
    ParamField::kDepthLeast, ParamField::kRepair,    ParamField::kHitPoint,  ParamField::kHitTime,
    ParamField::kHitRange,  ParamField::kPower,      ParamField::kMinPower,  ParamField::kPasses,
    ParamField::kPassDepth, ParamField::kAirAssist,  ParamField::kPowerMode,
};

constexpr std::array<const char*, 19> kKeys = {
    "method", "sweep", "precision", "outlineSpeed", "carveSpeed", "speed", "incline",
    "depthMost", "depthLeast", "repair", "hitPoint", "hitTime", "hitRange",
    "power", "minPower", "passes", "passDepth", "airAssist", "powerMode",
};

// v in hundredths; values just below a hundredth in binary count as it.
double ToHundredths(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

int TextToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1) {
            n = static_cast<long long>(INT_MAX) + 1;  // saturated; later digits cannot grow it
        }
    }
    if (bNegative) return n > INT_MAX ? INT_MIN : static_cast<int>(-n);
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

double TextToDouble(std::string_view text) {
    const std::string s(text);
    const locale_t loc = CLocale();
    double v = loc != static_cast<locale_t>(nullptr) ? strtod_l(s.c_str(), nullptr, loc) : std::strtod(s.c_str(), nullptr);
    if (std::isnan(v)) return 0.0;
    if (v == 0.0) return 0.0;  // also a negative zero
    return v;
}

Converted<uint16_t> ConvertPrecision(std::string_view text, ParamUse use) {
    const uint16_t nMin = use == ParamUse::kPicture ? 1 : 0;
    return Limit<uint16_t>(TextToInt(text), nMin, static_cast<uint16_t>(kPrecisionMax));
}

Converted<float> ConvertSpeed(std::string_view text) {
    const double v = TextToDouble(text);
    if (v < 0.0) return {0.0f, true};
    return ToFloat(v);
}

Converted<float> ConvertIncline(std::string_view text) {
    return Limit<float>(TextToDouble(text), 0.0f, kInclineMax);
}

Converted<uint16_t> ConvertDepth(std::string_view text) {
    double d = TextToDouble(text) * 100.0;
    // A decimal typed with two places is often just below its hundredths in binary
    // (0.29 x 100 = 28.999999999999996): such a value counts as the whole number.
    const double r = std::round(d);
    if (std::fabs(d - r) <= 1e-9 * std::fmax(1.0, std::fabs(d))) d = r;
    return Limit<uint16_t>(std::trunc(d), 0, static_cast<uint16_t>(kDepthMax));
}

Converted<float> ConvertRepair(std::string_view text) {
    return Limit<float>(TextToDouble(text), -kRepairLimit, kRepairLimit);
}

Converted<float> ConvertDecimal(std::string_view text) { return ToFloat(TextToDouble(text)); }

Converted<uint8_t> ConvertSweep(std::string_view text) {
    return Limit<uint8_t>(TextToInt(text), 0, static_cast<uint8_t>(kSweepDirections - 1));
}

Converted<uint32_t> ConvertHitPoint(std::string_view text) {
    const int n = TextToInt(text);
    return {n != 0 ? 1u : 0u, n != 0 && n != 1};
}

Converted<double> ConvertPercent(std::string_view text, double dMax) {
    const Converted<double> c = Limit<double>(TextToDouble(text), 0.0, dMax);
    return {ToHundredths(c.value), c.bClamped};
}

Converted<int> ConvertPasses(std::string_view text) { return Limit<int>(TextToInt(text), kPassesMin, kPassesMax); }

Converted<double> ConvertPassDepth(std::string_view text) {
    const Converted<double> c = Limit<double>(TextToDouble(text), 0.0, kPassDepthMax);
    return {ToHundredths(c.value), c.bClamped};
}

Converted<int> ConvertPowerMode(std::string_view text) { return Limit<int>(TextToInt(text), 0, 1); }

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
    switch (field) {
    case ParamField::kMethod: {
        const int n = TextToInt(text);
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
    case ParamField::kHitTime: put(rec.fHitTime, ConvertDecimal(text)); break;
    case ParamField::kHitRange: put(rec.fHitRange, ConvertDecimal(text)); break;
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
    }
    return bClamped ? FieldStore::kClamped : FieldStore::kStored;
}

std::string FormatParamField(const ParamRecord& rec, const RecordExtras& extras, ParamField field) {
    const LaserFields& laser = extras.laser;
    switch (field) {
    case ParamField::kMethod: return std::to_string(rec.nMethod);
    case ParamField::kSweep: return std::to_string(rec.nSweep);
    case ParamField::kPrecision: return std::to_string(rec.nPrecision);
    case ParamField::kOutlineSpeed: return FormatFixed(rec.fOutlineSpeed, 3);
    case ParamField::kCarveSpeed: return FormatFixed(rec.fCarveSpeed, 3);
    case ParamField::kSpeed: return FormatFixed(rec.fSpeed, 3);
    case ParamField::kIncline: return FormatFixed(rec.fIncline, 3);
    case ParamField::kDepthMost: return FormatFixed(rec.nDepthMost * 0.01, 2);
    case ParamField::kDepthLeast: return FormatFixed(rec.nDepthLeast * 0.01, 2);
    case ParamField::kRepair: return FormatFixed(rec.fRepair, 3);
    case ParamField::kHitPoint: return std::to_string(rec.bHitPoint);
    case ParamField::kHitTime: return FormatFixed(rec.fHitTime, 3);
    case ParamField::kHitRange: return FormatFixed(rec.fHitRange, 3);
    case ParamField::kPower: return FormatFixed(laser.Power(), 2);
    case ParamField::kMinPower: return FormatFixed(laser.MinPower(), 2);
    case ParamField::kPasses: return std::to_string(laser.Passes());
    case ParamField::kPassDepth: return FormatFixed(laser.PassDepth(), 2);
    case ParamField::kAirAssist: return laser.AirAssist() ? "1" : "0";
    case ParamField::kPowerMode: return std::to_string(static_cast<int>(laser.Mode()));
    }
    return {};
}

std::string FormatFixed(double v, int nPlaces) {
    char buf[400];  // room for the largest double
    std::snprintf(buf, sizeof buf, "%.*f", nPlaces, v);
    return buf;
}
