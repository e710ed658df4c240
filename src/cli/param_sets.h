// --set KEY=VALUE: engraving parameters and pen colour entries given on the command
// line, checked as a whole before anything is opened or written, then applied to a
// document (or to the parameter store) through the same field conversions and limits
// as the parameter sheets.
//
// Keys:  pen:N.FIELD   record N of a vector pen (or of a plot pen imported into a picture)
//        whole.FIELD   record 0 of a picture
//        group:N.FIELD record N (1..255) of a picture's group
//        pen:N.color=#rrggbb, pen:N.name=TEXT, pen:N.order=K   the pen colour table
// FIELD is a key of the document JSON's "params" (method, sweep, precision, ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/model/pen_color.h"
#include "engine/params/param_fields.h"

class CCorvexaDoc;

// One KEY=VALUE, as read from the command line.
struct ParamSet {
    enum class Target { kPen, kWhole, kGroup };
    enum class Item { kField, kColor, kName, kOrder };
    std::string strText;  // the whole KEY=VALUE, after "--set " where given so, for messages
    Target nTarget = Target::kPen;
    int nNumber = 0;      // pen or group number; 0 for whole
    Item nItem = Item::kField;
    ParamField nField = ParamField::kMethod;  // with kField
    std::string strValue;                     // the text after '='
    uint32_t crColor = 0;                     // with kColor, packed as PenColor keeps it
};

// Adds the repeatable --set option to cmd.
void AddSetOption(CLI::App* cmd, std::vector<std::string>& sets);

// Reads every KEY=VALUE; throws CliBadArgument with one sentence for the first that
// is malformed (no '=', an unknown target or field, a value that is not a number,
// not finite, not a #rrggbb colour, or a name the store cannot keep).
// Messages name a set as strOption followed by its KEY=VALUE ("--set pen:3.speedA=2"
// on the job commands), or by its KEY=VALUE alone when strOption is empty.
std::vector<ParamSet> ParseParamSets(const std::vector<std::string>& texts, std::string_view strOption = "--set");

// Applies sets to the opened document: its committed records and its pen colour
// table. Throws CliBadArgument when a set names a pen or a record the document does
// not have (checked for all sets before any is applied). Values beyond a field's
// limits are stored as the sheets store them, with a one-line note on standard error.
void ApplyParamSets(CCorvexaDoc& doc, const std::vector<ParamSet>& sets);

// Applies pen sets to the parameter store's records (table and their extra fields
// extras, 457 records each) and to the colour records of pens 1..8 (colors, 8 entries
// for pens 1..8). Throws CliBadArgument
// for sets the store cannot keep (pictures' records, pens without a store record,
// colours or names of pens above 8, engraving orders).
void ApplyParamSetsToStore(ParamRecord* table, RecordExtras* extras, std::vector<PenColor>& colors,
                           const std::vector<ParamSet>& sets);
