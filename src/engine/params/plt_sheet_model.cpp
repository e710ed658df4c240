#include "engine/params/plt_sheet_model.h"

#include <cstdio>

#include "engine/params/param_fields.h"
#include "engine/text/interface_text.h"
#include "layout/number_text.h"

namespace {

constexpr int kPenTextSegment = 5;   // texts of the colour page
constexpr int kPenWordEntry = 5;     // text 5.5 "_Pen"
constexpr int kDirectionSegment = 4; // texts 4.0..4.3, the sweep directions

bool HasOutline(uint8_t nMethod) { return IsOutline(MethodOf(nMethod)); }
bool HasSweep(uint8_t nMethod) { return IsSweep(MethodOf(nMethod)); }
bool IsNoOutput(uint8_t nMethod) { return MethodOf(nMethod) == WorkMethod::kPenNoOutput; }
void SetMethod(ParamRecord& r, WorkMethod method) { r.nMethod = MethodCode(method); }

std::string Printf(const char* pszFormat, long long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, pszFormat, n);
    return buf;
}

}  // namespace

std::string PenListEntry(const PenColor& pc) {
    return std::to_string(pc.nPen) + IText(kPenTextSegment, kPenWordEntry) + "(" + pc.strName + ")";
}

// ---- Page 1 ----

void CPltPage1Model::OnCreate(const std::vector<PenColor>& viewTable) {
    m_arrPenColors = viewTable;
    m_strName.clear();
    m_strOrder = "0";
    m_nSel = -1;
    m_strPenText.clear();
    m_crSwatch = 0;
    OnSelectRow(m_arrPenColors.empty() ? -1 : 0);
}

void CPltPage1Model::OnSelectRow(int nRow) {
    m_strName.clear();
    m_strOrder = "0";
    if (nRow < 0 || nRow >= RowCount()) {
        m_nSel = -1;
        return;
    }
    m_nSel = nRow;
    const PenColor& pc = m_arrPenColors[static_cast<size_t>(nRow)];
    // The fields show the chosen pen's name and order, ready to be changed.
    m_strName = pc.strName;
    m_strOrder = std::to_string(pc.nOrder);
    m_crSwatch = pc.crColor;
    m_strPenText = Printf("%2lld", static_cast<long long>(pc.nPen)) + IText(kPenTextSegment, kPenWordEntry) + "->";
}

void CPltPage1Model::OnColorChosen(uint32_t crColor) {
    if (!HasRow()) return;
    m_arrPenColors[static_cast<size_t>(m_nSel)].crColor = crColor;
    m_crSwatch = crColor;
}

void CPltPage1Model::OnNameChanged(const std::string& strText) {
    m_strName = strText;
    if (HasRow()) m_arrPenColors[static_cast<size_t>(m_nSel)].strName = strText;
}

void CPltPage1Model::OnOrderChanged(const std::string& strText) {
    m_strOrder = strText;
    if (!HasRow()) return;
    const int n = ParseNumber<int>(strText);
    // A negative order would wrap to a huge engraving position; it is ignored like
    // one beyond the number of rows.
    if (n < 0 || n > RowCount()) return;
    m_arrPenColors[static_cast<size_t>(m_nSel)].nOrder = static_cast<uint32_t>(n);
}

std::string CPltPage1Model::CellText(int nRow, int nCol) const {
    if (nRow < 0 || nRow >= RowCount()) return {};
    const PenColor& pc = m_arrPenColors[static_cast<size_t>(nRow)];
    switch (nCol) {
    case 0: return " " + std::to_string(pc.nPen) + " ";
    case 1: return pc.strName;
    case 2:
        return "RGB(" + std::to_string(ColorRed(pc.crColor)) + "," + std::to_string(ColorGreen(pc.crColor)) + "," +
               std::to_string(ColorBlue(pc.crColor)) + ")";
    case 3: return " " + std::to_string(pc.nOrder) + " ";
    default: return {};
    }
}

// ---- What pages 2 and 3 share ----

ParamRecord* CPenPageModel::Record() const {
    const int i = m_cbPen.nCurSel;
    if (m_pParams == nullptr || i < 0 || i >= static_cast<int>(m_arrPenColors.size())) return nullptr;
    const uint32_t nPen = m_arrPenColors[static_cast<size_t>(i)].nPen;
    return nPen < static_cast<uint32_t>(kParamRecordCount) ? &m_pParams[nPen] : nullptr;
}

