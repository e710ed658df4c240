#include "engine/params/precision_model.h"

#include <algorithm>

#include "engine/settings/interface_msg.h"
#include "layout/number_text.h"

void CPrecisionModel::Open(const std::string& strSettingsPath) {
    InterfaceMsgRecord rec;
    if (ReadInterfaceMsg(strSettingsPath, rec)) m_strOther = std::to_string(rec.PltPrecision());
    const int nValue = ParseNumber<int>(m_strOther);
    m_nChoice = nValue == 1000 ? k1000 : nValue == 1016 ? k1016 : kOther;
}

void CPrecisionModel::OnChoice(int nChoice) { m_nChoice = std::clamp(nChoice, 0, 2); }

bool CPrecisionModel::OnOk(const std::string& strOther, const std::string& strSettingsPath) {
    m_strOther = strOther;
    if (m_nChoice == k1000) m_strOther = "1000";
    if (m_nChoice == k1016) m_strOther = "1016";
    const int nStore = std::clamp(ParseNumber<int>(m_strOther), 1, 2000);
    return UpdateInterfaceMsg(strSettingsPath,
                              [nStore](InterfaceMsgRecord& r) { r.Set(InterfaceWord::PltPrecision, static_cast<uint32_t>(nStore)); });
}

int CPrecisionModel::UnitsPerInch() const {
    if (m_nChoice == k1000) return 1000;
    if (m_nChoice == k1016) return 1016;
    return ParseNumber<int>(m_strOther);
}
