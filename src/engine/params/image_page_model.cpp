#include "engine/params/image_page_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/document/corvexa_doc.h"
#include "engine/job/image_modes.h"
#include "engine/job/photo_sweep.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_image.h"
#include "layout/number_text.h"
#include "layout/work_method.h"

namespace {

// Fits a picture into nMaxSide pixels (area average), at least one pixel each way.
Picture Fit(const PictureRef& src, int nMaxSide) {
    Picture out;
    if (src.Empty()) return out;
    const double k = std::min(1.0, static_cast<double>(nMaxSide) / std::max(src.nWidth, src.nHeight));
    const int32_t w = std::max<int32_t>(1, static_cast<int32_t>(std::lround(src.nWidth * k)));
    const int32_t h = std::max<int32_t>(1, static_cast<int32_t>(std::lround(src.nHeight * k)));
    if (!ResampleGrey(src, w, h, &out)) out = Picture();
    return out;
}

std::string Replace(std::string s, const char* pszArg, const std::string& value) {
    const size_t at = s.find(pszArg);
    if (at != std::string::npos) s.replace(at, 2, value);
    return s;
}

}  // namespace

void CImagePageModel::Open(const CCorvexaDoc& doc, bool bGroups, int nGroup, const std::vector<RecordExtras>* pTable) {
    m_pDoc = &doc;
    m_bGroups = bGroups;
    m_extras = pTable != nullptr ? *pTable : doc.m_arrExtras;
    if (m_extras.size() < static_cast<size_t>(kParamRecordCount)) m_extras.resize(kParamRecordCount);
    m_cbRecord = ComboState{};
    if (bGroups) {
        for (int g = 1; g <= 255; ++g) m_cbRecord.arrEntries.push_back(std::to_string(g));
        m_nRecord = std::clamp(nGroup, 1, 255);
        m_cbRecord.nCurSel = m_nRecord - 1;
    } else {
        m_nRecord = 0;
        m_cbRecord.bEnabled = false;
    }
    m_cbMode = ComboState{};
    m_cbMode.arrEntries.push_back(IText(kImageSegment, kTextModeDefault));
    for (int i = 0; i < kImageModeCount; ++i) m_cbMode.arrEntries.push_back(IText(kImageSegment, kTextModeThreshold + i));
    m_chkKeepAspect.bChecked = true;
    m_strProblem.clear();
    Show();
}

void CImagePageModel::OnRecord(int nIndex) {
    if (!m_bGroups || nIndex < 0 || nIndex >= 255) return;
    m_nRecord = nIndex + 1;
    m_cbRecord.nCurSel = nIndex;
    m_strProblem.clear();
    Show();
}

void CImagePageModel::OnMode(int nIndex) {
    ImageFields& f = m_extras[static_cast<size_t>(m_nRecord)].image;
    if (nIndex <= 0) f.mode.reset();
    else if (nIndex <= kImageModeCount) f.mode = static_cast<ImageMode>(nIndex - 1);
    m_strProblem.clear();
    Show();
}

void CImagePageModel::OnText(int nEdit, const std::string& strText) {
    if (nEdit < 0 || nEdit >= static_cast<int>(kEditFields.size())) return;
    const ParamField field = kEditFields[static_cast<size_t>(nEdit)];
    m_ed[static_cast<size_t>(nEdit)].strText = strText;
    ParamRecord rec{};
    RecordExtras& e = m_extras[static_cast<size_t>(m_nRecord)];
    RecordExtras trial = e;
    const FieldStore r = StoreParamField(rec, trial, field, strText, ParamUse::kPicture);
    if (r == FieldStore::kRefused) {
        m_strProblem = RefusedImageFieldText(field);  // the text stays for the operator to mend; nothing stored
        return;
    }
    if (m_chkKeepAspect.bChecked && field == ParamField::kImageWidth && trial.image.width) trial.image.height.reset();
    if (m_chkKeepAspect.bChecked && field == ParamField::kImageHeight && trial.image.height) trial.image.width.reset();
    e = trial;
    m_strProblem.clear();
    Check();
    // The other side of a kept aspect follows.
    if ((field == ParamField::kImageWidth || field == ParamField::kImageHeight) && m_chkKeepAspect.bChecked &&
        m_pDoc != nullptr && m_pDoc->m_pBmpInfo && (e.image.width || e.image.height)) {
        double sx = 1.0, sy = 1.0;
        PictureJobScale(*m_pDoc, e.image, &sx, &sy);
        if (field == ParamField::kImageWidth) m_ed[8].strText = FormatNumber(m_pDoc->m_pBmpInfo->nHeight / sy, 3);
        else m_ed[7].strText = FormatNumber(m_pDoc->m_pBmpInfo->nWidth / sx, 3);
    }
}

void CImagePageModel::OnInvert(bool bChecked) {
    m_extras[static_cast<size_t>(m_nRecord)].image.invert = bChecked;
    Show();
}

void CImagePageModel::OnKeepAspect(bool bChecked) {
    m_chkKeepAspect.bChecked = bChecked;
    Show();
}

