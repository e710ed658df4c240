// "RegMsg": the 55000-byte parameter store. Every value sits at the start of an
// 8-byte slot: 457 parameter records of 12 slots, colour records of pens 1..8, the
// anchor block and a fixed block written only when the file is made.
#pragma once

#include <cstdint>
#include <string>

#include "engine/model/param_record.h"

class FileHandle;

namespace regmsg {
inline constexpr int64_t kFileLength = 55000;
inline constexpr int64_t kRecordBytes = 96;        // 12 slots of 8 bytes
inline constexpr int64_t kColorBase = 50000;       // colour record of pen 1
inline constexpr int64_t kColorRecordBytes = 279;  // three slots and a 255-byte name
inline constexpr int64_t kNameBytes = 255;
inline constexpr int64_t kAnchorOffset = 53000;
inline constexpr int64_t kFixedBlockOffset = 54000;
inline constexpr int64_t kMinWriteLength = 46104;  // length a writer extends a short store to

// Offset of record r and of the colour record of pen n (1..8).
inline constexpr int64_t RecordOffset(int r) { return kRecordBytes * r; }
inline constexpr int64_t ColorOffset(int nPen) { return kColorBase + kColorRecordBytes * (nPen - 1); }

// The field each slot of a record holds: its offset in ParamRecord and its width.
struct SlotField {
    int nOffset;  // bytes into ParamRecord
    int nWidth;   // bytes taken from the slot
};
inline constexpr SlotField kSlots[12] = {
    {8, 1}, {9, 1}, {12, 4}, {16, 4}, {20, 4}, {24, 2}, {26, 2}, {28, 2}, {32, 4}, {36, 4}, {40, 4}, {44, 4},
};
}  // namespace regmsg

// Start-up check: creates the store when missing; unless it existed with exactly
// 55000 bytes, sets its length to 55000 and writes the defaults (colour names
// strDefaultName), and unsets the records' extra fields (an existing
// RegMsgExtra.json keeps no record). Failures are silent.
void EnsureRegMsg(const std::string& strPath, const std::string& strDefaultName);

// Writes the defaults into the open store f (sized to 55000 bytes): every record
// method 6, sweep 1, precision 1000; colour names strDefaultName; anchor 3; the fixed
// block. False when a write fails.
bool WriteRegMsgDefaults(FileHandle& f, const std::string& strDefaultName);

// Reads every slot of the 457 records into the fields of table.
void ReadParamSlots(const FileHandle& f, ParamRecord* table);

// Writes the 457 records slot by slot: each slot gets the 8 record bytes that start at
// its field. False when a write fails.
bool WriteParamSlots(FileHandle& f, const ParamRecord* table);

// Reads the colour record of pen nPen (1..8): the packed colour and the name (read as
// language files are: UTF-8, else GB18030).
bool ReadColorRecord(const FileHandle& f, int nPen, uint32_t* pColor, std::string* pName);

// Writes the colour record of pen nPen (1..8); a name of 255 bytes or more is cut to 254.
bool WriteColorRecord(FileHandle& f, int nPen, uint32_t crColor, const std::string& strName);

// True when a and b agree in every field the store keeps (the twelve slot fields).
bool StoredFieldsEqual(const ParamRecord& a, const ParamRecord& b);

// Copies the twelve fields the store keeps from src into dst; the others stay.
void CopyStoredFields(ParamRecord& dst, const ParamRecord& src);

// Writes the twelve slots of record r of table (as WriteParamSlots writes each slot);
// the other records stay. False when a write fails.
bool WriteParamRecord(FileHandle& f, const ParamRecord* table, int r);
