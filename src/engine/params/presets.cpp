#include "engine/params/presets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "engine/settings/data_dir.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_presets.h"
#include "engine/util/file_io.h"

namespace {

using Json = nlohmann::json;

constexpr int kPresetsVersion = 1;
constexpr int64_t kPresetFileMax = 64ll << 20;  // bytes read from a preset file

// The entry in the language in use; its English wording before the texts are loaded.
std::string Text(int nEntry) {
    std::string s = IText(kPresetSegment, nEntry);
    if (s.empty() && nEntry >= 0 && static_cast<size_t>(nEntry) < PresetTexts().size())
        s = PresetTexts()[static_cast<size_t>(nEntry)].pszEnglish;
    return s;
}

// The text of entry nEntry with %1, %2, %3 replaced by args in order.
std::string Format(int nEntry, std::initializer_list<std::string> args) {
    std::string s = Text(nEntry);
    int n = 1;
    for (const std::string& arg : args) {
        const std::string key = "%" + std::to_string(n++);
        const size_t at = s.find(key);
        if (at != std::string::npos) s.replace(at, key.size(), arg);
    }
    return s;
}

// Characters (code points) of valid UTF-8 text.
size_t CountCharacters(std::string_view s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A number written as text: the whole of it read as a finite number.
bool IsNumberText(std::string_view s) {
    if (s.empty()) return false;
    std::string_view digits = s;
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.')) return false;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(v);
}

// The text a JSON value gives a field: a finite number, or a string holding one.
std::optional<std::string> ValueText(const Json& v) {
    if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
    if (v.is_number_float()) {
        if (!std::isfinite(v.get<double>())) return std::nullopt;
        return v.dump();
    }
    if (v.is_boolean()) return std::string(v.get<bool>() ? "1" : "0");
    if (v.is_string() && IsNumberText(v.get<std::string>())) return v.get<std::string>();
    return std::nullopt;
}

// The JSON value of a field's text: a number where it reads as one.
Json ValueJson(const std::string& text) {
    Json parsed = Json::parse(text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_number()) return parsed;
    return text;
}

// How storing text into field went on a scratch record: stored, limited, or refused
// for both kinds of record (a method that is no code at all).
FieldStore TryField(ParamField field, const std::string& text) {
    ParamRecord rec;
    RecordExtras extras;
    const FieldStore pen = StoreParamField(rec, extras, field, text, ParamUse::kPen);
    if (pen != FieldStore::kRefused) return pen;
    return StoreParamField(rec, extras, field, text, ParamUse::kPicture);
}

// Reads one preset object: false with the reason when it cannot be a preset at all.
bool ReadPreset(const Json& j, Preset& out, std::vector<std::string>& notes, std::string& strWhy) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("fields") ||
        !j["fields"].is_object()) {
        strWhy = Text(kTextReasonNotObject);
        return false;
    }
    const std::string strName = j["name"].get<std::string>();
    if (!PresetNameProblem(strName).empty()) {
        strWhy = Text(kTextReasonNoName);
        return false;
    }
    out.strName = strName;
    for (const auto& [key, value] : j["fields"].items()) {
        const std::optional<ParamField> field = FindParamField(key);
        std::string strReason;
        std::optional<std::string> text;
        if (!field) strReason = Text(kTextReasonUnknownField);
        else if (!(text = ValueText(value))) strReason = Text(kTextReasonNotNumber);
        else if (const FieldStore r = TryField(*field, *text); r == FieldStore::kClamped) strReason = Text(kTextReasonOutOfRange);
        else if (r == FieldStore::kRefused) strReason = Text(kTextReasonMethod);
        if (strReason.empty()) {
            out.fields.emplace_back(*field, *text);
        } else {
            out.skipped[key] = value;
            notes.push_back(Format(kTextPresetFieldSkipped, {strName, key, strReason}));
        }
    }
    return true;
}

}  // namespace

