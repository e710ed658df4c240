// DXF import (checks, parser, conversion with every option) and the clean-up the
// opener runs after it, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/formats/dxf/dxf_reader.h"
#include "engine/formats/dxf/text_outline.h"
#include "engine/formats/path_cleanup.h"
#include "engine/model/pen_list.h"

namespace {

// A box per line of text, so that the text placement runs too.
class BoxOutliner : public TextOutliner {
public:
    TextOutline Outline(const std::string& strText, double h) override {
        TextOutline o;
        o.dAdvance = h * static_cast<double>(strText.size());
        o.aPolylines.push_back({{{0, 0}, {o.dAdvance, 0}, {o.dAdvance, h}, {0, h}}, true});
        return o;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (data == nullptr) return 0;
    static BoxOutliner outliner;
    SetTextOutliner(&outliner);
    CDxfReader reader;
    if (!reader.OpenDxfBytes(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    PenListHandle list;
    reader.ConvertDxf(list.Address(), true, true);
    reader.CloseDxf();
    PrunePens(list.Address());
    if (!PenListIsFinite(list.Get())) return 0;
    OrderPenList(list.Get());
    JoinPaths(list.Get(), 0.01);
    ScaleDrawing(list.Get(), 40.0);
    return 0;
}
