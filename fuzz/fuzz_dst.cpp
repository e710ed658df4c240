// DST stitch reader and the steps the opener runs after it, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/formats/path_cleanup.h"
#include "engine/formats/stitch_reader.h"
#include "engine/model/pen_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (data == nullptr) return 0;
    CStitchReader reader;
    PenListHandle list;
    if (reader.ReadDstBytes(std::string_view(reinterpret_cast<const char*>(data), size), list.Address()) == 0) return 0;
    PrunePens(list.Address());
    double w = 0, h = 0;
    reader.NormalizeStitch(list.Get(), &w, &h);
    OrderPenList(list.Get());
    return 0;
}
