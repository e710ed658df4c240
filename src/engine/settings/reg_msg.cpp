#include "engine/settings/reg_msg.h"

#include <cstring>
#include <fcntl.h>
#include <vector>

#include "engine/model/pen_color.h"
#include "engine/settings/reg_msg_extra.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"
#include "engine/util/little_endian.h"

using namespace regmsg;

void EnsureRegMsg(const std::string& strPath, const std::string& strDefaultName) {
    const bool bExisted = PathExists(strPath);
    FileHandle f;
    if (!f.Open(strPath, O_RDWR | O_CREAT)) return;
    if (bExisted && f.Size() == kFileLength) return;
    // The records' extra fields go back to unset with the records.
    if (WriteRegMsgDefaults(f, strDefaultName)) {
        const RecordExtrasTable unset = MakeRecordExtrasTable();
        WriteRegMsgExtra(RegMsgExtraPath(strPath), unset.data());
    }
}

bool WriteRegMsgDefaults(FileHandle& f, const std::string& strDefaultName) {
    if (!f.Truncate(kFileLength)) return false;

    std::vector<uint8_t> image(kFileLength, 0);
    for (int r = 0; r < kParamRecordCount; ++r) {
        uint8_t* rec = image.data() + RecordOffset(r);
        rec[0 * 8] = 6;               // method
        rec[1 * 8] = 1;               // sweep
        PutU16(rec + 5 * 8, 1000);    // precision
    }
    const std::string name = strDefaultName.substr(0, kNameBytes - 1);
    for (int n = 1; n <= 8; ++n) std::memcpy(image.data() + ColorOffset(n) + 24, name.data(), name.size());
    image[kAnchorOffset] = 3;
    PutU32(image.data() + kFixedBlockOffset, 1000);
    PutU32(image.data() + kFixedBlockOffset + 8, 1200);

    // Only the defined blocks are written; unused areas keep what they held.
    auto write = [&](int64_t nOffset, size_t nBytes) {
        return f.WriteAt(nOffset, image.data() + nOffset, nBytes);
    };
    return write(0, static_cast<size_t>(RecordOffset(kParamRecordCount))) &&
           write(kColorBase, static_cast<size_t>(8 * kColorRecordBytes)) && write(kAnchorOffset, 32) &&
           write(kFixedBlockOffset, 32);
}

void ReadParamSlots(const FileHandle& f, ParamRecord* table) {
    for (int r = 0; r < kParamRecordCount; ++r) {
        auto* rec = reinterpret_cast<uint8_t*>(&table[r]);
        for (int s = 0; s < 12; ++s) {
            uint8_t slot[8];
            const int64_t n = f.ReadAt(RecordOffset(r) + 8 * s, slot, static_cast<size_t>(kSlots[s].nWidth));
            if (n > 0) std::memcpy(rec + kSlots[s].nOffset, slot, static_cast<size_t>(n));
        }
    }
}

bool WriteParamSlots(FileHandle& f, const ParamRecord* table) {
    std::vector<uint8_t> block(static_cast<size_t>(RecordOffset(kParamRecordCount)), 0);
    for (int r = 0; r < kParamRecordCount; ++r) {
        const auto* rec = reinterpret_cast<const uint8_t*>(&table[r]);
        for (int s = 0; s < 12; ++s) std::memcpy(block.data() + RecordOffset(r) + 8 * s, rec + kSlots[s].nOffset, 8);
    }
    return f.WriteAt(0, block.data(), block.size());
}

bool ReadColorRecord(const FileHandle& f, int nPen, uint32_t* pColor, std::string* pName) {
    uint8_t rec[kColorRecordBytes];
    std::memset(rec, 0, sizeof rec);
    if (f.ReadAt(ColorOffset(nPen), rec, sizeof rec) < 0) return false;
    *pColor = MakeColor(GetU32(rec), GetU32(rec + 8), GetU32(rec + 16));
    const char* name = reinterpret_cast<const char*>(rec + 24);
    *pName = TextFromFileBytes(std::string_view(name, strnlen(name, kNameBytes)));
    return true;
}

bool WriteColorRecord(FileHandle& f, int nPen, uint32_t crColor, const std::string& strName) {
    uint8_t slots[24];
    std::memset(slots, 0, sizeof slots);
    PutU32(slots, ColorRed(crColor));
    PutU32(slots + 8, ColorGreen(crColor));
    PutU32(slots + 16, ColorBlue(crColor));
    // Each colour goes in as the first 4 bytes of its slot; the slot tails stay.
    const int64_t base = ColorOffset(nPen);
    bool ok = f.WriteAt(base, slots, 4) && f.WriteAt(base + 8, slots + 8, 4) && f.WriteAt(base + 16, slots + 16, 4);
    std::string name = strName.size() >= static_cast<size_t>(kNameBytes) ? strName.substr(0, kNameBytes - 1) : strName;
    name.push_back('\0');
    return ok && f.WriteAt(base + 24, name.data(), name.size());
}

bool StoredFieldsEqual(const ParamRecord& a, const ParamRecord& b) {
    const auto* pa = reinterpret_cast<const uint8_t*>(&a);
    const auto* pb = reinterpret_cast<const uint8_t*>(&b);
    for (const SlotField& s : kSlots) {
        if (std::memcmp(pa + s.nOffset, pb + s.nOffset, static_cast<size_t>(s.nWidth)) != 0) return false;
    }
    return true;
}

void CopyStoredFields(ParamRecord& dst, const ParamRecord& src) {
    auto* pd = reinterpret_cast<uint8_t*>(&dst);
    const auto* ps = reinterpret_cast<const uint8_t*>(&src);
    for (const SlotField& s : kSlots) std::memcpy(pd + s.nOffset, ps + s.nOffset, static_cast<size_t>(s.nWidth));
}

bool WriteParamRecord(FileHandle& f, const ParamRecord* table, int r) {
    uint8_t block[kRecordBytes];
    const auto* rec = reinterpret_cast<const uint8_t*>(&table[r]);
    for (int s = 0; s < 12; ++s) std::memcpy(block + 8 * s, rec + kSlots[s].nOffset, 8);
    return f.WriteAt(RecordOffset(r), block, sizeof block);
}
