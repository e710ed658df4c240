#include "engine/settings/reg_msg.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/model/pen_color.h"
#include "engine/text/added_texts.h"
#include "engine/settings/reg_msg_extra.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_checks.h"
#include "engine/util/file_io.h"
#include "engine/util/little_endian.h"

using namespace regmsg;

namespace {

constexpr int64_t kMaxStoreBytes = int64_t(64) << 20;

// The bytes at nOffset..nOffset+nBytes of image, the store grown with zeros to hold them.
uint8_t* At(std::string& image, int64_t nOffset, size_t nBytes) {
    const size_t end = static_cast<size_t>(nOffset) + nBytes;
    if (image.size() < end) image.resize(end, '\0');
    return reinterpret_cast<uint8_t*>(image.data()) + nOffset;
}

// Copies up to nBytes from nOffset of image; returns the count copied.
size_t CopyOut(std::string_view image, int64_t nOffset, void* pDst, size_t nBytes) {
    if (nOffset < 0 || static_cast<size_t>(nOffset) >= image.size()) return 0;
    const size_t n = std::min(nBytes, image.size() - static_cast<size_t>(nOffset));
    std::memcpy(pDst, image.data() + nOffset, n);
    return n;
}

}  // namespace

StoreLock::StoreLock(const std::string& strStore, bool bExclusive) {
    // No store named (a document made before start-up chose the data folder): nothing
    // to lock, and no ".lock" in whatever the working folder is.
    if (strStore.empty()) return;
    const std::string path = strStore + ".lock";
    do {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) return;
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    while (::flock(m_fd, bExclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
    }
}

StoreLock::~StoreLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}

std::string StoreProblem(const std::string& strPath) {
    auto why = [](int n) { return IText(kCheckSegment, n); };
    struct stat st;
    if (::lstat(strPath.c_str(), &st) != 0) return why(errno == ENOENT ? kWhyMissing : kWhyUnreadable);
    if (S_ISLNK(st.st_mode) && ::stat(strPath.c_str(), &st) != 0) {
        if (errno == ELOOP) return why(kWhyLinkLoop);
        if (errno == ENOENT) return why(kWhyDanglingLink);
        return why(kWhyUnreadable);
    }
    if (S_ISDIR(st.st_mode)) return why(kWhyFolder);
    if (!S_ISREG(st.st_mode)) return why(kWhyNotRegular);
    if (::access(strPath.c_str(), R_OK) != 0) return why(kWhyNoAccess);
    if (st.st_size > kMaxStoreBytes) return why(kWhyTooLarge);
    return "";
}

bool ReadStoreImage(const std::string& strPath, std::string& image, std::string& strWhy) {
    if (strPath.empty()) {
        strWhy = IText(kCheckSegment, kWhyMissing);
        image.clear();
        return false;
    }
    StoreLock lock(strPath, false);
    if (ReadWholeFile(strPath, image, kMaxStoreBytes)) return true;
    strWhy = StoreProblem(strPath);
    if (strWhy.empty()) strWhy = IText(kCheckSegment, kWhyUnreadable);
    image.clear();
    return false;
}

bool UpdateStore(const std::string& strPath, bool bCreate, const std::function<bool(std::string&)>& edit,
                 std::string& strWhy) {
    if (strPath.empty()) {
        strWhy = IText(kCheckSegment, kWhyMissing);
        return false;
    }
    StoreLock lock(strPath, true);
    std::string image;
    if (!ReadWholeFile(strPath, image, kMaxStoreBytes)) {
        strWhy = StoreProblem(strPath);
        if (!bCreate || strWhy != IText(kCheckSegment, kWhyMissing)) {
            if (strWhy.empty()) strWhy = IText(kCheckSegment, kWhyUnreadable);
            return false;
        }
        strWhy.clear();
        image.clear();
    }
    if (!edit(image)) return true;
    if (!WriteFileAtomically(strPath, image)) {
        strWhy = StoreProblem(strPath);
        if (strWhy.empty() || strWhy == IText(kCheckSegment, kWhyMissing)) strWhy = IText(kCheckSegment, kWhyUnwritable);
        return false;
    }
    return true;
}

void EnsureRegMsg(const std::string& strPath, const std::string& strDefaultName) {
    std::string why;
    bool bDefaults = false;
    const bool ok = UpdateStore(strPath, true, [&](std::string& image) {
        if (image.size() == static_cast<size_t>(kFileLength)) return false;
        WriteRegMsgDefaults(image, strDefaultName);
        bDefaults = true;
        return true;
    }, why);
    // The records' extra fields go back to unset with the records.
    if (ok && bDefaults) {
        const RecordExtrasTable unset = MakeRecordExtrasTable();
        WriteRegMsgExtra(RegMsgExtraPath(strPath), unset.data());
    }
}

