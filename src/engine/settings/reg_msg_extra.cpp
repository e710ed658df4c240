#include "engine/settings/reg_msg_extra.h"

#include "engine/util/file_io.h"

namespace {

constexpr int64_t kMaxExtraBytes = 16 << 20;  // far beyond 457 records of every field

}  // namespace

std::string RegMsgExtraPath(const std::string& strRegMsgPath) { return strRegMsgPath + "Extra.json"; }

void ReadRegMsgExtra(const std::string& strPath, RecordExtras* table, std::vector<std::string>& notes) {
    for (int i = 0; i < kParamRecordCount; ++i) table[i] = RecordExtras();
    std::string text;
    if (!PathExists(strPath)) return;
    if (!ReadWholeFile(strPath, text, kMaxExtraBytes)) {
        notes.push_back("the store's extra fields (" + strPath + ") cannot be read; every extra field stays unset.");
        return;
    }
    const size_t nBefore = notes.size();
    ReadRecordExtrasJson(text, kStoreExtrasFormat, table, kParamRecordCount, notes);
    if (notes.size() == nBefore) return;
    // The next write keeps only what was read: the file as it was is kept beside it.
    const std::string strKept = strPath + ".damaged";
    if (WriteFileAtomically(strKept, text)) notes.push_back("the file as it was is kept as " + strKept + ".");
}

bool WriteRegMsgExtra(const std::string& strPath, const RecordExtras* table) {
    if (!AnyExtrasSet(table, kParamRecordCount) && !PathExists(strPath)) return true;
    return WriteFileAtomically(strPath, RecordExtrasJson(table, kParamRecordCount, kStoreExtrasFormat));
}
