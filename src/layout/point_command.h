// Names of the codes of the machine dialog's point commands and of the position table
// the machine link fills (KS_SetPos, KS_PosRecord in dravikon.h, which carry them as
// plain integers). No dependencies: the engine and the machine link both include it.
#pragma once

#include <cstdint>

// The command of a point command (KS_SetPos): 0..13.
enum class PointCommand : int32_t {
    kSetAnchor = 0,        // the current point becomes the active anchor (work zero)
    kNumberAnchor = 1,     // the active anchor is stored as anchor point <value> (1..4)
    kSelectAnchor = 2,     // anchor point <value> (1..4) becomes the active one
    kHomeMachineOrigin = 3,  // the home point becomes the machine origin
    kHomeAnchor = 4,       // the home point becomes the active anchor
    kHomeCurrent = 5,      // the home point becomes the current position
    kHomeAxisFirst = 6,    // 6..11: the home point takes one axis (the profile's axes 1..6)
    kHomeAxisLast = 11,    //   from the current position and keeps the others
    kNumberHome = 12,      // the active home point is stored as home point <value> (1, 2)
    kSelectHome = 13,      // home point <value> (1, 2) becomes the active one
};

constexpr PointCommand PointCommandOf(int32_t nCommand) { return static_cast<PointCommand>(nCommand); }
constexpr int32_t PointCommandCode(PointCommand command) { return static_cast<int32_t>(command); }
constexpr bool IsPointCommand(int32_t nCommand) {
    return nCommand >= PointCommandCode(PointCommand::kSetAnchor) &&
           nCommand <= PointCommandCode(PointCommand::kSelectHome);
}
// Commands 6..11, and the axis (0..5) the home point takes from the current position.
constexpr bool IsHomeAxis(PointCommand c) {
    return c >= PointCommand::kHomeAxisFirst && c <= PointCommand::kHomeAxisLast;
}
constexpr int HomeAxisOf(PointCommand c) {
    return PointCommandCode(c) - PointCommandCode(PointCommand::kHomeAxisFirst);
}

// KS_PosRecord::nKind: what a record of the machine's position table holds.
enum class PointKind : uint8_t {
    kHome = 0,              // a home point (number 0 the active one, 1 G28, 2 G30)
    kAnchor = 1,            // an anchor point (number 0 the active one, 1..4 G54..G57)
    kMachinePosition = 2,   // the current machine position
    kWorkPosition = 3,      // the current work position
    kUnused = 255,          // the table was never read
};

constexpr uint8_t PointKindCode(PointKind kind) { return static_cast<uint8_t>(kind); }
