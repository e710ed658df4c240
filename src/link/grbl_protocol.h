// What the controller says: error and alarm texts, status reports, offset lines.
#pragma once

#include <string>
#include <string_view>

namespace dravikon {

// "error:20" → "error:20 (unsupported or invalid G-code command)"; any other line as it is.
std::string DescribeAnswer(std::string_view line);

struct Status {
    std::string strState;       // Idle, Run, Hold, Jog, Alarm, Door, Check, Home, Sleep
    double mpos[6] = {};        // machine position
    double wco[6] = {};         // work coordinate offset
    int nAxes = 0;
    bool bHasMPos = false;
    bool bHasWco = false;
};

// Parses "<Idle|MPos:1,2,3|FS:0,0|WCO:0,0,0>" (or WPos with a known WCO). False when
// the line is no status report.
bool ParseStatus(std::string_view line, Status& status);

// Parses "[G54:1.000,2.000,0.000]" into name "G54" and up to six values.
bool ParseOffsetLine(std::string_view line, std::string& strName, double values[6], int& nCount);

// Parses "[GC:G0 G54 G17 ...]" and returns the active coordinate system 54..59 (0 when absent).
int ParseActiveWcs(std::string_view line);

}  // namespace dravikon
