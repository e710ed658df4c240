#include "engine/document/corvexa_doc.h"

#include <cstring>
#include <fcntl.h>

#include "engine/params/param_fields.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/reg_msg.h"
#include "engine/text/added_texts.h"
#include "engine/text/texts_checks.h"
#include "engine/settings/reg_msg_extra.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"

CCorvexaDoc::CCorvexaDoc()
    : m_pPalette(new uint8_t[kPaletteBytes]()), m_pParams(new ParamRecord[kParamRecordCount]()),
      m_arrExtras(MakeRecordExtrasTable()) {
    std::memset(&m_JobHeader, 0, sizeof m_JobHeader);
}

CCorvexaDoc::~CCorvexaDoc() { FreePenList(&m_pPenList); }

void CCorvexaDoc::FreeBitmap() {
    m_pBits.reset();
    m_pGrey.reset();
    m_arrShown.clear();
    m_nShownWidth = m_nShownHeight = 0;
    m_strBitsSha256.clear();
    m_pBmpInfo.reset();
}

size_t CCorvexaDoc::BitsSize() const {
    if (!m_pBmpInfo || !m_pBits) return 0;
    return static_cast<size_t>(m_pBmpInfo->nBytesPerRow) * m_pBmpInfo->nHeight;
}

void CCorvexaDoc::OnCloseDocument(const std::vector<PenColor>* pPenColors) {
    FreeBitmap();
    if (m_nDocKind == DocKind::Vector) WriteParamsToStore(pPenColors != nullptr ? *pPenColors : m_arrPenColors);
    FreePenList(&m_pPenList);
}

namespace {

// A store that does not exist leaves the document as it was; one that exists but
// cannot be read (a folder, a link to nothing or round in a loop, a FIFO…) stands for
// a fresh store, with a note.
bool StoreIsMissing(const std::string& strWhy) { return strWhy == IText(kCheckSegment, kWhyMissing); }

}  // namespace

std::string CCorvexaDoc::ReadParamsFromStore() {
    std::string image, why;
    if (!ReadStoreImage(g_strRegMsgPath, image, why)) {
        if (StoreIsMissing(why)) return "";
        DefaultParamRecords(m_pParams.get());
        return CheckNote(kStoreUnreadable, "\"" + g_strRegMsgPath + "\"", why);
    }
    return ReadParamsFromImage(image);
}

std::string CCorvexaDoc::ReadParamsAndColorsFromStore() {
    std::string image, why;
    if (!ReadStoreImage(g_strRegMsgPath, image, why)) {
        if (StoreIsMissing(why)) return "";
        DefaultParamRecords(m_pParams.get());
        ReadPenColorsFromImage({});
        return CheckNote(kStoreUnreadable, "\"" + g_strRegMsgPath + "\"", why);
    }
    std::string note = ReadParamsFromImage(image);
    ReadPenColorsFromImage(image);
    return note;
}

std::string CCorvexaDoc::ReadParamsFromImage(std::string_view image) {
    ReadParamSlots(image, m_pParams.get());
    ReadRegMsgExtra(RegMsgExtraPath(g_strRegMsgPath), m_arrExtras.data(), m_arrNotes);
    bool bLimited = false;
    for (int r = 0; r < kParamRecordCount; ++r) bLimited |= LimitParamRecord(m_pParams[r]);
    return bLimited ? CheckNote(kStoreLimited, "\"" + g_strRegMsgPath + "\"") : "";
}

void CCorvexaDoc::ReadPenColorsFromStore() {
    std::string image, why;
    // Unreadable: the default colour and name of every pen; missing: no table.
    if (!ReadStoreImage(g_strRegMsgPath, image, why) && StoreIsMissing(why)) return;
    ReadPenColorsFromImage(image);
}

void CCorvexaDoc::ReadPenColorsFromImage(std::string_view image) {
    m_arrPenColors.clear();
    if (m_pPenList == nullptr) return;
    uint32_t nOrder = 0;
    const PenNode* pPen = m_pPenList;
    do {
        PenColor pc;
        pc.nPen = pPen->nPen;
        pc.nOrder = ++nOrder;
        if (pPen->nPen >= 1 && pPen->nPen <= 8 && !image.empty()) {
            ReadColorRecord(image, pPen->nPen, &pc.crColor, &pc.strName);
        } else {
            pc.strName = IText(5, 8);
        }
        m_arrPenColors.push_back(std::move(pc));
        pPen = pPen->pNext;
    } while (pPen != m_pPenList);
}

void CCorvexaDoc::ReadAnchorFromStore() {
    std::string image, why;
    if (!ReadStoreImage(g_strRegMsgPath, image, why)) return;
    // An anchor the store cannot mean counts as the default one.
    if (image.size() >= static_cast<size_t>(regmsg::kAnchorOffset) + 8) {
        const auto slot = static_cast<uint8_t>(image[static_cast<size_t>(regmsg::kAnchorOffset)]);
        m_nAnchor = slot >= 1 && slot <= 9 ? slot : 3;
    }
}

bool CCorvexaDoc::WriteParamsToStore(const std::vector<PenColor>& penColors, std::string* pWhy) const {
    std::string why;
    bool bExtras = true;
    const bool ok = UpdateStore(g_strRegMsgPath, false, [&](std::string& image) {
        WriteParamSlots(image, m_pParams.get());
        bExtras = WriteRegMsgExtra(RegMsgExtraPath(g_strRegMsgPath), m_arrExtras.data());  // under the store's lock
        for (const PenColor& pc : penColors) {
            if (pc.nPen >= 1 && pc.nPen <= 8) WriteColorRecord(image, static_cast<int>(pc.nPen), pc.crColor, pc.strName);
        }
        return true;
    }, why);
    if (!ok && pWhy != nullptr) *pWhy = why;
    return ok && bExtras;
}
