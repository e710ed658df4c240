// The machine profile, machine.ini in the data folder: which device each port
// COM1..COM8 opens, the line speed, the power scale, the axis letters and whether
// depth drives Z. Written with the defaults when missing.
#pragma once

#include <string>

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

    // Device path of port 1..8 ("" when out of range).
    std::string Device(int nPort) const;
};

// The defaults the profile is written with.
MachineProfile DefaultProfile();

// Parses machine.ini text; unknown keys are ignored, bad values keep the default.
MachineProfile ParseProfile(const std::string& strText);

// The text of a profile as written to machine.ini.
std::string FormatProfile(const MachineProfile& profile);

// Reads strDir + "machine.ini", writing it with the defaults when missing.
MachineProfile LoadProfile(const std::string& strDir);

}  // namespace dravikon
