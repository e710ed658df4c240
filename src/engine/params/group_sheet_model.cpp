#include "engine/params/group_sheet_model.h"

#include <algorithm>
#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/params/param_fields.h"
#include "engine/params/whole_sheet_model.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/view/view_model.h"
#include "layout/number_text.h"

namespace {

constexpr int kDirectionSegment = 4;       // texts 4.0..4.3
constexpr int kShownDirection = 1;         // text 4.1, shown when a method is chosen
constexpr uint32_t kBlockPen = MakeColor(0, 0, 255);
constexpr uint32_t kCurrentBlockPen = MakeColor(0, 255, 0);

// "%d,%d" of two millimetre values truncated towards zero.
std::string CornerText(double x, double y) {
    return std::to_string(TruncPixel(x)) + "," + std::to_string(TruncPixel(y));
}

// Pixels per metre, never 0, so that a picture without a resolution gives no division by 0.
double Ppm(uint32_t n) { return n == 0 ? 1.0 : static_cast<double>(n); }

// The polygons of doc as point runs; a count that runs past the point list is cut short.
template <typename Fn>
void ForEachPolygon(const CCorvexaDoc& doc, Fn fn) {
    size_t nStart = 0;
    for (int32_t nCount : doc.m_arrGroupPointCounts) {
        const size_t n = nCount > 0 ? std::min<size_t>(static_cast<size_t>(nCount), doc.m_arrGroupPoints.size() - nStart) : 0;
        fn(doc.m_arrGroupPoints.data() + nStart, n);
        nStart += n;
    }
}

ComboState DirectionList() {
    ComboState cb;
    for (int d = 0; d < kSweepDirections; ++d) cb.arrEntries.push_back(IText(kDirectionSegment, d));
    cb.bEnabled = false;
    return cb;
}

// The group number of the chosen entry of a group list (entry 0 "none" gives 0).
int ChosenGroup(const ComboState& cb) {
    if (cb.nCurSel <= 0 || cb.nCurSel >= static_cast<int>(cb.arrEntries.size())) return 0;
    const int n = ParseNumber<int>(cb.arrEntries[static_cast<size_t>(cb.nCurSel)]);
    return n >= 1 && n <= kGroupMax ? n : 0;
}

}  // namespace

CanvasPoint ThumbnailSize(int32_t w, int32_t h) {
    const int64_t nLong = std::max(w, h), nShort = std::min(w, h);
    if (nLong <= 0) return {kThumbnailSide, kThumbnailMinSide};
    const int nSide = std::max<int>(kThumbnailMinSide, static_cast<int>(kThumbnailSide * std::max<int64_t>(0, nShort) / nLong));
    return w >= h ? CanvasPoint{kThumbnailSide, nSide} : CanvasPoint{nSide, kThumbnailSide};
}

// ---- Page 1 ----

void CGroupPage1Model::OnCreate(const CCorvexaDoc& doc, const std::vector<BlockGroupPair>& committed,
                                const std::vector<int32_t>& selection) {
    m_pDoc = &doc;
    m_arrSelection = selection;
    m_nCurBlock = 0;
    m_arrPairs = committed;
    m_arrBoxes.clear();
    const double dPpmX = Ppm(doc.m_pBmpInfo ? doc.m_pBmpInfo->nPpmX : 0);
    const double dPpmY = Ppm(doc.m_pBmpInfo ? doc.m_pBmpInfo->nPpmY : 0);
    for (const CDRect& rc : doc.m_arrGroupRects) {
        m_arrBoxes.emplace_back(rc.x1 * 1000 / dPpmX, rc.y1 * 1000 / dPpmY, rc.x2 * 1000 / dPpmX, rc.y2 * 1000 / dPpmY);
    }
    ForEachPolygon(doc, [&](const CDPoint* p, size_t n) {
        if (n == 0) {
            m_arrBoxes.emplace_back();
            return;
        }
        double x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
        for (size_t k = 1; k < n; ++k) {
            x0 = std::min(x0, p[k].x);
            y0 = std::min(y0, p[k].y);
            x1 = std::max(x1, p[k].x);
            y1 = std::max(y1, p[k].y);
        }
        m_arrBoxes.emplace_back(x0 * 1000 / dPpmX, y0 * 1000 / dPpmY, x1 * 1000 / dPpmX, y1 * 1000 / dPpmY);
    });

    m_cbBlock = ComboState{};
    m_cbBlock.arrEntries.push_back("0");
    if (!selection.empty()) {
        for (int32_t n : selection) m_cbBlock.arrEntries.push_back(std::to_string(n));
    } else {
        for (int n = 1; n <= BlockCount(); ++n) m_cbBlock.arrEntries.push_back(std::to_string(n));
    }
    SortAsText(m_cbBlock.arrEntries);

    int nG = BlockCount();
    for (const BlockGroupPair& p : m_arrPairs) nG = std::max(nG, p.nGroup);
    nG = std::min(nG, kGroupMax);
    m_cbGroup = ComboState{};
    for (int n = 0; n <= nG; ++n) m_cbGroup.arrEntries.push_back(std::to_string(n));
}

