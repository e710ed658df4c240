// Conversions and limits of the engraving-parameter fields.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/params/param_fields.h"
#include "layout/number_text.h"

namespace {

struct StoreCase {
    ParamField field;
    ParamUse use;
    const char* pszText;
    double dStored;      // value read back from the record
    FieldStore result;
};
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << ParamFieldKey(c.field) << "=\"" << c.pszText << "\"";
}

double Read(const ParamRecord& r, const RecordExtras& e, ParamField f) {
    switch (f) {
    case ParamField::kMethod: return r.nMethod;
    case ParamField::kSweep: return r.nSweep;
    case ParamField::kPrecision: return r.nPrecision;
    case ParamField::kOutlineSpeed: return r.fOutlineSpeed;
    case ParamField::kCarveSpeed: return r.fCarveSpeed;
    case ParamField::kSpeed: return r.fSpeed;
    case ParamField::kIncline: return r.fIncline;
    case ParamField::kDepthMost: return r.nDepthMost;
    case ParamField::kDepthLeast: return r.nDepthLeast;
    case ParamField::kRepair: return r.fRepair;
    case ParamField::kHitPoint: return r.bHitPoint;
    case ParamField::kHitTime: return r.fHitTime;
    case ParamField::kHitRange: return r.fHitRange;
    case ParamField::kPower: return e.laser.power.value_or(-1);
    case ParamField::kMinPower: return e.laser.minPower.value_or(-1);
    case ParamField::kPasses: return e.laser.passes.value_or(-1);
    case ParamField::kPassDepth: return e.laser.passDepth.value_or(-1);
    case ParamField::kAirAssist: return e.laser.airAssist ? (*e.laser.airAssist ? 1 : 0) : -1;
    case ParamField::kPowerMode: return e.laser.powerMode ? static_cast<int>(*e.laser.powerMode) : -1;
    default: break;  // the image fields: image_fields_test.cpp
    }
    return -1;
}

class StoreField : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreField, ConvertsAndLimits) {
    const StoreCase& c = GetParam();
    ParamRecord rec;
    rec.nMethod = 7;  // a value no valid text gives, to see a refusal keep it
    RecordExtras extras;
    extras.laser.minPower = 20;  // limits a power set below it, and is limited by the power
    if (c.field == ParamField::kMinPower) extras.laser.power = 50;
    EXPECT_EQ(StoreParamField(rec, extras, c.field, c.pszText, c.use), c.result);
    const double v = Read(rec, extras, c.field);
    EXPECT_FALSE(std::isnan(v));
    EXPECT_FALSE(std::signbit(v) && v == 0.0) << "negative zero stored";
    EXPECT_FLOAT_EQ(static_cast<float>(v), static_cast<float>(c.dStored));
}

constexpr float kMaxF = 3.40282347e38f;
using F = ParamField;
using U = ParamUse;
using S = FieldStore;

