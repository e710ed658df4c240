#include "engine/document/open_bitmap.h"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/formats/bmp_file.h"
#include "engine/formats/image_decoder.h"
#include "engine/formats/pcx_file.h"
#include "engine/formats/project_file.h"
#include "engine/job/photo_sweep.h"
#include "engine/params/param_fields.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_checks.h"
#include "engine/util/file_io.h"
#include "layout/work_method.h"

namespace {

constexpr uint32_t kDefaultPpm = 40000;  // pixels per metre when a file gives none

// A picture read from a file, before it goes into the document.
struct SourcePicture {
    BmpInfo info;
    std::unique_ptr<uint8_t[]> pBits;
    size_t nBits = 0;
    uint8_t aPalette[kPaletteBytes] = {};
};

// The decoded picture as a 24-bit bitmap description.
SourcePicture FromDecoded(DecodedImage& img) {
    SourcePicture pic;
    const uint64_t nStride = BmpStride(img.nWidth, 24);
    pic.nBits = static_cast<size_t>(nStride * img.nHeight);
    pic.info.nBytesPerRow = static_cast<uint32_t>(nStride);
    pic.info.nWidth = img.nWidth;
    pic.info.nHeight = img.nHeight;
    pic.info.nBitCount = 24;
    pic.info.nDataSize = static_cast<uint32_t>(pic.nBits);
    pic.info.nFileSize = static_cast<uint32_t>(pic.nBits + 54);
    pic.info.nPpmX = img.nPpmX != 0 ? img.nPpmX : kDefaultPpm;
    pic.info.nPpmY = img.nPpmY != 0 ? img.nPpmY : kDefaultPpm;
    pic.pBits = std::move(img.pBits);
    return pic;
}

// True when the file begins like a PCX picture.
bool LooksLikePcxFile(const std::string& strPath) {
    FileHandle f;
    uint8_t head[128];
    return f.Open(strPath, O_RDONLY) && f.ReadAt(0, head, sizeof head) == static_cast<int64_t>(sizeof head) &&
           LooksLikePcx(head, sizeof head);
}

// Units per inch of a resolution: pixels per metre x 0.0254, to the nearest whole number.
double UnitsPerInch(uint32_t nPpm) { return std::floor(static_cast<double>(nPpm) * 254 * 0.0001 + 0.5); }

}  // namespace

void SetBitmapDefaultParams(ParamRecord* pParams, uint32_t nPpmX) {
    const double dLpi = std::min(static_cast<double>(nPpmX) * 0.0254 + 0.5, 65535.0);
    for (int i = 0; i < kParamRecordCount; ++i) {
        ParamRecord& r = pParams[i];
        r.nSweep = 1;
        r.fIncline = 0.0f;
        r.nPrecision = static_cast<uint16_t>(dLpi);
        r.nDepthMost = 0;
        r.nDepthLeast = 0;
        r.fRepair = 0.0f;
        r.fHitTime = 0.0f;
        r.fHitRange = 0.0f;
        r.bHitPoint = 1;
        r.fSpeed = 0.0f;
        r.nBlockCount = 0;
        if (i == 0) {
            r.nNo = 0;
            r.nMethod = MethodCode(WorkMethod::kPictureOutline);
        } else {
            r.nNo = static_cast<uint16_t>(i);
            r.fOutlineSpeed = 0.0f;
            r.fCarveSpeed = 0.0f;
            r.nMethod = MethodCode(i <= 256 ? WorkMethod::kPictureFemaleCarve : WorkMethod::kPenOutline);
        }
    }
}

