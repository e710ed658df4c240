// Small documents for the view's tests.
#pragma once

#include <cstring>
#include <initializer_list>

#include "engine/document/corvexa_doc.h"
#include "support/builders.h"

// A vector document with one pen per point list (pens 1, 2, ...), each holding one
// path through its points, with a colour entry per pen (colour = pen number).
inline void MakeVectorDoc(CCorvexaDoc& doc, std::initializer_list<std::initializer_list<Pt>> paths) {
    uint16_t nPen = 0;
    for (const auto& pts : paths) {
        MakePen(&doc.m_pPenList, ++nPen, pts);
        PenColor pc;
        pc.crColor = nPen;
        pc.nPen = nPen;
        pc.nOrder = nPen;
        doc.m_arrPenColors.push_back(pc);
    }
    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 1016;
}

// A bitmap document of nW x nH pixels, all grey 100, with the grey palette.
inline void MakeBitmapDoc(CCorvexaDoc& doc, int nW, int nH) {
    auto pInfo = std::make_unique<BmpInfo>();
    pInfo->nWidth = static_cast<uint32_t>(nW);
    pInfo->nHeight = static_cast<uint32_t>(nH);
    pInfo->nBitCount = 8;
    pInfo->nBytesPerRow = static_cast<uint32_t>((nW + 3) / 4 * 4);
    const size_t nBytes = static_cast<size_t>(pInfo->nBytesPerRow) * static_cast<size_t>(nH);
    doc.m_pBits.reset(new uint8_t[nBytes]);
    std::memset(doc.m_pBits.get(), 100, nBytes);
    for (int i = 0; i < 256; ++i) {
        const uint8_t g = static_cast<uint8_t>(i);
        doc.m_pPalette[i * 4] = doc.m_pPalette[i * 4 + 1] = doc.m_pPalette[i * 4 + 2] = g;
    }
    doc.m_pBmpInfo = std::move(pInfo);
    doc.m_nDocKind = DocKind::Bitmap;
}
