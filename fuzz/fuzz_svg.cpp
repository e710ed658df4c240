// SVG reading (inflating, the expat checks and plan, QtSvg drawing into the capture)
// and the clean-up the opener runs after it, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/document/open_vector.h"
#include "engine/formats/path_cleanup.h"
#include "engine/formats/pen_walk.h"
#include "engine/formats/plt_reader.h"
#include "engine/formats/svg_reader.h"
#include "engine/model/pen_list.h"
#include "gui/gui_support.h"
#include "gui/svg_renderer_qt.h"

// Font fallback queries made for text in unknown font families are cached by
// fontconfig for the life of the process and reported at exit; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (data == nullptr) return 0;
    static const bool bReady = [] {
        EnsureGuiApplication();
        InstallSvgRenderer();
        return true;
    }();
    (void)bReady;
    PenListHandle list;
    std::vector<uint32_t> aColors;
    SvgFailure failure;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (ReadSvgBytes(bytes, list.Address(), aColors, failure) != SvgReadResult::Read) return 0;
    // The opener checks only the boxes of an SVG drawing: every point must be finite
    // and every path's box that of its segments (then the check below is the same).
    ForEachPath(list.Get(), [](const PenNode*, const PathNode* p) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        if (!MeasureSegRing(p->pFirstSeg, &minX, &minY, &maxX, &maxY) || minX != p->dMinX || minY != p->dMinY ||
            maxX != p->dMaxX || maxY != p->dMaxY)
            __builtin_trap();
    });
    PrunePens(list.Address());
    if (!DrawingIsUsable(list.Get())) return 0;
    double w = 0, h = 0;
    CPltReader().Normalize(list.Get(), 1016, &w, &h);
    OrderPenList(list.Get());
    JoinPaths(list.Get(), 0.01);
    return 0;
}
