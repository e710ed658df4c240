#include "engine/document/corvexa_doc.h"

#include <cstring>
#include <fcntl.h>

#include "engine/params/param_fields.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/reg_msg.h"
#include "engine/text/added_texts.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_checks.h"
#include "engine/settings/reg_msg_extra.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"

CCorvexaDoc::CCorvexaDoc()
    : m_pPalette(new uint8_t[kPaletteBytes]()), m_pParams(new ParamRecord[kParamRecordCount]()),
      m_arrExtras(MakeRecordExtrasTable()), m_pSeenParams(new ParamRecord[kParamRecordCount]()),
      m_arrSeenExtras(MakeRecordExtrasTable()) {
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
    if (m_nDocKind == DocKind::Vector) WriteChangesToStore(pPenColors != nullptr ? *pPenColors : m_arrPenColors);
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
    const size_t nNotes = m_arrNotes.size();
    ReadRegMsgExtra(RegMsgExtraPath(g_strRegMsgPath), m_arrExtras.data(), m_arrNotes);
    m_bRewriteExtras = m_arrNotes.size() != nNotes;  // damaged (and kept aside): written anew at the next write
    // What the store holds is what the document saw; a record limited here differs
    // from it, so the next write puts the limited value back into the store.
    for (int r = 0; r < kParamRecordCount; ++r) CopyStoredFields(m_pSeenParams[r], m_pParams[r]);
    m_arrSeenExtras = m_arrExtras;
    m_bParamsFromStore = true;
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
            pc.strName = IText(kPenColorSegment, kPenUnnamed);
        }
        m_arrPenColors.push_back(std::move(pc));
        pPen = pPen->pNext;
    } while (pPen != m_pPenList);
    SeeColors(m_arrPenColors);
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

namespace {

bool IsColorPen(uint32_t nPen) { return nPen >= 1 && nPen <= 8; }

}  // namespace

void CCorvexaDoc::SeeColors(const std::vector<PenColor>& penColors) {
    for (const PenColor& pc : penColors) {
        if (!IsColorPen(pc.nPen)) continue;
        SeenColor& seen = m_aSeenColors[pc.nPen];
        seen.bSeen = true;
        seen.crStore = seen.crBase = pc.crColor;
        seen.strStore = seen.strBase = pc.strName;
    }
}

void CCorvexaDoc::MarkStoreSeen(const std::vector<PenColor>& penColors) {
    for (int r = 0; r < kParamRecordCount; ++r) CopyStoredFields(m_pSeenParams[r], m_pParams[r]);
    m_arrSeenExtras = m_arrExtras;
    SeeColors(penColors);
}

void CCorvexaDoc::MarkColorsOpened(const std::vector<PenColor>& penColors) {
    for (const PenColor& pc : penColors) {
        if (!IsColorPen(pc.nPen)) continue;
        SeenColor& seen = m_aSeenColors[pc.nPen];
        if (!seen.bSeen) continue;  // no store read: nothing to follow
        seen.crBase = pc.crColor;
        seen.strBase = pc.strName;
    }
}