void CGroupPage1Model::ShowWholePicture() {
    m_edTopLeft.strText = "0,0";
    const BmpInfo* pInfo = m_pDoc != nullptr ? m_pDoc->m_pBmpInfo.get() : nullptr;
    const uint32_t nPpmX = pInfo != nullptr && pInfo->nPpmX != 0 ? pInfo->nPpmX : 1;
    const uint32_t nPpmY = pInfo != nullptr && pInfo->nPpmY != 0 ? pInfo->nPpmY : 1;
    const uint64_t nW = pInfo != nullptr ? pInfo->nWidth : 0, nH = pInfo != nullptr ? pInfo->nHeight : 0;
    m_edBottomRight.strText = std::to_string(nW * 1000 / nPpmX) + "," + std::to_string(nH * 1000 / nPpmY);
}

void CGroupPage1Model::OnActivate() {
    m_nCurBlock = 0;
    m_cbBlock.nCurSel = -1;
    m_cbGroup.nCurSel = -1;
    ShowWholePicture();
}

void CGroupPage1Model::OnSelectBlock(int nEntry) {
    if (nEntry < 0 || nEntry >= static_cast<int>(m_cbBlock.arrEntries.size())) return;
    m_cbBlock.nCurSel = nEntry;
    const int nBlock = ParseNumber<int>(m_cbBlock.arrEntries[static_cast<size_t>(nEntry)]);
    if (nBlock <= 0 || nBlock > BlockCount()) {
        m_nCurBlock = 0;
        ShowWholePicture();
        m_cbGroup.nCurSel = 0;
        return;
    }
    m_nCurBlock = nBlock;
    const CDRect& box = m_arrBoxes[static_cast<size_t>(nBlock - 1)];
    m_edTopLeft.strText = CornerText(box.x1, box.y1);
    m_edBottomRight.strText = CornerText(box.x2, box.y2);
    int nGroup = 0;
    for (const BlockGroupPair& p : m_arrPairs) {
        if (p.nBlock == nBlock) nGroup = p.nGroup;
    }
    m_cbGroup.nCurSel = nGroup < static_cast<int>(m_cbGroup.arrEntries.size()) ? nGroup : -1;
}

void CGroupPage1Model::OnSelectGroup(int nEntry) {
    if (nEntry < 0 || nEntry >= static_cast<int>(m_cbGroup.arrEntries.size())) return;
    m_cbGroup.nCurSel = nEntry;
    if (m_nCurBlock < 1 || nEntry < 1) return;
    std::erase_if(m_arrPairs, [this](const BlockGroupPair& p) { return p.nBlock == m_nCurBlock; });
    m_arrPairs.push_back(BlockGroupPair{m_nCurBlock, nEntry});
}

void CGroupPage1Model::OnLeave(ParamRecord* pWorking) const {
    if (pWorking == nullptr) return;
    for (int g = 1; g <= kGroupMax; ++g) pWorking[g].nBlockCount = 0;
    for (const BlockGroupPair& p : m_arrPairs) {
        if (p.nGroup >= 1 && p.nGroup <= kGroupMax) ++pWorking[p.nGroup].nBlockCount;
    }
}

CanvasPoint CGroupPage1Model::Thumbnail() const {
    const BmpInfo* pInfo = m_pDoc != nullptr ? m_pDoc->m_pBmpInfo.get() : nullptr;
    if (pInfo == nullptr) return ThumbnailSize(0, 0);
    return ThumbnailSize(static_cast<int32_t>(std::min<uint32_t>(pInfo->nWidth, INT32_MAX)),
                         static_cast<int32_t>(std::min<uint32_t>(pInfo->nHeight, INT32_MAX)));
}

