#include "support/builders.h"

#include <vector>

PathNode* MakePath(PenNode* pPen, std::initializer_list<Pt> points, bool bClosed) {
    PathNode* pPath = AppendPath(pPen);
    pPath->bClosed = bClosed ? 1 : 0;
    std::vector<Pt> pts(points);
    if (pts.size() == 1) pts.push_back(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i) AppendSeg(pPath, pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second);
    return pPath;
}

PenNode* MakePen(PenNode** ppHead, uint16_t nPen, std::initializer_list<Pt> points, bool bClosed) {
    PenNode* pPen = AppendPen(ppHead, nPen);
    MakePath(pPen, points, bClosed);
    return pPen;
}

#include <cstring>

#include "engine/document/corvexa_doc.h"

void MakeBitmap(CCorvexaDoc& doc, int32_t w, int32_t h, uint32_t nPpm) {
    const uint32_t nBytesPerRow = (static_cast<uint32_t>(w) + 3u) & ~3u;
    doc.m_pBmpInfo = std::make_unique<BmpInfo>();
    BmpInfo& bi = *doc.m_pBmpInfo;
    bi.nBytesPerRow = nBytesPerRow;
    bi.nWidth = static_cast<uint32_t>(w);
    bi.nHeight = static_cast<uint32_t>(h);
    bi.nBitCount = 8;
    bi.nPpmX = bi.nPpmY = nPpm;
    bi.nPaletteEntries = 256;
    bi.nDataSize = nBytesPerRow * static_cast<uint32_t>(h);
    bi.nFileSize = bi.nDataSize + 54 + 4 * 256;
    for (int i = 0; i < 256; ++i)  // grey i, as an opened picture's palette
        for (int c = 0; c < 3; ++c) doc.m_pPalette[static_cast<size_t>(i) * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(i);
    doc.m_pBits = std::make_unique<uint8_t[]>(bi.nDataSize);
    std::memset(doc.m_pBits.get(), 255, bi.nDataSize);
    doc.m_nDocKind = DocKind::Bitmap;
    doc.m_dWidth = w;
    doc.m_dHeight = h;
    doc.m_dUnitsPerInch = static_cast<int>(nPpm * 254 * 0.0001 + 0.5);
    const uint16_t nPrecision = static_cast<uint16_t>(nPpm * 0.0254 + 0.5);
    for (int i = 0; i < kParamRecordCount; ++i) {
        ParamRecord& r = doc.m_pParams[i];
        r.nNo = static_cast<uint16_t>(i);
        r.nMethod = i == 0 ? 1 : i <= 256 ? 5 : 6;
        r.nSweep = 1;
        r.nPrecision = nPrecision;
        r.bHitPoint = 1;
    }
}

void FillBitmapRect(CCorvexaDoc& doc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v) {
    const BmpInfo& bi = *doc.m_pBmpInfo;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            doc.m_pBits[static_cast<size_t>(bi.nHeight - 1 - static_cast<uint32_t>(y)) * bi.nBytesPerRow + static_cast<size_t>(x)] = v;
}
