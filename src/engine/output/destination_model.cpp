#include "engine/output/destination_model.h"

#include <cstring>

#include "engine/settings/interface_msg.h"
#include "engine/output/output_texts.h"

void CDestinationModel::Open(JobHeader& header, bool bJobEmpty, const std::string& strSettingsPath) {
    m_pHeader = &header;
    InterfaceMsgRecord rec = InterfaceMsgRecord::Defaults();
    ReadInterfaceMsg(strSettingsPath, rec);
    m_bSwitch = rec.Get(InterfaceWord::CurrentPosition) != 0;
    header.nCurrentPosition = m_bSwitch ? 1 : 0;
    m_bOutEnabled = m_bSavedEnabled = m_bSwitchEnabled = !bJobEmpty;
    m_nResult = DestinationResult::None;
}

void CDestinationModel::OnSwitch(bool bOn) {
    m_bSwitch = bOn;
    if (m_pHeader != nullptr) m_pHeader->nCurrentPosition = bOn ? 1 : 2;
}

DestinationResult CDestinationModel::OnOut() {
    if (!m_bOutEnabled) return DestinationResult::None;
    if (m_pHeader != nullptr) m_pHeader->nDestination = 0;
    return m_nResult = DestinationResult::ToMachine;
}

void CDestinationModel::OnSavedPressed() {
    if (m_pHeader != nullptr) m_pHeader->nDestination = 2;
}

bool CDestinationModel::OnFileChosen(bool bSaved, const std::string& strPath, std::string& strError) {
    if (m_pHeader == nullptr || strPath.empty()) return false;
    const size_t slash = strPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? strPath : strPath.substr(slash + 1);
    if (name.size() >= sizeof m_pHeader->szFileName) {
        strError = OutputTextFormat(kTextJobNameTooLong, {name, std::to_string(sizeof m_pHeader->szFileName - 1)});
        return false;
    }
    if (strPath.size() >= sizeof m_pHeader->szFilePath) {
        strError = OutputTextFormat(kTextJobPathTooLong, {strPath, std::to_string(sizeof m_pHeader->szFilePath - 1)});
        return false;
    }
    std::memset(m_pHeader->szFileName, 0, sizeof m_pHeader->szFileName);
    std::memset(m_pHeader->szFilePath, 0, sizeof m_pHeader->szFilePath);
    std::memcpy(m_pHeader->szFileName, name.data(), name.size());
    std::memcpy(m_pHeader->szFilePath, strPath.data(), strPath.size());
    m_nResult = bSaved ? DestinationResult::ToFile : DestinationResult::FromFile;
    return true;
}

std::string JobFileStartPath(const std::string& strDocPath) {
    const size_t nSlash = strDocPath.find_last_of('/');
    const std::string strName = nSlash == std::string::npos ? strDocPath : strDocPath.substr(nSlash + 1);
    if (strName.empty()) return std::string();
    // The extension is the first pattern of the job-file filter ("*.out").
    const std::string strFilter = kJobFileFilter;
    const size_t nStar = strFilter.find("*.");
    const size_t nEnd = strFilter.find_first_of(" ;)|", nStar);
    const std::string strExt = nStar == std::string::npos ? std::string(".out") : strFilter.substr(nStar + 1, nEnd - nStar - 1);
    const size_t nDot = strName.find_last_of('.');
    const std::string strStem = nDot == std::string::npos || nDot == 0 ? strName : strName.substr(0, nDot);
    return strDocPath.substr(0, strDocPath.size() - strName.size()) + strStem + strExt;
}

bool CDestinationModel::OnCancel(const std::string& strSettingsPath) {
    m_nResult = DestinationResult::None;
    return UpdateInterfaceMsg(strSettingsPath,
                              [this](InterfaceMsgRecord& rec) { rec.Set(InterfaceWord::CurrentPosition, m_bSwitch ? 1 : 0); });
}
