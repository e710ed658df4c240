// The document and job JSON of corvexa-cli.
#pragma once

#include <nlohmann/json.hpp>

class CCorvexaDoc;
struct PenNode;
struct ParamRecord;

using Json = nlohmann::ordered_json;

// The pens of a list: numbers, kinds, speeds and every path with its segments.
Json PenListToJson(const PenNode* pHead);

// One parameter record.
Json ParamToJson(const ParamRecord& rec);

// The whole document: kind, units, size, pens, pen colours, bitmap, blocks and,
// with bParams, the 457 parameter records.
Json DocumentToJson(const CCorvexaDoc& doc, bool bParams);
