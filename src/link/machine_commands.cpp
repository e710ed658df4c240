// The machine dialog's single commands: axis moves, the anchor and home points,
// reading the position table back, unlocking and homing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "layout/point_command.h"
#include "link/gcode_writer.h"
#include "link/grbl_session.h"
#include "link/link_service.h"

namespace dravikon {
namespace {

// Maps a controller letter to its index in arrays kept in X Y Z A B C order, so 'Y' gives 1 and
// 'B' gives 4. strchr also finds the terminating zero of kLetters, so without the test for '\0' an
// empty axis letter would give index 6, past the end of every six-element array here.
int AxisOfLetter(char c) {
    static const char kLetters[] = "XYZABC";
    const char* p = std::strchr(kLetters, c);
    return (p == nullptr || c == '\0') ? -1 : static_cast<int>(p - kLetters);
}

// Reads the offsets ($#), the active coordinate system ($G) and the status.
struct MachinePoints {
    // Rows are coordinate systems, G54 in row 0 to G59 in row 5; columns are axes in controller
    // order X Y Z A B C, not in the profile's axis order.
    double wcs[6][6] = {};
    double g28[6] = {}, g30[6] = {};
    int nActive = 0;  // 0 = G54
    Status status;
};

// Both answers are taken from the one info list, so the loop relies on the second Command adding
// its lines to those of the first. False means the status or one of the two queries failed, and
// pts may then be partly filled.
bool ReadPoints(GrblSession& s, MachinePoints& pts, std::string& strError) {
    if (!s.QueryStatus(pts.status, strError)) return false;
    std::vector<std::string> info;
    if (!s.Command("$#", strError, &info) || !s.Command("$G", strError, &info)) return false;
    for (const std::string& line : info) {
        std::string name;
        double v[6];
        int n = 0;
        // A nonzero result is the G number of the active system, so G55 gives row 1 of wcs.
        if (const int wcs = ParseActiveWcs(line); wcs != 0) {
            pts.nActive = wcs - 54;
        } else if (ParseOffsetLine(line, name, v, n)) {
            double* dst = nullptr;
            // Names must be exactly three characters, which keeps G59.1 and the like from landing
            // in the G59 row. Other lines leave dst null and are skipped; axes the controller does
            // not list keep their zero.
            if (name.size() == 3 && name[0] == 'G' && name[1] == '5' && name[2] >= '4' && name[2] <= '9')
                dst = pts.wcs[name[2] - '4'];
            else if (name == "G28") dst = pts.g28;
            else if (name == "G30") dst = pts.g30;
            if (dst != nullptr)
                for (int i = 0; i < n; ++i) dst[i] = v[i];
        }
    }
    return true;
}

// "G53 G0 X.. Y.." moving the listed axes (profile letters) to machine values.
std::string MachineMove(const MachineProfile& profile, const double* values, const bool* axes) {
    // kNumberAnchor in SetPos cuts off the first six characters, the length of this prefix, to
    // reuse the axis words. Changing the prefix means changing that number too.
    std::string line = "G53 G0";
    for (int k = 0; k < 6; ++k) {
        if (!axes[k]) continue;
        // k counts the profile's axes while values is in controller order, so the letter links the
        // two: with arrAxis[3] = 'A' the word is "A" followed by values[3]. An axis whose letter
        // the controller does not have is left out of the move.
        const int c = AxisOfLetter(profile.arrAxis[k]);
        if (c < 0) continue;
        line += ' ';
        line += profile.arrAxis[k];
        AppendNumber(line, values[c]);
    }
    return line;
}

}  // namespace

// An empty result means the power range raises no objection. The fallback of -1 stands for a
// controller that has given no $30 value.
std::string LinkService::PowerProblem(const GrblSession& s, const MachineProfile& profile) {
    PowerUse use;
    use.bFromProfile = true;
    use.nMaxPower = profile.nMaxPower;
    use.strMachine = profile.strMachine;
    const std::string why = PowerRangeProblem(use, s.Info().Get(30, -1), s.Name());
    return why.empty() ? why : why + " Nothing was sent.";
}

// Anything but a reported 1 is refused: 0 says laser mode is off, and the fallback of -1 says the
// controller gave no $32. An empty result lets the caller go on.
std::string LinkService::LaserModeProblem(const GrblSession& s, const char* pszWhat) {
    const double mode = s.Info().Get(32, -1);
    if (mode == 1) return "";
    return "The controller on " + s.Name() + (mode == 0 ? " is not in laser mode ($32=0)" : " does not report laser mode ($32)") +
           ", so its laser would burn while the head stands still and at every corner. To " + pszWhat +
           ", turn laser mode on: send $32=1 to the controller (a job sends it first when machine.ini has "
           "SetLaserMode=1). Nothing was sent.";
}

// Checks the arguments and builds the G-code here, then hands StartCommand a function that tests
// the lines against the connected controller before sending them. nAxis 1 to 6 are the profile's
// axes and 7 is the material feed. The function captures its values by copy, so it does not depend
// on this call's locals.
int32_t LinkService::SoloAxisMove(int32_t nAxis, double dDistance, int32_t bLight, int32_t nIntensity, double dSpeed,
                                  int32_t nPort) {
    if (nAxis < 1 || nAxis > 7 || !std::isfinite(dDistance) || !std::isfinite(dSpeed)) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "The move asks for an unknown axis or an invalid distance.");
        return 0;
    }
    const MachineProfile profile = Profile(nPort);
    const char letter = profile.arrAxis[nAxis - 1];
    if (const std::string bad = BadAxisLetter(profile, nAxis); !bad.empty()) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, bad);
        return 0;
    }
    // Speeds are in mm/s while F is in mm/min under G21: 10 mm/s becomes F600. Zero or a negative
    // speed falls back to the profile's default.
    const double feed = (dSpeed > 0 ? dSpeed : profile.dDefaultSpeed) * 60.0;
    // 10000 is full intensity, so 2500 with a MaxPower of 1000 gives S250. The clamp keeps an
    // out-of-range intensity from giving a negative S word or one above MaxPower.
    const int power = static_cast<int>(std::lround(std::clamp(nIntensity, 0, 10000) / 10000.0 * profile.nMaxPower));
    std::vector<std::string> lines;
    std::string move;
    move += letter;
    AppendNumber(move, dDistance);
    move += " F";
    AppendNumber(move, feed);
    if (bLight == 1) {
        // The lit move is an ordinary G1, so G91 stays in force on the controller until the
        // closing G90 puts absolute coordinates back. The jog in the other branch carries its own
        // G91, which GRBL applies to that jog alone, and needs no such line.
        lines = {"G91 G21", "M3", "G1 " + move + " S" + std::to_string(power), "M5", "G90"};
    } else {
        lines = {"$J=G91 G21 " + move};
    }
    const bool light = bLight == 1;
    return StartCommand(nPort, Greeting::Work, [this, lines, profile, nAxis, dDistance, light](
                                                   GrblSession& s, std::string& strError, std::string&) {
        // These refusals come before the first line is sent, so a wrong laser mode or power range
        // stops the command with the laser still off.
        if (light) {
            strError = LaserModeProblem(s, "move with the laser on");
            if (strError.empty()) strError = PowerProblem(s, profile);
            if (!strError.empty()) return false;
        }
        std::string used;
        for (const std::string& l : lines) used += AxesUsed(l);
        strError = MissingAxes(s, profile, used, "the move is along");
        if (!strError.empty()) return false;
        if (nAxis == 1 || nAxis == 2) {  // X or Y: the move ends inside the work area
            const double* m = s.LastStatus().mpos;
            // Start and target make the box to be checked, ordered with min and max because the
            // distance may be negative: from machine X 100, Y 50, a move of -30 along X gives
            // 70,50 to 100,50.
            const double tx = m[0] + (nAxis == 1 ? dDistance : 0.0), ty = m[1] + (nAxis == 2 ? dDistance : 0.0);
            strError = OutsideWorkAreaNow(s, profile, "The move", std::min(m[0], tx), std::min(m[1], ty),
                                          std::max(m[0], tx), std::max(m[1], ty), false, true);
            if (!strError.empty()) {
                strError += " Nothing was sent.";
                return false;
            }
        }
        for (const std::string& l : lines)
            if (!s.Command(l, strError)) return false;
        // The controller acknowledges a line when it has accepted it, not when the motion is over,
        // so the command waits for idle before it counts as done.
        return s.WaitIdle(strError, &m_bStop);
    });
}

