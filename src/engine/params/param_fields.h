// Engraving-parameter fields: how a typed text becomes the value stored in a
// ParamRecord, with the conversions, truncations and limits the parameter sheets
// apply. No window is needed: the sheets' page models and the command line use the
// same functions, so a value set either way is stored alike.
//
// Texts are read with the standard decimal conversions, always in the C locale:
// integers as atoi reads them (leading blanks, a sign, the leading digits; anything
// else ends the number; no digits give 0), decimals as atof reads them ("1.2.3"
// gives 1.2, "abc" gives 0). Bad input never fails: an integer beyond the int range
// saturates, a decimal beyond the float range saturates at the largest float, NaN
// reads as 0, and a negative zero is stored as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/model/param_record.h"
#include "engine/params/record_extras.h"
#include "layout/work_method.h"

// The fields the sheets edit, named as in the document JSON's "params".
enum class ParamField : int {
    kMethod,        // "method": nMethod, a work-method code
    kSweep,         // "sweep": nSweep, direction 0..3
    kPrecision,     // "precision": nPrecision, lines per inch
    kOutlineSpeed,  // "outlineSpeed": fOutlineSpeed, metres per minute, not negative
    kCarveSpeed,    // "carveSpeed": fCarveSpeed, metres per minute, not negative
    kSpeed,         // "speed": fSpeed, metres per minute, not negative; 0 the machine's default
    kIncline,       // "incline": fIncline, millimetres 0..4.0
    kDepthMost,     // "depthMost": nDepthMost, typed in millimetres, stored in hundredths 0..10000
    kDepthLeast,    // "depthLeast": nDepthLeast, likewise
    kRepair,        // "repair": fRepair, millimetres -0.6..0.6
    kHitPoint,      // "hitPoint": bHitPoint, 0 off, any other number on (stored 1)
    kHitTime,       // "hitTime": fHitTime, milliseconds
    kHitRange,      // "hitRange": fHitRange, millimetres
    // Fields kept beside the record (RecordExtras::laser), unset until stored:
    kPower,         // "power": percent of full power 0..100, hundredths
    kMinPower,      // "minPower": percent 0..power, hundredths
    kPasses,        // "passes": whole number 1..100
    kPassDepth,     // "passDepth": millimetres 0..100, hundredths
    kAirAssist,     // "airAssist": 0 off, any other number on (stored 1)
    kPowerMode,     // "powerMode": 0 dynamic (M4), 1 constant (M3)
    // Photo engraving of pictures (RecordExtras::image), unset until stored; an empty
    // text unsets the field again:
    kImageMode,     // "imageMode": threshold, grayscale, floyd, jarvis, stucki, atkinson, sierra, ordered, halftone
    kThreshold,     // "threshold": whole number 0..255
    kBrightness,    // "brightness": -100..100, hundredths
    kContrast,      // "contrast": -100..100, hundredths
    kGamma,         // "gamma": above 0 (0.01..100), hundredths
    kInvert,        // "invert": 0 off, any other number on
    kPowerCurve,    // "powerCurve": darkness:power pairs, "0:0,50:30,100:100"
    kHalftoneCells, // "halftoneCells": cells per inch, above 0 (up to 1000)
    kHalftoneAngle, // "halftoneAngle": degrees -360..360
    kImageWidth,    // "imageWidth": engraved width, millimetres above 0 up to 10000
    kImageHeight,   // "imageHeight": engraved height, millimetres above 0 up to 10000
    kLineInterval,  // "lineInterval": millimetres above 0 (up to 100), or lines per inch as "254lpi"
    kOverscan,      // "overscan": millimetres 0..1000
    kScanOffset,    // "scanOffset": millimetres -10..10
};

// Which records a value is meant for: the method codes and the lowest precision differ.
enum class ParamUse {
    kPen,      // a pen of a vector drawing (or a plot imported into a picture): methods 0, 6, 9, 12; precision 0..2000
    kPicture,  // record 0 or a group of a picture: methods 1, 3, 4, 5; precision 1..2000
};

