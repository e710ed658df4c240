#include "engine/machine/machine_dlg_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/machine/machine_texts.h"
#include "engine/settings/interface_msg.h"

namespace {

std::string Fixed(double v, const char* pszFormat) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pszFormat, v);
    return buf;
}

// Truncation towards zero into an int, limited so that absurd values cannot overflow.
int32_t TruncInt(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace

double TextToDouble(const std::string& s) { return std::atof(s.c_str()); }

bool TextIsNumber(const std::string& s) {
    const char* p = s.c_str();
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0';
}

MachinePositions& ProgramMachinePositions() {
    static MachinePositions positions;
    return positions;
}

CMachineDlgModel::CMachineDlgModel(IMachineLink& link, IComProfile& profile, std::string strSettingsPath)
    : m_link(link), m_profile(profile), m_strSettingsPath(std::move(strSettingsPath)) {}

bool CMachineDlgModel::OnInitDialog() {
    std::string err;
    m_bLoaded = m_link.Load(err);
    ProgramMachinePositions().aTable[0].nKind = PointKindCode(PointKind::kUnused);
    InterfaceMsgRecord rec;
    // A settings record that does not open leaves the members as they were made.
    if (!ReadInterfaceMsg(m_strSettingsPath, rec)) return m_bLoaded;
    const uint32_t anchor = rec.Get(InterfaceWord::Anchor) & 0xff;
    m_nAnchor = static_cast<uint8_t>(anchor >= 1 && anchor <= 9 ? anchor : 3);
    m_bLightOn = rec.GetInt(InterfaceWord::JogLight);
    m_strIntensity = Fixed(static_cast<double>(rec.GetInt(InterfaceWord::JogPower)), "%.2f");
    m_strSpeed = Fixed(static_cast<double>(rec.GetFloat(InterfaceWord::JogSpeed)), "%.3f");
    m_nPortPos = std::clamp(rec.GetInt(InterfaceWord::Port) - 1, 0, 7);
    m_ports.Fill(m_bLoaded ? &m_link : nullptr);
    return m_bLoaded;
}

void CMachineDlgModel::OnAnchor(int nAnchor) {
    if (nAnchor >= 1 && nAnchor <= 9) m_nAnchor = static_cast<uint8_t>(nAnchor);
}

void CMachineDlgModel::MarkerSquare(int nAnchor, int nLeft, int nTop, int nRight, int nBottom, int& x, int& y) {
    const int k = std::clamp(nAnchor, 1, 9) - 1;
    const int col = k % 3, row = k / 3;
    x = col == 0 ? nLeft : col == 1 ? (nLeft + nRight) / 2 - 4 : nRight - 8;
    y = row == 0 ? nTop : row == 1 ? (nTop + nBottom) / 2 - 4 : nBottom - 8;
}

void CMachineDlgModel::OnPortChanged(int nPos) {
    if (nPos >= 8) {  // a device present: it goes into a COM entry first
        std::string err;
        const int port = m_ports.Choose(m_bLoaded ? &m_link : nullptr, nPos, m_nPortPos + 1, err);
        m_strNote = port > 0 ? m_ports.Note() : err;
        if (port == 0) return;
        nPos = port - 1;
    }
    m_nPortPos = std::clamp(nPos, 0, 7);
    m_profile.WriteComValue(m_nPortPos + 1);
}

bool CMachineDlgModel::RefreshPorts() {
    if (!m_bLoaded) return false;
    std::vector<std::string> before;
    for (size_t i = 0; i < m_ports.Count(); ++i) before.push_back(m_ports.ItemText(i));
    m_ports.Fill(&m_link);
    if (before.size() != m_ports.Count()) return true;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != m_ports.ItemText(i)) return true;
    return false;
}

bool CMachineDlgModel::MoveArguments(MoveArgs& a) {
    m_strNote.clear();
    if (!TextIsNumber(m_strDistance)) {
        m_strNote = MText(MachineText::NoteDistanceNotNumber);
        return false;
    }
    if (!TextIsNumber(m_strSpeed) || TextToDouble(m_strSpeed) < 0) {
        m_strNote = MText(MachineText::NoteSpeedBad);
        return false;
    }
    a.nAxis = std::clamp(m_nAxisPos, 0, 6) + 1;
    a.dDistance = static_cast<double>(TruncInt(TextToDouble(m_strDistance)));
    const int travelAxis = a.nAxis <= 3 ? a.nAxis - 1 : -1;
    if (travelAxis >= 0 && m_dTravel[travelAxis] > 0 && std::fabs(a.dDistance) > m_dTravel[travelAxis]) {
        m_strNote = MText(MachineText::NoteBeyondTravel);
        const size_t at = m_strNote.find("%1");
        if (at != std::string::npos) m_strNote.replace(at, 2, Fixed(m_dTravel[travelAxis], "%g"));
        return false;
    }
    double intensity = TextToDouble(m_strIntensity);
    if (!(intensity >= 0 && intensity <= 100)) {
        intensity = std::isfinite(intensity) && intensity > 100 ? 100 : 0;
        m_strNote = MText(MachineText::NotePowerLimited);
    }
    a.bLight = m_bLightOn;
    a.nIntensity = TruncInt(intensity * 100);
    a.dSpeed = static_cast<double>(int64_t{TruncInt(TextToDouble(m_strSpeed))} * 100 / 6);
    a.nPort = m_nPortPos + 1;
    return true;
}

