#include "engine/params/record_extras.h"

#include <algorithm>
#include <cmath>

#include "engine/job/image_modes.h"
#include "engine/params/record_extras_json.h"
#include "layout/number_text.h"

namespace {

using nlohmann::json;

// v rounded to hundredths.
double Hundredths(double v) { return std::round(v * 100.0) / 100.0; }

// A decimal as JSON: a whole number without a fraction ("30"), else its shortest digits.
json DecimalJson(double v) {
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) return static_cast<int64_t>(v);
    return v;
}

// The number a JSON value holds, when it is a finite number.
std::optional<double> NumberOf(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

void Note(std::vector<std::string>& notes, int nRecord, const char* pszKey, const json& v) {
    notes.push_back("record " + std::to_string(nRecord) + ": \"" + pszKey + "\" " + v.dump() +
                    " is not a value the field can hold; the field stays unset.");
}

// A decimal field within lo..hi, kept in hundredths.
void ReadDecimal(const json& rec, const char* pszKey, double lo, double hi, std::optional<double>& field, int nRecord,
                 std::vector<std::string>& notes) {
    const auto it = rec.find(pszKey);
    if (it == rec.end()) return;
    const std::optional<double> d = NumberOf(*it);
    if (d && *d >= lo && *d <= hi) field = Hundredths(*d);
    else Note(notes, nRecord, pszKey, *it);
}

// A whole-number field within lo..hi (a number with a fraction is not one).
std::optional<int> ReadWhole(const json& rec, const char* pszKey, int lo, int hi, int nRecord,
                             std::vector<std::string>& notes) {
    const auto it = rec.find(pszKey);
    if (it == rec.end()) return std::nullopt;
    if (it->is_boolean() && lo == 0 && hi == 1) return it->get<bool>() ? 1 : 0;
    const std::optional<double> d = NumberOf(*it);
    if (d && *d == std::trunc(*d) && *d >= lo && *d <= hi) return static_cast<int>(*d);
    Note(notes, nRecord, pszKey, *it);
    return std::nullopt;
}

// The laser fields: keys as in the document JSON and the field table.
void WriteLaserJson(const LaserFields& f, json& rec) {
    if (f.power) rec["power"] = DecimalJson(*f.power);
    if (f.minPower) rec["minPower"] = DecimalJson(*f.minPower);
    if (f.passes) rec["passes"] = *f.passes;
    if (f.passDepth) rec["passDepth"] = DecimalJson(*f.passDepth);
    if (f.airAssist) rec["airAssist"] = *f.airAssist ? 1 : 0;
    if (f.powerMode) rec["powerMode"] = static_cast<int>(*f.powerMode);
}

void ReadLaserJson(const json& rec, LaserFields& f, int nRecord, std::vector<std::string>& notes) {
    f = LaserFields();
    ReadDecimal(rec, "power", 0.0, kPowerMax, f.power, nRecord, notes);
    ReadDecimal(rec, "minPower", 0.0, kPowerMax, f.minPower, nRecord, notes);
    if (f.minPower && *f.minPower > f.Power()) {
        Note(notes, nRecord, "minPower", *f.minPower);
        f.minPower.reset();
    }
    f.passes = ReadWhole(rec, "passes", kPassesMin, kPassesMax, nRecord, notes);
    ReadDecimal(rec, "passDepth", 0.0, kPassDepthMax, f.passDepth, nRecord, notes);
    if (const std::optional<int> n = ReadWhole(rec, "airAssist", 0, 1, nRecord, notes)) f.airAssist = *n != 0;
    if (const std::optional<int> n = ReadWhole(rec, "powerMode", 0, 1, nRecord, notes))
        f.powerMode = static_cast<PowerMode>(*n);
}

// The photo-engraving fields: keys as in the field table.
void WriteImageJson(const ImageFields& f, json& rec) {
    if (f.mode) rec["imageMode"] = ImageModeName(*f.mode);
    if (f.threshold) rec["threshold"] = *f.threshold;
    if (f.brightness) rec["brightness"] = DecimalJson(*f.brightness);
    if (f.contrast) rec["contrast"] = DecimalJson(*f.contrast);
    if (f.gamma) rec["gamma"] = DecimalJson(*f.gamma);
    if (f.invert) rec["invert"] = *f.invert ? 1 : 0;
    if (f.powerCurve) rec["powerCurve"] = *f.powerCurve;
    if (f.halftoneCells) rec["halftoneCells"] = DecimalJson(*f.halftoneCells);
    if (f.halftoneAngle) rec["halftoneAngle"] = DecimalJson(*f.halftoneAngle);
    if (f.width) rec["imageWidth"] = DecimalJson(*f.width);
    if (f.height) rec["imageHeight"] = DecimalJson(*f.height);
    if (f.lineInterval) rec["lineInterval"] = DecimalJson(*f.lineInterval);
    if (f.overscan) rec["overscan"] = DecimalJson(*f.overscan);
    if (f.scanOffset) rec["scanOffset"] = DecimalJson(*f.scanOffset);
}

// A millimetre field above 0 up to hi, in thousandths.
void ReadPositive(const json& rec, const char* pszKey, double hi, std::optional<double>& field, int nRecord,
                  std::vector<std::string>& notes) {
    const auto it = rec.find(pszKey);
    if (it == rec.end()) return;
    const std::optional<double> d = NumberOf(*it);
    if (d && *d > 0.0 && *d <= hi) field = std::round(*d * 1000.0) / 1000.0;
    else Note(notes, nRecord, pszKey, *it);
}

void ReadImageJson(const json& rec, ImageFields& f, int nRecord, std::vector<std::string>& notes) {
    f = ImageFields();
    if (const auto it = rec.find("imageMode"); it != rec.end()) {
        ImageMode mode = ImageMode::kThreshold;
        if (it->is_string() && ParseImageMode(it->get<std::string>(), &mode)) f.mode = mode;
        else Note(notes, nRecord, "imageMode", *it);
    }
    f.threshold = ReadWhole(rec, "threshold", 0, 255, nRecord, notes);
    ReadDecimal(rec, "brightness", -kToneLimit, kToneLimit, f.brightness, nRecord, notes);
    ReadDecimal(rec, "contrast", -kToneLimit, kToneLimit, f.contrast, nRecord, notes);
    ReadDecimal(rec, "gamma", kGammaMin, kGammaMax, f.gamma, nRecord, notes);
    if (const std::optional<int> n = ReadWhole(rec, "invert", 0, 1, nRecord, notes)) f.invert = *n != 0;
    if (const auto it = rec.find("powerCurve"); it != rec.end()) {
        PowerCurve curve;
        if (it->is_string() && ParsePowerCurve(it->get<std::string>(), &curve)) f.powerCurve = PowerCurveText(curve);
        else Note(notes, nRecord, "powerCurve", *it);
    }
    ReadPositive(rec, "halftoneCells", kHalftoneCellsMax, f.halftoneCells, nRecord, notes);
    ReadDecimal(rec, "halftoneAngle", -360.0, 360.0, f.halftoneAngle, nRecord, notes);
    ReadPositive(rec, "imageWidth", kImageSizeMax, f.width, nRecord, notes);
    ReadPositive(rec, "imageHeight", kImageSizeMax, f.height, nRecord, notes);
    ReadPositive(rec, "lineInterval", kLineIntervalMax, f.lineInterval, nRecord, notes);
    ReadDecimal(rec, "overscan", 0.0, kOverscanMax, f.overscan, nRecord, notes);
    ReadDecimal(rec, "scanOffset", -kScanOffsetLimit, kScanOffsetLimit, f.scanOffset, nRecord, notes);
}

}  // namespace

