#include "engine/formats/dxf/dxf_reader.h"

#include <algorithm>

#include "engine/formats/dxf/dxf_convert.h"
#include "engine/formats/dxf/dxf_model.h"
#include "engine/formats/dxf/dxf_parse.h"
#include "engine/formats/dxf/text_outline.h"
#include "engine/formats/plt_reader.h"
#include "engine/model/node_pool.h"
#include "engine/model/pen_list.h"
#include "engine/util/file_io.h"

namespace {
TextOutliner* g_pTextOutliner = nullptr;
}  // namespace

void SetTextOutliner(TextOutliner* pOutliner) { g_pTextOutliner = pOutliner; }
TextOutliner* GetTextOutliner() { return g_pTextOutliner; }

CDxfReader::CDxfReader() = default;
CDxfReader::~CDxfReader() = default;

bool CDxfReader::OpenDxfBytes(std::string_view bytes) {
    CloseDxf();
    auto pDrawing = std::make_unique<DxfDrawing>();
    if (!ParseDxf(bytes, *pDrawing)) return false;
    m_pDrawing = std::move(pDrawing);
    m_nFileBytes = bytes.size();
    return true;
}

bool CDxfReader::OpenDxf(const std::string& strPath) {
    bool bOpened;
    {
        std::string bytes;
        if (!ReadWholeFile(strPath, bytes, kMaxDxfFileBytes)) return false;
        bOpened = OpenDxfBytes(bytes);
    }
    // The parse leaves its scratch memory free in the heap, where the nodes made
    // next would not find it.
    ReturnFreeHeapMemory();
    return bOpened;
}

bool CDxfReader::ConvertDxf(PenNode** ppHead, bool bAnnotations, bool bText) {
    FreePenList(ppHead);
    if (m_pDrawing == nullptr) return true;
    // Block references may multiply a small file many times over: the vertices made
    // are bounded by the file's size.
    const size_t nMax = std::min<size_t>(20'000'000, 250'000 + 200 * m_nFileBytes);
    ConvertDxfDrawing(*m_pDrawing, ppHead, bAnnotations, bText, nMax);
    double w = 0, h = 0;
    bool bFinite = true;
    NormalizePenList(*ppHead, 0.0, 0.0, &w, &h, false, &bFinite);
    return bFinite;
}

void CDxfReader::CloseDxf() { m_pDrawing.reset(); }
