#include "engine/params/whole_sheet_model.h"

#include <cmath>

#include "engine/params/param_fields.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "layout/number_text.h"

namespace {

constexpr int kDirectionSegment = 4;  // texts 4.0..4.3
constexpr int kInfoSegment = 10;      // texts of the information page
// The methods of the radio buttons, in their order.
constexpr WorkMethod kMethods[kPictureMethodCount] = {WorkMethod::kPictureOutline, WorkMethod::kPictureTowardLine,
                                                      WorkMethod::kPictureFemaleCarve, WorkMethod::kPictureMaleCarve};

// Millimetres of n pixels at nPpm pixels per metre, rounded; 0 without a resolution.
long long PixelsToMm(uint32_t n, uint32_t nPpm) {
    return nPpm == 0 ? 0 : std::llround(static_cast<double>(n) * 1000.0 / nPpm);
}

ComboState DirectionCombo(uint8_t nSweep) {
    ComboState cb;
    for (int d = 0; d < kSweepDirections; ++d) cb.arrEntries.push_back(IText(kDirectionSegment, d));
    SortAsText(cb.arrEntries);
    cb.nCurSel = FindEntry(cb.arrEntries, IText(kDirectionSegment, nSweep < kSweepDirections ? nSweep : 1));
    return cb;
}

// The direction named by the chosen entry, or nDefault when the name is no direction.
uint8_t DirectionOf(const ComboState& cb, uint8_t nDefault) {
    if (cb.nCurSel < 0 || cb.nCurSel >= static_cast<int>(cb.arrEntries.size())) return nDefault;
    const std::string& strName = cb.arrEntries[static_cast<size_t>(cb.nCurSel)];
    for (int d = 0; d < kSweepDirections; ++d) {
        if (strName == IText(kDirectionSegment, d)) return static_cast<uint8_t>(d);
    }
    return nDefault;
}

}  // namespace

uint8_t PictureMethodOfIndex(int nIndex) {
    return nIndex >= 0 && nIndex < kPictureMethodCount ? MethodCode(kMethods[nIndex]) : 0;
}

int PictureIndexOfMethod(uint8_t nMethod) {
    for (int i = 0; i < kPictureMethodCount; ++i) {
        if (kMethods[i] == MethodOf(nMethod)) return i;
    }
    return -1;
}

// ---- Page 1 ----

void CWholePage1Model::OnCreate(const ParamRecord& r0) {
    m_chkHitPoint = CheckState{r0.bHitPoint != 0, true};
    m_chkFrame = CheckState{};
    m_edHitRange.strText = FormatParamField(r0, ParamField::kHitRange);
    m_edHitTime.strText = FormatParamField(r0, ParamField::kHitTime);
    m_edPrecision.strText = FormatParamField(r0, ParamField::kPrecision);
    m_nMethod = PictureIndexOfMethod(r0.nMethod);
    m_cbFemale = DirectionCombo(m_nMethod == kFemaleIndex ? r0.nSweep : 1);
    m_cbMale = DirectionCombo(m_nMethod == kMaleIndex ? r0.nSweep : 1);
    m_edHitTime.bEnabled = m_edHitRange.bEnabled = m_chkHitPoint.bChecked;
    EnableCombos();
}

void CWholePage1Model::EnableCombos() {
    m_cbFemale.bEnabled = m_nMethod == kFemaleIndex;
    m_cbMale.bEnabled = m_nMethod == kMaleIndex;
}

void CWholePage1Model::OnMethod(int nIndex) {
    if (nIndex < 0 || nIndex >= kPictureMethodCount) return;
    m_nMethod = nIndex;
    EnableCombos();
}

void CWholePage1Model::OnHitPoint(bool bChecked) {
    m_chkHitPoint.bChecked = m_edHitTime.bEnabled = m_edHitRange.bEnabled = bChecked;
}

// ---- Page 2 ----

void CWholePage2Model::OnCreate(const ParamRecord& r0) {
    m_edSpeed.strText = FormatParamField(r0, ParamField::kSpeed);
    m_edLeast.strText = FormatParamField(r0, ParamField::kDepthLeast);
    m_edMost.strText = FormatParamField(r0, ParamField::kDepthMost);
    m_edRepair.strText = FormatParamField(r0, ParamField::kRepair);
    m_edIncline.strText = FormatParamField(r0, ParamField::kIncline);
}

void CWholePage2Model::OnActivate() {
    if (ParseNumber<double>(m_edSpeed.strText) == 0.0) OnSpeedDefaultShown();
    else OnSpeedDefine();
    if (ParseNumber<double>(m_edLeast.strText) < 0.01 && ParseNumber<double>(m_edMost.strText) < 0.01) {
        m_rbDepthDefault.bChecked = true;
        m_rbDepthOwn.bChecked = false;
        m_edLeast.bEnabled = m_edMost.bEnabled = false;
    } else {
        OnDepthOwn();
    }
}