INSTANTIATE_TEST_SUITE_P(
    ParamFields, StoreField,
    ::testing::Values(
        StoreCase{F::kPrecision, U::kPen, "3000", 2000, S::kClamped},
        StoreCase{F::kPrecision, U::kPen, "0", 0, S::kStored},
        StoreCase{F::kPrecision, U::kPen, "-7", 0, S::kClamped},
        StoreCase{F::kPrecision, U::kPicture, "0", 1, S::kClamped},
        StoreCase{F::kPrecision, U::kPicture, "5000", 2000, S::kClamped},
        StoreCase{F::kPrecision, U::kPicture, "  +600dpi", 600, S::kStored},
        StoreCase{F::kPrecision, U::kPicture, "99999999999999999999", 2000, S::kClamped},
        StoreCase{F::kPrecision, U::kPicture, "-99999999999999999999", 1, S::kClamped},
        StoreCase{F::kPrecision, U::kPen, "12.9", 12, S::kStored},
        StoreCase{F::kPrecision, U::kPen, "abc", 0, S::kStored},
        StoreCase{F::kPrecision, U::kPen, "", 0, S::kStored},
        StoreCase{F::kOutlineSpeed, U::kPen, "-5", 0, S::kClamped},
        StoreCase{F::kOutlineSpeed, U::kPen, "12.5", 12.5, S::kStored},
        StoreCase{F::kCarveSpeed, U::kPen, "1e309", kMaxF, S::kClamped},
        StoreCase{F::kCarveSpeed, U::kPen, "nan", 0, S::kStored},
        StoreCase{F::kSpeed, U::kPicture, "-0", 0, S::kStored},
        StoreCase{F::kSpeed, U::kPicture, "1.2.3", 1.2, S::kStored},
        StoreCase{F::kIncline, U::kPen, "-1", 0, S::kClamped},
        StoreCase{F::kIncline, U::kPen, "9", 4.0, S::kClamped},
        StoreCase{F::kIncline, U::kPicture, "7.5", 4.0, S::kClamped},
        StoreCase{F::kIncline, U::kPicture, "-inf", 0, S::kClamped},
        StoreCase{F::kIncline, U::kPicture, "2.25", 2.25, S::kStored},
        StoreCase{F::kDepthLeast, U::kPen, "12.345", 1234, S::kStored},
        StoreCase{F::kDepthLeast, U::kPen, "150", 10000, S::kClamped},
        StoreCase{F::kDepthLeast, U::kPen, "-2", 0, S::kClamped},
        StoreCase{F::kDepthMost, U::kPicture, "-3", 0, S::kClamped},
        StoreCase{F::kDepthMost, U::kPicture, "0.29", 29, S::kStored},
        StoreCase{F::kDepthMost, U::kPicture, "0.005", 0, S::kStored},
        StoreCase{F::kDepthMost, U::kPicture, "1e309", 10000, S::kClamped},
        StoreCase{F::kDepthMost, U::kPicture, "nan", 0, S::kStored},
        StoreCase{F::kRepair, U::kPen, "0.75", 0.6f, S::kClamped},
        StoreCase{F::kRepair, U::kPicture, "1", 0.6f, S::kClamped},
        StoreCase{F::kRepair, U::kPicture, "-2", -0.6f, S::kClamped},
        StoreCase{F::kRepair, U::kPicture, "-0.6", -0.6f, S::kStored},
        StoreCase{F::kRepair, U::kPicture, "-0", 0, S::kStored},
        StoreCase{F::kHitTime, U::kPen, "2.5ms", 2.5, S::kStored},
        StoreCase{F::kHitRange, U::kPen, "-1e309", -kMaxF, S::kClamped},
        StoreCase{F::kSweep, U::kPicture, "2", 2, S::kStored},
        StoreCase{F::kSweep, U::kPicture, "9", 3, S::kClamped},
        StoreCase{F::kHitPoint, U::kPen, "1", 1, S::kStored},
        StoreCase{F::kHitPoint, U::kPen, "5", 1, S::kClamped},
        StoreCase{F::kHitPoint, U::kPen, "no", 0, S::kStored},
        StoreCase{F::kMethod, U::kPen, "12", 12, S::kStored},
        StoreCase{F::kMethod, U::kPen, "0", 0, S::kStored},
        StoreCase{F::kMethod, U::kPen, "5", 7, S::kRefused},
        StoreCase{F::kMethod, U::kPicture, "4", 4, S::kStored},
        StoreCase{F::kMethod, U::kPicture, "6", 7, S::kRefused},
        StoreCase{F::kMethod, U::kPicture, "x", 7, S::kRefused},
        StoreCase{F::kPower, U::kPen, "45", 45, S::kStored},
        StoreCase{F::kPower, U::kPicture, "33.333", 33.33, S::kStored},
        StoreCase{F::kPower, U::kPen, "150", 100, S::kClamped},
        StoreCase{F::kPower, U::kPen, "-1", 0, S::kClamped},
        StoreCase{F::kPower, U::kPen, "nan", 0, S::kStored},
        StoreCase{F::kPower, U::kPen, "abc", 0, S::kStored},
        StoreCase{F::kMinPower, U::kPen, "-1", 0, S::kClamped},
        StoreCase{F::kMinPower, U::kPen, "80", 50, S::kClamped},
        StoreCase{F::kMinPower, U::kPicture, "12.5", 12.5, S::kStored},
        StoreCase{F::kPasses, U::kPen, "3", 3, S::kStored},
        StoreCase{F::kPasses, U::kPen, "0", 1, S::kClamped},
        StoreCase{F::kPasses, U::kPen, "1000000000", 100, S::kClamped},
        StoreCase{F::kPassDepth, U::kPen, "0.25", 0.25, S::kStored},
        StoreCase{F::kPassDepth, U::kPen, "-0.5", 0, S::kClamped},
        StoreCase{F::kPassDepth, U::kPen, "1e309", 100, S::kClamped},
        StoreCase{F::kAirAssist, U::kPen, "1", 1, S::kStored},
        StoreCase{F::kAirAssist, U::kPicture, "0", 0, S::kStored},
        StoreCase{F::kAirAssist, U::kPen, "7", 1, S::kClamped},
        StoreCase{F::kPowerMode, U::kPen, "1", 1, S::kStored},
        StoreCase{F::kPowerMode, U::kPen, "2", 1, S::kClamped},
        StoreCase{F::kPowerMode, U::kPen, "-1", 0, S::kClamped}));

