// Fields of a parameter record beyond the 56 bytes of ParamRecord: one RecordExtras per
// record number (0..456, the same numbers as the document's ParamRecord table). They
// live beside the records, never inside them, so every stored record layout stays as
// it is. Every field has an unset state that means the behaviour of a record that was
// never given it; a table with nothing set writes no byte anywhere (no store file, no
// project block unless the project records its plot units, ProjectBlockJson), so files
// and programs of such documents stay as they were.
//
// On disk (docs/settings.md): a JSON object listing only the fields that are set,
//   {"format": F, "version": 1, "records": {"3": {"power": 30, "passes": 2}}}
// in the store's own file (RegMsgExtra.json) and in a project's extension block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/param_record.h"
#include "engine/params/image_fields.h"

// How the laser's power follows the motion.
enum class PowerMode : uint8_t {
    kDynamic = 0,   // M4: power scaled by the controller with the actual speed (engraving)
    kConstant = 1,  // M3: the power word as given, also while accelerating (cutting)
};

// Limits and the values of unset fields.
inline constexpr double kPowerMax = 100.0;         // percent of the machine's full power
inline constexpr double kDefaultPower = 100.0;     // percent
inline constexpr double kDefaultMinPower = 0.0;    // percent
inline constexpr int kPassesMin = 1;
inline constexpr int kPassesMax = 100;
inline constexpr int kDefaultPasses = 1;
inline constexpr double kPassDepthMax = 100.0;     // millimetres
inline constexpr double kDefaultPassDepth = 0.0;   // millimetres

// The laser fields of a pen, a group or the whole picture.
struct LaserFields {
    std::optional<double> power;        // percent of full power, 0..100, two decimals
    std::optional<double> minPower;     // percent, 0..power: slow-down (corners) and the white end of grey work
    std::optional<int> passes;          // runs of the record's work, 1..100
    std::optional<double> passDepth;    // millimetres Z goes down before each further pass, 0..100, two decimals
    std::optional<bool> airAssist;      // air assist on around the record's work
    std::optional<PowerMode> powerMode; // M4 dynamic or M3 constant

    double Power() const { return power.value_or(kDefaultPower); }
    double MinPower() const { return minPower.value_or(kDefaultMinPower); }
    int Passes() const { return passes.value_or(kDefaultPasses); }
    double PassDepth() const { return passDepth.value_or(kDefaultPassDepth); }
    bool AirAssist() const { return airAssist.value_or(false); }
    PowerMode Mode() const { return powerMode.value_or(PowerMode::kDynamic); }

    bool AnySet() const;
    bool operator==(const LaserFields&) const = default;
};

// Everything a record holds beyond ParamRecord.
struct RecordExtras {
    LaserFields laser;
    ImageFields image;  // pictures: the whole picture (record 0) and its groups
    // Further groups of fields go here, one struct each, with their JSON reader and
    // writer beside ReadLaserJson/WriteLaserJson in record_extras.cpp.

    bool AnySet() const;
    bool operator==(const RecordExtras&) const = default;
};

// The extras of a document: kParamRecordCount entries, all unset.
using RecordExtrasTable = std::vector<RecordExtras>;
RecordExtrasTable MakeRecordExtrasTable();

// True when any of the n records has a field set.
bool AnyExtrasSet(const RecordExtras* pTable, size_t n);

// Format names of the two places the JSON is kept.
inline constexpr char kStoreExtrasFormat[] = "corvexa-record-extras";
inline constexpr char kProjectExtrasFormat[] = "corvexa-project-extras";
inline constexpr int kExtrasVersion = 1;

// The JSON text of the n records (set fields only, records without any left out) under
// the format name pszFormat. Numbers are written without the user's locale.
std::string RecordExtrasJson(const RecordExtras* pTable, size_t n, const char* pszFormat);

// A project's block may also record, beside the records, the units per inch its plot
// text was written in (a drawing from an SVG), so that the project reopens without
// the precision question. Top-level key of the block's JSON, and the values it takes.
inline constexpr char kProjectPlotUnitsKey[] = "plotUnits";
inline constexpr int kPlotUnitsMax = 1000000;

// The JSON of a project's block: the n records as RecordExtrasJson writes them under
// kProjectExtrasFormat and, with nPlotUnits in 1..kPlotUnitsMax, the plot units; ""
// when neither is there to write (the project then has no block).
std::string ProjectBlockJson(const RecordExtras* pTable, size_t n, int nPlotUnits);

// The plot units the JSON text of a project's block records; 0 when it records none, or a
// value that is not a whole number in 1..kPlotUnitsMax.
int ProjectPlotUnits(std::string_view text);

// Reads text into the n records: every record is first unset; then each record the
// text names (by number, below n) gets its fields. Unknown keys are ignored; a value a
// field cannot hold leaves the field unset and adds a note; text that is not such an
// object (not JSON, or of another format) leaves everything unset with a note and
// gives false. Any version is read: later versions only add keys.
bool ReadRecordExtrasJson(std::string_view text, const char* pszFormat, RecordExtras* pTable, size_t n,
                          std::vector<std::string>& notes);
