// The document and job JSON of corvexa-cli.
#pragma once

#include <functional>
#include <future>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class CCorvexaDoc;
struct PenNode;
struct ParamRecord;
struct RecordExtras;

using Json = nlohmann::ordered_json;

// The pens of a list: numbers, kinds, speeds and every path with its segments.
Json PenListToJson(const PenNode* pHead);

// One parameter record.
// A record as the "params" array shows it; with extras, the fields kept beside the
// record that are set follow (a field never set is left out: it means the default).
Json ParamToJson(const ParamRecord& rec, const RecordExtras* pExtras = nullptr);

// The whole document: kind, units, size, pens, pen colours, bitmap, blocks and,
// with bParams, the 457 parameter records. With bPens false, "pens" is null.
// pPixelHash, when given, is the picture's SHA-256 worked out before.
Json DocumentToJson(const CCorvexaDoc& doc, bool bParams, bool bPens = true, const std::string* pPixelHash = nullptr);

// The SHA-256 of the document's pixels (the JSON's "sha256"), worked out on a thread
// of its own; "" without a picture. The pixels must stay as they are until it is got.
std::future<std::string> StartPixelHash(const CCorvexaDoc& doc);

// Receives JSON text piece by piece.
using JsonSink = std::function<void(std::string_view)>;

// Writes document (from DocumentToJson with bPens false, perhaps with keys added)
// with the pens of pHead in place of its null "pens", the same text as dumping the
// whole tree, but one path at a time: a drawing of millions of segments never stands
// as a tree in memory.
void WriteDocumentJson(const Json& document, const PenNode* pHead, const JsonSink& sink);

// WriteDocumentJson to standard output, then a line feed.
void PrintDocumentJson(const Json& document, const PenNode* pHead);
