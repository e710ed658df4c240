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

Picture PictureFromDocument(const CCorvexaDoc& doc) {
    Picture pic;
    if (!doc.m_pBmpInfo || !doc.m_pBits) return pic;
    const BmpInfo& bi = *doc.m_pBmpInfo;
    if (bi.nWidth == 0 || bi.nHeight == 0 || bi.nBytesPerRow < bi.nWidth) return pic;
    if (bi.nWidth > 0x7FFFFFFFu || bi.nHeight > 0x7FFFFFFFu) return pic;
    if (doc.BitsSize() < static_cast<size_t>(bi.nBytesPerRow) * bi.nHeight) return pic;
    pic.nWidth = static_cast<int32_t>(bi.nWidth);
    pic.nHeight = static_cast<int32_t>(bi.nHeight);
    pic.nPpmX = bi.nPpmX;
    pic.nPpmY = bi.nPpmY;
    pic.pixels.resize(static_cast<size_t>(bi.nWidth) * bi.nHeight);
    const uint8_t* pBits = doc.m_pBits.get();
    for (uint32_t y = 0; y < bi.nHeight; ++y) {
        const uint8_t* pRow = pBits + static_cast<size_t>(bi.nHeight - 1 - y) * bi.nBytesPerRow;
        std::copy(pRow, pRow + bi.nWidth, pic.pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * bi.nWidth));
    }
    return pic;
}

void InvertPicture(Picture& pic) {
    for (uint8_t& v : pic.pixels) v = static_cast<uint8_t>(255 - v);
}
