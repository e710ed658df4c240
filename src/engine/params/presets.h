// The material library: named presets holding the engraving fields of a pen or a
// group (every field of the shared field table, param_fields.h, so fields added there
// come along), kept in one human-readable JSON file in the data folder:
//
//   {"format": "corvexa-presets", "version": 1,
//    "presets": [{"name": "Birch plywood 3 mm - cut",
//                 "fields": {"method": 6, "outlineSpeed": 0.6, "power": 60, "passes": 2}}]}
//
// Reading keeps what is valid and names what it skipped; whatever it skipped (a
// preset, a field) is written back unchanged by the next save, and a file that is not
// JSON at all is copied aside before anything replaces it. Writes are atomic.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/model/param_record.h"
#include "engine/params/param_fields.h"
#include "engine/params/record_extras.h"

inline constexpr char kPresetsFormat[] = "corvexa-presets";
inline constexpr char kPresetsFileName[] = "presets.json";
inline constexpr size_t kPresetNameMax = 100;   // characters
inline constexpr size_t kPresetsMax = 10000;    // presets read from one file

// One preset: its name and the fields it sets, each as the text a sheet's edit takes.
struct Preset {
    std::string strName;
    std::vector<std::pair<ParamField, std::string>> fields;
    nlohmann::json skipped = nlohmann::json::object();  // fields read but not used, written back as read
};

// Whether strName can name a preset; "" when it can, else the sentence that says why
// (empty, longer than 100 characters, containing "/", not UTF-8 text).
std::string PresetNameProblem(std::string_view strName);

// The preset of the fields of rec and extras: every field of the table, the fields
// kept beside the record only when set.
Preset PresetFromRecord(const std::string& strName, const ParamRecord& rec, const RecordExtras& extras);

// Applies preset to rec and extras for records of use; notes name each field that
// could not be stored (a method of the other kind of record). True when any field was stored.
bool ApplyPreset(const Preset& preset, ParamRecord& rec, RecordExtras& extras, ParamUse use,
                 std::vector<std::string>& notes);

// Reads "FIELD=VALUE" (a key of --set, with a number) into fields, checking them as
// loading does; false with one sentence in strError for the first that is not.
// Values beyond a limit are kept as they would be stored, with a note.
bool ParsePresetFields(const std::vector<std::string>& sets, std::vector<std::pair<ParamField, std::string>>& fields,
                       std::vector<std::string>& notes, std::string& strError);

// {"name": ..., "fields": {...}} as the file holds a preset (values as numbers).
nlohmann::json PresetToJson(const Preset& preset);

class CPresetLibrary {
public:
    // Reads strPath (missing: an empty library, no note). Notes name what was skipped.
    void Load(const std::string& strPath, std::vector<std::string>& notes);
    // Writes the library to the file it was loaded from (atomically); a file that was
    // not JSON is first copied to "<file>.damaged". False when the write fails.
    bool Save();
    // The same into another file (export): only the presets named (all when empty).
    bool ExportTo(const std::string& strPath, const std::vector<std::string>& names, std::string& strError) const;
    // Adds the valid presets of strPath; one with the name of a preset held replaces it.
    // False with a sentence when the file cannot be read at all.
    bool ImportFrom(const std::string& strPath, std::vector<std::string>& notes, std::string& strError);

    const std::vector<Preset>& Presets() const { return m_arrPresets; }
    const Preset* Find(std::string_view strName) const;
    // Adds or replaces (bReplace) a preset; false with a sentence when its name is not
    // valid or taken and not bReplace.
    bool Put(Preset preset, bool bReplace, std::string& strError);
    bool Rename(std::string_view strOld, const std::string& strNew, std::string& strError);
    bool Remove(std::string_view strName, std::string& strError);

    const std::string& Path() const { return m_strPath; }

private:
    // Reads text into presets (and what it skips into skipped); false when it is not JSON of the format.
    static bool Parse(std::string_view text, std::vector<Preset>& presets, std::vector<nlohmann::json>& skipped,
                      std::vector<std::string>& notes, std::string& strWhy);
    static std::string Serialize(const std::vector<const Preset*>& presets, const std::vector<nlohmann::json>& skipped);

    std::string m_strPath;
    std::vector<Preset> m_arrPresets;
    std::vector<nlohmann::json> m_arrSkipped;  // presets read but not used, written back as read
    bool m_bDamaged = false;                   // the file was not JSON: copied aside before the first save
};

// The library's file in the data folder.
std::string PresetLibraryPath();
