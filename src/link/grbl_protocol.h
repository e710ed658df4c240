// What the controller says: error and alarm texts, status reports, offset lines.
#pragma once

#include <string>
#include <string_view>

namespace dravikon {

// "error:20" → "error:20 (unsupported or invalid G-code command)"; any other line as it is.
std::string DescribeAnswer(std::string_view line);
// "ALARM:9" → "ALARM:9 — homing could not find the limit switch"; any other line as it is.
std::string AnswerInWords(std::string_view line);

struct Status {
    std::string strState;       // Idle, Run, Hold, Jog, Alarm, Door, Check, Home, Sleep
    int nSubState = -1;         // Hold:n, Door:n; -1 none
    double mpos[6] = {};        // machine position, millimetres
    double wco[6] = {};         // work coordinate offset, millimetres
    int nAxes = 0;              // values in the position field
    bool bHasMPos = false;
    bool bHasWco = false;
    bool bFromWPos = false;     // mpos is WPos plus the report's WCO (none: zero)
    bool bHasFeed = false;
    double dFeed = 0;           // FS: or F:, millimetres per minute
    double dPower = 0;          // FS: second value, S units
    int nPlannerFree = -1;      // Bf: planner blocks free, -1 not reported
    long long nRxFree = -1;     // Bf: receive buffer bytes free, -1 not reported
    int nOverride[3] = {};      // Ov: feed, rapid, spindle percent; 0 not reported
    bool bHasOverride = false;
};

// KS_STATE_* of a state name (0 when unknown).
int StateCode(std::string_view state);

// The controller's settings ($$) and the axes it has.
struct ControllerInfo {
    bool bHas[160] = {};
    double dValue[160] = {};
    int nAxes = 0;              // from the status report, 0 unknown
    std::string strAxes;        // "XYZ" for three axes

    bool Has(int n) const { return n >= 0 && n < 160 && bHas[n]; }
    double Get(int n, double dFallback) const { return Has(n) ? dValue[n] : dFallback; }
};

// Parses "$22=1" into setting 22 of info; false when the line is no setting.
bool ParseSetting(std::string_view line, ControllerInfo& info);

// The axis letters G-code words of text move (X Y Z A B C U V W, upper case), in the
// order XYZABCUVW; comments and settings lines are skipped, jog lines are read.
std::string AxesUsed(std::string_view text);

// Parses "<Idle|MPos:1,2,3|FS:0,0|WCO:0,0,0>" (or WPos with a known WCO). False when
// the line is no status report.
bool ParseStatus(std::string_view line, Status& status);

// Parses "[G54:1.000,2.000,0.000]" into name "G54" and up to six values.
bool ParseOffsetLine(std::string_view line, std::string& strName, double values[6], int& nCount);

// Parses "[GC:G0 G54 G17 ...]" and returns the active coordinate system 54..59 (0 when absent).
int ParseActiveWcs(std::string_view line);

}  // namespace dravikon
