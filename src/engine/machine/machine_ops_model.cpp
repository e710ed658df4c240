#include "engine/machine/machine_ops_model.h"

#include <algorithm>
#include <cmath>

#include "engine/machine/machine_texts.h"
#include "engine/machine/motion_texts.h"
#include "layout/number_text.h"

namespace {

std::string Axes(const KS_MachineStatus& s, const double* v) {
    std::string out;
    const int n = std::clamp(s.nAxes, 0, 6);
    for (int i = 0; i < n; ++i) {
        if (!out.empty()) out += "  ";
        const char letter = s.szAxes[i] != '\0' ? s.szAxes[i] : "XYZABC"[i];
        out += letter;
        out += ' ';
        out += FormatNumber(v[i], 3);
    }
    return out;
}

std::string FixedString(const char* p, size_t n) {
    size_t len = 0;
    while (len < n && p[len] != '\0') ++len;
    return std::string(p, len);
}

void ReplaceFirst(std::string& s, const std::string& strWhat) {
    const size_t at = s.find("%1");
    if (at != std::string::npos) s.replace(at, 2, strWhat);
}

}  // namespace

std::string AlarmInWords(int nAlarm) {
    if (nAlarm <= 0) return std::string();
    std::string out = "ALARM:" + std::to_string(nAlarm);
    if (nAlarm <= 10) out += " \u2014 " + IText(kMachineSegment, static_cast<int>(MachineText::AlarmFirst) + nAlarm - 1);
    return out;
}

MachineStatusText FormatMachineStatus(int32_t nResult, const KS_MachineStatus& s) {
    MachineStatusText t;
    const std::string message = FixedString(s.szMessage, sizeof s.szMessage);
    if (nResult != 1) {
        t.strState = MText(nResult == 0 ? MachineText::NotConnected : MachineText::NoAnswer);
        if (!message.empty()) t.strState += " \u2014 " + message;
        return t;
    }
    t.bConnected = true;
    t.bHomingEnabled = s.bHomingEnabled != 0;
    if (s.nState >= KS_STATE_IDLE && s.nState <= KS_STATE_SLEEP)
        t.strState = IText(kMachineSegment, static_cast<int>(MachineText::StateIdle) + s.nState - KS_STATE_IDLE);
    else
        t.strState = FixedString(s.szState, sizeof s.szState);
    if (s.nState == KS_STATE_ALARM && s.nLastAlarm > 0) t.strState += " \u2014 " + AlarmInWords(s.nLastAlarm);
    t.strWork = Axes(s, s.dWorkPos);
    t.strMachine = Axes(s, s.dMachinePos);
    t.strFeed = FormatNumber(s.dFeed, 0);
    t.strPower = s.dMaxPower > 0 ? FormatNumber(100.0 * s.dPower / s.dMaxPower, 0) + " %" : "S" + FormatNumber(s.dPower, 0);
    return t;
}

void CMachineOpsModel::PollStatus() {
    if (!m_dlg.m_bLoaded) return;
    KS_MachineStatus s{};
    const int32_t r = m_link.GetMachineStatus(Port(), &s);
    // Between two commands the link connects to the port anew: for up to a second the
    // last live report of the same port stays shown instead of flashing "not connected".
    if (r == 0 && m_status.bConnected && m_nLivePort == Port() && ++m_nReconnectPolls <= kReconnectPolls) return;
    m_nReconnectPolls = 0;
    m_status = FormatMachineStatus(r, s);
    m_nLivePort = r == 1 ? Port() : 0;
    KS_ControllerInfo who{};
    if (r == 1 && m_link.GetControllerInfo(Port(), &who) == 1) m_status.strController = ControllerInWords(who);
    // Before anything moves: a controller whose full power is not the machine's MaxPower
    // is said in its row instead of what it is.
    if (CPowerFix fix; r == 1 && fix.Check(&m_link, Port())) m_status.strController = fix.Note();
    if (r == 1) {
        for (int a = 0; a < 3; ++a) m_dlg.m_dTravel[a] = s.dMaxTravel[a] > 0 ? s.dMaxTravel[a] : 0.0;
        m_dlg.m_nLaserMode = s.bLaserMode == 0 || s.bLaserMode == 1 ? s.bLaserMode : -1;
    }
}

void CMachineOpsModel::OnUnlock() {
    if (m_dlg.m_bLoaded) m_link.Unlock(Port());
}

void CMachineOpsModel::OnHome() {
    if (!m_dlg.m_bLoaded) return;
    if (m_status.bConnected && !m_status.bHomingEnabled) {
        m_dlg.m_strNote = MText(MachineText::NoteHomingOff);
        return;
    }
    if (m_link.Home(Port()) == 1) m_dlg.m_bCommandRunning = true;
}

bool CMachineOpsModel::SpeedOf(const std::string& strText, double& dMmPerSecond) {
    if (!TextIsNumber(strText) || ParseNumber<double>(strText) < 0) {
        m_dlg.m_strNote = MText(MachineText::NoteSpeedBad);
        return false;
    }
    dMmPerSecond = ParseNumber<double>(strText) * 1000.0 / 60.0;
    return true;
}

