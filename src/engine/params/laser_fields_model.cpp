#include "engine/params/laser_fields_model.h"

#include "engine/params/param_fields.h"

void CLaserFieldsModel::Show(RecordExtras* pExtras) {
    m_pExtras = pExtras;
    const bool bOn = pExtras != nullptr;
    const RecordExtras none;
    const RecordExtras& e = bOn ? *pExtras : none;
    const ParamRecord rec;
    m_edPower = EditState{bOn ? FormatParamField(rec, e, ParamField::kPower) : std::string(), bOn};
    m_edMinPower = EditState{bOn ? FormatParamField(rec, e, ParamField::kMinPower) : std::string(), bOn};
    m_edPasses = EditState{bOn ? FormatParamField(rec, e, ParamField::kPasses) : std::string(), bOn};
    m_edPassDepth = EditState{bOn ? FormatParamField(rec, e, ParamField::kPassDepth) : std::string(), bOn};
    m_chkAirAssist = CheckState{e.laser.AirAssist(), bOn};
    m_chkConstant = CheckState{e.laser.Mode() == PowerMode::kConstant, bOn};
}

void CLaserFieldsModel::OnPowerText(const std::string& strText) {
    m_edPower.strText = strText;
    if (m_pExtras != nullptr) m_pExtras->laser.power = ConvertPercent(strText, kPowerMax).value;
}

void CLaserFieldsModel::OnMinPowerText(const std::string& strText) {
    m_edMinPower.strText = strText;
    if (m_pExtras != nullptr) m_pExtras->laser.minPower = ConvertPercent(strText, kPowerMax).value;
}

void CLaserFieldsModel::OnPassesText(const std::string& strText) {
    m_edPasses.strText = strText;
    if (m_pExtras != nullptr) m_pExtras->laser.passes = ConvertPasses(strText).value;
}

void CLaserFieldsModel::OnPassDepthText(const std::string& strText) {
    m_edPassDepth.strText = strText;
    if (m_pExtras != nullptr) m_pExtras->laser.passDepth = ConvertPassDepth(strText).value;
}

void CLaserFieldsModel::OnAirAssist(bool bChecked) {
    m_chkAirAssist.bChecked = bChecked;
    if (m_pExtras != nullptr) m_pExtras->laser.airAssist = bChecked;
}

void CLaserFieldsModel::OnConstantPower(bool bChecked) {
    m_chkConstant.bChecked = bChecked;
    if (m_pExtras != nullptr) m_pExtras->laser.powerMode = bChecked ? PowerMode::kConstant : PowerMode::kDynamic;
}

void LimitTypedLaserFields(LaserFields& laser) {
    if (laser.minPower && *laser.minPower > laser.Power()) laser.minPower = laser.Power();
}
