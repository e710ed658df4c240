#include "cli/param_sets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "cli/cli_context.h"
#include "engine/document/corvexa_doc.h"
#include "engine/settings/reg_msg.h"
#include "engine/text/interface_text.h"
#include "layout/number_text.h"

namespace {

constexpr int kGroupCount = 255;     // groups 1..255 of a picture
constexpr int kStorePenColors = 8;   // the store keeps colours and names of pens 1..8

// strSet is a set's label for messages: its KEY=VALUE, after "--set " on job commands.
[[noreturn]] void Bad(const std::string& strSet, const std::string& strWhy) {
    throw CliBadArgument(strSet + ": " + strWhy + ".");
}

bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number of up to nine digits; false for anything else.
bool ReadNumber(std::string_view s, int* pValue) {
    if (!IsDigits(s) || s.size() > 9) return false;
    *pValue = ParseNumber<int>(s);
    return true;
}

// The fields whose sheet edits take whole numbers.
bool IsWholeField(ParamField f) {
    return f == ParamField::kMethod || f == ParamField::kSweep || f == ParamField::kPrecision ||
           f == ParamField::kHitPoint || f == ParamField::kPasses || f == ParamField::kAirAssist ||
           f == ParamField::kPowerMode;
}

// A value that reads, whole, as a (finite) number of the field's kind.
bool IsNumberText(std::string_view s, bool bWhole) {
    if (s.empty()) return false;
    std::string_view digits = s;
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    if (bWhole) return IsDigits(digits);
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
        return false;  // no "inf", "nan" or hexadecimal
    size_t used = 0;
    const double v = ParseNumber<double>(digits, &used);
    return used == digits.size() && std::isfinite(v);
}

bool ReadColor(std::string_view s, uint32_t* pColor) {
    if (s.size() != 7 || s[0] != '#') return false;
    unsigned rgb = 0;
    const auto [end, ec] = std::from_chars(s.data() + 1, s.data() + 7, rgb, 16);
    if (ec != std::errc() || end != s.data() + 7) return false;
    *pColor = MakeColor(rgb >> 16, rgb >> 8, rgb);
    return true;
}

ParamSet ParseOne(const std::string& strKeyValue, std::string_view strOption) {
    ParamSet set;
    set.strText = strOption.empty() ? strKeyValue : std::string(strOption) + " " + strKeyValue;
    const std::string& text = strKeyValue;
    const std::string& label = set.strText;
    const size_t eq = text.find('=');
    if (eq == std::string::npos) Bad(label, "expected KEY=VALUE");
    const std::string_view key(text.data(), eq);
    set.strValue = text.substr(eq + 1);

    const size_t dot = key.find('.');
    if (dot == std::string_view::npos) Bad(label, "the key must be pen:N.FIELD, whole.FIELD or group:N.FIELD");
    const std::string_view target = key.substr(0, dot);
    const std::string_view item = key.substr(dot + 1);
    if (target == "whole") {
        set.nTarget = ParamSet::Target::kWhole;
    } else if (target.rfind("pen:", 0) == 0 && ReadNumber(target.substr(4), &set.nNumber)) {
        set.nTarget = ParamSet::Target::kPen;
    } else if (target.rfind("group:", 0) == 0 && ReadNumber(target.substr(6), &set.nNumber)) {
        set.nTarget = ParamSet::Target::kGroup;
        if (set.nNumber < 1 || set.nNumber > kGroupCount) Bad(label, "groups are numbered 1 to 255");
    } else {
        Bad(label, "the key must start with pen:N, whole or group:N");
    }

    const bool bPen = set.nTarget == ParamSet::Target::kPen;
    if (bPen && item == "color") {
        set.nItem = ParamSet::Item::kColor;
        if (!ReadColor(set.strValue, &set.crColor)) Bad(label, "a colour is written #rrggbb");
    } else if (bPen && item == "name") {
        set.nItem = ParamSet::Item::kName;
        if (set.strValue.size() >= static_cast<size_t>(regmsg::kNameBytes))
            Bad(label, "a pen name holds at most 254 bytes");
        if (!IsValidUtf8(set.strValue)) Bad(label, "a pen name must be UTF-8 text");
    } else if (bPen && item == "order") {
        set.nItem = ParamSet::Item::kOrder;
        if (!IsNumberText(set.strValue, true) || set.strValue.front() == '-')
            Bad(label, "an engraving order is a whole number from 0");
    } else if (const std::optional<ParamField> field = FindParamField(item)) {
        set.nItem = ParamSet::Item::kField;
        set.nField = *field;
        if (IsImageField(*field) && bPen) Bad(label, std::string(ParamFieldKey(*field)) + " belongs to pictures: whole.FIELD or group:N.FIELD");
        if (!IsTextField(*field) && !(IsImageField(*field) && set.strValue.empty()) &&
            !IsNumberText(set.strValue, IsWholeField(*field)))
            Bad(label, std::string(ParamFieldKey(*field)) + (IsWholeField(*field) ? " takes a whole number" : " takes a finite number") + ", not \"" + set.strValue + "\"");
    } else {
        Bad(label, "there is no field \"" + std::string(item) + "\"");
    }
    return set;
}

// The record a set writes, and what kind of record it is.
int RecordOf(const ParamSet& set) { return set.nTarget == ParamSet::Target::kWhole ? 0 : set.nNumber; }
ParamUse UseOf(const ParamSet& set) {
    return set.nTarget == ParamSet::Target::kPen ? ParamUse::kPen : ParamUse::kPicture;
}

// Stores a field set into rec (or the fields kept beside it, extras); a refused method
// is a bad argument, a limit a note.
void StoreField(ParamRecord& rec, RecordExtras& extras, const ParamSet& set) {
    switch (StoreParamField(rec, extras, set.nField, set.strValue, UseOf(set))) {
    case FieldStore::kRefused:
        if (IsImageField(set.nField)) {
            // The sentence without its full stop: Bad ends it.
            std::string why = RefusedImageFieldText(set.nField);
            if (why.size() >= 3 && why.compare(why.size() - 3, 3, "\u3002") == 0) why.resize(why.size() - 3);
            else if (!why.empty() && why.back() == '.') why.pop_back();
            Bad(set.strText, why);
        }
        Bad(set.strText, set.strValue + " is not a work method of " +
                             (UseOf(set) == ParamUse::kPen ? "a pen (0, 6, 9 or 12)" : "a picture (1, 3, 4 or 5)"));
    case FieldStore::kClamped:
        std::fprintf(stderr, "corvexa-cli: note: %s is beyond the field's limits; stored %s.\n",
                     set.strText.c_str(), FormatParamField(rec, extras, set.nField).c_str());
        break;
    case FieldStore::kStored: break;
    }
}

}  // namespace