// Changes or selects anchor points (the controller's coordinate systems) and home points (G28 and
// G30). Number ranges are checked before a command starts. The home commands work on the home
// point last selected, which is held in m_nHomePoint and not on the controller.
int32_t LinkService::SetPos(int32_t nCommand, int32_t nValue, int32_t nPort) {
    if (!IsPointCommand(nCommand)) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "Unknown point command " + std::to_string(nCommand) + ".");
        return 0;
    }
    const PointCommand command = PointCommandOf(nCommand);
    const bool bAnchorNumber = command == PointCommand::kNumberAnchor || command == PointCommand::kSelectAnchor;
    const bool bHomeNumber = command == PointCommand::kNumberHome || command == PointCommand::kSelectHome;
    if (bAnchorNumber && (nValue < 1 || nValue > 4)) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "Anchor points are numbered 1 to 4.");
        return 0;
    }
    if (bHomeNumber && (nValue < 1 || nValue > 2)) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0,
             "A GRBL controller keeps two home points (G28 and G30); home point " + std::to_string(nValue) +
                 " does not exist.");
        return 0;
    }
    // Selecting a home point sends nothing to the controller, so the done and finished messages
    // are posted here instead of by a started command.
    if (command == PointCommand::kSelectHome) {
        m_nHomePoint = nValue;
        Post(0, KS_MSG_MACHINE, KS_CODE_DONE, 0, "");
        Post(0, KS_MSG_MACHINE, KS_CODE_FINISHED, 0, "");
        return 1;
    }
    const MachineProfile profile = Profile(nPort);
    // Read once and captured, so a selection made while the command runs cannot make it move to
    // one home point and store to the other.
    const int home = m_nHomePoint.load();
    return StartCommand(nPort, Greeting::Work, [this, command, nValue, profile, home](GrblSession& s, std::string& strError,
                                                                                       std::string&) {
        const std::string store = home == 1 ? "G28.1" : "G30.1";
        // G28.1 and G30.1 take no coordinates; they store where the machine is, so the head has to
        // get there first. M5 keeps the laser off on the way, and the && chain keeps the store
        // line from being sent when an earlier step fails.
        auto moveThenStore = [&](const std::string& move, const std::string& storeLine) {
            return s.Command("M5", strError) && s.Command(move, strError) && s.WaitIdle(strError, &m_bStop) &&
                   s.Command(storeLine, strError);
        };
        MachinePoints pts;
        if (IsHomeAxis(command)) {
            if (!ReadPoints(s, pts, strError)) return false;
            // Sets one axis of the home point to the current position by moving all the others to
            // their stored values and storing again. With G28 at X10 Y20 Z0 and the head at X50
            // Y60, keeping X moves to Y20 Z0 and stores X50 Y20 Z0.
            const int keep = HomeAxisOf(command);
            bool axes[6] = {};
            const int nAxes = std::max(3, std::min(6, pts.status.nAxes));
            for (int k = 0; k < nAxes; ++k) axes[k] = k != keep;
            return moveThenStore(MachineMove(profile, home == 1 ? pts.g28 : pts.g30, axes), store);
        }
        switch (command) {
            case PointCommand::kSetAnchor:
                // L20 chooses the offset so that the present position reads X0 Y0, and P0 means
                // the active system. Nothing moves.
                return s.Command("G10 L20 P0 X0 Y0", strError);
            case PointCommand::kNumberAnchor: {
                if (!ReadPoints(s, pts, strError)) return false;
                const bool axes[6] = {true, true, true, false, false, false};
                // L2 writes the offset itself, so this copies the active system's origin into
                // anchor nValue without motion; P1 is G54. substr(6) leaves the axis words with
                // their leading space, as in "G10 L2 P2 X10 Y20 Z0".
                std::string line = "G10 L2 P" + std::to_string(nValue);
                line += MachineMove(profile, pts.wcs[pts.nActive], axes).substr(6);
                return s.Command(line, strError);
            }
            case PointCommand::kSelectAnchor:
                // Anchors 1 to 4 are G54 to G57, hence the 3 added to the number.
                return s.Command("G5" + std::to_string(3 + nValue), strError);
            case PointCommand::kHomeMachineOrigin:
                return moveThenStore("G53 G0 X0 Y0", store);
            case PointCommand::kHomeAnchor:
                // Without G53 the zero is that of the active coordinate system, so the head goes
                // to the current anchor.
                return moveThenStore("G0 X0 Y0", store);
            case PointCommand::kHomeCurrent:
                return s.Command(store, strError);
            case PointCommand::kNumberHome: {
                // The selected home point is copied by travelling to it and storing under the
                // other number. Copying it onto itself would change nothing, so the head is spared
                // the trip.
                if (nValue == home) return true;
                if (!ReadPoints(s, pts, strError)) return false;
                const bool axes[6] = {true, true, true, false, false, false};
                return moveThenStore(MachineMove(profile, home == 1 ? pts.g28 : pts.g30, axes),
                                     nValue == 1 ? "G28.1" : "G30.1");
            }
            default:  // kSelectHome is done without the controller; 6..11 above
                return true;
        }
    });
}