RecordExtras* CPenPageModel::Extras() const {
    const ParamRecord* r = Record();
    return r != nullptr && m_pExtras != nullptr ? &m_pExtras[r - m_pParams] : nullptr;
}

void CPenPageModel::FillPenList(const std::vector<PenColor>& viewTable) {
    m_arrPenColors = viewTable;
    m_cbPen.arrEntries.clear();
    for (const PenColor& pc : m_arrPenColors) m_cbPen.arrEntries.push_back(PenListEntry(pc));
    m_cbPen.bEnabled = !m_arrPenColors.empty();
    ChoosePen(m_arrPenColors.empty() ? -1 : 0);
}

void CPenPageModel::ChoosePen(int nEntry) {
    if (nEntry < 0 || nEntry >= static_cast<int>(m_arrPenColors.size())) nEntry = -1;
    m_cbPen.nCurSel = nEntry;
    m_crSwatch = nEntry >= 0 ? m_arrPenColors[static_cast<size_t>(nEntry)].crColor : 0;
}

// ---- Page 2 ----

void CPltPage2Model::OnCreate(ParamRecord* pWorking) {
    CPenPageModel::OnCreate(pWorking);
    m_cbDirection.arrEntries.clear();
    for (int d = 0; d < kSweepDirections; ++d) m_cbDirection.arrEntries.push_back(IText(kDirectionSegment, d));
}

void CPltPage2Model::EnableAll(bool bEnabled) {
    for (CheckState* p : {&m_chkNoOutput, &m_chkOutline, &m_chkSweep, &m_chkHitPoint}) p->bEnabled = bEnabled;
    for (EditState* p : {&m_edPrecision, &m_edHitTime, &m_edHitRange, &m_edOutlineSpeed, &m_edCarveSpeed}) {
        p->bEnabled = bEnabled;
    }
    m_cbDirection.bEnabled = bEnabled;
}

void CPltPage2Model::OnActivate(const std::vector<PenColor>& viewTable) {
    FillPenList(viewTable);
    Display();
}

void CPltPage2Model::OnSelectPen(int nEntry) {
    ChoosePen(nEntry);
    Display();
}

void CPltPage2Model::Display() {
    m_laser.Show(Extras());
    const ParamRecord* r = Record();
    if (r == nullptr) {
        EnableAll(false);
        for (CheckState* p : {&m_chkNoOutput, &m_chkOutline, &m_chkSweep, &m_chkHitPoint}) p->bChecked = false;
        for (EditState* p : {&m_edPrecision, &m_edHitTime, &m_edHitRange, &m_edOutlineSpeed, &m_edCarveSpeed}) {
            p->strText.clear();
        }
        m_cbDirection.nCurSel = -1;
        return;
    }
    m_chkNoOutput.bEnabled = m_chkHitPoint.bEnabled = true;
    if (IsNoOutput(r->nMethod)) {
        m_chkNoOutput.bChecked = true;
        m_chkOutline.bEnabled = m_chkSweep.bEnabled = m_cbDirection.bEnabled = false;
        m_edOutlineSpeed.bEnabled = m_edCarveSpeed.bEnabled = m_edPrecision.bEnabled = false;
        m_chkOutline.bChecked = false;
    } else {
        m_chkNoOutput.bChecked = false;
        m_edPrecision.bEnabled = m_chkOutline.bEnabled = m_chkSweep.bEnabled = true;
        m_chkOutline.bChecked = m_edOutlineSpeed.bEnabled = HasOutline(r->nMethod);
    }
    // Every method, no output included, sets the sweep check from its own value, so a
    // pen never keeps the check of the pen shown before it.
    m_chkSweep.bChecked = m_cbDirection.bEnabled = m_edCarveSpeed.bEnabled = HasSweep(r->nMethod);
    if (r->nSweep < kSweepDirections) m_cbDirection.nCurSel = r->nSweep;
    m_chkHitPoint.bChecked = m_edHitTime.bEnabled = m_edHitRange.bEnabled = r->bHitPoint != 0;
    m_edOutlineSpeed.strText = FormatParamField(*r, ParamField::kOutlineSpeed);
    m_edCarveSpeed.strText = FormatParamField(*r, ParamField::kCarveSpeed);
    m_edPrecision.strText = FormatParamField(*r, ParamField::kPrecision);
    m_edHitTime.strText = FormatParamField(*r, ParamField::kHitTime);
    m_edHitRange.strText = FormatParamField(*r, ParamField::kHitRange);
}