BitmapOpenResult TryOpenBitmap(CCorvexaDoc& doc, const std::string& strPath, Prompts& prompts) {
    CBmpFile bmp;
    BmpInfo src;
    auto pInfo = std::make_unique<BmpInfo>();
    std::unique_ptr<uint8_t[]> pBits;
    std::unique_ptr<uint8_t[]> pGrey;
    BmpStatus status = BmpStatus::NotBitmap;
    std::string strSha256;
    const bool bBitmapFile =
        bmp.ReadBlackWhite(strPath, src, *pInfo, pBits, prompts, &status, &strSha256, &pGrey) == 1;
    if (!bBitmapFile) {
        if (status != BmpStatus::NotBitmap) return BitmapOpenResult::Failed;  // the message has been shown
        DecodedImage img;
        DecodeResult result = DecodeResult::NotImage;
        std::string bytes;
        if (LooksLikePcxFile(strPath)) {
            result = ReadWholeFile(strPath, bytes)
                         ? DecodePcx(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img)
                         : DecodeResult::Failed;
            bytes = std::string();
        } else if (ImageDecoder* pDecoder = GetImageDecoder()) {
            result = pDecoder->Decode(strPath, img);
        }
        if (result == DecodeResult::NotImage) return BitmapOpenResult::NotBitmap;
        SourcePicture pic;
        if (result == DecodeResult::Decoded) pic = FromDecoded(img);
        if (pic.pBits) pBits.reset(new (std::nothrow) uint8_t[std::max<uint64_t>(BlackWhiteBytes(pic.info), 1)]);
        // The grey levels beside it; without the memory for them it opens black and white.
        if (pBits) pGrey.reset(new (std::nothrow) uint8_t[std::max<uint64_t>(BlackWhiteBytes(pic.info), 1)]);
        if (!pBits || bmp.ToBlackWhite(pic.info, *pInfo, pic.aPalette, pic.pBits.get(), pic.nBits, pBits.get(),
                                       pGrey.get()) != 1) {
            prompts.ShowMessage(IText(kMessageSegment, kMsgDamaged));
            return BitmapOpenResult::Failed;
        }
        src = pic.info;
    }

    // Bytes behind the bitmap's own file size are the blocks of a bitmap project.
    BitmapProjectBlocks blocks;
    std::string strExtras;
    bool bProject = false;
    size_t nShortRecords = 0;  // a project cut short: the records read
    bool bCutShort = false;
    FileHandle f;
    if (bBitmapFile && f.Open(strPath, O_RDONLY) && f.Size() > static_cast<int64_t>(src.nFileSize)) {
        const size_t nTrailer = static_cast<size_t>(f.Size() - src.nFileSize);
        std::unique_ptr<uint8_t[]> trailer(new (std::nothrow) uint8_t[nTrailer]);
        if (trailer && f.ReadAt(src.nFileSize, trailer.get(), nTrailer) == static_cast<int64_t>(nTrailer)) {
            // The grey block and the extension block before it, when the trailer ends
            // with them, are not part of the vertices.
            size_t nEnd = nTrailer;
            size_t nGreyStart = 0, nGrey = 0;
            switch (FindProjectGreyBlock(trailer.get(), nTrailer, nGreyStart, nGrey)) {
                case ExtrasBlock::kFound:
                    // Levels of another size than the picture's pixels are not its own.
                    if (pGrey && nGrey == BlackWhiteBytes(*pInfo)) std::memcpy(pGrey.get(), trailer.get() + nGreyStart + 4, nGrey);
                    else doc.m_arrNotes.push_back("the project's grey levels do not fit its picture; they are ignored.");
                    nEnd = nGreyStart;
                    break;
                case ExtrasBlock::kDamaged:
                    doc.m_arrNotes.push_back("the project's grey levels do not add up; they are ignored.");
                    break;
                case ExtrasBlock::kNone: break;
            }
            size_t nBlocks = nEnd;
            size_t nStart = 0;
            switch (FindProjectExtrasBlock(trailer.get(), nEnd, nStart, strExtras)) {
                case ExtrasBlock::kFound:
                    if (nStart >= kBitmapProjectBlockBytes) nBlocks = nStart;
                    else strExtras.clear();
                    break;
                case ExtrasBlock::kDamaged:
                    doc.m_arrNotes.push_back("the project's block of extra fields does not add up; it is ignored.");
                    break;
                case ExtrasBlock::kNone: break;
            }
            bProject = ReadBitmapProjectBlocks(trailer.get(), nBlocks, blocks);
            if (!bProject) {
                // Behind the bitmap, but shorter than the fixed blocks: what is whole is
                // read, the rest keeps the defaults, and the person is told.
                ReadShortBitmapProjectBlocks(trailer.get(), nBlocks, blocks, nShortRecords);
                bCutShort = true;
            }
        }
    }

    FillGreyPalette(doc.m_pPalette.get());
    doc.m_pBmpInfo = std::move(pInfo);
    doc.m_pBits = std::move(pBits);
    doc.m_pGrey = std::move(pGrey);
    doc.m_strBitsSha256 = std::move(strSha256);
    doc.m_dUnitsPerInch = UnitsPerInch(src.nPpmX);
    doc.m_dWidth = src.nWidth;
    doc.m_dHeight = src.nHeight;
    doc.m_nDocKind = DocKind::Bitmap;
    if (bProject) {
        std::copy(std::begin(blocks.aParams), std::end(blocks.aParams), doc.m_pParams.get());
        doc.m_arrGroupPairs = std::move(blocks.arrPairs);
        doc.m_arrGroupRects = std::move(blocks.arrRects);
        doc.m_arrGroupPointCounts = std::move(blocks.arrCounts);
        doc.m_arrGroupPoints = std::move(blocks.arrPoints);
        for (RecordExtras& e : doc.m_arrExtras) e = RecordExtras();
        if (!strExtras.empty())
            ReadRecordExtrasJson(strExtras, kProjectExtrasFormat, doc.m_arrExtras.data(), kProjectGroupRecords,
                                 doc.m_arrNotes);
    } else {
        SetBitmapDefaultParams(doc.m_pParams.get(), src.nPpmX);
        if (bCutShort) {
            std::copy(blocks.aParams, blocks.aParams + nShortRecords, doc.m_pParams.get());
            doc.m_arrGroupPairs = std::move(blocks.arrPairs);
            doc.m_arrGroupRects = std::move(blocks.arrRects);
        }
    }
    if (bProject || bCutShort) {
        bool bLimited = false;
        for (size_t r = 0; r < kProjectGroupRecords; ++r) bLimited |= LimitParamRecord(doc.m_pParams[r], ParamUse::kPicture);
        if (bCutShort) prompts.ShowNote(CheckNote(kProjectBlocksShort));
        if (bLimited) prompts.ShowNote(CheckNote(kProjectLimited));
    }
    UpdateShownPicture(doc);  // a project may bring photo-engraving settings
    return BitmapOpenResult::Opened;
}
