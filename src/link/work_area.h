// Where work lands on the machine: a program's box in machine coordinates against
// the machine's work area, checked before the first line of a job, a frame or a move
// goes out.
#pragma once

#include <string>

#include "link/grbl_protocol.h"
#include "link/machine_profile.h"
#include "link/program.h"

namespace dravikon {

struct MachineBox {
    double dMinX = 0, dMinY = 0, dMaxX = 0, dMaxY = 0;  // machine coordinates, mm
};

// The box of a program's moves in machine coordinates: its work coordinates plus
// the work offset wco, or, for a program that makes the current point its work
// origin, plus the current machine position mpos.
MachineBox ProgramMachineBox(const Program& program, const double mpos[6], const double wco[6]);

// The work area to check against: the profile's origin corner with the controller's
// travel ($130, $131) when it reports it, else the profile's size. False with one
// sentence when the profile has an origin corner but no size is known.
bool CheckedWorkArea(const MachineProfile& profile, const ControllerInfo& info, MachineFrame& area,
                     std::string& strError);

// "" when box lies within area (to the thousandth); else one sentence saying by how
// much and on which sides pszWhat ("The job") leaves it. bSoftLimits: the controller
// has soft limits on ($20=1).
std::string OutsideWorkArea(const MachineBox& box, const MachineFrame& area, const char* pszWhat, bool bSoftLimits);

}  // namespace dravikon