void CPltPage2Model::OnNoOutput(bool bChecked) {
    ParamRecord* r = Record();
    if (r == nullptr) return;
    m_chkNoOutput.bChecked = bChecked;
    if (bChecked) {
        SetMethod(*r, WorkMethod::kPenNoOutput);
        m_chkOutline.bEnabled = m_chkSweep.bEnabled = m_cbDirection.bEnabled = false;
        m_edOutlineSpeed.bEnabled = m_edCarveSpeed.bEnabled = m_edPrecision.bEnabled = false;
        return;
    }
    const bool bOutline = m_chkOutline.bChecked, bSweep = m_chkSweep.bChecked;
    if (bOutline && bSweep) SetMethod(*r, WorkMethod::kPenSweepAndOutline);
    else if (bOutline) SetMethod(*r, WorkMethod::kPenOutline);
    else if (bSweep) SetMethod(*r, WorkMethod::kPenSweep);
    m_edOutlineSpeed.bEnabled = bOutline;
    m_edCarveSpeed.bEnabled = m_cbDirection.bEnabled = bSweep;
    m_edPrecision.bEnabled = m_chkOutline.bEnabled = m_chkSweep.bEnabled = true;
}

void CPltPage2Model::OnOutline(bool bChecked) {
    ParamRecord* r = Record();
    if (r == nullptr) return;
    m_chkOutline.bChecked = m_edOutlineSpeed.bEnabled = bChecked;
    if (bChecked) SetMethod(*r, m_chkSweep.bChecked ? WorkMethod::kPenSweepAndOutline : WorkMethod::kPenOutline);
    else SetMethod(*r, m_chkSweep.bChecked ? WorkMethod::kPenSweep : WorkMethod::kPenNoOutput);
}

void CPltPage2Model::OnSweep(bool bChecked) {
    ParamRecord* r = Record();
    if (r == nullptr) return;
    m_chkSweep.bChecked = m_edCarveSpeed.bEnabled = m_cbDirection.bEnabled = bChecked;
    if (bChecked) SetMethod(*r, m_chkOutline.bChecked ? WorkMethod::kPenSweepAndOutline : WorkMethod::kPenSweep);
    else SetMethod(*r, m_chkOutline.bChecked ? WorkMethod::kPenOutline : WorkMethod::kPenNoOutput);
}

void CPltPage2Model::OnHitPoint(bool bChecked) {
    ParamRecord* r = Record();
    if (r == nullptr) return;
    m_chkHitPoint.bChecked = m_edHitTime.bEnabled = m_edHitRange.bEnabled = bChecked;
    r->bHitPoint = bChecked ? 1 : 0;
}

void CPltPage2Model::OnDirection(int nDirection) {
    ParamRecord* r = Record();
    if (r == nullptr || nDirection < 0 || nDirection >= kSweepDirections) return;
    m_cbDirection.nCurSel = nDirection;
    r->nSweep = static_cast<uint8_t>(nDirection);
}

void CPltPage2Model::OnPrecisionText(const std::string& strText) {
    m_edPrecision.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kPrecision, strText, ParamUse::kPen);
}

void CPltPage2Model::OnHitTimeText(const std::string& strText) {
    m_edHitTime.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kHitTime, strText, ParamUse::kPen);
}

void CPltPage2Model::OnHitRangeText(const std::string& strText) {
    m_edHitRange.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kHitRange, strText, ParamUse::kPen);
}

void CPltPage2Model::OnOutlineSpeedText(const std::string& strText) {
    m_edOutlineSpeed.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kOutlineSpeed, strText, ParamUse::kPen);
}

void CPltPage2Model::OnCarveSpeedText(const std::string& strText) {
    m_edCarveSpeed.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kCarveSpeed, strText, ParamUse::kPen);
}

// ---- Page 3 ----

void CPltPage3Model::OnActivate(const std::vector<PenColor>& viewTable) {
    FillPenList(viewTable);
    Show(true);
}

void CPltPage3Model::OnSelectPen(int nEntry) {
    ChoosePen(nEntry);
    Show(false);
}

