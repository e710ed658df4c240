// The machine profile, machine.ini in the data folder: which device each port
// COM1..COM8 opens, the line speed, the power scale, the axis letters and whether
// depth drives Z. Written with the defaults when missing.
//
// The sections [Machine], [Axes] and [Motion] describe the default machine. A shop
// with several machines adds a section [Machine:NAME] for each further one: its Port=
// (1..8) and the keys in which it differs (MaxPower, [Motion] limits, Controller, …);
// every job and command on that port then uses them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "link/controller_kind.h"
#include "link/time_estimate.h"

namespace dravikon {

// The corner of the bed the controller's machine coordinates grow from. The axes
// always point right (+X) and to the rear (+Y), as the program writes them, so the
// work area lies at X 0..width from a left corner and X -width..0 from a right one,
// Y 0..height from a front corner and Y -height..0 from a rear one (GRBL's homing
// into negative space is the rear-right corner).
enum class OriginCorner { None, FrontLeft, RearLeft, FrontRight, RearRight };

// Where a job's anchor point goes on the machine.
enum class StartFrom {
    Absolute,    // the same point of the work area (anchor 7, bottom left: the front-left corner)
    Current,     // where the head is now (the current point becomes the work origin)
    UserOrigin,  // the operator's origin kept in the profile
};

// The machine's frame: origin corner, work area, the operator's origin. Kept
// together so that it can move with a machine. A profile written before the work
// area existed has no origin corner (None): its jobs keep their programs, the
// anchor being the work origin, and are not checked against a work area.
struct MachineFrame {
    OriginCorner nOrigin = OriginCorner::None;
    double dWidth = 0;              // mm along X; 0 unknown
    double dHeight = 0;             // mm along Y; 0 unknown
    bool bUserOrigin = false;       // an operator's origin is set
    double dUserX = 0, dUserY = 0;  // work coordinates of the operator's origin, mm

    bool Set() const { return nOrigin != OriginCorner::None; }
    bool Known() const { return Set() && dWidth > 0 && dHeight > 0; }
    // The work area in machine coordinates (the origin corner at 0, 0).
    double MinX() const { return (nOrigin == OriginCorner::FrontRight || nOrigin == OriginCorner::RearRight) ? -dWidth : 0.0; }
    double MinY() const { return (nOrigin == OriginCorner::RearLeft || nOrigin == OriginCorner::RearRight) ? -dHeight : 0.0; }
    double MaxX() const { return MinX() + dWidth; }
    double MaxY() const { return MinY() + dHeight; }
};

// "front-left" … "rear-right" and back; false for another text.
const char* OriginName(OriginCorner c);
bool ParseOrigin(const std::string& strText, OriginCorner& out);
// "absolute", "current", "origin" and back.
const char* StartFromName(StartFrom s);
bool ParseStartFrom(const std::string& strText, StartFrom& out);

struct MachineProfile {
    std::string arrDevices[8];      // COM1..COM8 → device path, or "sim"
    int nBaud = 115200;
    int nMaxPower = 1000;           // S of full power ($30)
    double dDefaultSpeed = 20.0;    // mm/s when a pen has no speed
    double dDefaultHitTime = 100.0; // ms when a hit-point pen has no hit time
    double dDotLength = 0.1;        // mm a one-pixel raster run is drawn long
    char arrAxis[7] = {'X', 'Y', 'Z', 'A', 'B', 'C', 'A'};  // X Y Z U V W feed
    bool bDepthDrivesZ = false;     // depth becomes Z (negative: into the material)
    bool bSetLaserMode = true;      // program starts with $32=1
    int nAirAssistCode = 8;         // M code that turns air assist on: 8 (flood output) or 7 (mist, where wired so)
    int nAnswerTimeoutMs = 5000;    // controller silent this long: it is gone
    int nConnectTimeoutMs = 3000;   // first status report after opening the port
    MotionLimits motion;            // the controller's planner limits, for running times
    int nPauseTimeoutMs = 60000;    // a feed hold or open door lasting this long ends the job
    ControllerChoice controller;    // Controller= (auto or a forced kind) and RxBuffer=
    MachineFrame frame;             // origin corner, work area, operator's origin ([WorkArea])

    // Device path of port 1..8 ("" when out of range).
    std::string Device(int nPort) const;

    // The named machines of [Machine:NAME] sections, in the order of the file.
    struct NamedMachine {
        std::string strName;
        int nPort = 0;          // Port= of its section: the COM entry 1..8 it runs on
        std::string strText;    // the file without any machine section, then this machine's keys
        std::string strKeys;    // the lines of its own section, as written
    };
    std::vector<NamedMachine> machines;
    std::string strMachine;     // the name of the machine this profile is for ("" the default machine)
};

// "" when axis nAxis (1..7: X Y Z U V W feed) has an axis letter of GRBL (X, Y, Z, A,
// B, C) in the profile, else the sentence that refuses a move along it ("… nothing was
// sent.").
std::string BadAxisLetter(const MachineProfile& profile, int nAxis);

// The profile of the machine on port nPort: the named machine whose Port= is nPort
// (the first one when several name it) with its keys over the default machine's,
// else the profile as it is (the default machine).
MachineProfile ProfileForPort(const MachineProfile& profile, int nPort);

// The named machine called strName (case does not matter), or null.
const MachineProfile::NamedMachine* FindMachine(const MachineProfile& profile, const std::string& strName);

// The defaults of keys a profile leaves out. Its frame is not set: a profile
// without [WorkArea] keeps the programs it made before.
MachineProfile DefaultProfile();
// What a missing machine.ini is written with: the defaults and a front-left origin
// with a work area of 400 x 400 mm.
MachineProfile FreshProfile();

// Parses machine.ini text; unknown keys are ignored, bad values keep the default.
MachineProfile ParseProfile(const std::string& strText);

// The text of a profile as written to machine.ini.
std::string FormatProfile(const MachineProfile& profile);

// Reads strDir + "machine.ini", writing it as FreshProfile when missing.
MachineProfile LoadProfile(const std::string& strDir);

// Sets keys of the [WorkArea] section of strDir + "machine.ini" in place (the rest of
// the file, comments included, stays as it is; a missing key or section is added);
// for the named machine strMachine, in its [Machine:NAME] section. pairs: key, value.
// False when the file cannot be written.
bool UpdateWorkArea(const std::string& strDir, const std::vector<std::pair<std::string, std::string>>& pairs,
                    const std::string& strMachine = std::string());
// The same for keys of [Machine] (the default machine), or of the named machine
// strMachine's [Machine:NAME] section.
bool UpdateMachineKeys(const std::string& strDir, const std::vector<std::pair<std::string, std::string>>& pairs,
                       const std::string& strMachine = std::string());
// The same for the section strSection ("WorkArea", "Machine:Diode").
bool UpdateSectionKeys(const std::string& strDir, const std::string& strSection,
                       const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace dravikon
