// Command identifiers of the menus, toolbars and accelerators. Actions carry them, so
// that every command keeps one number wherever it is reached from.
#pragma once

#include "engine/view/view_commands.h"

enum CommandId : int {
    // File
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT = 57607,
    ID_FILE_MRU_FILE1 = 57616,
    ID_APP_EXIT = 57665,
    ID_APP_ABOUT = 57664,
    ID_MENU_PRINT = 32839,
    ID_MENU_PRINT_PREVIEW = 32841,
    ID_MENU_PRINT_SETUP = 32840,
    ID_IMPORT_PLOT = kCmdImportPlot,
    ID_IMPORT_ACCEL = 32834,
    // Edit
    ID_EDIT_UNDO = 57643,
    ID_EDIT_CUT = 57635,
    ID_EDIT_COPY = 57634,
    ID_EDIT_PASTE = 57637,
    // View
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    // Window
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    // Window menu: the document windows 1..9 and the list of all of them
    ID_WINDOW_FIRST_CHILD = 65280,
    ID_WINDOW_MORE = 65289,
    // View menu additions
    ID_VIEW_FIT_WINDOW = 33000,
    ID_VIEW_RULERS = 33001,       // rulers shown in every document window (the frame's)
    ID_VIEW_ACTUAL_SIZE = 33002,  // Zoom 100 %: the drawing at real size (the view's)
    ID_MATERIAL_TEST = 33101,  // File > Material test card...
    ID_VIEW_LANGUAGE_FIRST = 33010,  // four choices, by language index
    // Operations (the view's own commands, numbered in engine/view/view_commands.h)
    ID_ARROW_POINTER = kCmdArrowPointer,
    ID_RESTORE_PICTURE = kCmdRestorePicture,
    ID_ZOOM_IN = kCmdZoomIn,
    ID_ZOOM_OUT = kCmdZoomOut,
    ID_RECT_TOOL = kCmdRectTool,
    ID_LINE_TOOL = kCmdLineTool,
    ID_REMOVE_BLOCK = kCmdRemoveBlock,
    ID_ADJUST_LINE = kCmdAdjustLine,
    ID_WHOLE_SETTINGS = kCmdWholeSettings,
    ID_GROUP_SETTINGS = kCmdGroupSettings,
    ID_MACHINE_SETTING = kCmdMachineSetting,
    ID_CARVE_OUT = kCmdCarveOut,
    ID_ADJUST_SELECTION = kCmdAdjustSelection,
    ID_ADD_PEN = kCmdAddPen,
    ID_UNDO_PLOT = kCmdUndoPlot,
    ID_DELETE_PLOT = kCmdDeletePlot,
    ID_MACHINE_OPERATION = kCmdMachineOperation,
    ID_IMPORT_SETTINGS = kCmdImportSettings,
    ID_APPLY_PRESET = kCmdApplyPreset,
};

// Control ids of the bars and the About box's edition text.
inline constexpr int kToolbarControlId = 59392;
inline constexpr int kStatusBarControlId = 59393;
inline constexpr int kEditionControlId = 1282;
