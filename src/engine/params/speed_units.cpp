#include "engine/params/speed_units.h"

#include "engine/job/job_pen.h"
#include "engine/params/param_fields.h"
#include "layout/number_text.h"

std::string SpeedMmPerSecondText(std::string_view strMetresPerMinute) {
    if (strMetresPerMinute.find_first_not_of(" \t") == std::string_view::npos) return std::string();
    return FormatNumber(MetresPerMinuteToMmPerSecond(ConvertSpeed(strMetresPerMinute).value), 1);
}
