// The extra fields of the records on arbitrary bytes, as the store's file and as a
// project's extension block: every field read lies within its limits, and writing
// what was read and reading it back gives the same fields.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/project_file.h"
#include "engine/params/record_extras.h"

namespace {

void Check(const RecordExtrasTable& t) {
    for (const RecordExtras& e : t) {
        const LaserFields& l = e.laser;
        if (l.power && !(*l.power >= 0 && *l.power <= kPowerMax)) std::abort();
        if (l.minPower && !(*l.minPower >= 0 && *l.minPower <= l.Power())) std::abort();
        if (l.passes && (*l.passes < kPassesMin || *l.passes > kPassesMax)) std::abort();
        if (l.passDepth && !(*l.passDepth >= 0 && *l.passDepth <= kPassDepthMax)) std::abort();
    }
}

void RoundTrip(std::string_view text, const char* pszFormat) {
    RecordExtrasTable table = MakeRecordExtrasTable();
    std::vector<std::string> notes;
    ReadRecordExtrasJson(text, pszFormat, table.data(), table.size(), notes);
    Check(table);
    const std::string out = RecordExtrasJson(table.data(), table.size(), pszFormat);
    RecordExtrasTable again = MakeRecordExtrasTable();
    notes.clear();
    if (!ReadRecordExtrasJson(out, pszFormat, again.data(), again.size(), notes) || !notes.empty() || again != table)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RoundTrip(text, kStoreExtrasFormat);
    size_t nStart = 0;
    std::string json;
    if (FindProjectExtrasBlock(data, size, nStart, json) == ExtrasBlock::kFound) {
        if (nStart + kProjectExtrasFrameBytes + json.size() != size) std::abort();
        RoundTrip(json, kProjectExtrasFormat);
    }
    if (FindVectorProjectExtras(data, size, json) == ExtrasBlock::kFound) RoundTrip(json, kProjectExtrasFormat);
    return 0;
}
