#include "engine/machine/machine_ops_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/machine/machine_texts.h"

namespace {

std::string Format(const char* pszFormat, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pszFormat, v);
    return buf;
}

std::string Axes(const KS_MachineStatus& s, const double* v) {
    std::string out;
    const int n = std::clamp(s.nAxes, 0, 6);
    for (int i = 0; i < n; ++i) {
        if (!out.empty()) out += "  ";
        const char letter = s.szAxes[i] != '\0' ? s.szAxes[i] : "XYZABC"[i];
        out += letter;
        out += ' ';
        out += Format("%.3f", v[i]);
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
    t.strFeed = Format("%.0f", s.dFeed);
    t.strPower = s.dMaxPower > 0 ? Format("%.0f %%", 100.0 * s.dPower / s.dMaxPower) : "S" + Format("%.0f", s.dPower);
    return t;
}

void CMachineOpsModel::PollStatus() {
    if (!m_dlg.m_bLoaded) return;
    KS_MachineStatus s{};
    const int32_t r = m_link.GetMachineStatus(Port(), &s);
    m_status = FormatMachineStatus(r, s);
    KS_ControllerInfo who{};
    if (r == 1 && m_link.GetControllerInfo(Port(), &who) == 1) m_status.strController = ControllerInWords(who);
    if (r == 1)
        for (int a = 0; a < 3; ++a) m_dlg.m_dTravel[a] = s.dMaxTravel[a] > 0 ? s.dMaxTravel[a] : 0.0;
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
    m_link.Home(Port());
}

bool CMachineOpsModel::SpeedOf(const std::string& strText, double& dMmPerSecond) {
    if (!TextIsNumber(strText) || TextToDouble(strText) < 0) {
        m_dlg.m_strNote = MText(MachineText::NoteSpeedBad);
        return false;
    }
    dMmPerSecond = TextToDouble(strText) * 1000.0 / 60.0;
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
        m_nJogAxis = nAxis;
        m_nJogDirection = dir;
        m_dJogSpeed = speed;
        return;
    }
    if (!TextIsNumber(m_strStep) || !(TextToDouble(m_strStep) > 0)) {
        m_dlg.m_strNote = MText(MachineText::NoteStepBad);
        return;
    }
    const double step = TextToDouble(m_strStep);
    const double travel = m_dlg.m_dTravel[nAxis - 1];
    if (travel > 0 && step > travel) {
        m_dlg.m_strNote = MText(MachineText::NoteBeyondTravel);
        ReplaceFirst(m_dlg.m_strNote, Format("%g", travel));
        return;
    }
    m_link.SoloAxisMove(nAxis, dir * step, 0, 0, speed, Port());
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
    if (m_bFrameLight) {
        double power = TextToDouble(m_strFramePower);
        if (!(power >= 0 && power <= 100)) {
            power = std::isfinite(power) && power > 100 ? 100 : 0;
            m_dlg.m_strNote = MText(MachineText::NotePowerLimited);
        }
        intensity = static_cast<int32_t>(std::lround(power * 100));
    }
    // The job placed in the work area runs about its anchor's point there.
    double ax = 0, ay = 0;
    m_link.AnchorPoint(m_dlg.m_nAnchor, ax, ay);
    m_link.Frame(box.dMinX + ax, box.dMinY + ay, box.dMaxX + ax, box.dMaxY + ay, intensity, speed, Port());
}

void CMachineOpsModel::OnSetUserOrigin() {
    m_dlg.m_strNote.clear();
    if (!m_dlg.m_bLoaded) return;
    m_link.SetUserOrigin(Port());
}
