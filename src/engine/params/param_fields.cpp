#include "engine/params/param_fields.h"

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>

#include "layout/number_text.h"

namespace {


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

constexpr std::array<ParamField, 13> kFields = {
    ParamField::kMethod,    ParamField::kSweep,      ParamField::kPrecision, ParamField::kOutlineSpeed,
    ParamField::kCarveSpeed, ParamField::kSpeed,     ParamField::kIncline,   ParamField::kDepthMost,
    ParamField::kDepthLeast, ParamField::kRepair,    ParamField::kHitPoint,  ParamField::kHitTime,
    ParamField::kHitRange,
};

constexpr std::array<const char*, 13> kKeys = {
    "method", "sweep", "precision", "outlineSpeed", "carveSpeed", "speed", "incline",
    "depthMost", "depthLeast", "repair", "hitPoint", "hitTime", "hitRange",
};

}  // namespace

Converted<uint16_t> ConvertPrecision(std::string_view text, ParamUse use) {
    const uint16_t nMin = use == ParamUse::kPicture ? 1 : 0;
    return Limit<uint16_t>(ParseNumber<int>(text), nMin, static_cast<uint16_t>(kPrecisionMax));
}

Converted<float> ConvertSpeed(std::string_view text) {
    const double v = FieldReal(text);
    if (v < 0.0) return {0.0f, true};
    return ToFloat(v);
}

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

FieldStore StoreParamField(ParamRecord& rec, ParamField field, std::string_view text, ParamUse use) {
    bool bClamped = false;
    auto put = [&bClamped](auto& dst, auto conv) {
        dst = conv.value;
        bClamped = conv.bClamped;
    };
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
    case ParamField::kHitTime: put(rec.fHitTime, ConvertDecimal(text)); break;
    case ParamField::kHitRange: put(rec.fHitRange, ConvertDecimal(text)); break;
    }
    return bClamped ? FieldStore::kClamped : FieldStore::kStored;
}

std::string FormatParamField(const ParamRecord& rec, ParamField field) {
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
    }
    return {};
}

