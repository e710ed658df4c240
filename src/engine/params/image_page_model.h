// The rules of the image page of the general settings (the whole picture, record 0)
// and of the group settings (groups 1..255), without a window: the image mode, its
// parameters, the tone adjustments, the engraved size, the line interval, the
// overscan and the scan offset, with a live preview. The page edits a working copy
// of the records' image fields; nothing reaches the document until Commit (OK).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/job/picture.h"
#include "engine/params/page_controls.h"
#include "engine/params/param_fields.h"
#include "engine/params/record_extras.h"

class CCorvexaDoc;

class CImagePageModel {
public:
    // The edits of the page, in the order shown.
    static constexpr std::array<ParamField, 12> kEditFields = {
        ParamField::kThreshold,     ParamField::kBrightness,    ParamField::kContrast,   ParamField::kGamma,
        ParamField::kPowerCurve,    ParamField::kHalftoneCells, ParamField::kHalftoneAngle, ParamField::kImageWidth,
        ParamField::kImageHeight,   ParamField::kLineInterval,  ParamField::kOverscan,   ParamField::kScanOffset,
    };

    // Opens on doc's image fields: the whole picture (bGroups false) or its groups
    // (the group list, starting at nGroup). pTable: the working fields to start from
    // (the view's, for the group sheet); null: the document's.
    void Open(const CCorvexaDoc& doc, bool bGroups, int nGroup = 1, const std::vector<RecordExtras>* pTable = nullptr);
    void OnRecord(int nIndex);            // the group list (group sheet)
    void OnMode(int nIndex);              // the mode list: 0 as the picture's default, then the modes
    void OnText(int nEdit, const std::string& strText);  // an edit of kEditFields
    void OnInvert(bool bChecked);
    void OnKeepAspect(bool bChecked);

    // OK: the page's image fields go into the document (its view picture follows), or
    // into a working table (the group sheet's, which the sheet's own commit carries on).
    void Commit(CCorvexaDoc& doc) const;
    void Commit(std::vector<RecordExtras>& table) const;

    // The preview: the picture's grey levels and the processed picture with the
    // page's settings, each fitted into nMaxSide pixels; false without a picture or
    // when the settings cannot be worked (m_strProblem says why).
    bool Preview(int nMaxSide, Picture* pOriginal, Picture* pProcessed) const;

    int Record() const { return m_nRecord; }
    const ImageFields& Fields() const { return m_extras[static_cast<size_t>(m_nRecord)].image; }

    ComboState m_cbRecord;                     // groups 1..255 (group sheet only)
    ComboState m_cbMode;                       // "default", then the modes' names
    std::array<EditState, 12> m_ed;            // kEditFields
    CheckState m_chkInvert, m_chkKeepAspect;
    std::string m_strProblem;                  // the sentence of a refused text or of unworkable settings
    std::string m_strGrid;                     // the processed picture's size

private:
    void Show();
    void Check();

    const CCorvexaDoc* m_pDoc = nullptr;
    RecordExtrasTable m_extras;
    int m_nRecord = 0;
    bool m_bGroups = false;
};