// Reads the points into a local table and publishes it for GetMachinePosData in one step under the
// mutex, so a reader cannot get a half-filled table. When the reading fails, the earlier table and
// its fresh mark stay as they were.
int32_t LinkService::LookMachinePos(int32_t nPort) {
    const MachineProfile profile = Profile(nPort);
    return StartCommand(nPort, Greeting::Work, [this, profile](GrblSession& s, std::string& strError, std::string&) {
        MachinePoints pts;
        if (!ReadPoints(s, pts, strError)) return false;
        KS_PosRecord t[KS_POS_TABLE_SIZE] = {};
        auto fill = [&](KS_PosRecord& r, PointKind kind, uint32_t number, const double* v) {
            r.nKind = PointKindCode(kind);
            r.nNumber = number;
            for (int k = 0; k < 6; ++k) {
                // Records are in the profile's axis order while v is in controller order; an axis
                // without a controller letter reads 0.
                const int c = AxisOfLetter(profile.arrAxis[k]);
                r.dAxis[k] = c >= 0 ? v[c] : 0.0;
            }
        };
        double wpos[6];
        // GRBL's relation between the two: work position is machine position minus the work
        // offset, so machine X 120 with offset 100 is work X 20.
        for (int i = 0; i < 6; ++i) wpos[i] = pts.status.mpos[i] - pts.status.wco[i];
        // Number 0 marks the point in use, here the selected home and in the next row the active
        // anchor; the numbered copies follow in rows 2 to 7.
        fill(t[0], PointKind::kHome, 0, m_nHomePoint.load() == 1 ? pts.g28 : pts.g30);
        fill(t[1], PointKind::kAnchor, 0, pts.wcs[pts.nActive]);
        for (int n = 1; n <= 4; ++n) fill(t[1 + n], PointKind::kAnchor, static_cast<uint32_t>(n), pts.wcs[n - 1]);
        fill(t[6], PointKind::kHome, 1, pts.g28);
        fill(t[7], PointKind::kHome, 2, pts.g30);
        fill(t[8], PointKind::kMachinePosition, 0, pts.status.mpos);
        fill(t[9], PointKind::kWorkPosition, 0, wpos);
        std::lock_guard<std::mutex> lock(m_tableMutex);
        std::memcpy(m_table, t, sizeof t);
        m_bFresh = true;
        return true;
    });
}