void CMachineOpsModel::OnJogPress(int nAxis, int nDirection) {
    m_dlg.m_strNote.clear();
    if (!m_dlg.m_bLoaded || nAxis < 1 || nAxis > 3 || Jogging()) return;
    const int dir = nDirection < 0 ? -1 : 1;
    double speed = 0;
    if (!SpeedOf(m_dlg.m_strSpeed, speed)) return;
    if (!m_bStepMode) {
        if (m_link.JogStart(nAxis, dir, speed, Port()) == 0) return;
        m_dlg.m_bCommandRunning = true;
        m_source = JogSource::kKey;
        m_nJogAxis = nAxis;
        m_nJogDirection = dir;
        m_dJogSpeed = speed;
        return;
    }
    if (!TextIsNumber(m_strStep) || !(ParseNumber<double>(m_strStep) > 0)) {
        m_dlg.m_strNote = MText(MachineText::NoteStepBad);
        return;
    }
    const double step = ParseNumber<double>(m_strStep);
    const double travel = m_dlg.m_dTravel[nAxis - 1];
    if (travel > 0 && step > travel) {
        m_dlg.m_strNote = MText(MachineText::NoteBeyondTravel);
        ReplaceFirst(m_dlg.m_strNote, FormatNumber(travel, 6, NumberForm::kGeneral));
        return;
    }
    if (m_link.SoloAxisMove(nAxis, dir * step, 0, 0, speed, Port()) == 1) m_dlg.m_bCommandRunning = true;
}

void CMachineOpsModel::OnJogRelease() {
    if (!Jogging()) return;
    m_link.JogStop();
    m_nJogAxis = m_nJogDirection = 0;
}

void CMachineOpsModel::OnJogKeepAlive() {
    if (Jogging() && m_link.JogStart(m_nJogAxis, m_nJogDirection, m_dJogSpeed, Port()) == 0)
        m_nJogAxis = m_nJogDirection = 0;  // the jog ended (an error, the port lost)
}

void CMachineOpsModel::StartHeld(int nAxis, int nDirection, JogSource source) {
    if (Jogging()) return;  // one jog at a time: a second key or button does nothing
    OnJogPress(nAxis, nDirection);
    if (Jogging()) m_source = source;
}

bool CMachineOpsModel::OnJogKey(int nAxis, int nDirection, bool bPress, bool bAutoRepeat, bool bInTextField) {
    const bool bHeldKey = Jogging() && m_source == JogSource::kKey && m_nJogAxis == nAxis &&
                          m_nJogDirection == (nDirection < 0 ? -1 : 1);
    if (!bPress && !bAutoRepeat && bHeldKey) {
        OnJogRelease();  // the key that started the jog, wherever the focus is now
        return true;
    }
    if (bHeldKey) return true;            // the repeat of the held key
    if (bInTextField) return false;       // the field's own key
    // A repeat never starts a jog: the key may have been held across a stop.
    if (bPress && !bAutoRepeat) StartHeld(nAxis, nDirection, JogSource::kKey);
    return true;
}

void CMachineOpsModel::OnJogButton(int nAxis, int nDirection, bool bDown, bool bFresh) {
    if (bDown) {
        if (bFresh) StartHeld(nAxis, nDirection, JogSource::kButton);
        return;
    }
    if (Jogging() && m_source == JogSource::kButton) OnJogRelease();
}

void CMachineOpsModel::OnFocusChanged() { OnJogRelease(); }

void CMachineOpsModel::OnDeactivated() { OnJogRelease(); }

void CMachineOpsModel::OnPointerLeft() {
    if (Jogging() && m_source == JogSource::kButton) OnJogRelease();
}

void CMachineOpsModel::OnJogKeepAlive(bool bHeld) {
    if (!Jogging()) return;
    if (!bHeld) {
        OnJogRelease();
        return;
    }
    OnJogKeepAlive();
}

void CMachineOpsModel::OnExit() { OnJogRelease(); }

void CMachineOpsModel::OnFrame(bool bHaveBox, const FrameBox& box) {
    m_dlg.m_strNote.clear();
    if (!m_dlg.m_bLoaded) return;
    if (!bHaveBox) {
        m_dlg.m_strNote = MText(MachineText::NoteNothingToFrame);
        return;
    }
    if ((m_dlg.m_dTravel[0] > 0 && box.Width() > m_dlg.m_dTravel[0]) ||
        (m_dlg.m_dTravel[1] > 0 && box.Height() > m_dlg.m_dTravel[1])) {
        m_dlg.m_strNote = MText(MachineText::NoteFrameTooLarge);
        return;
    }
    double speed = 0;
    if (!SpeedOf(m_strFrameSpeed, speed)) return;
    int32_t intensity = 0;
    if (m_bFrameLight && m_dlg.m_nLaserMode == 0) {
        // Without laser mode the laser burns while the head stands and turns corners.
        m_dlg.m_strNote = MotionText(MotionEntry::kFrameNeedsLaserMode);
        return;
    }
    if (m_bFrameLight) {
        double power = ParseNumber<double>(m_strFramePower);
        if (!(power >= 0 && power <= 100)) {
            power = std::isfinite(power) && power > 100 ? 100 : 0;
            m_dlg.m_strNote = MText(MachineText::NotePowerLimited);
        }
        intensity = static_cast<int32_t>(std::lround(power * 100));
    }
    // The job placed in the work area runs about its anchor's point there.
    double ax = 0, ay = 0;
    m_link.AnchorPoint(m_dlg.m_nAnchor, ax, ay);
    if (m_link.Frame(box.dMinX + ax, box.dMinY + ay, box.dMaxX + ax, box.dMaxY + ay, intensity, speed, Port()) == 1)
        m_dlg.m_bCommandRunning = true;
}

void CMachineOpsModel::OnSetUserOrigin() {
    m_dlg.m_strNote.clear();
    if (!m_dlg.m_bLoaded) return;
    m_link.SetUserOrigin(Port());
}

OperationControlStates CMachineOpsModel::ControlStates() const {
    OperationControlStates st;
    st.stepMode = {m_bStepMode, true};
    st.step = {m_strStep, true};
    st.frameLight = {m_bFrameLight != 0, true};
    st.framePower = {m_strFramePower, true};
    st.frameSpeed = {m_strFrameSpeed, true};
    return st;
}