std::string PresetNameProblem(std::string_view strName) {
    if (strName.empty()) return Text(kTextPresetNameEmpty);
    if (!IsValidUtf8(strName) ||
        std::any_of(strName.begin(), strName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return Text(kTextPresetNameText);
    if (CountCharacters(strName) > kPresetNameMax) return Text(kTextPresetNameLong);
    if (strName.find('/') != std::string_view::npos) return Text(kTextPresetNameSlash);
    return std::string();
}

Preset PresetFromRecord(const std::string& strName, const ParamRecord& rec, const RecordExtras& extras) {
    Preset preset;
    preset.strName = strName;
    const RecordExtras unset;
    for (ParamField field : AllParamFields()) {
        const std::string text = FormatParamField(rec, extras, field);
        // A field kept beside the record goes in only when it is set (shows otherwise than unset).
        if (IsRecordExtraField(field) && text == FormatParamField(rec, unset, field)) continue;
        preset.fields.emplace_back(field, text);
    }
    return preset;
}

bool ApplyPreset(const Preset& preset, ParamRecord& rec, RecordExtras& extras, ParamUse use,
                 std::vector<std::string>& notes) {
    bool bAny = false;
    for (const auto& [field, text] : preset.fields) {
        if (StoreParamField(rec, extras, field, text, use) == FieldStore::kRefused) {
            notes.push_back(Format(kTextPresetFieldNote, {ParamFieldKey(field), Text(kTextReasonMethod)}));
            continue;
        }
        bAny = true;
    }
    return bAny;
}

bool ParsePresetFields(const std::vector<std::string>& sets, std::vector<std::pair<ParamField, std::string>>& fields,
                       std::vector<std::string>& notes, std::string& strError) {
    for (const std::string& set : sets) {
        const size_t eq = set.find('=');
        const std::string key = set.substr(0, eq);
        const std::optional<ParamField> field = eq == std::string::npos ? std::nullopt : FindParamField(key);
        if (!field) {
            strError = Format(kTextPresetFieldNote, {key, Text(kTextReasonUnknownField)});
            return false;
        }
        const std::string value = set.substr(eq + 1);
        if (!IsNumberText(value)) {
            strError = Format(kTextPresetFieldNote, {key, Text(kTextReasonNotNumber)});
            return false;
        }
        const FieldStore r = TryField(*field, value);
        if (r == FieldStore::kRefused) {
            strError = Format(kTextPresetFieldNote, {key, Text(kTextReasonMethod)});
            return false;
        }
        if (r == FieldStore::kClamped) notes.push_back(Format(kTextPresetClamped, {key}));
        const auto same = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == *field; });
        if (same != fields.end()) same->second = value;
        else fields.emplace_back(*field, value);
    }
    return true;
}

bool CPresetLibrary::Parse(std::string_view text, std::vector<Preset>& presets, std::vector<Json>& skipped,
                           std::vector<std::string>& notes, std::string& strWhy) {
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        strWhy = "not JSON";
        return false;
    }
    if (!j.is_object() || !j.contains("format") || j["format"] != kPresetsFormat || !j.contains("presets") ||
        !j["presets"].is_array()) {
        strWhy = std::string("not a \"") + kPresetsFormat + "\" object";
        return false;
    }
    size_t nBeyond = 0;
    size_t nIndex = 0;
    std::unordered_set<std::string> names;
    for (const Preset& p : presets) names.insert(p.strName);
    for (const Json& item : j["presets"]) {
        ++nIndex;
        if (presets.size() >= kPresetsMax) {
            ++nBeyond;
            skipped.push_back(item);
            continue;
        }
        Preset preset;
        std::string strReason;
        const bool bRead = ReadPreset(item, preset, notes, strReason);
        if (bRead && !names.insert(preset.strName).second) strReason = Text(kTextReasonDuplicate);
        if (!strReason.empty()) {
            const std::string strWhich = item.is_object() && item.contains("name") && item["name"].is_string()
                                             ? "\"" + item["name"].get<std::string>().substr(0, 200) + "\""
                                             : "#" + std::to_string(nIndex);
            notes.push_back(Format(kTextPresetSkipped, {strWhich, strReason}));
            skipped.push_back(item);
            continue;
        }
        presets.push_back(std::move(preset));
    }
    if (nBeyond > 0) notes.push_back(Format(kTextPresetsBeyond, {std::to_string(nBeyond)}));
    return true;
}

Json PresetToJson(const Preset& preset) {
    Json fields = Json::object();
    for (const auto& [field, text] : preset.fields) fields[ParamFieldKey(field)] = ValueJson(text);
    for (const auto& [key, value] : preset.skipped.items())
        if (!fields.contains(key)) fields[key] = value;
    return Json{{"name", preset.strName}, {"fields", std::move(fields)}};
}

std::string CPresetLibrary::Serialize(const std::vector<const Preset*>& presets, const std::vector<Json>& skipped) {
    Json list = Json::array();
    for (const Preset* p : presets) list.push_back(PresetToJson(*p));
    for (const Json& raw : skipped) list.push_back(raw);
    Json doc = {{"format", kPresetsFormat}, {"version", kPresetsVersion}, {"presets", std::move(list)}};
    return doc.dump(2) + "\n";
}

