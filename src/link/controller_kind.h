// What a controller tells about itself and what the link takes from it: the kind of
// firmware (GRBL 1.1, grblHAL, FluidNC) from its greeting and its build information
// ($I), the receive buffer it reports ($I's [OPT:] line or the Bf: field of a status
// report), its planner blocks and its axes. Nothing is assumed: a controller that
// does not say gets what a stock GRBL 1.1 board has, and claims no controller can
// have are refused with a sentence instead of being believed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dravikon {

enum class ControllerKind { Unknown, Grbl, GrblHal, FluidNC };

// "GRBL", "grblHAL", "FluidNC", "unknown".
const char* KindName(ControllerKind kind);
// The Controller= value of machine.ini: auto, grbl, grblhal, fluidnc (any case).
// False for anything else.
bool ParseKindSetting(std::string_view text, bool& bAuto, ControllerKind& kind);

struct ControllerIdentity {
    ControllerKind kind = ControllerKind::Unknown;
    std::string strVersion;       // "1.1h", "1.1f.20230129", "3.7.8"; "" unknown
    std::string strOptions;       // the option letters of [OPT:]
    long long nRxBuffer = -1;     // receive buffer bytes of [OPT:], -1 not reported
    int nPlannerBlocks = 0;       // planner blocks of [OPT:], 0 not reported
    int nAxes = 0;                // from [AXS:n:letters], 0 not reported
    std::string strAxes;          // their letters
    std::string strTooOld;        // the greeting of a GRBL older than 1.1 ("Grbl 0.9j"), else ""
};

// The smallest and largest receive buffer believed. A stock GRBL 1.1 board has 128
// bytes; no controller has fewer than a line needs, none has more than 64 KiB.
constexpr long long kMinRxBuffer = 128;
constexpr long long kMaxRxBuffer = 65536;
constexpr size_t kStockRxBuffer = 128;

// Takes in a greeting ("Grbl 1.1h ['$' for help]", "GrblHAL 1.1f ['$' or '$HELP' for
// help]", "Grbl 3.7.8 [FluidNC v3.7.8 (wifi) '$' for help]"); false for any other line.
bool ReadGreeting(std::string_view line, ControllerIdentity& id);
// Takes in one line of the $I answer ([VER:], [OPT:], [FIRMWARE:], [AXS:]); false for any other.
// GRBL 0.9's answer ("[0.9j.20160726:]") marks the controller as too old.
bool ReadBuildInfo(std::string_view line, ControllerIdentity& id);

// True for a status report as GRBL before 1.1 wrote it ("<Idle,MPos:0.000,…>").
bool IsOldStatusReport(std::string_view line);

// What the profile says about the controller.
struct ControllerChoice {
    bool bAuto = true;                        // Controller=auto: as the controller says
    ControllerKind kind = ControllerKind::Grbl;  // forced kind when not auto
    int nRxBuffer = 0;                        // RxBuffer= bytes, 0: as reported
};

// The kind the link works with: the forced one, the one recognised, else GRBL 1.1.
ControllerKind EffectiveKind(const ControllerIdentity& id, const ControllerChoice& choice);

// The receive buffer to count characters against: the profile's RxBuffer when set;
// 128 for a controller forced to plain GRBL; else the size [OPT:] reports, else the
// free bytes of the Bf: field of an idle report (nBfFree, -1 none) when they exceed
// 128; else 128. A reported size outside kMinRxBuffer..kMaxRxBuffer (a Bf: of 0 or
// beyond the maximum) is refused: false with one sentence in strError naming strWho.
bool ChooseRxBuffer(const ControllerIdentity& id, long long nBfFree, const ControllerChoice& choice,
                    const std::string& strWho, size_t& nBytes, std::string& strError);

// What S words a program asks the controller for, against the S the controller burns
// at full power ($30: GRBL clamps every S above it to full power and scales the rest).
struct PowerUse {
    bool bFromProfile = false;  // the link wrote the program: its S words run 0..MaxPower of the profile
    int nMaxPower = 0;          // that MaxPower
    double dHighestS = -1;      // a program from elsewhere (a job file): its highest S word, -1 none
    std::string strMachine;     // the named machine the profile is for ("" the default machine)
};

// "" when the power range of use matches the controller's full power dFullPower ($30,
// negative when it does not report it: nothing to compare); else one sentence naming
// both values, what the laser would do and how to make them agree. A program made here
// must use exactly the controller's range (a larger MaxPower burns at full power for
// everything above $30, a smaller one never reaches full power); a job file is refused
// only when it asks for more than $30, since the range it was made for is not known.
std::string PowerRangeProblem(const PowerUse& use, double dFullPower, const std::string& strWho);

}  // namespace dravikon
