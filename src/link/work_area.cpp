#include "link/work_area.h"

#include <algorithm>
#include <cmath>

#include "link/gcode_writer.h"

namespace dravikon {
namespace {

std::string Mm(double v) {
    std::string s;
    AppendNumber(s, v);
    return s;
}

}  // namespace

MachineBox ProgramMachineBox(const Program& program, const double mpos[6], const double wco[6]) {
    const double ox = program.bFromCurrent ? mpos[0] : wco[0];
    const double oy = program.bFromCurrent ? mpos[1] : wco[1];
    return {program.dMinX + ox, program.dMinY + oy, program.dMaxX + ox, program.dMaxY + oy};
}

bool CheckedWorkArea(const MachineProfile& profile, const ControllerInfo& info, MachineFrame& area,
                     std::string& strError) {
    area = profile.frame;
    if (info.Get(130, 0) > 0 && info.Get(131, 0) > 0) {
        area.dWidth = info.Get(130, 0);
        area.dHeight = info.Get(131, 0);
    }
    if (area.Known()) return true;
    strError = "The machine's work area is not known: the controller reports no travel ($130, $131) and "
               "machine.ini's [WorkArea] gives none.";
    return false;
}

std::string OutsideWorkArea(const MachineBox& box, const MachineFrame& area, const char* pszWhat, bool bSoftLimits) {
    const double tol = 0.0005;
    std::string sides;
    auto side = [&](double over, const char* name) {
        if (!(over > tol)) return;
        if (!sides.empty()) sides += " and ";
        sides += Mm(over) + " mm beyond its " + name + " edge";
    };
    side(area.MinX() - box.dMinX, "left");
    side(box.dMaxX - area.MaxX(), "right");
    side(area.MinY() - box.dMinY, "front");
    side(box.dMaxY - area.MaxY(), "rear");
    if (sides.empty()) return "";
    return std::string(pszWhat) + " would leave the work area" + (bSoftLimits ? " (the controller's soft limits)" : "") +
           ": it reaches " + sides + " (X " + Mm(box.dMinX) + " to " + Mm(box.dMaxX) + ", Y " + Mm(box.dMinY) +
           " to " + Mm(box.dMaxY) + " mm in machine coordinates; the work area is X " + Mm(area.MinX()) + " to " +
           Mm(area.MaxX()) + ", Y " + Mm(area.MinY()) + " to " + Mm(area.MaxY()) + ").";
}

}  // namespace dravikon