void WriteRegMsgDefaults(std::string& image, const std::string& strDefaultName) {
    image.resize(static_cast<size_t>(kFileLength), '\0');
    ParamRecord defaults[kParamRecordCount];
    DefaultParamRecords(defaults);
    // The records' slots: method, sweep and precision, the other slots 0.
    for (int r = 0; r < kParamRecordCount; ++r) {
        uint8_t* rec = At(image, RecordOffset(r), static_cast<size_t>(kRecordBytes));
        std::memset(rec, 0, static_cast<size_t>(kRecordBytes));
        rec[0 * 8] = defaults[r].nMethod;
        rec[1 * 8] = defaults[r].nSweep;
        PutU16(rec + 5 * 8, defaults[r].nPrecision);
    }
    const std::string name = strDefaultName.substr(0, kNameBytes - 1);
    for (int n = 1; n <= 8; ++n) {
        uint8_t* rec = At(image, ColorOffset(n), static_cast<size_t>(kColorRecordBytes));
        std::memset(rec, 0, static_cast<size_t>(kColorRecordBytes));
        std::memcpy(rec + 24, name.data(), name.size());
    }
    uint8_t* anchor = At(image, kAnchorOffset, 32);
    std::memset(anchor, 0, 32);
    anchor[0] = 3;
    uint8_t* fixed = At(image, kFixedBlockOffset, 32);
    std::memset(fixed, 0, 32);
    PutU32(fixed, 1000);
    PutU32(fixed + 8, 1200);
}

void DefaultParamRecords(ParamRecord* table) {
    for (int r = 0; r < kParamRecordCount; ++r) {
        ParamRecord& rec = table[r];
        const uint16_t no = rec.nNo;
        const uint32_t sequence = rec.nSequence;
        rec = ParamRecord();
        rec.nNo = no;
        rec.nSequence = sequence;
        rec.nMethod = 6;
        rec.nSweep = 1;
        rec.nPrecision = 1000;
    }
}

void ReadParamSlots(std::string_view image, ParamRecord* table) {
    for (int r = 0; r < kParamRecordCount; ++r) {
        auto* rec = reinterpret_cast<uint8_t*>(&table[r]);
        for (int s = 0; s < 12; ++s)
            CopyOut(image, RecordOffset(r) + 8 * s, rec + kSlots[s].nOffset, static_cast<size_t>(kSlots[s].nWidth));
    }
}

void WriteParamSlots(std::string& image, const ParamRecord* table) {
    if (image.size() < static_cast<size_t>(kMinWriteLength)) image.resize(static_cast<size_t>(kMinWriteLength), '\0');
    for (int r = 0; r < kParamRecordCount; ++r) {
        const auto* rec = reinterpret_cast<const uint8_t*>(&table[r]);
        for (int s = 0; s < 12; ++s) std::memcpy(At(image, RecordOffset(r) + 8 * s, 8), rec + kSlots[s].nOffset, 8);
    }
}

void ReadColorRecord(std::string_view image, int nPen, uint32_t* pColor, std::string* pName) {
    uint8_t rec[kColorRecordBytes];
    std::memset(rec, 0, sizeof rec);
    CopyOut(image, ColorOffset(nPen), rec, sizeof rec);
    *pColor = MakeColor(GetU32(rec), GetU32(rec + 8), GetU32(rec + 16));
    const char* name = reinterpret_cast<const char*>(rec + 24);
    *pName = TextFromFileBytes(std::string_view(name, strnlen(name, kNameBytes)));
}

void WriteColorRecord(std::string& image, int nPen, uint32_t crColor, const std::string& strName) {
    // Each colour goes in as the first 4 bytes of its slot; the slot tails stay.
    const int64_t base = ColorOffset(nPen);
    PutU32(At(image, base, 4), ColorRed(crColor));
    PutU32(At(image, base + 8, 4), ColorGreen(crColor));
    PutU32(At(image, base + 16, 4), ColorBlue(crColor));
    std::string name = strName.size() >= static_cast<size_t>(kNameBytes) ? strName.substr(0, kNameBytes - 1) : strName;
    name.push_back('\0');
    std::memcpy(At(image, base + 24, name.size()), name.data(), name.size());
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

void WriteParamRecord(std::string& image, const ParamRecord* table, int r) {
    if (image.size() < static_cast<size_t>(kMinWriteLength)) image.resize(static_cast<size_t>(kMinWriteLength), '\0');
    const auto* rec = reinterpret_cast<const uint8_t*>(&table[r]);
    for (int s = 0; s < 12; ++s) std::memcpy(At(image, RecordOffset(r) + 8 * s, 8), rec + kSlots[s].nOffset, 8);
}