bool CCorvexaDoc::WriteChangesToStore(const std::vector<PenColor>& penColors) {
    std::vector<int> records;
    for (int r = 0; r < kParamRecordCount; ++r) {
        if (!StoredFieldsEqual(m_pParams[r], m_pSeenParams[r])) records.push_back(r);
    }
    std::vector<const PenColor*> colors;
    for (const PenColor& pc : penColors) {
        if (!IsColorPen(pc.nPen)) continue;
        const SeenColor& seen = m_aSeenColors[pc.nPen];
        if (!seen.bSeen || seen.crBase != pc.crColor || seen.strBase != pc.strName) colors.push_back(&pc);
    }
    std::vector<size_t> extras;
    for (size_t r = 0; r < m_arrExtras.size() && r < m_arrSeenExtras.size(); ++r) {
        if (!(m_arrExtras[r] == m_arrSeenExtras[r])) extras.push_back(r);
    }
    if (records.empty() && colors.empty() && extras.empty() && !m_bRewriteExtras) return true;

    // One write under the store's lock: this document's changes over the store as it
    // is now, and RegMsgExtra.json likewise.
    bool bExtras = true;
    std::string why;
    const bool bWritten = UpdateStore(g_strRegMsgPath, false, [&](std::string& image) {
        for (int r : records) WriteParamRecord(image, m_pParams.get(), r);
        for (const PenColor* pc : colors) WriteColorRecord(image, static_cast<int>(pc->nPen), pc->crColor, pc->strName);
        if (!extras.empty() || m_bRewriteExtras) {
            const std::string strExtra = RegMsgExtraPath(g_strRegMsgPath);
            RecordExtrasTable current = MakeRecordExtrasTable();
            std::vector<std::string> notes;
            ReadRegMsgExtra(strExtra, current.data(), notes);
            for (size_t r : extras) current[r] = m_arrExtras[r];
            bExtras = WriteRegMsgExtra(strExtra, current.data());
        }
        return true;
    }, why);
    if (!bWritten) return false;  // the changes stay pending for the next write
    ++m_nStoreWrites;
    for (int r : records) CopyStoredFields(m_pSeenParams[r], m_pParams[r]);
    for (const PenColor* pc : colors) {
        SeenColor& seen = m_aSeenColors[pc->nPen];
        seen.bSeen = true;
        seen.crStore = seen.crBase = pc->crColor;
        seen.strStore = seen.strBase = pc->strName;
    }
    if (bExtras) {
        for (size_t r : extras) m_arrSeenExtras[r] = m_arrExtras[r];
        m_bRewriteExtras = false;
    }
    return bExtras;
}

bool CCorvexaDoc::TakeChangesFromStore(std::vector<PenColor>& penColors, ParamRecord* pWorking,
                                       RecordExtras* pWorkingExtras) {
    if (!m_bParamsFromStore) return false;
    std::string image, why;
    if (!ReadStoreImage(g_strRegMsgPath, image, why)) return false;
    std::unique_ptr<ParamRecord[]> pStore(new ParamRecord[kParamRecordCount]());
    ReadParamSlots(image, pStore.get());
    for (int r = 0; r < kParamRecordCount; ++r) LimitParamRecord(pStore[r]);
    for (int r = 0; r < kParamRecordCount; ++r) {
        if (!StoredFieldsEqual(m_pParams[r], m_pSeenParams[r])) continue;  // changed here: stays
        if (pWorking != nullptr && StoredFieldsEqual(pWorking[r], m_pParams[r])) CopyStoredFields(pWorking[r], pStore[r]);
        CopyStoredFields(m_pParams[r], pStore[r]);
        CopyStoredFields(m_pSeenParams[r], pStore[r]);
    }
    RecordExtrasTable storeExtras = MakeRecordExtrasTable();
    std::vector<std::string> notes;
    ReadRegMsgExtra(RegMsgExtraPath(g_strRegMsgPath), storeExtras.data(), notes);
    for (size_t r = 0; r < m_arrExtras.size() && r < storeExtras.size(); ++r) {
        if (!(m_arrExtras[r] == m_arrSeenExtras[r])) continue;  // changed here: stays
        if (pWorkingExtras != nullptr && pWorkingExtras[r] == m_arrExtras[r]) pWorkingExtras[r] = storeExtras[r];
        m_arrExtras[r] = storeExtras[r];
        m_arrSeenExtras[r] = storeExtras[r];
    }
    for (PenColor& pc : penColors) {
        if (!IsColorPen(pc.nPen)) continue;
        SeenColor& seen = m_aSeenColors[pc.nPen];
        if (!seen.bSeen || seen.crBase != pc.crColor || seen.strBase != pc.strName) continue;  // changed here
        uint32_t crColor = 0;
        std::string strName;
        ReadColorRecord(image, static_cast<int>(pc.nPen), &crColor, &strName);
        if (crColor == seen.crStore && strName == seen.strStore) continue;  // nobody changed it since
        pc.crColor = crColor;
        pc.strName = strName;
        seen.crStore = seen.crBase = crColor;
        seen.strStore = seen.strBase = std::move(strName);
    }
    return true;
}