// Limits of the fields.
inline constexpr int kPrecisionMax = 2000;         // lines per inch
inline constexpr int kDepthMax = 10000;            // hundredths of a millimetre (100.00 mm)
inline constexpr float kInclineMax = 4.0f;         // millimetres
inline constexpr float kRepairLimit = 0.6f;        // millimetres either way
inline constexpr int kSweepDirections = 4;         // directions 0..3

// A converted value and whether a limit changed it (the text asked for more, or
// less, than the field holds). Truncation of decimals does not count as a limit.
template <typename T>
struct Converted {
    T value{};
    bool bClamped = false;
};

// Field conversions, text as the operator types it into the sheets' edits.
Converted<uint16_t> ConvertPrecision(std::string_view text, ParamUse use);  // integer, 0 (pen) or 1 (picture) .. 2000
Converted<float> ConvertSpeed(std::string_view text);    // decimal; negative gives 0
Converted<float> ConvertIncline(std::string_view text);  // decimal limited to 0..4.0
Converted<uint16_t> ConvertDepth(std::string_view text); // millimetres x 100, truncated towards zero, limited to 0..10000
Converted<float> ConvertRepair(std::string_view text);   // decimal limited to -0.6..0.6
Converted<float> ConvertDecimal(std::string_view text);  // decimal, only kept within the float range
Converted<uint8_t> ConvertSweep(std::string_view text);  // integer limited to 0..3
Converted<uint32_t> ConvertHitPoint(std::string_view text);  // integer: 0 gives 0, any other 1
Converted<double> ConvertPercent(std::string_view text, double dMax);  // decimal limited to 0..dMax, hundredths
Converted<int> ConvertPasses(std::string_view text);      // integer limited to 1..100
Converted<double> ConvertPassDepth(std::string_view text); // decimal limited to 0..100 millimetres, hundredths
Converted<int> ConvertPowerMode(std::string_view text);   // integer limited to 0..1

// Limits applied to values already in a record (a record read from a file may hold
// anything): the repair distance to -0.6..0.6 (NaN gives 0), and a depth word read as
// a signed 16-bit number limited to 0..10000, so that a word with its top bit set gives 0.
float LimitRepair(float fRepair);
uint16_t LimitDepthWord(uint16_t nDepth);

// True when nMethod is a work-method code of the records of use.
bool IsMethodCode(int nMethod, ParamUse use);

// The key of a field as in the document JSON ("outlineSpeed"), and the field of a key.
const char* ParamFieldKey(ParamField field);
std::optional<ParamField> FindParamField(std::string_view key);
// Every field, in the order of the enum.
std::span<const ParamField> AllParamFields();

// What storing a text did.
enum class FieldStore {
    kStored,   // stored as converted
    kClamped,  // stored after a limit changed the value
    kRefused,  // not stored: the method is not a code of the records of use
};

// True for the fields kept beside the record (RecordExtras), not in ParamRecord.
bool IsRecordExtraField(ParamField field);
// The photo-engraving fields, and those of them whose text is not a plain number.
bool IsImageField(ParamField field);
bool IsTextField(ParamField field);
// The sentence for an image field's refused text (interface language).
std::string RefusedImageFieldText(ParamField field);

// Stores text into the field of rec (or of extras) with the conversion above. The
// method is the only field that can refuse: its text must read as one of the codes of
// use, and the image fields refuse values they cannot stand for (a gamma, size or
// line interval not above 0, a size beyond 10 m, an unknown mode, a curve that does
// not read). The minimum power is limited to the record's power; a power set below the
// minimum power lowers the minimum power with it. The form without extras refuses the
// fields kept beside the record.
FieldStore StoreParamField(ParamRecord& rec, RecordExtras& extras, ParamField field, std::string_view text,
                           ParamUse use);
FieldStore StoreParamField(ParamRecord& rec, ParamField field, std::string_view text, ParamUse use);

// The field as the sheets' edits show it: "%d" for the integer fields, "%.3f" for the
// decimals, "%.2f" of the hundredths x 0.01 for the depths, "%.2f" for the powers and
// the pass depth (an unset field shows the value it stands for). The form without
// extras shows the fields kept beside the record as unset.
std::string FormatParamField(const ParamRecord& rec, const RecordExtras& extras, ParamField field);
std::string FormatParamField(const ParamRecord& rec, ParamField field);
