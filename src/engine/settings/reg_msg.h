// "RegMsg": the 55000-byte parameter store. Every value sits at the start of an
// 8-byte slot: 457 parameter records of 12 slots, colour records of pens 1..8, the
// anchor block and a fixed block written only when the file is made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/model/param_record.h"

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

// Every reader and writer of the store takes an advisory lock (flock) on the lock
// file beside it, "<store>.lock": shared to read, exclusive for a read-modify-write,
// which the writer holds from its read to its write. A writer replaces the store
// atomically (a temporary file renamed over it), so a reader always reads one whole
// version. The lock file is made when missing; where it cannot be, the store is read
// and written without it.
class StoreLock {
public:
    StoreLock(const std::string& strStore, bool bExclusive);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int m_fd = -1;
};

// Why the store at strPath cannot be read, in words ("it is a folder", "it is a link to
// a file that does not exist", …); "" when it can.
std::string StoreProblem(const std::string& strPath);

// Reads the store whole under the shared lock (at most 64 MiB). False with the reason
// in words in strWhy.
bool ReadStoreImage(const std::string& strPath, std::string& image, std::string& strWhy);

// Reads the store under the exclusive lock, hands its bytes to edit and, when edit
// returns true, replaces the store with them. bCreate: a missing store starts empty
// (else it is refused). False with the reason in words in strWhy.
bool UpdateStore(const std::string& strPath, bool bCreate, const std::function<bool(std::string&)>& edit,
                 std::string& strWhy);

// Start-up check: creates the store when missing; unless it existed with exactly
// 55000 bytes, sets its length to 55000 and writes the defaults (colour names
// strDefaultName), and unsets the records' extra fields (an existing
// RegMsgExtra.json keeps no record). Failures are silent.
void EnsureRegMsg(const std::string& strPath, const std::string& strDefaultName);

// Writes the defaults into the store's bytes (sized to 55000 bytes): every record
// method 6, sweep 1, precision 1000; colour names strDefaultName; anchor 3; the fixed
// block. Only the defined blocks change; the other bytes stay.
void WriteRegMsgDefaults(std::string& image, const std::string& strDefaultName);

// The records a store that cannot be read stands for: those WriteRegMsgDefaults writes.
void DefaultParamRecords(ParamRecord* table);

// Reads every slot of the 457 records from the store's bytes into the fields of table
// (a slot past the end leaves its field as it was).
void ReadParamSlots(std::string_view image, ParamRecord* table);

// Writes the 457 records slot by slot: each slot gets the 8 record bytes that start at
// its field. A store shorter than 46104 bytes is first extended to that length.
void WriteParamSlots(std::string& image, const ParamRecord* table);

// Reads the colour record of pen nPen (1..8): the packed colour and the name (read as
// language files are: UTF-8, else GB18030). Bytes past the end read as 0.
void ReadColorRecord(std::string_view image, int nPen, uint32_t* pColor, std::string* pName);

// Writes the colour record of pen nPen (1..8); a name of 255 bytes or more is cut to 254.
void WriteColorRecord(std::string& image, int nPen, uint32_t crColor, const std::string& strName);

// True when a and b agree in every field the store keeps (the twelve slot fields).
bool StoredFieldsEqual(const ParamRecord& a, const ParamRecord& b);

// Copies the twelve fields the store keeps from src into dst; the others stay.
void CopyStoredFields(ParamRecord& dst, const ParamRecord& src);

// Writes the twelve slots of record r of table into the store's bytes (as
// WriteParamSlots writes each slot); the other records stay.
void WriteParamRecord(std::string& image, const ParamRecord* table, int r);