// Hands out each reading once: the mark is cleared, so further calls return 0 until LookMachinePos
// succeeds again. pTable must have room for KS_POS_TABLE_SIZE records; pCount may be null. A null
// pTable leaves the reading waiting.
int32_t LinkService::GetMachinePosData(KS_PosRecord* pTable, int32_t* pCount) {
    std::lock_guard<std::mutex> lock(m_tableMutex);
    if (!m_bFresh || pTable == nullptr) return 0;
    std::memcpy(pTable, m_table, sizeof m_table);
    if (pCount != nullptr) *pCount = KS_POS_TABLE_SIZE;
    m_bFresh = false;
    return 1;
}

int32_t LinkService::Unlock(int32_t nPort) {
    return StartCommand(nPort, Greeting::Recovery, [](GrblSession& s, std::string& strError, std::string& text) {
        // Noted before $X goes out, because the unlocking itself ends the alarm and the text
        // afterwards depends on whether there was one.
        const bool locked = s.LastStatus().strState == "Alarm";
        std::vector<std::string> info;
        if (!s.Command("$X", strError, &info)) return false;
        if (!locked) {
            text = "The controller on " + s.Name() + " was not locked; nothing changed.";
            return true;
        }
        text = "The controller on " + s.Name() + " is unlocked";
        if (!s.LastMessage().empty()) text += " (it says \"" + s.LastMessage() + "\")";
        text += "; home it before relying on its position.";
        return true;
    });
}