void CGroupPage1Model::PaintPreview(Canvas& canvas, CanvasPoint origin) const {
    if (m_pDoc == nullptr) return;
    const CCorvexaDoc& doc = *m_pDoc;
    const BmpInfo* pInfo = doc.m_pBmpInfo.get();
    const CanvasPoint size = Thumbnail();
    if (pInfo == nullptr || pInfo->nWidth == 0 || pInfo->nHeight == 0) return;
    const int nW = static_cast<int>(pInfo->nWidth), nH = static_cast<int>(pInfo->nHeight);
    if (doc.m_pBits) {
        CanvasPicture pic{doc.m_pBits.get(), nW, nH, static_cast<int>(pInfo->nBytesPerRow), doc.m_pPalette.get()};
        canvas.DrawPicture(pic, 0, 0, nW, nH, origin.x, origin.y, size.x, size.y);
    }
    auto map = [&](double x, double y) {
        return CanvasPoint{TruncPixel(x * size.x / nW) + origin.x, TruncPixel(y * size.y / nH) + origin.y};
    };
    auto wanted = [&](int nBlock) {
        return m_arrSelection.empty() ||
               std::find(m_arrSelection.begin(), m_arrSelection.end(), nBlock) != m_arrSelection.end();
    };
    int nBlock = 0;
    for (const CDRect& rc : doc.m_arrGroupRects) {
        ++nBlock;
        if (!wanted(nBlock)) continue;
        const CanvasPoint pts[5] = {map(rc.x1, rc.y1), map(rc.x2, rc.y1), map(rc.x2, rc.y2), map(rc.x1, rc.y2),
                                    map(rc.x1, rc.y1)};
        canvas.SetPen(nBlock == m_nCurBlock ? kCurrentBlockPen : kBlockPen, CanvasLine::Solid);
        canvas.Polyline(pts, 5);
    }
    ForEachPolygon(doc, [&](const CDPoint* p, size_t n) {
        ++nBlock;
        if (n == 0 || !wanted(nBlock)) return;
        std::vector<CanvasPoint> pts;
        for (size_t k = 0; k < n; ++k) pts.push_back(map(p[k].x, p[k].y));
        pts.push_back(pts.front());
        canvas.SetPen(nBlock == m_nCurBlock ? kCurrentBlockPen : kBlockPen, CanvasLine::Solid);
        canvas.Polyline(pts.data(), pts.size());
    });
}

// ---- Pages 2 and 3 ----

ComboState GroupList(const ParamRecord* pWorking, const std::vector<BlockGroupPair>& pairs,
                     const std::vector<int32_t>& selection, const std::string& strNone) {
    ComboState cb;
    for (int g = 1; g <= kGroupMax && pWorking != nullptr; ++g) {
        if (pWorking[g].nBlockCount == 0) continue;
        if (!selection.empty()) {
            const bool bSelected = std::any_of(pairs.begin(), pairs.end(), [&](const BlockGroupPair& p) {
                return p.nGroup == g && std::find(selection.begin(), selection.end(), p.nBlock) != selection.end();
            });
            if (!bSelected) continue;
        }
        cb.arrEntries.push_back(std::to_string(g));
    }
    SortAsText(cb.arrEntries);
    cb.arrEntries.insert(cb.arrEntries.begin(), strNone);
    cb.nCurSel = 0;
    return cb;
}

ParamRecord* CGroupPage2Model::Record() const {
    const int g = ChosenGroup(m_cbGroup);
    return g > 0 && m_pParams != nullptr ? &m_pParams[g] : nullptr;
}

void CGroupPage2Model::OnActivate(ParamRecord* pWorking, const std::vector<BlockGroupPair>& pairs,
                                  const std::vector<int32_t>& selection) {
    m_pParams = pWorking;
    m_cbGroup = GroupList(pWorking, pairs, selection, IText(kMethodSegment, kMethodNoGroup));
    for (CheckState& rb : m_rbMethod) rb = CheckState{false, false};
    m_cbFemale = m_cbMale = DirectionList();
    m_edPrecision = EditState{"96", true};
}

