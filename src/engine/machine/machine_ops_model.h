// What the machine dialog adds to its original controls, without the window: the
// live status of the controller polled five times a second, unlock and homing,
// jogging while a key or button is held (or one step per press), and framing the
// job. It works beside CMachineDlgModel, whose port, speed and travel it shares.
#pragma once

#include <string>

#include "engine/machine/frame_box.h"
#include "engine/machine/machine_dlg_model.h"

// The live status in words, one string per display.
struct MachineStatusText {
    std::string strState;     // "Idle", "Alarm — ALARM:9 — homing failed: no switch found", "Not connected — …"
    std::string strWork;      // "X 10.000  Y 0.000  Z 0.000"
    std::string strMachine;
    std::string strFeed;      // millimetres per minute
    std::string strPower;     // percent of full power
    std::string strController;  // "grblHAL 1.1f, buffer 1024 bytes"; "" not greeted yet
    bool bConnected = false;
    bool bHomingEnabled = true;  // off only when the controller says so ($22=0)
};

// The status text of a KS_GetMachineStatus result (1 live, 0 connecting, -1 failed).
MachineStatusText FormatMachineStatus(int32_t nResult, const KS_MachineStatus& status);

// "ALARM:9 — homing failed: no switch found" in the table's wording; "" for 0.
std::string AlarmInWords(int nAlarm);

inline constexpr int kStatusPollMs = 200;   // five status reports a second
inline constexpr int kJogKeepAliveMs = 250; // a held jog is confirmed this often

// The controls of the jog step and the frame, as the dialog shows them.
struct OperationControlStates {
    CheckState stepMode, frameLight;
    EditState step, framePower, frameSpeed;
};

class CMachineOpsModel {
public:
    CMachineOpsModel(IMachineLink& link, CMachineDlgModel& dlg) : m_link(link), m_dlg(dlg) {}

    // A status poll (every kStatusPollMs while the dialog is open): fills m_status,
    // and the travel the moves are checked against.
    void PollStatus();

    void OnUnlock();
    void OnHome();

    // A jog (axis 1..3 = X, Y, Z; direction +1 or -1) asked for and ended. Held mode
    // jogs until the release; step mode moves one step per press.
    void OnJogPress(int nAxis, int nDirection);
    void OnJogRelease();
    // While a jog is held: confirms it to the link (every kJogKeepAliveMs).
    void OnJogKeepAlive();
    bool Jogging() const { return m_nJogAxis != 0; }

    // The events of the window, which decide when a held jog ends. A jog ends on the
    // release of what started it, wherever the focus is; on any focus change; when
    // the window loses activation; when the pointer leaves the held button; and when
    // the keep-alive finds nothing held. Nothing but a fresh press starts one.
    //
    // A jog key (arrows, Page Up/Down) pressed or released; bAutoRepeat: the
    // keyboard's repeat while it is held; bInTextField: the focus is in a text or list
    // control, whose own keys a press there stays. True when the key is the jog's (the
    // window keeps it from the focused control).
    bool OnJogKey(int nAxis, int nDirection, bool bPress, bool bAutoRepeat, bool bInTextField);
    // A jog button pressed or released. bFresh: a press of the pointer's button, not
    // the pointer coming back onto a button still held (which starts nothing).
    void OnJogButton(int nAxis, int nDirection, bool bDown, bool bFresh);
    void OnFocusChanged();
    void OnDeactivated();
    void OnPointerLeft();
    // The keep-alive tick: bHeld says whether the window still sees the button or
    // key that started the jog held (a key: the window is still active).
    void OnJogKeepAlive(bool bHeld);
    // Every way out of the dialog (Close, Escape, the close box) and the program's
    // exit: the held jog ends at once; CMachineDlgModel::OnClose then stops whatever
    // else the dialog started.
    void OnExit();

    enum class JogSource { kNone, kKey, kButton };
    JogSource HeldBy() const { return Jogging() ? m_source : JogSource::kNone; }

    // Framing the box (false: nothing to frame).
    // The box is that of the job about its anchor; a job placed in the work area runs
    // about the anchor's point there, and so does the frame.
    void OnFrame(bool bHaveBox, const FrameBox& box);
    // "Set user origin here": the head's work position becomes the user origin.
    void OnSetUserOrigin();

    // The step and frame controls as the dialog shows them.
    OperationControlStates ControlStates() const;

    MachineStatusText m_status;
    bool m_bStepMode = false;            // one press, one step
    std::string m_strStep = "1";         // step, millimetres
    int m_bFrameLight = 0;               // the laser on while framing
    std::string m_strFramePower = "1";   // percent
    std::string m_strFrameSpeed = "3";   // metres per minute

private:
    // The jog and frame speed in mm/s from a text in m/min; false (note set) when no number or negative.
    bool SpeedOf(const std::string& strText, double& dMmPerSecond);
    int Port() const { return m_dlg.m_nPortPos + 1; }

    static constexpr int kReconnectPolls = 1000 / kStatusPollMs;
    IMachineLink& m_link;
    CMachineDlgModel& m_dlg;
    int m_nLivePort = 0;        // the port of the live report shown, 0 none
    int m_nReconnectPolls = 0;  // polls that found the port reconnecting since
    void StartHeld(int nAxis, int nDirection, JogSource source);
    JogSource m_source = JogSource::kNone;
    int m_nJogAxis = 0;       // the held jog's axis, 0 none
    int m_nJogDirection = 0;
    double m_dJogSpeed = 0;   // mm/s
};
