// The machine-operation dialog without its window: the anchor among nine points,
// the one-axis move, the anchor and home-point commands, reading the machine's
// points with three polls, the run status of message 1126, and the settings kept
// between openings. The dialog's widgets show these members and forward events.
#pragma once

#include <cstdint>
#include <string>

#include "engine/machine/machine_link.h"
#include "engine/machine/port_choice.h"
#include "engine/params/page_controls.h"
#include "layout/point_command.h"

// The application profile entry "value" of section "Com" (the port 1..8).
class IComProfile {
public:
    virtual ~IComProfile() = default;
    virtual int ReadComValue() const = 0;   // 1 when the entry is missing
    virtual void WriteComValue(int nValue) = 0;
};

// Buttons of the point commands.
enum MachineButton : int {
    kButtonSetAnchor = 1209,      // the current point becomes the anchor
    kButtonSelectAnchor = 1226,   // select anchor point (list 1225)
    kButtonNumberAnchor = 1228,   // number the current anchor (list 1227)
    kButtonNewHome = 1230,        // new home point from (list 1229)
    kButtonSelectHome = 1232,     // select home point (list 1231)
    kButtonNumberHome = 1234,     // number the current home point (list 1233)
};

// What the window does with the position-poll timer after an event.
struct PollTimer {
    bool bStart = false;  // start (or restart) the one-shot timer
    int nMs = 0;          // milliseconds
};

inline constexpr int kPollTimerId = 12;
inline constexpr int kPortRefreshMs = 2000;  // the port list is read again this often

// The position table and the poll counter live for the whole program run.
struct MachinePositions {
    KS_PosRecord aTable[KS_POS_TABLE_SIZE] = {};
    int nPollCount = 0;
};
MachinePositions& ProgramMachinePositions();

// The controls of the dialog's move and port, as the dialog shows them.
struct MachineControlStates {
    CheckState light;                     // check 1215
    EditState intensity, distance, speed;  // edits 1213, 1223, 1214
    ComboState port;                      // combo 1235: COM1..COM8, then the devices present
    ComboState machine;                   // the default machine, then the named machines of machine.ini
};

class CMachineDlgModel {
public:
    CMachineDlgModel(IMachineLink& link, IComProfile& profile, std::string strSettingsPath);

    // The move's fields and the port list as the dialog shows them.
    MachineControlStates ControlStates() const;

    // Opening: loads the library (false: the window shows "Load Dll error"), marks
    // the position table, reads words 2..6 of the settings record into the members.
    bool OnInitDialog();

    // Anchor button k (1..9).
    void OnAnchor(int nAnchor);

    // The 8 x 8 marker square of the anchor inside the frame's client rectangle
    // (left, top, right, bottom in pixels): x, y of its top-left corner.
    static void MarkerSquare(int nAnchor, int nLeft, int nTop, int nRight, int nBottom, int& x, int& y);

    // The port list changed to position nPos: 0..7 are COM1..COM8 and the profile entry
    // follows; a device present (8 on) is first written into a COM entry (m_ports says
    // which), the list read again, and m_strNote says what changed or why it could not.
    void OnPortChanged(int nPos);
    // The machine list chose entry nPos (m_ports' machines): the port becomes that
    // machine's (as OnPortChanged), so moves and frames run with its settings; else
    // m_strNote says why not.
    void OnMachineChanged(int nPos);
    // The machine list's entry of the port in use.
    int MachinePos() const { return m_ports.MachinePosition(m_nPortPos + 1); }
    // Reads the port list again (an adapter plugged in or pulled out while the dialog
    // is open); true when an entry changed.
    bool RefreshPorts();

    // Move (1210): one axis by the distance.
    void OnMove();
    // Arguments of the move as the controls give them (axis 1..7, whole mm, percent x 100,
    // mm/s); false with m_strNote set when the typed values cannot make a safe move.
    struct MoveArgs {
        int32_t nAxis = 1;
        double dDistance = 0;
        int32_t bLight = 0;
        int32_t nIntensity = 0;
        double dSpeed = 0;
        int32_t nPort = 1;
    };
    bool MoveArguments(MoveArgs& args);

    // A point-command button (1209, 1226, 1228, 1230, 1232, 1234).
    void OnPointCommand(int nButton);

    // Reading the points (1243) and the poll timer's ticks.
    PollTimer OnReadPoints();
    PollTimer OnTimer(int nId);

    // Fills the four coordinate displays from the table and enables the six lists.
    void ShowPoints();

    // Message 1126 from the link: 2 running, 0 finished.
    void OnMachineMessage(int32_t nCode);

    // Close (button 2) and Escape: whatever the dialog started and has not ended (a
    // move, a point command, a frame, a jog, homing) is stopped (KS_StopNow), words
    // 2..6 written, the library unloaded. The program's exit ends the dialog this way.
    void OnClose();
    // The window's close box: the link stopped first, then the same close.
    void OnCloseBox();

    // A command the dialog started runs (set when the link accepts it, cleared by its
    // last message 1126).
    bool m_bCommandRunning = false;

    // The travel of X, Y, Z in millimetres ($130..$132; 0 unknown), which moves may not exceed.
    double m_dTravel[3] = {0, 0, 0};
    // The controller's laser mode ($32): 1 on, 0 off, -1 unknown. With it off, moves and
    // frames with the laser on are refused (the laser would burn at rest).
    int m_nLaserMode = -1;

    // Members shown by the controls.
    uint8_t m_nAnchor = 3;              // buttons 1196..1204
    int m_bLightOn = 0;                 // check 1215
    std::string m_strIntensity = "0";   // edit 1213, percent
    std::string m_strDistance = "0";    // edit 1223, millimetres
    std::string m_strSpeed = "0";       // edit 1214, metres per minute
    int m_nPortPos = 0;                 // combo 1235, 0..7 (COM1..COM8)
    CPortChoice m_ports;                // the entries of combo 1235 (read again every kPortRefreshMs)
    int m_nAxisPos = 0;                 // combo 1222, 0..6
    int m_nSelectAnchorPos = 0;         // combo 1225
    int m_nNumberAnchorPos = 0;         // combo 1227
    int m_nNewHomePos = 0;              // combo 1229, 0..8
    int m_nSelectHomePos = 0;           // combo 1231
    int m_nNumberHomePos = 0;           // combo 1233
    int m_nShowAnchorNumPos = 0;        // combo 1244
    int m_nShowAnchorAxisPos = 0;       // combo 1245
    int m_nShowHomeNumPos = 0;          // combo 1247
    int m_nShowHomeAxisPos = 0;         // combo 1248
    int m_nHomeAxisPos = 0;             // combo 1254
    int m_nAnchorAxisPos = 0;           // combo 1257
    bool m_bPointListsEnabled = false;  // 1244, 1245, 1247, 1248 (1254 and 1257 too once shown)
    std::string m_strHomeCoord;         // static 1255
    std::string m_strAnchorCoord;       // static 1258
    std::string m_strAnchorNumCoord;    // static 1246
    std::string m_strHomeNumCoord;      // static 1249
    std::string m_strRunStatus;         // static 1219
    std::string m_strNote;              // why typed values were refused or limited ("" none)
    bool m_bLoaded = false;

private:
    // Coordinate of the first table record with the kind and number, on axis 0..5.
    static double Coordinate(PointKind kind, uint32_t nNumber, int nAxis);
    void WriteSettings();

    IMachineLink& m_link;
    IComProfile& m_profile;
    std::string m_strSettingsPath;
};

// True when the text is one finite number (blanks before it, spaces and tabs after it
// allowed), read as ParseNumber reads it.
bool TextIsNumber(const std::string& strText);