void CPresetLibrary::Load(const std::string& strPath, std::vector<std::string>& notes) {
    m_strPath = strPath;
    m_arrPresets.clear();
    m_arrSkipped.clear();
    m_bDamaged = false;
    if (!PathExists(strPath)) return;
    std::string text;
    std::string strWhy;
    if (!ReadWholeFile(strPath, text, kPresetFileMax)) strWhy = "it does not open, or is larger than 64 MiB";
    else if (Parse(text, m_arrPresets, m_arrSkipped, notes, strWhy)) return;
    m_arrPresets.clear();
    m_arrSkipped.clear();
    m_bDamaged = true;
    notes.push_back(Format(kTextPresetFileDamaged, {strPath, strWhy, strPath + ".damaged"}));
}

bool CPresetLibrary::Save() {
    if (m_strPath.empty()) return false;
    if (m_bDamaged) {
        // What could not be read is kept whole beside the new file.
        std::string old;
        if (ReadWholeFile(m_strPath, old) && !WriteFileAtomically(m_strPath + ".damaged", old)) return false;
        m_bDamaged = false;
    }
    std::vector<const Preset*> all;
    for (const Preset& p : m_arrPresets) all.push_back(&p);
    return WriteFileAtomically(m_strPath, Serialize(all, m_arrSkipped));
}

bool CPresetLibrary::ExportTo(const std::string& strPath, const std::vector<std::string>& names,
                              std::string& strError) const {
    std::vector<const Preset*> chosen;
    if (names.empty()) {
        for (const Preset& p : m_arrPresets) chosen.push_back(&p);
    } else {
        for (const std::string& name : names) {
            const Preset* p = Find(name);
            if (p == nullptr) {
                strError = Format(kTextPresetMissing, {name});
                return false;
            }
            chosen.push_back(p);
        }
    }
    if (!WriteFileAtomically(strPath, Serialize(chosen, {}))) {
        strError = Format(kTextPresetFileFailed, {strPath});
        return false;
    }
    return true;
}

bool CPresetLibrary::ImportFrom(const std::string& strPath, std::vector<std::string>& notes, std::string& strError) {
    std::string text;
    std::string strWhy;
    std::vector<Preset> presets;
    std::vector<Json> skipped;
    if (!ReadWholeFile(strPath, text, kPresetFileMax)) strWhy = "it does not open, or is larger than 64 MiB";
    else if (!Parse(text, presets, skipped, notes, strWhy)) strWhy = strWhy.empty() ? "not JSON" : strWhy;
    else strWhy.clear();
    if (!strWhy.empty()) {
        strError = Format(kTextPresetFileDamaged, {strPath, strWhy, strPath});
        return false;
    }
    for (Preset& p : presets) {
        std::string ignored;
        Put(std::move(p), true, ignored);
    }
    return true;
}

const Preset* CPresetLibrary::Find(std::string_view strName) const {
    const auto it = std::find_if(m_arrPresets.begin(), m_arrPresets.end(), [&](const Preset& p) { return p.strName == strName; });
    return it == m_arrPresets.end() ? nullptr : &*it;
}

bool CPresetLibrary::Put(Preset preset, bool bReplace, std::string& strError) {
    strError = PresetNameProblem(preset.strName);
    if (!strError.empty()) return false;
    const auto it = std::find_if(m_arrPresets.begin(), m_arrPresets.end(), [&](const Preset& p) { return p.strName == preset.strName; });
    if (it != m_arrPresets.end()) {
        if (!bReplace) {
            strError = Format(kTextPresetExists, {preset.strName});
            return false;
        }
        *it = std::move(preset);
        return true;
    }
    m_arrPresets.push_back(std::move(preset));
    return true;
}

bool CPresetLibrary::Rename(std::string_view strOld, const std::string& strNew, std::string& strError) {
    const auto it = std::find_if(m_arrPresets.begin(), m_arrPresets.end(), [&](const Preset& p) { return p.strName == strOld; });
    if (it == m_arrPresets.end()) {
        strError = Format(kTextPresetMissing, {std::string(strOld)});
        return false;
    }
    strError = PresetNameProblem(strNew);
    if (!strError.empty()) return false;
    if (strNew != strOld && Find(strNew) != nullptr) {
        strError = Format(kTextPresetExists, {strNew});
        return false;
    }
    it->strName = strNew;
    return true;
}

bool CPresetLibrary::Remove(std::string_view strName, std::string& strError) {
    const auto it = std::find_if(m_arrPresets.begin(), m_arrPresets.end(), [&](const Preset& p) { return p.strName == strName; });
    if (it == m_arrPresets.end()) {
        strError = Format(kTextPresetMissing, {std::string(strName)});
        return false;
    }
    m_arrPresets.erase(it);
    return true;
}

std::string PresetLibraryPath() { return g_strDataDir + kPresetsFileName; }
