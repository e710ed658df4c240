#include "engine/machine/machine_dlg_model.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/machine/machine_texts.h"
#include "engine/machine/motion_texts.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/texts_builtin.h"
#include "layout/number_text.h"

namespace {

// Truncation towards zero into an int, limited so that absurd values cannot overflow.
int32_t TruncInt(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace

bool TextIsNumber(const std::string& s) {
    size_t used = 0;
    const double v = ParseNumber<double>(s, &used);
    if (used == 0 || !std::isfinite(v)) return false;
    while (used < s.size() && (s[used] == ' ' || s[used] == '\t')) ++used;
    return used == s.size();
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
    m_strIntensity = FormatNumber(static_cast<double>(rec.GetInt(InterfaceWord::JogPower)), 2);
    m_strSpeed = FormatNumber(static_cast<double>(rec.GetFloat(InterfaceWord::JogSpeed)), 3);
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

void CMachineDlgModel::OnMachineChanged(int nPos) {
    std::string err;
    const int port = m_ports.MachinePort(nPos, m_nPortPos + 1, err);
    m_strNote = err;
    if (port > 0) OnPortChanged(port - 1);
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
    if (!TextIsNumber(m_strSpeed) || ParseNumber<double>(m_strSpeed) < 0) {
        m_strNote = MText(MachineText::NoteSpeedBad);
        return false;
    }
    a.nAxis = std::clamp(m_nAxisPos, 0, 6) + 1;
    a.dDistance = static_cast<double>(TruncInt(ParseNumber<double>(m_strDistance)));
    const int travelAxis = a.nAxis <= 3 ? a.nAxis - 1 : -1;
    if (travelAxis >= 0 && m_dTravel[travelAxis] > 0 && std::fabs(a.dDistance) > m_dTravel[travelAxis]) {
        m_strNote = MText(MachineText::NoteBeyondTravel);
        const size_t at = m_strNote.find("%1");
        if (at != std::string::npos) m_strNote.replace(at, 2, FormatNumber(m_dTravel[travelAxis], 6, NumberForm::kGeneral));
        return false;
    }
    double intensity = ParseNumber<double>(m_strIntensity);
    if (!(intensity >= 0 && intensity <= 100)) {
        intensity = std::isfinite(intensity) && intensity > 100 ? 100 : 0;
        m_strNote = MText(MachineText::NotePowerLimited);
    }
    a.bLight = m_bLightOn;
    a.nIntensity = TruncInt(intensity * 100);
    const int64_t nSpeed = int64_t{TruncInt(ParseNumber<double>(m_strSpeed))} * 100 / 6;  // whole units
    a.dSpeed = static_cast<double>(nSpeed);
    a.nPort = m_nPortPos + 1;
    return true;
}

void CMachineDlgModel::OnMove() {
    if (!m_bLoaded) return;
    MoveArgs a;
    if (!MoveArguments(a)) return;
    if (a.bLight == 1 && m_nLaserMode == 0) {
        // Without laser mode the laser burns while the head stands.
        m_strNote = MotionText(MotionEntry::kMoveNeedsLaserMode);
        return;
    }
    if (m_link.SoloAxisMove(a.nAxis, a.dDistance, a.bLight, a.nIntensity, a.dSpeed, a.nPort) == 1) m_bCommandRunning = true;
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
    if (m_link.SetPos(PointCommandCode(command), nValue, m_profile.ReadComValue()) == 1) m_bCommandRunning = true;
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
    m_strHomeCoord = FormatNumber(Coordinate(PointKind::kHome, 0, m_nHomeAxisPos), 6);
    m_strAnchorCoord = FormatNumber(Coordinate(PointKind::kAnchor, 0, m_nAnchorAxisPos), 6);
    m_strAnchorNumCoord =
        FormatNumber(Coordinate(PointKind::kAnchor, static_cast<uint32_t>(m_nShowAnchorNumPos + 1), m_nShowAnchorAxisPos), 6);
    m_strHomeNumCoord =
        FormatNumber(Coordinate(PointKind::kHome, static_cast<uint32_t>(m_nShowHomeNumPos + 1), m_nShowHomeAxisPos), 6);
}

void CMachineDlgModel::OnMachineMessage(int32_t nCode) {
    if (nCode == KS_CODE_DONE) m_strRunStatus = IText(kMachineOpSegment, kMachineRunning);
    else if (nCode == KS_CODE_FINISHED) m_strRunStatus = IText(kMachineOpSegment, kMachineDone);
    if (nCode == KS_CODE_FINISHED || nCode == KS_CODE_STOPPED || nCode == KS_CODE_FAILED) m_bCommandRunning = false;
}

void CMachineDlgModel::WriteSettings() {
    const uint32_t port = static_cast<uint32_t>(m_nPortPos + 1);
    const uint32_t anchor = m_nAnchor;
    const uint32_t light = static_cast<uint32_t>(m_bLightOn);
    const int32_t intensity = std::max(0, TruncInt(ParseNumber<double>(m_strIntensity)));
    const float speed = std::max(0.0f, static_cast<float>(ParseNumber<double>(m_strSpeed)));
    UpdateInterfaceMsg(m_strSettingsPath, [&](InterfaceMsgRecord& r) {
        r.Set(InterfaceWord::Port, port);
        r.Set(InterfaceWord::Anchor, anchor);
        r.Set(InterfaceWord::JogLight, light);
        r.Set(InterfaceWord::JogPower, static_cast<uint32_t>(intensity));
        r.SetFloat(InterfaceWord::JogSpeed, std::isfinite(speed) ? speed : 0.0f);
    });
}

void CMachineDlgModel::OnClose() {
    if (m_bLoaded && m_bCommandRunning) m_link.StopNow();
    m_bCommandRunning = false;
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

MachineControlStates CMachineDlgModel::ControlStates() const {
    MachineControlStates st;
    st.light = {m_bLightOn != 0, true};
    st.intensity = {m_strIntensity, true};
    st.distance = {m_strDistance, true};
    st.speed = {m_strSpeed, true};
    for (size_t i = 0; i < m_ports.Count(); ++i) {
        st.port.arrEntries.push_back(m_ports.ItemText(i));
        st.port.arrTips.push_back(m_ports.ItemDevice(i));
    }
    st.port.nCurSel = m_nPortPos;
    for (size_t i = 0; i < m_ports.MachineCount(); ++i) st.machine.arrEntries.push_back(m_ports.MachineText(i));
    st.machine.nCurSel = MachinePos();
    return st;
}
