// The laser fields of one record as the parameter sheets show them, without a window:
// power and minimum power (percent), passes, pass depth (millimetres), air assist and
// constant power. The sheets put these controls beside their speed; each page model
// holds one and points it at the record it shows. A typed text is stored at every
// change with the limits of the field table; a field the operator never touches stays
// unset, so OK on a sheet that was only looked at changes no program.
#pragma once

#include <string>

#include "engine/params/page_controls.h"
#include "engine/params/record_extras.h"

class CLaserFieldsModel {
public:
    // Shows the fields of pExtras (null: no record; every control empty and disabled).
    void Show(RecordExtras* pExtras);
    // Texts and checks, stored into the record shown.
    void OnPowerText(const std::string& strText);
    void OnMinPowerText(const std::string& strText);
    void OnPassesText(const std::string& strText);
    void OnPassDepthText(const std::string& strText);
    void OnAirAssist(bool bChecked);
    void OnConstantPower(bool bChecked);

    EditState m_edPower, m_edMinPower, m_edPasses, m_edPassDepth;
    CheckState m_chkAirAssist, m_chkConstant;

private:
    RecordExtras* m_pExtras = nullptr;  // the record shown, not owned
};

// What OK does with the fields typed into a sheet: a minimum power above the power
// becomes the power (while typing, the two are not limited by each other).
void LimitTypedLaserFields(LaserFields& laser);
