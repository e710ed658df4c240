// Entries of added text segment kMachineSegment used by the machine dialog.
#pragma once

#include <string>

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"

// Numbers the machine dialog's texts so that a value is its entry's index in the added segment,
// which MText looks up; an entry inserted mid-group shifts those after it and can collide with the
// next group's fixed start.
enum class MachineText : int {
    StatusGroup = 0, State, WorkPos, MachinePos, Feed, Power, Unlock, Home, JogGroup, HoldToJog, Step, StepMm,
    Frame, FrameLight, FramePower, FrameSpeed,
    StateIdle = 16, StateRun, StateHold, StateJog, StateAlarm, StateDoor, StateCheck, StateHome, StateSleep,
    NotConnected = 25, NoAnswer,
    NoteDistanceNotNumber = 27, NoteSpeedBad, NotePowerLimited, NoteBeyondTravel, NoteStepBad, NoteFrameTooLarge,
    NoteNothingToFrame, NoteHomingOff,
    AlarmFirst = 35,  // ALARM:1 .. ALARM:10 at 35..44
    Unlocked = 45, HomingDone, FramingDone, JogKeys, ConnectionLost,
};

// Later alarms have no enumerator: ALARM:3 is the value 35 + 2 = 37, cast to MachineText.
inline const std::string& MText(MachineText t) { return IText(kMachineSegment, static_cast<int>(t)); }
