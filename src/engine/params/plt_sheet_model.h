// The rules of the pen parameter sheet, page by page, without a window. The sheet
// edits the view's pen colour table (page 1) and the view's working parameter
// records, one per pen number (pages 2 and 3); what reaches the document is decided
// by the command that opened it (sheet_results.h).
//
// A pen numbered kParamRecordCount or more has no record: pages 2 and 3 list it but
// show its controls empty and disabled. An empty pen colour table leaves every
// control that edits a row or a record disabled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/param_record.h"
#include "engine/model/pen_color.h"
#include "engine/params/laser_fields_model.h"
#include "engine/params/page_controls.h"
#include "engine/params/record_extras.h"

// The entry of a pen list: "<pen>" text 5.5 "(<name>)".
std::string PenListEntry(const PenColor& pc);

// Page 1: colour, name and engraving order of each pen.
class CPltPage1Model {
public:
    // The page's window is created: the copy takes the view's table, row 0 is chosen.
    void OnCreate(const std::vector<PenColor>& viewTable);
    // Another row is chosen (-1: none). The name and order fields show the row's name
    // and order.
    void OnSelectRow(int nRow);
    // The colour dialog closed with OK on crColor.
    void OnColorChosen(uint32_t crColor);
    // The name field's text changed: the chosen row takes it whole.
    void OnNameChanged(const std::string& strText);
    // The order field's text changed: a number from 0 up to the number of rows becomes
    // the chosen row's order; others change nothing.
    void OnOrderChanged(const std::string& strText);

    int RowCount() const { return static_cast<int>(m_arrPenColors.size()); }
    // Column texts of a row: " %d " pen, name, "RGB(r,g,b)", " %d " order.
    std::string CellText(int nRow, int nCol) const;
    // True when a row is chosen, so the colour button and both fields take input.
    bool HasRow() const { return m_nSel >= 0; }
    // The page's copy, written back to the view when the page is left.
    const std::vector<PenColor>& Table() const { return m_arrPenColors; }

    int m_nSel = -1;             // chosen row, -1 none
    std::string m_strName;       // name field
    std::string m_strOrder = "0";  // order field
    std::string m_strPenText;    // "%2d" pen, text 5.5, "->" of the chosen row
    uint32_t m_crSwatch = 0;     // colour of the chosen row

private:
    std::vector<PenColor> m_arrPenColors;
};

// What pages 2 and 3 share: the pen list, the swatch and the record of the chosen pen.
class CPenPageModel {
public:
    // The page's window is created: the page takes the working records.
    void OnCreate(ParamRecord* pWorking) { m_pParams = pWorking; }

    ComboState m_cbPen;       // one entry per row of the pen colour table
    uint32_t m_crSwatch = 0;  // colour of the chosen pen

    // The working record of the chosen pen; null without one.
    ParamRecord* Record() const;
    // The working extra fields of the chosen pen's record; null without them.
    RecordExtras* Extras() const;
    // The view's working extra fields (457, same numbers as the records; null: none).
    void SetWorkingExtras(RecordExtras* pExtras) { m_pExtras = pExtras; }

protected:
    // Refills the pen list from the view's table and chooses entry 0.
    void FillPenList(const std::vector<PenColor>& viewTable);
    // Makes nEntry the chosen pen and takes its colour.
    void ChoosePen(int nEntry);

    std::vector<PenColor> m_arrPenColors;  // the table as it was when the page became active
    ParamRecord* m_pParams = nullptr;      // the view's 457 working records, not owned
    RecordExtras* m_pExtras = nullptr;     // their working extra fields, not owned
};

// Page 2: work method, sweep direction and precision, hit points, speeds.
class CPltPage2Model : public CPenPageModel {
public:
    // The page's window is created: the direction list gets texts 4.0..4.3.
    void OnCreate(ParamRecord* pWorking);
    // Each time the page becomes active.
    void OnActivate(const std::vector<PenColor>& viewTable);
    void OnSelectPen(int nEntry);
    void OnNoOutput(bool bChecked);
    void OnOutline(bool bChecked);
    void OnSweep(bool bChecked);
    void OnHitPoint(bool bChecked);
    void OnDirection(int nDirection);
    // Texts, stored at every change.
    void OnPrecisionText(const std::string& strText);
    void OnHitTimeText(const std::string& strText);
    void OnHitRangeText(const std::string& strText);
    void OnOutlineSpeedText(const std::string& strText);
    void OnCarveSpeedText(const std::string& strText);

    CheckState m_chkNoOutput, m_chkOutline, m_chkSweep, m_chkHitPoint;
    ComboState m_cbDirection;  // texts 4.0..4.3, entry d is direction d
    CLaserFieldsModel m_laser;  // power, passes and air assist of the chosen pen, beside the speeds
    EditState m_edPrecision, m_edHitTime, m_edHitRange, m_edOutlineSpeed, m_edCarveSpeed;

private:
    void Display();
    void EnableAll(bool bEnabled);
};

// Page 3: compensation, depths, incline.
class CPltPage3Model : public CPenPageModel {
public:
    // Each time the page becomes active.
    void OnActivate(const std::vector<PenColor>& viewTable);
    void OnSelectPen(int nEntry);
    void OnDefault(bool bChecked);
    void OnLeastText(const std::string& strText);
    void OnMostText(const std::string& strText);
    void OnInclineText(const std::string& strText);
    // The compensation is stored only when its edit loses the focus.
    void OnRepairText(const std::string& strText);
    // The edit lost the focus: its text is stored, limited, whether typed or shown, so
    // a stored value beyond the limits is limited once the edit has had the focus.
    void OnRepairFocusOut();
    // The page is left or the sheet closes with OK while the edit may keep the focus:
    // a text typed since the pen was shown is stored.
    void OnRepairLeave();

    CheckState m_chkDefault;
    EditState m_edRepair, m_edLeast, m_edMost, m_edIncline;

private:
    void Show(bool bActivation);
    bool m_bRepairTyped = false;  // the compensation text was typed since it was shown
};

// The sheet: which pages were created in this opening, and what leaving a page does.
class CPltSheetModel {
public:
    // Starts an opening on the view's pen colour table and working records (and,
    // with pExtras, their working extra fields).
    void Open(std::vector<PenColor>& viewTable, ParamRecord* pWorking, RecordExtras* pExtras = nullptr);
    // Shows page nPage (0..2): leaves the active page, creates nPage when it is first
    // shown in this opening, then activates it on the pen that was chosen on the page
    // left (every page lists the pens of the same table in the same order).
    void ShowPage(int nPage);
    // Leaves the active page (switching pages, or OK): page 1 writes its copy back to
    // the view's table; pages 2 and 3 change no colours, names or orders.
    void LeavePage();

    int ActivePage() const { return m_nActive; }
    // The row of the pen chosen on the active page, -1 none.
    int ChosenRow() const;

    CPltPage1Model m_page1;
    CPltPage2Model m_page2;
    CPltPage3Model m_page3;

private:
    std::vector<PenColor>* m_pTable = nullptr;  // the view's pen colour table, not owned
    ParamRecord* m_pParams = nullptr;           // the view's working records, not owned
    RecordExtras* m_pExtras = nullptr;          // their working extra fields, not owned
    bool m_bCreated[3] = {false, false, false};
    int m_nActive = -1;
};
