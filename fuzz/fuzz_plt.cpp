// Plot-file reader and the clean-up the opener runs after it, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/formats/path_cleanup.h"
#include "engine/formats/plt_reader.h"
#include "engine/model/pen_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (data == nullptr) return 0;
    CPltReader reader;
    PenListHandle list;
    if (!reader.ReadPltBytes(std::string_view(reinterpret_cast<const char*>(data), size), list.Address())) return 0;
    PrunePens(list.Address());
    double w = 0, h = 0;
    reader.Normalize(list.Get(), 1016, &w, &h);
    OrderPenList(list.Get());
    JoinPaths(list.Get(), 0.01);
    ScaleDrawing(list.Get(), 0.5);
    return 0;
}
