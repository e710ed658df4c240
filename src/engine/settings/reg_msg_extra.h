// "RegMsgExtra.json": the extra fields of the parameter store's records (power,
// passes, ...), in a file of its own beside RegMsg so that RegMsg keeps every byte
// it has. A JSON object of the format "corvexa-record-extras" listing only the fields
// that are set (engine/params/record_extras.h, docs/settings.md).
#pragma once

#include <string>
#include <vector>

#include "engine/params/record_extras.h"

// The file beside the store at strRegMsgPath ("…/RegMsg" gives "…/RegMsgExtra.json").
std::string RegMsgExtraPath(const std::string& strRegMsgPath);

// Reads the file's records into the 457 of table: a missing, unreadable or damaged
// file leaves every field unset (a damaged one with a note); a bad value leaves that
// field unset with a note. A file that gave any note is copied to "<path>.damaged"
// first, since the next write keeps only what was read.
void ReadRegMsgExtra(const std::string& strPath, RecordExtras* table, std::vector<std::string>& notes);

// Writes the set fields of the 457 records of table, atomically. A table with nothing
// set writes nothing when there is no file yet (a store that never held an extra field
// gains no file). False when the write fails.
bool WriteRegMsgExtra(const std::string& strPath, const RecordExtras* table);
