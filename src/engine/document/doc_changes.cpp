#include "engine/document/doc_changes.h"

#include <cstring>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_presets.h"

namespace {

// 64-bit FNV-1a over the bytes fed to it, eight at a time where it can (a whole
// drawing is walked after every click).
class Fnv {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w = 0;
            std::memcpy(&w, b + i, 8);
            Mix(w);
        }
        for (; i < n; ++i) m_nHash = (m_nHash ^ b[i]) * kPrime;
    }
    template <typename T>
    void Value(const T& v) {
        if constexpr (sizeof(T) == 8) {
            uint64_t w = 0;
            std::memcpy(&w, &v, 8);
            Mix(w);
        } else {
            Bytes(&v, sizeof v);
        }
    }
    void Text(const std::string& s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t Get() const { return m_nHash; }

private:
    static constexpr uint64_t kPrime = 1099511628211ull;
    void Mix(uint64_t w) { m_nHash = (m_nHash ^ (w ^ (w >> 29))) * kPrime; }
    uint64_t m_nHash = 14695981039346656037ull;
};

void HashPenList(Fnv& h, const PenNode* pHead) {
    const PenNode* pPen = pHead;
    if (pPen == nullptr) return;
    do {
        h.Value(pPen->nPen);
        h.Value(pPen->nExtracted);
        if (const PathNode* pPath = pPen->pFirstPath) {
            do {
                h.Value(pPath->bClosed);
                h.Value(pPath->bHitPoint);
                if (const SegNode* pSeg = pPath->pFirstSeg) {
                    do {
                        h.Value(pSeg->nType);
                        h.Value(pSeg->x1);
                        h.Value(pSeg->y1);
                        h.Value(pSeg->x2);
                        h.Value(pSeg->y2);
                        pSeg = pSeg->pNext;
                    } while (pSeg != pPath->pFirstSeg);
                }
                h.Value(uint8_t{0xA5});  // end of a path
                pPath = pPath->pNext;
            } while (pPath != pPen->pFirstPath);
        }
        h.Value(uint8_t{0x5A});  // end of a pen
        pPen = pPen->pNext;
    } while (pPen != pHead);
}

}  // namespace

uint64_t SavedStateOf(const CCorvexaDoc& doc, const SaveSource& src) {
    Fnv h;
    const bool bFollowsStore = doc.m_nDocKind == DocKind::Vector && doc.m_bParamsFromStore;
    h.Value(doc.m_nDocKind);
    h.Value(doc.m_dUnitsPerInch);
    if (bFollowsStore) {
        h.Value(doc.StoreWrites());
    } else {
        h.Bytes(doc.m_pParams.get(), kParamBlockBytes);
        if (AnyExtrasSet(doc.m_arrExtras.data(), doc.m_arrExtras.size()))
            h.Text(RecordExtrasJson(doc.m_arrExtras.data(), doc.m_arrExtras.size(), kProjectExtrasFormat));
    }
    HashPenList(h, src.pPenList);
    if (src.pPenColors != nullptr) {
        for (const PenColor& pc : *src.pPenColors) {
            h.Value(pc.nPen);
            h.Value(pc.nOrder);
            if (bFollowsStore && pc.nPen >= 1 && pc.nPen <= 8) continue;
            h.Value(pc.crColor);
            h.Text(pc.strName);
        }
    }
    if (doc.m_nDocKind == DocKind::Bitmap) {
        // The blocks; a drawing's rectangles are its selection, which a save does not keep.
        for (const CDRect& r : doc.m_arrGroupRects) h.Value(r);
        h.Value(doc.m_arrGroupRects.size());
        for (const CDPoint& p : doc.m_arrGroupPoints) h.Value(p);
        for (int32_t n : doc.m_arrGroupPointCounts) h.Value(n);
        h.Value(doc.m_arrGroupPointCounts.size());
        if (src.pPairs != nullptr)
            for (const BlockGroupPair& bp : *src.pPairs) h.Value(bp);
    }
    return h.Get();
}

SaveChoice Prompts::AskSaveChanges(const std::string& strQuestion) {
    (void)strQuestion;
    return SaveChoice::kDiscard;
}

std::string MarkedTitle(const std::string& strTitle, bool bModified) { return bModified ? strTitle + "*" : strTitle; }

bool ConfirmClose(bool bModified, const std::string& strName, Prompts& prompts, const std::function<bool()>& save) {
    if (!bModified) return true;
    std::string strText = IText(kPresetSegment, kTextSaveChanges);
    const size_t nAt = strText.find("%1");
    if (nAt != std::string::npos) strText.replace(nAt, 2, strName);
    switch (prompts.AskSaveChanges(strText)) {
        case SaveChoice::kSave: return save();
        case SaveChoice::kDiscard: return true;
        case SaveChoice::kCancel: return false;
    }
    return false;
}