bool ImageFields::AnySet() const {
    return mode || threshold || brightness || contrast || gamma || invert || powerCurve || halftoneCells ||
           halftoneAngle || width || height || lineInterval || overscan || scanOffset;
}

bool LaserFields::AnySet() const {
    return power || minPower || passes || passDepth || airAssist || powerMode;
}

bool RecordExtras::AnySet() const { return laser.AnySet() || image.AnySet(); }

RecordExtrasTable MakeRecordExtrasTable() { return RecordExtrasTable(kParamRecordCount); }

bool AnyExtrasSet(const RecordExtras* pTable, size_t n) {
    return pTable != nullptr && std::any_of(pTable, pTable + n, [](const RecordExtras& e) { return e.AnySet(); });
}

json RecordExtrasRecordsJson(const RecordExtras* pTable, size_t n) {
    json records = json::object();
    for (size_t i = 0; pTable != nullptr && i < n; ++i) {
        if (!pTable[i].AnySet()) continue;
        json rec = json::object();
        WriteLaserJson(pTable[i].laser, rec);
        WriteImageJson(pTable[i].image, rec);
        records[std::to_string(i)] = std::move(rec);
    }
    return records;
}

void ReadRecordExtrasRecords(const json& records, RecordExtras* pTable, size_t n, std::vector<std::string>& notes) {
    if (!records.is_object()) {
        notes.push_back("the \"records\" of the extra fields are not an object; they are ignored.");
        return;
    }
    for (const auto& [strKey, rec] : records.items()) {
        size_t nRecord = 0;
        const bool bNumber = !strKey.empty() && strKey.size() <= 3 &&
                             std::all_of(strKey.begin(), strKey.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (bNumber) nRecord = ParseNumber<size_t>(strKey);
        if (!bNumber || nRecord >= n || !rec.is_object()) {
            notes.push_back("the extra fields of record \"" + strKey + "\" are ignored: no such record.");
            continue;
        }
        ReadLaserJson(rec, pTable[nRecord].laser, static_cast<int>(nRecord), notes);
        ReadImageJson(rec, pTable[nRecord].image, static_cast<int>(nRecord), notes);
    }
}

std::string RecordExtrasJson(const RecordExtras* pTable, size_t n, const char* pszFormat) {
    json doc = json::object();
    doc["format"] = pszFormat;
    doc["version"] = kExtrasVersion;
    doc["records"] = RecordExtrasRecordsJson(pTable, n);
    return doc.dump() + "\n";
}

std::string ProjectBlockJson(const RecordExtras* pTable, size_t n, int nPlotUnits) {
    const bool bUnits = nPlotUnits >= 1 && nPlotUnits <= kPlotUnitsMax;
    if (!bUnits && !AnyExtrasSet(pTable, n)) return std::string();
    json doc = json::object();
    doc["format"] = kProjectExtrasFormat;
    doc["version"] = kExtrasVersion;
    doc["records"] = RecordExtrasRecordsJson(pTable, n);
    if (bUnits) doc[kProjectPlotUnitsKey] = nPlotUnits;
    return doc.dump() + "\n";
}

int ProjectPlotUnits(std::string_view text) {
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != kProjectExtrasFormat) return 0;
    const auto units = doc.find(kProjectPlotUnitsKey);
    if (units == doc.end() || !units->is_number_integer()) return 0;
    const auto n = units->get<int64_t>();
    return n >= 1 && n <= kPlotUnitsMax ? static_cast<int>(n) : 0;
}

bool ReadRecordExtrasJson(std::string_view text, const char* pszFormat, RecordExtras* pTable, size_t n,
                          std::vector<std::string>& notes) {
    for (size_t i = 0; pTable != nullptr && i < n; ++i) pTable[i] = RecordExtras();
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        notes.push_back("the extra fields are not JSON; every extra field stays unset.");
        return false;
    }
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != pszFormat) {
        notes.push_back(std::string("the extra fields are not of the format \"") + pszFormat +
                        "\"; every extra field stays unset.");
        return false;
    }
    const auto records = doc.find("records");
    if (records != doc.end()) ReadRecordExtrasRecords(*records, pTable, n, notes);
    return true;
}