void CGroupPage2Model::ShowDirection(ComboState& cb, bool bEnabled, int nDirection) {
    cb.bEnabled = bEnabled;
    cb.nCurSel = nDirection >= 0 && nDirection < kSweepDirections ? nDirection : cb.nCurSel;
}

void CGroupPage2Model::OnSelectGroup(int nEntry) {
    if (nEntry < 0 || nEntry >= static_cast<int>(m_cbGroup.arrEntries.size())) return;
    m_cbGroup.nCurSel = nEntry;
    const ParamRecord* r = Record();
    if (r == nullptr) {
        for (CheckState& rb : m_rbMethod) rb.bEnabled = false;
        m_cbFemale.bEnabled = m_cbMale.bEnabled = false;
        return;
    }
    for (CheckState& rb : m_rbMethod) rb.bEnabled = true;
    m_edPrecision.strText = std::to_string(r->nPrecision);
    ShowDirection(m_cbFemale, false, kShownDirection);
    ShowDirection(m_cbMale, false, kShownDirection);
    const int nIndex = PictureIndexOfMethod(r->nMethod);
    if (nIndex < 0) return;
    for (int i = 0; i < kPictureMethodCount; ++i) m_rbMethod[i].bChecked = i == nIndex;
    if (nIndex == kMaleIndex) ShowDirection(m_cbMale, true, r->nSweep);
    if (nIndex == kFemaleIndex) ShowDirection(m_cbFemale, true, r->nSweep);
}

void CGroupPage2Model::OnMethod(int nIndex) {
    ParamRecord* r = Record();
    if (r == nullptr || nIndex < 0 || nIndex >= kPictureMethodCount) return;
    for (int i = 0; i < kPictureMethodCount; ++i) m_rbMethod[i].bChecked = i == nIndex;
    r->nMethod = PictureMethodOfIndex(nIndex);
    if (nIndex == kFemaleIndex || nIndex == kMaleIndex) r->nSweep = kShownDirection;
    ShowDirection(m_cbFemale, nIndex == kFemaleIndex, kShownDirection);
    ShowDirection(m_cbMale, nIndex == kMaleIndex, kShownDirection);
}

void CGroupPage2Model::OnFemaleDirection(int nDirection) {
    ParamRecord* r = Record();
    if (r == nullptr || nDirection < 0 || nDirection >= kSweepDirections) return;
    m_cbFemale.nCurSel = nDirection;
    r->nSweep = static_cast<uint8_t>(nDirection);
}

void CGroupPage2Model::OnMaleDirection(int nDirection) {
    ParamRecord* r = Record();
    if (r == nullptr || nDirection < 0 || nDirection >= kSweepDirections) return;
    m_cbMale.nCurSel = nDirection;
    r->nSweep = static_cast<uint8_t>(nDirection);
}

void CGroupPage2Model::OnPrecisionText(const std::string& strText) {
    m_edPrecision.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kPrecision, strText, ParamUse::kPicture);
}

ParamRecord* CGroupPage3Model::Record() const {
    const int g = ChosenGroup(m_cbGroup);
    return g > 0 && m_pParams != nullptr ? &m_pParams[g] : nullptr;
}

void CGroupPage3Model::EnableRadios(bool bEnabled) {
    for (CheckState* p : {&m_rbSpeedDefault, &m_rbSpeedDefine, &m_rbDepthDefault, &m_rbDepthOwn}) p->bEnabled = bEnabled;
}

void CGroupPage3Model::OnActivate(ParamRecord* pWorking, const std::vector<BlockGroupPair>& pairs,
                                  const std::vector<int32_t>& selection) {
    m_pParams = pWorking;
    m_cbGroup = GroupList(pWorking, pairs, selection, IText(kSpeedSegment, kSpeedNoGroup));
    m_edIncline = EditState{"0.000", true};
    m_edSpeed = EditState{"0.000", false};
    m_edLeast = m_edMost = EditState{"0.00", false};
    for (CheckState* p : {&m_rbSpeedDefault, &m_rbSpeedDefine, &m_rbDepthDefault, &m_rbDepthOwn}) *p = CheckState{false, false};
    m_laser.Show(nullptr);
}