void CPltPage3Model::Show(bool bActivation) {
    const ParamRecord* r = Record();
    m_bRepairTyped = false;
    if (r == nullptr) {
        m_chkDefault = CheckState{false, false};
        for (EditState* p : {&m_edRepair, &m_edLeast, &m_edMost, &m_edIncline}) *p = EditState{{}, false};
        return;
    }
    m_edRepair.bEnabled = true;
    const bool bDefault = r->nDepthMost == 0 && r->nDepthLeast == 0;
    m_chkDefault.bChecked = bDefault;
    m_edLeast.bEnabled = m_edMost.bEnabled = !bDefault;
    m_edMost.strText = FormatParamField(*r, ParamField::kDepthMost);
    m_edLeast.strText = FormatParamField(*r, ParamField::kDepthLeast);
    if (HasSweep(r->nMethod)) {
        m_edIncline.bEnabled = true;
        m_edIncline.strText = FormatParamField(*r, ParamField::kIncline);
    } else {
        m_edIncline.bEnabled = false;
        if (bActivation) m_edIncline.strText = "0";
    }
    if (IsNoOutput(r->nMethod)) {
        m_edLeast.bEnabled = m_edMost.bEnabled = m_edIncline.bEnabled = m_chkDefault.bEnabled = false;
        if (bActivation) {
            m_edLeast.strText = m_edMost.strText = "0.00";
            m_edIncline.strText = "0";
        }
    } else {
        m_chkDefault.bEnabled = true;
    }
    m_edRepair.strText = FormatParamField(*r, ParamField::kRepair);
    m_bRepairTyped = false;
}

void CPltPage3Model::OnDefault(bool bChecked) {
    ParamRecord* r = Record();
    if (r == nullptr) return;
    m_chkDefault.bChecked = bChecked;
    r->nDepthMost = r->nDepthLeast = 0;
    m_edLeast.strText = m_edMost.strText = "0.00";
    m_edLeast.bEnabled = m_edMost.bEnabled = !bChecked;
}

void CPltPage3Model::OnLeastText(const std::string& strText) {
    m_edLeast.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kDepthLeast, strText, ParamUse::kPen);
}

void CPltPage3Model::OnMostText(const std::string& strText) {
    m_edMost.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kDepthMost, strText, ParamUse::kPen);
}

void CPltPage3Model::OnInclineText(const std::string& strText) {
    m_edIncline.strText = strText;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kIncline, strText, ParamUse::kPen);
}

void CPltPage3Model::OnRepairText(const std::string& strText) {
    m_edRepair.strText = strText;
    m_bRepairTyped = true;
}

void CPltPage3Model::OnRepairFocusOut() {
    m_bRepairTyped = false;
    if (ParamRecord* r = Record()) StoreParamField(*r, ParamField::kRepair, m_edRepair.strText, ParamUse::kPen);
}

void CPltPage3Model::OnRepairLeave() {
    if (m_bRepairTyped) OnRepairFocusOut();
}

// ---- The sheet ----

void CPltSheetModel::Open(std::vector<PenColor>& viewTable, ParamRecord* pWorking, RecordExtras* pExtras) {
    m_pTable = &viewTable;
    m_pParams = pWorking;
    m_pExtras = pExtras;
    m_page2.SetWorkingExtras(pExtras);
    m_bCreated[0] = m_bCreated[1] = m_bCreated[2] = false;
    m_nActive = -1;
}

int CPltSheetModel::ChosenRow() const {
    switch (m_nActive) {
    case 0: return m_page1.m_nSel;
    case 1: return m_page2.m_cbPen.nCurSel;
    case 2: return m_page3.m_cbPen.nCurSel;
    default: return -1;
    }
}

void CPltSheetModel::ShowPage(int nPage) {
    if (nPage < 0 || nPage > 2 || m_pTable == nullptr) return;
    // The pen chosen on the page left stays chosen on the page shown.
    const int nChosen = ChosenRow();
    LeavePage();
    const bool bCreate = !m_bCreated[nPage];
    m_bCreated[nPage] = true;
    m_nActive = nPage;
    switch (nPage) {
    case 0:
        if (bCreate) m_page1.OnCreate(*m_pTable);
        break;
    case 1:
        if (bCreate) m_page2.OnCreate(m_pParams);
        m_page2.OnActivate(*m_pTable);
        break;
    case 2:
        if (bCreate) m_page3.OnCreate(m_pParams);
        m_page3.OnActivate(*m_pTable);
        break;
    }
    if (nChosen < 0 || nChosen == ChosenRow()) return;
    switch (nPage) {
    case 0: m_page1.OnSelectRow(nChosen); break;
    case 1: m_page2.OnSelectPen(nChosen); break;
    case 2: m_page3.OnSelectPen(nChosen); break;
    }
}

void CPltSheetModel::LeavePage() {
    if (m_nActive == 0 && m_pTable != nullptr) *m_pTable = m_page1.Table();
}
