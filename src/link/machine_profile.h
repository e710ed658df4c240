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
#include <vector>

#include "link/controller_kind.h"
#include "link/time_estimate.h"

namespace dravikon {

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

// The defaults the profile is written with.
MachineProfile DefaultProfile();

// Parses machine.ini text; unknown keys are ignored, bad values keep the default.
MachineProfile ParseProfile(const std::string& strText);

// The text of a profile as written to machine.ini.
std::string FormatProfile(const MachineProfile& profile);

// Reads strDir + "machine.ini", writing it with the defaults when missing.
MachineProfile LoadProfile(const std::string& strDir);

}  // namespace dravikon