void AddSetOption(CLI::App* cmd, std::vector<std::string>& sets) {
    cmd->add_option("--set", sets,
                    "Set an engraving parameter before anything is built: pen:N.FIELD=V, whole.FIELD=V, "
                    "group:N.FIELD=V, pen:N.color=#rrggbb, pen:N.name=TEXT, pen:N.order=K (repeatable)")
        ->take_all()
        ->allow_extra_args(false);
}

std::vector<ParamSet> ParseParamSets(const std::vector<std::string>& texts, std::string_view strOption) {
    std::vector<ParamSet> sets;
    sets.reserve(texts.size());
    for (const std::string& t : texts) sets.push_back(ParseOne(t, strOption));
    return sets;
}

void ApplyParamSets(CCorvexaDoc& doc, const std::vector<ParamSet>& sets) {
    auto penColor = [&doc](int nPen) {
        return std::find_if(doc.m_arrPenColors.begin(), doc.m_arrPenColors.end(),
                            [nPen](const PenColor& c) { return static_cast<int>(c.nPen) == nPen; });
    };
    for (const ParamSet& set : sets) {
        if (set.nTarget == ParamSet::Target::kPen) {
            if (set.nNumber >= kParamRecordCount || penColor(set.nNumber) == doc.m_arrPenColors.end())
                Bad(set.strText, "the document has no pen " + std::to_string(set.nNumber));
        } else if (doc.m_nDocKind != DocKind::Bitmap) {
            Bad(set.strText, "whole and group records belong to pictures; this document is a drawing");
        }
    }
    for (const ParamSet& set : sets) {
        switch (set.nItem) {
        case ParamSet::Item::kField:
            StoreField(doc.m_pParams[RecordOf(set)], doc.m_arrExtras[static_cast<size_t>(RecordOf(set))], set);
            break;
        case ParamSet::Item::kColor: penColor(set.nNumber)->crColor = set.crColor; break;
        case ParamSet::Item::kName: penColor(set.nNumber)->strName = set.strValue; break;
        case ParamSet::Item::kOrder: {
            // As the colour page takes an order: one beyond the number of pens is ignored.
            const int nOrder = ParseNumber<int>(set.strValue);
            if (nOrder > static_cast<int>(doc.m_arrPenColors.size()))
                std::fprintf(stderr, "corvexa-cli: note: %s is ignored: the document has %zu pens.\n",
                             set.strText.c_str(), doc.m_arrPenColors.size());
            else
                penColor(set.nNumber)->nOrder = static_cast<uint32_t>(nOrder);
            break;
        }
        }
    }
}

void ApplyParamSetsToStore(ParamRecord* table, RecordExtras* extras, std::vector<PenColor>& colors,
                           const std::vector<ParamSet>& sets) {
    for (const ParamSet& set : sets) {
        if (set.nTarget != ParamSet::Target::kPen)
            Bad(set.strText, "the parameter store keeps the records of drawing pens only; pictures keep theirs in their projects");
        if (set.nNumber < 1 || set.nNumber >= kParamRecordCount) Bad(set.strText, "the store keeps pens 1 to 456");
        if ((set.nItem == ParamSet::Item::kColor || set.nItem == ParamSet::Item::kName) && set.nNumber > kStorePenColors)
            Bad(set.strText, "the store keeps the colours and names of pens 1 to 8");
        if (set.nItem == ParamSet::Item::kOrder) Bad(set.strText, "the store keeps no engraving order");
    }
    for (const ParamSet& set : sets) {
        switch (set.nItem) {
        case ParamSet::Item::kField: StoreField(table[set.nNumber], extras[set.nNumber], set); break;
        case ParamSet::Item::kColor: colors[set.nNumber - 1].crColor = set.crColor; break;
        case ParamSet::Item::kName: colors[set.nNumber - 1].strName = set.strValue; break;
        case ParamSet::Item::kOrder: break;
        }
    }
}
