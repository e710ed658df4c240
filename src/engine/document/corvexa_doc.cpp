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
      m_arrExtras(MakeRecordExtrasTable()) {
    std::memset(&m_JobHeader, 0, sizeof m_JobHeader);
}

CCorvexaDoc::~CCorvexaDoc() { FreePenList(&m_pPenList); }

void CCorvexaDoc::FreeBitmap() {
    m_pBits.reset();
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

void CCorvexaDoc::ReadParamsFromStore() {
    FileHandle f;
    if (!f.Open(g_strRegMsgPath, O_RDONLY)) return;
    ReadParamSlots(f, m_pParams.get());
    ReadRegMsgExtra(RegMsgExtraPath(g_strRegMsgPath), m_arrExtras.data(), m_arrNotes);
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
