#include "engine/machine/port_choice.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/document/link_loader.h"
#include "engine/machine/port_texts.h"

namespace {

// The text with %1 and %2 replaced.
std::string Placed(std::string text, const std::string& one, const std::string& two = std::string()) {
    for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"%1", &one}, {"%2", &two}}) {
        const size_t at = text.find(key);
        if (at != std::string::npos) text.replace(at, 2, *value);
    }
    return text;
}

// The text with %1, %2, … replaced by values[0], values[1], … (each as often as it comes).
std::string Numbered(std::string text, const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t k = static_cast<size_t>(text[i + 1] - '1');
            if (k < values.size()) {
                out += values[k];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool IsNetwork(const char* device) { return std::strncmp(device, "tcp://", 6) == 0 || std::strncmp(device, "TCP://", 6) == 0; }

// "FTDI FT232R (/dev/ttyUSB0)", or the device itself when nothing more is known.
std::string DeviceText(const KS_PortInfo& p) {
    const std::string device = p.szTarget[0] != '\0' ? p.szTarget : p.szDevice;
    if (p.szDescription[0] == '\0') return p.szTarget[0] != '\0' ? std::string(p.szDevice) : device;
    return std::string(p.szDescription) + " (" + device + ")";
}

}  // namespace

std::string ControllerInWords(const KS_ControllerInfo& info) {
    const std::string bytes = std::to_string(info.nRxBuffer);
    if (info.bRecognised == 0) return Placed(PText(PortText::ControllerUnknown), "GRBL", bytes);
    std::string kind(info.szKind, strnlen(info.szKind, sizeof info.szKind));
    std::string version(info.szVersion, strnlen(info.szVersion, sizeof info.szVersion));
    std::string text = Placed(PText(PortText::ControllerKnown), kind, version);
    const size_t at = text.find("%3");
    if (at != std::string::npos) text.replace(at, 2, bytes);
    return text;
}

int32_t LibraryPortLink::ListPorts(KS_PortInfo* pTable, int32_t nMax) {
    return m_lib.IsLoaded() ? m_lib.pfnListPorts(pTable, nMax) : 0;
}

int32_t LibraryPortLink::GetPowerRange(int32_t nPort, int32_t* pFullPower, int32_t* pMaxPower) {
    return m_lib.IsLoaded() && m_lib.pfnGetPowerRange != nullptr ? m_lib.pfnGetPowerRange(nPort, pFullPower, pMaxPower) : 0;
}

int32_t LibraryPortLink::SetMaxPower(int32_t nPort, int32_t nMaxPower, char* pszError, int32_t nErrorSize) {
    return m_lib.IsLoaded() && m_lib.pfnSetMaxPower != nullptr ? m_lib.pfnSetMaxPower(nPort, nMaxPower, pszError, nErrorSize)
                                                                : 0;
}

bool CPowerFix::Check(IPortLink* pLink, int nPort) {
    m_strQuestion.clear();
    m_strNote.clear();
    m_nPort = nPort;
    m_nFull = -1;
    m_nMax = 0;
    if (pLink == nullptr || nPort < 1 || nPort > 8 || pLink->GetPowerRange(nPort, &m_nFull, &m_nMax) != 1 || m_nFull < 1 ||
        m_nFull > 1000000)
        return false;
    m_strQuestion = Numbered(PText(PortText::PowerFixQuestion),
                             {"COM" + std::to_string(nPort), std::to_string(m_nFull), std::to_string(m_nMax)});
    m_strNote = Numbered(PText(PortText::PowerMismatchNote), {std::to_string(m_nFull), std::to_string(m_nMax)});
    return true;
}

std::string CPowerFix::Apply(IPortLink* pLink) {
    if (pLink == nullptr || m_strQuestion.empty()) return "";
    char error[512] = {};
    if (pLink->SetMaxPower(m_nPort, m_nFull, error, sizeof error) != 1) {
        error[sizeof error - 1] = '\0';
        return Placed(PText(PortText::PowerFixFailed), error);
    }
    m_strQuestion.clear();
    return Numbered(PText(PortText::PowerFixDone), {std::to_string(m_nFull), "COM" + std::to_string(m_nPort)});
}

int32_t LibraryPortLink::SetPortDevice(int32_t nPort, const char* pszDevice, char* pszError, int32_t nErrorSize) {
    return m_lib.IsLoaded() ? m_lib.pfnSetPortDevice(nPort, pszDevice, pszError, nErrorSize) : 0;
}

void CPortChoice::Fill(IPortLink* pLink) {
    m_items.clear();
    if (pLink != nullptr) {
        const int32_t n = pLink->ListPorts(nullptr, 0);
        if (n > 0 && n <= 4096) {
            m_items.resize(static_cast<size_t>(n) + 8);
            const int32_t got = pLink->ListPorts(m_items.data(), static_cast<int32_t>(m_items.size()));
            m_items.resize(static_cast<size_t>(got > 0 ? got : 0));
        }
    }
    // The eight COM entries always come first, whatever the link gave.
    bool ok = m_items.size() >= 8;
    for (size_t i = 0; ok && i < 8; ++i) ok = m_items[i].nComPort == static_cast<int32_t>(i + 1);
    if (!ok) {
        m_items.assign(8, KS_PortInfo{});
        for (int i = 0; i < 8; ++i) m_items[static_cast<size_t>(i)].nComPort = i + 1;
    }
    for (KS_PortInfo& p : m_items) {  // never trust the terminators of a record
        p.szDevice[sizeof p.szDevice - 1] = '\0';
        p.szTarget[sizeof p.szTarget - 1] = '\0';
        p.szDescription[sizeof p.szDescription - 1] = '\0';
        p.szMachine[sizeof p.szMachine - 1] = '\0';
    }
    m_machinePorts.clear();
    for (size_t i = 0; i < 8; ++i)
        if (m_items[i].szMachine[0] != '\0') m_machinePorts.push_back(static_cast<int>(i) + 1);
}

std::string CPortChoice::MachineText(size_t nPos) const {
    if (nPos == 0) return PText(PortText::DefaultMachine);
    if (nPos > m_machinePorts.size()) return "";
    const int port = m_machinePorts[nPos - 1];
    return Placed(PText(PortText::MachineOnPort), m_items[static_cast<size_t>(port - 1)].szMachine,
                  "COM" + std::to_string(port));
}

int CPortChoice::MachinePosition(int nPort) const {
    for (size_t i = 0; i < m_machinePorts.size(); ++i)
        if (m_machinePorts[i] == nPort) return static_cast<int>(i) + 1;
    return 0;
}

int CPortChoice::MachinePort(int nPos, int nCurrentPort, std::string& strError) const {
    if (nPos > 0 && static_cast<size_t>(nPos) <= m_machinePorts.size()) return m_machinePorts[static_cast<size_t>(nPos) - 1];
    if (nPos != 0) return 0;
    if (nCurrentPort >= 1 && nCurrentPort <= 8 && MachinePosition(nCurrentPort) == 0) return nCurrentPort;
    for (int port = 1; port <= 8; ++port)
        if (MachinePosition(port) == 0) return port;
    strError = PText(PortText::NoDefaultPort);
    return 0;
}

std::string CPortChoice::ItemText(size_t nPos) const { return nPos < m_items.size() ? TextOf(m_items[nPos]) : ""; }

std::string CPortChoice::TextOf(const KS_PortInfo& p) {
    if (p.nComPort <= 0) return DeviceText(p);
    // "COM3  Diode: …" for a named machine's port.
    std::string com = "COM" + std::to_string(p.nComPort) + (p.szMachine[0] != '\0' ? "  " + std::string(p.szMachine) + ":" : "");
    const std::string sep = p.szMachine[0] != '\0' ? " " : "  ";
    if (p.szDevice[0] == '\0') return com;  // (a named machine's port always has a device)
    if (std::strcmp(p.szDevice, "sim") == 0) return com + sep + "(" + PText(PortText::Simulated) + ")";
    if (IsNetwork(p.szDevice)) return com + sep + p.szDevice + " (" + PText(PortText::Network) + ")";
    if (p.bPresent == 0) return com + sep + p.szDevice + " (" + PText(PortText::Absent) + ")";
    return com + sep + DeviceText(p);
}

std::string CPortChoice::ItemDevice(size_t nPos) const {
    if (nPos >= m_items.size()) return "";
    const KS_PortInfo& p = m_items[nPos];
    return std::string(p.szDevice) + (p.szTarget[0] != '\0' ? std::string(" \u2192 ") + p.szTarget : std::string());
}

int CPortChoice::EntryForDevice(int nCurrentPort) const {
    for (size_t i = 1; i < 8 && i < m_items.size(); ++i) {
        const KS_PortInfo& p = m_items[i];
        if (p.bPresent == 0 && !IsNetwork(p.szDevice)) return static_cast<int>(i) + 1;
    }
    if (nCurrentPort >= 1 && nCurrentPort <= 8 && std::strcmp(m_items[static_cast<size_t>(nCurrentPort - 1)].szDevice, "sim") != 0)
        return nCurrentPort;
    return 8;
}

int CPortChoice::Choose(IPortLink* pLink, int nPos, int nCurrentPort, std::string& strError) {
    m_strNote.clear();
    if (nPos < 0 || static_cast<size_t>(nPos) >= m_items.size()) return 0;
    if (nPos < 8) return nPos + 1;
    if (pLink == nullptr) return 0;
    const int port = EntryForDevice(nCurrentPort);
    const std::string device = m_items[static_cast<size_t>(nPos)].szDevice;
    char error[512] = {};
    if (pLink->SetPortDevice(port, device.c_str(), error, sizeof error) != 1) {
        error[sizeof error - 1] = '\0';
        strError = Placed(PText(PortText::WriteFailed), error);
        return 0;
    }
    Fill(pLink);
    m_strNote = Placed(PText(PortText::Chosen), "COM" + std::to_string(port), device);
    return port;
}