void CImagePageModel::Show() {
    const ImageFields& f = Fields();
    ParamRecord rec{};
    RecordExtras e;
    e.image = f;
    for (size_t i = 0; i < kEditFields.size(); ++i) m_ed[i].strText = FormatParamField(rec, e, kEditFields[i]);
    m_cbMode.nCurSel = f.mode ? static_cast<int>(*f.mode) + 1 : 0;
    m_chkInvert.bChecked = f.invert.value_or(false);
    const ImageMode mode = f.Mode();
    m_ed[0].bEnabled = mode == ImageMode::kThreshold;                      // threshold
    m_ed[4].bEnabled = mode == ImageMode::kGrayscale;                      // power curve
    m_ed[5].bEnabled = m_ed[6].bEnabled = mode == ImageMode::kHalftone;    // cells, angle
    m_ed[7].bEnabled = m_ed[8].bEnabled = !m_bGroups;                      // the size is the whole picture's
    m_chkKeepAspect.bEnabled = !m_bGroups;
    Check();
}

void CImagePageModel::Check() {
    m_strGrid.clear();
    if (m_pDoc == nullptr || !m_pDoc->m_pBmpInfo) return;
    const PictureRef grey = DocumentGreyRef(*m_pDoc);
    if (grey.Empty()) return;
    const ParamRecord& rec = m_pDoc->m_pParams[m_nRecord];
    const WorkMethod method = MethodOf(rec.nMethod);
    const ImageProcessing proc =
        PhotoProcessing(*m_pDoc, m_extras[0].image, Fields(), m_nRecord, grey.nWidth, grey.nHeight,
                        method == WorkMethod::kPictureMaleCarve, method == WorkMethod::kPictureOutline);
    ImageGrid grid;
    const ImageProblem p = PlanImageGrid(proc, grey.nWidth, grey.nHeight, grey.nPpmX, grey.nPpmY, &grid);
    if (p != ImageProblem::kNone) {
        if (m_strProblem.empty()) m_strProblem = ImageProblemText(p);
        return;
    }
    std::string s = IText(kImageSegment, kTextProcessedGrid);
    s = Replace(s, "%1", std::to_string(grid.nWidth));
    s = Replace(s, "%2", std::to_string(grid.nHeight));
    s = Replace(s, "%3", FormatNumber(grid.dWidthMm, 1));
    s = Replace(s, "%4", FormatNumber(grid.dHeightMm, 1));
    m_strGrid = s;
}

void CImagePageModel::Commit(std::vector<RecordExtras>& table) const {
    if (table.size() < m_extras.size()) table.resize(m_extras.size());
    if (m_bGroups) {
        for (int g = 1; g <= 255; ++g) table[static_cast<size_t>(g)].image = m_extras[static_cast<size_t>(g)].image;
    } else {
        table[0].image = m_extras[0].image;
    }
}

void CImagePageModel::Commit(CCorvexaDoc& doc) const {
    Commit(doc.m_arrExtras);
    UpdateShownPicture(doc);
}

bool CImagePageModel::Preview(int nMaxSide, Picture* pOriginal, Picture* pProcessed) const {
    if (m_pDoc == nullptr || !m_strProblem.empty()) return false;
    const PictureRef grey = DocumentGreyRef(*m_pDoc);
    if (grey.Empty()) return false;
    *pOriginal = Fit(grey, nMaxSide);
    const ParamRecord& rec = m_pDoc->m_pParams[m_nRecord];
    const WorkMethod method = MethodOf(rec.nMethod);
    ImageProcessing proc =
        PhotoProcessing(*m_pDoc, m_extras[0].image, Fields(), m_nRecord, grey.nWidth, grey.nHeight,
                        method == WorkMethod::kPictureMaleCarve, method == WorkMethod::kPictureOutline);
    // A large grid is previewed at a coarser line interval, about a million pixels.
    ImageGrid grid;
    if (PlanImageGrid(proc, grey.nWidth, grey.nHeight, grey.nPpmX, grey.nPpmY, &grid) != ImageProblem::kNone) return false;
    const double dPixels = static_cast<double>(grid.nWidth) * static_cast<double>(grid.nHeight);
    constexpr double kPreviewPixels = 1 << 20;
    if (dPixels > kPreviewPixels) proc.lineMm = grid.dLineMm * std::sqrt(dPixels / kPreviewPixels);
    Picture pic;
    if (ProcessImage(grey, proc, &pic) != ImageProblem::kNone) return false;
    if (proc.mode == ImageMode::kGrayscale) {
        PowerCurve curve;
        if (Fields().powerCurve) ParsePowerCurve(*Fields().powerCurve, &curve);
        PhotoLevels(pic, proc.mode, curve);
        for (uint8_t& v : pic.pixels) v = static_cast<uint8_t>(255 - v);
    }
    *pProcessed = pic.nWidth > nMaxSide || pic.nHeight > nMaxSide ? Fit(pic, nMaxSide) : std::move(pic);
    return true;
}
