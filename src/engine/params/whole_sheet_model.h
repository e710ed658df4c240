// The rules of the general-settings sheet of a picture, without a window. The sheet
// edits record 0 of the document through its pages' texts; nothing is stored until
// OK, when Commit writes record 0.
#pragma once

#include <string>
#include <vector>

#include "engine/model/bmp_info.h"
#include "engine/model/param_record.h"
#include "engine/params/laser_fields_model.h"
#include "engine/params/page_controls.h"
#include "engine/params/record_extras.h"

// The engraving methods of a picture by radio index: Outline, TowardLine,
// FemaleCarve, MaleCarve.
inline constexpr int kPictureMethodCount = 4;
uint8_t PictureMethodOfIndex(int nIndex);  // 1, 3, 5, 4
int PictureIndexOfMethod(uint8_t nMethod); // -1 for another code
inline constexpr int kFemaleIndex = 2;
inline constexpr int kMaleIndex = 3;

// Page 1: engraving method, sweep direction, hit points, precision.
class CWholePage1Model {
public:
    void OnCreate(const ParamRecord& r0);
    void OnMethod(int nIndex);  // radio index 0..3
    void OnHitPoint(bool bChecked);
    void OnFrame(bool bChecked) { m_chkFrame.bChecked = bChecked; }
    void OnFemaleDirection(int nEntry) { m_cbFemale.nCurSel = nEntry; }
    void OnMaleDirection(int nEntry) { m_cbMale.nCurSel = nEntry; }
    void OnHitTimeText(const std::string& s) { m_edHitTime.strText = s; }
    void OnHitRangeText(const std::string& s) { m_edHitRange.strText = s; }
    void OnPrecisionText(const std::string& s) { m_edPrecision.strText = s; }

    int m_nMethod = -1;                      // radio index, -1 none
    CheckState m_chkHitPoint, m_chkFrame;    // the frame check is shown, not stored
    ComboState m_cbFemale, m_cbMale;         // direction names sorted as text
    EditState m_edHitTime, m_edHitRange, m_edPrecision;

private:
    void EnableCombos();
};

// Page 2: speed, depths, compensation, incline.
class CWholePage2Model {
public:
    void OnCreate(const ParamRecord& r0);
    void OnActivate();
    void OnLeave();
    void OnSpeedDefault();
    void OnSpeedDefine();
    void OnDepthDefault();
    void OnDepthOwn();
    void OnSpeedText(const std::string& s) { m_edSpeed.strText = s; }
    void OnLeastText(const std::string& s) { m_edLeast.strText = s; }
    void OnMostText(const std::string& s) { m_edMost.strText = s; }
    void OnRepairText(const std::string& s) { m_edRepair.strText = s; }
    void OnInclineText(const std::string& s) { m_edIncline.strText = s; }

    CheckState m_rbSpeedDefault, m_rbSpeedDefine, m_rbDepthDefault, m_rbDepthOwn;
    EditState m_edSpeed, m_edLeast, m_edMost, m_edRepair, m_edIncline;
    RecordExtras m_extras;      // the extra fields of record 0 as the page edits them
    CLaserFieldsModel m_laser;  // power, passes and air assist of the picture, beside the speed
    bool m_bSpeedOwn = false;  // set on leaving when the speed text is not 0
    bool m_bDepthOwn = false;  // set on leaving when a depth text reads 0.01 or more

private:
    void OnSpeedDefaultShown();  // Default chosen without touching the speed text
};

// Page 3: picture size and resolution, read only.
class CWholePage3Model {
public:
    void OnCreate(const BmpInfo* pInfo);
    std::string m_strHeight, m_strWidth, m_strPicturePrecision, m_strMachinePrecision;
};

class CWholeSheetModel {
public:
    // Starts an opening: every page is initialised from record 0 and the picture, so
    // OK stores what was shown even on pages never visited.
    void Open(const ParamRecord& r0, const BmpInfo* pInfo);
    // The same, with the extra fields of record 0 (power, passes, air assist).
    void Open(const ParamRecord& r0, const RecordExtras& extras0, const BmpInfo* pInfo);
    // Leaves the active page and activates nPage (0..2).
    void ShowPage(int nPage);
    // Leaves the active page (also before OK).
    void LeavePage();
    // OK: writes record 0 from the pages.
    void Commit(ParamRecord& r0) const;
    // OK: writes the extra fields of record 0 (a minimum power above the power limited).
    void CommitExtras(RecordExtras& extras0) const;

    CWholePage1Model m_page1;
    CWholePage2Model m_page2;
    CWholePage3Model m_page3;

private:
    int m_nActive = -1;
};