TEST(ParamFields, PowerBelowTheMinimumLowersTheMinimum) {
    ParamRecord rec;
    RecordExtras extras;
    EXPECT_EQ(StoreParamField(rec, extras, ParamField::kMinPower, "30", ParamUse::kPen), FieldStore::kStored);
    EXPECT_EQ(StoreParamField(rec, extras, ParamField::kPower, "10", ParamUse::kPen), FieldStore::kStored);
    EXPECT_EQ(extras.laser.minPower, 10.0);
    // Without the extras the fields kept beside the record are refused and shown unset.
    EXPECT_EQ(StoreParamField(rec, ParamField::kPower, "10", ParamUse::kPen), FieldStore::kRefused);
    EXPECT_EQ(FormatParamField(rec, ParamField::kPower), "100.00");
    EXPECT_EQ(FormatParamField(rec, extras, ParamField::kPower), "10.00");
    EXPECT_EQ(FormatParamField(rec, extras, ParamField::kPasses), "1");
    EXPECT_EQ(FormatParamField(rec, extras, ParamField::kPassDepth), "0.00");
    EXPECT_EQ(FormatParamField(rec, extras, ParamField::kAirAssist), "0");
    EXPECT_EQ(FormatParamField(rec, extras, ParamField::kPowerMode), "0");
    EXPECT_TRUE(IsRecordExtraField(ParamField::kPowerMode));
    EXPECT_FALSE(IsRecordExtraField(ParamField::kHitRange));
}

TEST(ParamFields, KeysNameEveryFieldOnce) {
    for (ParamField f : AllParamFields()) {
        const auto found = FindParamField(ParamFieldKey(f));
        ASSERT_TRUE(found.has_value()) << ParamFieldKey(f);
        EXPECT_EQ(*found, f);
    }
    EXPECT_EQ(AllParamFields().size(), 33u);  // 13 of the record, 6 laser and 14 image fields
    EXPECT_FALSE(FindParamField("Speed").has_value());
    EXPECT_FALSE(FindParamField("no").has_value());
}

TEST(ParamFields, IntegersReadLikeAtoiAndSaturate) {
    EXPECT_EQ(ParseNumber<int>(" \t-12x"), -12);
    EXPECT_EQ(ParseNumber<int>("--1"), 0);
    EXPECT_EQ(ParseNumber<int>("2147483648"), 2147483647);
    EXPECT_EQ(ParseNumber<int>("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(ParseNumber<int>(std::string(100000, '9')), 2147483647);
}

TEST(ParamFields, RecordLimits) {
    EXPECT_EQ(LimitDepthWord(12000), 10000);
    EXPECT_EQ(LimitDepthWord(0x8000), 0);
    EXPECT_EQ(LimitDepthWord(0xFFFF), 0);
    EXPECT_EQ(LimitDepthWord(250), 250);
    EXPECT_FLOAT_EQ(LimitRepair(-1.0f), -0.6f);
    EXPECT_FLOAT_EQ(LimitRepair(0.61f), 0.6f);
    EXPECT_FLOAT_EQ(LimitRepair(NAN), 0.0f);
    EXPECT_FLOAT_EQ(LimitRepair(0.25f), 0.25f);
}

TEST(ParamFields, FormatsAsTheEditsShow) {
    ParamRecord rec;
    rec.fOutlineSpeed = 12.5f;
    rec.nDepthLeast = 1234;
    rec.nPrecision = 600;
    rec.fRepair = -0.6f;
    EXPECT_EQ(FormatParamField(rec, ParamField::kOutlineSpeed), "12.500");
    EXPECT_EQ(FormatParamField(rec, ParamField::kDepthLeast), "12.34");
    EXPECT_EQ(FormatParamField(rec, ParamField::kDepthMost), "0.00");
    EXPECT_EQ(FormatParamField(rec, ParamField::kPrecision), "600");
    EXPECT_EQ(FormatParamField(rec, ParamField::kRepair), "-0.600");
}

}  // namespace
