// Entries of added text segment kPortSegment: the port lists of the machine and output
// dialogs.
#pragma once

#include <string>

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"

enum class PortText : int {
    Simulated = 0,  // the built-in simulated controller
    Absent,         // a COM entry whose device is not there
    Network,        // a tcp:// entry
    WriteFailed,    // "The port could not be chosen: %1"
    Chosen,         // "%1 now opens %2."
    ControllerLabel,       // the machine dialog's status row
    ControllerKnown,       // "%1 %2, buffer %3 bytes": kind, version, receive buffer bytes
    ControllerUnknown,     // "%1 1.1 (not recognised), buffer %2 bytes": GRBL, receive buffer bytes
    MachineLabel,          // the machine list's label
    DefaultMachine,        // the machine of [Machine], [Axes] and [Motion]
    MachineOnPort,         // "%1 (%2)": a named machine and its COM entry
    NoDefaultPort,         // every COM entry is a named machine's
    PowerFixQuestion,      // port, the controller's $30, the machine's MaxPower
    PowerFixDone,          // "MaxPower is now %1 …": the new MaxPower, the port
    PowerFixFailed,        // "… could not be written: %1"
    PowerMismatchNote,     // the status's note: the controller's $30, the machine's MaxPower (short: it fills the two lines of the controller's row)
};

inline const std::string& PText(PortText t) { return IText(kPortSegment, static_cast<int>(t)); }
