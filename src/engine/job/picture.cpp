#include "engine/job/picture.h"

#include "engine/document/corvexa_doc.h"

Picture MakeWhitePicture(int32_t nWidth, int32_t nHeight, uint32_t nPpmX, uint32_t nPpmY) {
    Picture pic;
    if (nWidth <= 0 || nHeight <= 0) return pic;
    pic.nWidth = nWidth;
    pic.nHeight = nHeight;
    pic.nPpmX = nPpmX;
    pic.nPpmY = nPpmY;
    pic.pixels.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 255);
    return pic;
}

PictureRef::PictureRef(const Picture& pic)
    : pTop(pic.pixels.empty() ? nullptr : pic.pixels.data()), nStride(pic.nWidth), nWidth(pic.nWidth), nHeight(pic.nHeight),
      nPpmX(pic.nPpmX), nPpmY(pic.nPpmY) {}

PictureRef DocumentPictureRef(const CCorvexaDoc& doc) {
    PictureRef ref;
    if (!doc.m_pBmpInfo || !doc.m_pBits) return ref;
    const BmpInfo& bi = *doc.m_pBmpInfo;
    if (bi.nWidth == 0 || bi.nHeight == 0 || bi.nBytesPerRow < bi.nWidth) return ref;
    if (bi.nWidth > 0x7FFFFFFFu || bi.nHeight > 0x7FFFFFFFu) return ref;
    ref.pTop = doc.m_pBits.get() + static_cast<size_t>(bi.nHeight - 1) * bi.nBytesPerRow;
    ref.nStride = -static_cast<ptrdiff_t>(bi.nBytesPerRow);
    ref.nWidth = static_cast<int32_t>(bi.nWidth);
    ref.nHeight = static_cast<int32_t>(bi.nHeight);
    ref.nPpmX = bi.nPpmX;
    ref.nPpmY = bi.nPpmY;
    return ref;
}

PictureRef DocumentGreyRef(const CCorvexaDoc& doc) {
    PictureRef ref = DocumentPictureRef(doc);
    if (!ref.Empty() && doc.m_pGrey)
        ref.pTop = doc.m_pGrey.get() + static_cast<size_t>(ref.nHeight - 1) * doc.m_pBmpInfo->nBytesPerRow;
    return ref;
}

Picture PictureFromDocument(const CCorvexaDoc& doc) {
    Picture pic;
    const PictureRef ref = DocumentPictureRef(doc);
    if (ref.Empty()) return pic;
    pic.nWidth = ref.nWidth;
    pic.nHeight = ref.nHeight;
    pic.nPpmX = ref.nPpmX;
    pic.nPpmY = ref.nPpmY;
    pic.pixels.resize(static_cast<size_t>(ref.nWidth) * static_cast<size_t>(ref.nHeight));
    for (int32_t y = 0; y < ref.nHeight; ++y) {
        const uint8_t* pRow = ref.pTop + static_cast<ptrdiff_t>(y) * ref.nStride;
        std::copy(pRow, pRow + ref.nWidth, pic.pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(ref.nWidth)));
    }
    return pic;
}

void InvertPicture(Picture& pic) {
    for (uint8_t& v : pic.pixels) v = static_cast<uint8_t>(255 - v);
}
