// The view's commands: their numbers, when each is enabled (and checked, for the
// tools), and the context menu with its texts. Every command the view handles asks
// ViewCommandState for its state, so the menus, the toolbars, the accelerators and
// the context menu agree.
#pragma once

#include <vector>

class CViewModel;

enum ViewCommand : int {
    kCmdArrowPointer = 32775,
    kCmdRestorePicture = 32776,
    kCmdZoomIn = 32777,
    kCmdZoomOut = 32778,
    kCmdRectTool = 32779,
    kCmdLineTool = 32780,
    kCmdRemoveBlock = 32783,
    kCmdAdjustLine = 32795,
    kCmdWholeSettings = 32796,
    kCmdGroupSettings = 32797,
    kCmdMachineSetting = 32798,  // no action; its accelerator is Shift+G
    kCmdCarveOut = 32799,
    kCmdAdjustSelection = 32800,
    kCmdAddPen = 32823,
    kCmdUndoPlot = 32825,
    kCmdDeletePlot = 32826,
    kCmdMachineOperation = 32832,
    kCmdImportPlot = 32835,
    kCmdImportSettings = 32837,
    kCmdApplyPreset = 33100,     // the material presets on the records under the context point
    kCmdFilePrint = 57607,
    kCmdFilePrintDirect = 57608,
    kCmdFilePrintPreview = 57609,
};

struct CommandState {
    bool bEnabled = true;
    bool bChecked = false;  // the tool's button shows pressed
};

// The state of view command nId; false when nId is not a view command.
bool ViewCommandState(const CViewModel& view, int nId, CommandState& state);

// One item of the context menu: a command, its text S.E, and whether it is enabled.
struct ContextMenuItem {
    int nId;
    int nSegment;
    int nEntry;
    bool bEnabled;
};

// The items of context menu 136 in order, with their states for this view.
std::vector<ContextMenuItem> ContextMenuItems(const CViewModel& view);
