#include "engine/document/corvexa_doc.h"

#include <cstring>
#include <fcntl.h>

#include "engine/settings/data_dir.h"
#include "engine/settings/reg_msg.h"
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

void CCorvexaDoc::ReadParamsFromStore() {
    FileHandle f;
    if (!f.Open(g_strRegMsgPath, O_RDONLY)) return;
    ReadParamSlots(f, m_pParams.get());
    const size_t nNotes = m_arrNotes.size();
    ReadRegMsgExtra(RegMsgExtraPath(g_strRegMsgPath), m_arrExtras.data(), m_arrNotes);
    m_bRewriteExtras = m_arrNotes.size() != nNotes;  // damaged (and kept aside): written anew at the next write
    for (int r = 0; r < kParamRecordCount; ++r) CopyStoredFields(m_pSeenParams[r], m_pParams[r]);
    m_arrSeenExtras = m_arrExtras;
    m_bParamsFromStore = true;
}

void CCorvexaDoc::ReadPenColorsFromStore() {
    FileHandle f;
    if (!f.Open(g_strRegMsgPath, O_RDONLY)) return;
    if (m_pPenList == nullptr) return;
    uint32_t nOrder = 0;
    const PenNode* pPen = m_pPenList;
    do {
        PenColor pc;
        pc.nPen = pPen->nPen;
        pc.nOrder = ++nOrder;
        if (pPen->nPen >= 1 && pPen->nPen <= 8) {
            if (!ReadColorRecord(f, pPen->nPen, &pc.crColor, &pc.strName)) pc.strName = IText(5, 8);
        } else {
            pc.strName = IText(5, 8);
        }
        m_arrPenColors.push_back(std::move(pc));
        pPen = pPen->pNext;
    } while (pPen != m_pPenList);
    SeeColors(m_arrPenColors);
}

void CCorvexaDoc::ReadAnchorFromStore() {
    FileHandle f;
    if (!f.Open(g_strRegMsgPath, O_RDONLY)) return;
    uint8_t slot[8];
    // An anchor the store cannot mean counts as the default one.
    if (f.ReadAt(regmsg::kAnchorOffset, slot, sizeof slot) == static_cast<int64_t>(sizeof slot))
        m_nAnchor = slot[0] >= 1 && slot[0] <= 9 ? slot[0] : 3;
}

bool CCorvexaDoc::WriteParamsToStore(const std::vector<PenColor>& penColors) const {
    FileHandle f;
    if (!f.Open(g_strRegMsgPath, O_WRONLY)) return false;
    if (f.Size() < regmsg::kMinWriteLength && !f.Truncate(regmsg::kMinWriteLength)) return false;
    if (!WriteParamSlots(f, m_pParams.get())) return false;
    bool bOk = WriteRegMsgExtra(RegMsgExtraPath(g_strRegMsgPath), m_arrExtras.data());
    for (const PenColor& pc : penColors) {
        if (pc.nPen >= 1 && pc.nPen <= 8)
            bOk &= WriteColorRecord(f, static_cast<int>(pc.nPen), pc.crColor, pc.strName);
    }
    return bOk;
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

    FileHandle f;
    if (!f.Open(g_strRegMsgPath, O_WRONLY)) return false;
    if (f.Size() < regmsg::kMinWriteLength && !f.Truncate(regmsg::kMinWriteLength)) return false;
    ++m_nStoreWrites;
    bool bOk = true;
    for (int r : records) {
        if (WriteParamRecord(f, m_pParams.get(), r)) CopyStoredFields(m_pSeenParams[r], m_pParams[r]);
        else bOk = false;
    }
    for (const PenColor* pc : colors) {
        if (WriteColorRecord(f, static_cast<int>(pc->nPen), pc->crColor, pc->strName)) {
            SeenColor& seen = m_aSeenColors[pc->nPen];
            seen.bSeen = true;
            seen.crStore = seen.crBase = pc->crColor;
            seen.strStore = seen.strBase = pc->strName;
        } else {
            bOk = false;
        }
    }
    if (!extras.empty() || m_bRewriteExtras) {
        // The file as it is now, with this document's changed records over it.
        const std::string strExtra = RegMsgExtraPath(g_strRegMsgPath);
        RecordExtrasTable current = MakeRecordExtrasTable();
        std::vector<std::string> notes;
        ReadRegMsgExtra(strExtra, current.data(), notes);
        for (size_t r : extras) current[r] = m_arrExtras[r];
        if (WriteRegMsgExtra(strExtra, current.data())) {
            for (size_t r : extras) m_arrSeenExtras[r] = m_arrExtras[r];
            m_bRewriteExtras = false;
        } else {
            bOk = false;
        }
    }
    return bOk;
}

bool CCorvexaDoc::TakeChangesFromStore(std::vector<PenColor>& penColors, ParamRecord* pWorking,
                                       RecordExtras* pWorkingExtras) {
    if (!m_bParamsFromStore) return false;
    FileHandle f;
    if (!f.Open(g_strRegMsgPath, O_RDONLY)) return false;
    std::unique_ptr<ParamRecord[]> pStore(new ParamRecord[kParamRecordCount]());
    ReadParamSlots(f, pStore.get());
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
        if (!ReadColorRecord(f, static_cast<int>(pc.nPen), &crColor, &strName)) continue;
        if (crColor == seen.crStore && strName == seen.strStore) continue;  // nobody changed it since
        pc.crColor = crColor;
        pc.strName = strName;
        seen.crStore = seen.crBase = crColor;
        seen.strStore = seen.strBase = std::move(strName);
    }
    return true;
}