void CWholePage2Model::OnSpeedDefaultShown() {
    m_rbSpeedDefault.bChecked = true;
    m_rbSpeedDefine.bChecked = false;
    m_edSpeed.bEnabled = false;
}

void CWholePage2Model::OnLeave() {
    m_bSpeedOwn = ParseNumber<double>(m_edSpeed.strText) != 0.0;
    m_bDepthOwn = ParseNumber<double>(m_edLeast.strText) >= 0.01 || ParseNumber<double>(m_edMost.strText) >= 0.01;
}

void CWholePage2Model::OnSpeedDefault() {
    OnSpeedDefaultShown();
    m_edSpeed.strText = "0";
}

void CWholePage2Model::OnSpeedDefine() {
    m_rbSpeedDefault.bChecked = false;
    m_rbSpeedDefine.bChecked = true;
    m_edSpeed.bEnabled = true;
}

void CWholePage2Model::OnDepthDefault() {
    m_rbDepthDefault.bChecked = true;
    m_rbDepthOwn.bChecked = false;
    m_edLeast.bEnabled = m_edMost.bEnabled = false;
    m_edLeast.strText = m_edMost.strText = "0.00";
}

void CWholePage2Model::OnDepthOwn() {
    m_rbDepthDefault.bChecked = false;
    m_rbDepthOwn.bChecked = true;
    m_edLeast.bEnabled = m_edMost.bEnabled = true;
}

// ---- Page 3 ----

void CWholePage3Model::OnCreate(const BmpInfo* pInfo) {
    const BmpInfo info = pInfo != nullptr ? *pInfo : BmpInfo{};
    m_strHeight = std::to_string(PixelsToMm(info.nHeight, info.nPpmY)) + "(" + IText(kInfoSegment, kInfoHeightUnit) + ")";
    m_strWidth = std::to_string(PixelsToMm(info.nWidth, info.nPpmX)) + "(" + IText(kInfoSegment, kInfoWidthUnit) + ")";
    m_strPicturePrecision = std::to_string(info.nPpmX) + IText(kInfoSegment, kInfoPictureUnit) + "(" +
                            std::to_string(std::llround(info.nPpmX * 0.0254)) + "dpi)";
    m_strMachinePrecision = "39370" + IText(kInfoSegment, kInfoMachineUnit) + "(1000dpi)";
}

// ---- The sheet ----

void CWholeSheetModel::Open(const ParamRecord& r0, const BmpInfo* pInfo) { Open(r0, RecordExtras(), pInfo); }

void CWholeSheetModel::Open(const ParamRecord& r0, const RecordExtras& extras0, const BmpInfo* pInfo) {
    m_page2.m_extras = extras0;
    m_page2.m_laser.Show(&m_page2.m_extras);
    m_page1.OnCreate(r0);
    m_page2.OnCreate(r0);
    m_page2.OnActivate();
    m_page2.OnLeave();
    m_page3.OnCreate(pInfo);
    m_nActive = -1;
}

void CWholeSheetModel::ShowPage(int nPage) {
    if (nPage < 0 || nPage > 2) return;
    LeavePage();
    m_nActive = nPage;
    if (nPage == 1) m_page2.OnActivate();
}

void CWholeSheetModel::LeavePage() {
    if (m_nActive == 1) m_page2.OnLeave();
}

void CWholeSheetModel::CommitExtras(RecordExtras& extras0) const {
    extras0 = m_page2.m_extras;
    LimitTypedLaserFields(extras0.laser);
}

void CWholeSheetModel::Commit(ParamRecord& r0) const {
    r0.nBlockCount = 1;
    if (m_page1.m_nMethod >= 0) {
        r0.nMethod = PictureMethodOfIndex(m_page1.m_nMethod);
        if (m_page1.m_nMethod == kFemaleIndex) r0.nSweep = DirectionOf(m_page1.m_cbFemale, r0.nSweep);
        if (m_page1.m_nMethod == kMaleIndex) r0.nSweep = DirectionOf(m_page1.m_cbMale, r0.nSweep);
    }
    r0.bHitPoint = m_page1.m_chkHitPoint.bChecked ? 1 : 0;
    r0.fHitRange = ConvertHitRange(m_page1.m_edHitRange.strText).value;
    r0.fHitTime = ConvertHitTime(m_page1.m_edHitTime.strText).value;
    r0.nPrecision = ConvertPrecision(m_page1.m_edPrecision.strText, ParamUse::kPicture).value;
    r0.fSpeed = m_page2.m_bSpeedOwn ? ConvertSpeed(m_page2.m_edSpeed.strText).value : 0.0f;
    if (m_page2.m_bDepthOwn) {
        r0.nDepthLeast = ConvertDepth(m_page2.m_edLeast.strText).value;
        r0.nDepthMost = ConvertDepth(m_page2.m_edMost.strText).value;
    } else {
        r0.nDepthLeast = r0.nDepthMost = 0;
    }
    r0.fIncline = ConvertIncline(m_page2.m_edIncline.strText).value;
    r0.fRepair = ConvertRepair(m_page2.m_edRepair.strText).value;
}
