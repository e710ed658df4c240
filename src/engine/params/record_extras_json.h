// The JSON side of RecordExtras for code that keeps further top-level keys beside the
// records (a project's extension block): the "records" object alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/params/record_extras.h"

// {"3": {"power": 30}, ...}: the records of the n with a field set, set fields only.
nlohmann::json RecordExtrasRecordsJson(const RecordExtras* pTable, size_t n);

// Reads a "records" object into the n records (left as they are where it names
// nothing); see ReadRecordExtrasJson for the rules.
void ReadRecordExtrasRecords(const nlohmann::json& records, RecordExtras* pTable, size_t n,
                             std::vector<std::string>& notes);