void CGroupPage3Model::OnSelectGroup(int nEntry) {
    if (nEntry < 0 || nEntry >= static_cast<int>(m_cbGroup.arrEntries.size())) return;
    m_cbGroup.nCurSel = nEntry;
    const ParamRecord* r = Record();
    EnableRadios(r != nullptr);
    m_laser.Show(r != nullptr && m_pExtras != nullptr ? &m_pExtras[r - m_pParams] : nullptr);
    if (r == nullptr) return;
    const bool bOwnSpeed = r->fSpeed != 0.0f;
    m_rbSpeedDefault.bChecked = !bOwnSpeed;
    m_rbSpeedDefine.bChecked = bOwnSpeed;
    m_edSpeed = EditState{FormatParamField(*r, ParamField::kSpeed), bOwnSpeed};
    const bool bOwnDepth = r->nDepthLeast != 0 || r->nDepthMost != 0;
    m_rbDepthDefault.bChecked = !bOwnDepth;
    m_rbDepthOwn.bChecked = bOwnDepth;
    // Own depths enable both edits; default depths (both 0) leave them as they were.
    m_edLeast = EditState{FormatParamField(*r, ParamField::kDepthLeast), bOwnDepth || m_edLeast.bEnabled};
    m_edMost = EditState{FormatParamField(*r, ParamField::kDepthMost), bOwnDepth || m_edMost.bEnabled};
    m_edIncline.strText = FormatParamField(*r, ParamField::kIncline);
}

void CGroupPage3Model::OnSpeedDefault() {
    if (Record() == nullptr) return;
    m_rbSpeedDefault.bChecked = true;
    m_rbSpeedDefine.bChecked = m_edSpeed.bEnabled = false;
}

void CGroupPage3Model::OnSpeedDefine() {
    if (Record() == nullptr) return;
    m_rbSpeedDefault.bChecked = false;
    m_rbSpeedDefine.bChecked = m_edSpeed.bEnabled = true;
}

void CGroupPage3Model::OnDepthDefault() {
    if (Record() == nullptr) return;
    m_rbDepthDefault.bChecked = true;
    m_rbDepthOwn.bChecked = m_edLeast.bEnabled = m_edMost.bEnabled = false;
}

void CGroupPage3Model::OnDepthOwn() {
    if (Record() == nullptr) return;
    m_rbDepthDefault.bChecked = false;
    m_rbDepthOwn.bChecked = m_edLeast.bEnabled = m_edMost.bEnabled = true;
}

void CGroupPage3Model::OnInclineText(const std::string& strText) {
    m_edIncline.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kIncline, strText, ParamUse::kPicture);
}

void CGroupPage3Model::OnSpeedText(const std::string& strText) {
    m_edSpeed.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kSpeed, strText, ParamUse::kPicture);
}

void CGroupPage3Model::OnLeastText(const std::string& strText) {
    m_edLeast.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kDepthLeast, strText, ParamUse::kPicture);
}

void CGroupPage3Model::OnMostText(const std::string& strText) {
    m_edMost.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kDepthMost, strText, ParamUse::kPicture);
}

// ---- The sheet ----

void CGroupSheetModel::Open(const CCorvexaDoc& doc, ParamRecord* pWorking, const std::vector<BlockGroupPair>& committed,
                            const std::vector<int32_t>& selection, RecordExtras* pExtras) {
    m_pDoc = &doc;
    m_pParams = pWorking;
    m_page3.SetWorkingExtras(pExtras);
    m_arrCommitted = committed;
    m_arrSelection = selection;
    m_bPage1Created = false;
    m_nActive = -1;
}

void CGroupSheetModel::ShowPage(int nPage) {
    if (nPage < 0 || nPage > 2 || m_pDoc == nullptr) return;
    LeavePage();
    m_nActive = nPage;
    if (nPage == 0) {
        if (!m_bPage1Created) m_page1.OnCreate(*m_pDoc, m_arrCommitted, m_arrSelection);
        m_bPage1Created = true;
        m_page1.OnActivate();
    } else if (nPage == 1) {
        m_page2.OnActivate(m_pParams, Pairs(), m_arrSelection);
    } else {
        m_page3.OnActivate(m_pParams, Pairs(), m_arrSelection);
    }
}

void CGroupSheetModel::LeavePage() {
    if (m_nActive == 0) m_page1.OnLeave(m_pParams);
}
