#include "engine/settings/interface_msg.h"

#include <fcntl.h>

#include "engine/util/file_io.h"
#include "engine/util/little_endian.h"

InterfaceMsgRecord InterfaceMsgRecord::Defaults() {
    InterfaceMsgRecord r;
    r.aWords = {0, 0, 1, 3, 0, 0, 0, 1016, 1016, 0, 0, 1200, 1000, 0, 0, 0, 0};
    return r;
}

int32_t InterfaceMsgRecord::PltPrecision() const {
    const int32_t n = GetInt(InterfaceWord::PltPrecision);
    return n >= 1 && n <= 2000 ? n : Defaults().GetInt(InterfaceWord::PltPrecision);
}

void InterfaceMsgRecord::ToBytes(uint8_t out[kInterfaceMsgBytes]) const {
    for (size_t i = 0; i < aWords.size(); ++i) PutU32(out + 4 * i, aWords[i]);
}

void InterfaceMsgRecord::FromBytes(const uint8_t in[kInterfaceMsgBytes]) {
    for (size_t i = 0; i < aWords.size(); ++i) aWords[i] = GetU32(in + 4 * i);
}

void EnsureInterfaceMsg(const std::string& strPath) {
    FileHandle f;
    if (!f.Open(strPath, O_WRONLY | O_CREAT)) return;
    if (f.Size() == static_cast<int64_t>(kInterfaceMsgBytes)) return;
    uint8_t bytes[kInterfaceMsgBytes];
    InterfaceMsgRecord::Defaults().ToBytes(bytes);
    f.WriteAt(0, bytes, sizeof bytes);
}

namespace {

bool ReadInto(const FileHandle& f, InterfaceMsgRecord& rec) {
    rec = InterfaceMsgRecord::Defaults();
    if (f.Size() < static_cast<int64_t>(kInterfaceMsgBytes)) return true;
    uint8_t bytes[kInterfaceMsgBytes];
    if (f.ReadAt(0, bytes, sizeof bytes) == static_cast<int64_t>(sizeof bytes)) rec.FromBytes(bytes);
    return true;
}

}  // namespace

bool ReadInterfaceMsg(const std::string& strPath, InterfaceMsgRecord& rec) {
    rec = InterfaceMsgRecord::Defaults();
    FileHandle f;
    if (!f.Open(strPath, O_RDONLY)) return false;
    return ReadInto(f, rec);
}

bool UpdateInterfaceMsg(const std::string& strPath, const std::function<void(InterfaceMsgRecord&)>& change) {
    FileHandle f;
    if (!f.Open(strPath, O_RDWR)) return false;
    InterfaceMsgRecord rec;
    ReadInto(f, rec);
    change(rec);
    uint8_t bytes[kInterfaceMsgBytes];
    rec.ToBytes(bytes);
    return f.WriteAt(0, bytes, sizeof bytes);
}