void CMachineDlgModel::OnMove() {
    if (!m_bLoaded) return;
    MoveArgs a;
    if (!MoveArguments(a)) return;
    m_link.SoloAxisMove(a.nAxis, a.dDistance, a.bLight, a.nIntensity, a.dSpeed, a.nPort);
}

void CMachineDlgModel::OnPointCommand(int nButton) {
    if (!m_bLoaded) return;
    PointCommand command = PointCommand::kSetAnchor;
    int32_t nValue = 1;
    switch (nButton) {
        case kButtonSetAnchor: break;
        case kButtonNumberAnchor: command = PointCommand::kNumberAnchor; nValue = m_nNumberAnchorPos + 1; break;
        case kButtonSelectAnchor: command = PointCommand::kSelectAnchor; nValue = m_nSelectAnchorPos + 1; break;
        case kButtonNewHome:  // the list: machine origin, anchor point, current position, one axis of it
            command = PointCommandOf(PointCommandCode(PointCommand::kHomeMachineOrigin) + m_nNewHomePos);
            break;
        case kButtonNumberHome: command = PointCommand::kNumberHome; nValue = m_nNumberHomePos + 1; break;
        case kButtonSelectHome: command = PointCommand::kSelectHome; nValue = m_nSelectHomePos + 1; break;
        default: return;
    }
    m_link.SetPos(PointCommandCode(command), nValue, m_profile.ReadComValue());
}

PollTimer CMachineDlgModel::OnReadPoints() {
    if (!m_bLoaded) return {};
    if (m_link.LookMachinePos(m_profile.ReadComValue()) == 0) return {};
    return {true, 500};
}

PollTimer CMachineDlgModel::OnTimer(int nId) {
    if (nId != kPollTimerId) return {};
    MachinePositions& pos = ProgramMachinePositions();
    if (++pos.nPollCount > 3) {
        pos.nPollCount = 0;
        return {};
    }
    int32_t nCount = 0;
    if (m_link.GetMachinePosData(pos.aTable, &nCount) == 0) return {true, 200};
    pos.nPollCount = 0;
    ShowPoints();
    return {};
}

double CMachineDlgModel::Coordinate(PointKind kind, uint32_t nNumber, int nAxis) {
    const MachinePositions& pos = ProgramMachinePositions();
    for (const KS_PosRecord& r : pos.aTable)
        if (r.nKind == PointKindCode(kind) && r.nNumber == nNumber) return r.dAxis[std::clamp(nAxis, 0, 5)];
    return 0.0;
}

void CMachineDlgModel::ShowPoints() {
    m_bPointListsEnabled = true;
    m_strHomeCoord = Fixed(Coordinate(PointKind::kHome, 0, m_nHomeAxisPos), "%f");
    m_strAnchorCoord = Fixed(Coordinate(PointKind::kAnchor, 0, m_nAnchorAxisPos), "%f");
    m_strAnchorNumCoord =
        Fixed(Coordinate(PointKind::kAnchor, static_cast<uint32_t>(m_nShowAnchorNumPos + 1), m_nShowAnchorAxisPos), "%f");
    m_strHomeNumCoord =
        Fixed(Coordinate(PointKind::kHome, static_cast<uint32_t>(m_nShowHomeNumPos + 1), m_nShowHomeAxisPos), "%f");
}

void CMachineDlgModel::OnMachineMessage(int32_t nCode) {
    if (nCode == KS_CODE_DONE) m_strRunStatus = IText(20, 20);
    else if (nCode == KS_CODE_FINISHED) m_strRunStatus = IText(20, 21);
}

void CMachineDlgModel::WriteSettings() {
    const uint32_t port = static_cast<uint32_t>(m_nPortPos + 1);
    const uint32_t anchor = m_nAnchor;
    const uint32_t light = static_cast<uint32_t>(m_bLightOn);
    const int32_t intensity = std::max(0, TruncInt(TextToDouble(m_strIntensity)));
    const float speed = std::max(0.0f, static_cast<float>(TextToDouble(m_strSpeed)));
    UpdateInterfaceMsg(m_strSettingsPath, [&](InterfaceMsgRecord& r) {
        r.Set(InterfaceWord::Port, port);
        r.Set(InterfaceWord::Anchor, anchor);
        r.Set(InterfaceWord::JogLight, light);
        r.Set(InterfaceWord::JogPower, static_cast<uint32_t>(intensity));
        r.SetFloat(InterfaceWord::JogSpeed, std::isfinite(speed) ? speed : 0.0f);
    });
}

void CMachineDlgModel::OnClose() {
    WriteSettings();
    m_link.Unload();
    m_bLoaded = false;
}

void CMachineDlgModel::OnCloseBox() {
    if (m_bLoaded) m_link.StopNow();
    m_link.Unload();
    m_bLoaded = false;
    OnClose();
}