int32_t LinkService::CycleStart(int32_t nPort) {
    // Every state is accepted: only a hold is resumed, anything else is reported.
    return StartCommand(nPort, Greeting::Watch, [](GrblSession& s, std::string& strError, std::string& text) {
        Status st;
        if (!s.QueryStatus(st, strError)) return false;
        if (st.strState != "Hold") {
            text = "The controller on " + s.Name() + " is not in feed hold (it reports " + st.strState +
                   "); nothing changed.";
            return true;
        }
        // Reached only when a fresh status says Hold. If the state is still Hold after ten looks
        // 100 ms apart, the command succeeds all the same and the text names that state.
        if (!s.CycleStart(strError)) return false;
        // The controller leaves Hold at its next step; a second of reports shows it.
        for (int i = 0; i < 10; ++i) {
            if (!s.QueryStatus(st, strError)) return false;
            if (st.strState != "Hold") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        text = "The controller on " + s.Name() + " resumed; it reports " + st.strState + ".";
        return true;
    });
}

int32_t LinkService::Home(int32_t nPort) {
    return StartCommand(nPort, Greeting::Recovery, [](GrblSession& s, std::string& strError, std::string& text) {
        // The controller may not report while it homes: allow the whole cycle.
        if (!s.Command("$H", strError, nullptr, s.HomingMs())) return false;
        Status st;
        // The position is asked for after the cycle, since homing is what sets the machine
        // coordinates.
        if (!s.QueryStatus(st, strError)) return false;
        text = "The controller on " + s.Name() + " is homed; it reports " + st.strState + " at machine position";
        // The axis count comes from the controller's report; the limits keep the index inside the
        // six letters and mpos, and show X at the least.
        for (int a = 0; a < std::max(1, std::min(st.nAxes, 6)); ++a) {
            text += ' ';
            text += "XYZABC"[a];
            AppendNumber(text, st.mpos[a]);
        }
        text += '.';
        return true;
    });
}

}  // namespace dravikon
