#include "ui/app/menus.h"

#include "engine/text/added_texts.h"
#include "engine/text/texts_welcome.h"
#include "engine/text/texts_presets.h"
#include "engine/text/texts_window.h"
#include "ui/app/commands.h"

const std::vector<PopupDef>& DocumentMenu() {
    static const std::vector<PopupDef> menu = {
        {"&File",
         {{ID_FILE_NEW, "&New\tCtrl+N"},
          {ID_FILE_OPEN, "&Open...\tCtrl+O"},
          {ID_FILE_CLOSE, "&Close"},
          {ID_FILE_SAVE, "&Save\tCtrl+S"},
          {ID_FILE_SAVE_AS, "Save &As..."},
          {0, nullptr},
          {ID_IMPORT_PLOT, "&Import...\tCtrl+I"},
          {ID_MATERIAL_TEST, "Material &test card..."},
          {0, nullptr},
          {ID_MENU_PRINT, "&Print...\tCtrl+P"},
          {ID_MENU_PRINT_PREVIEW, "Print Pre&view"},
          {ID_MENU_PRINT_SETUP, "P&rint Setup..."},
          {0, nullptr},
          {ID_FILE_MRU_FILE1, "Recent File"},
          {0, nullptr},
          {ID_APP_EXIT, "E&xit"}}},
        {"&Edit",
         {{ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
          {0, nullptr},
          {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
          {ID_EDIT_COPY, "&Copy\tCtrl+C"},
          {ID_EDIT_PASTE, "&Paste\tCtrl+V"}}},
        {"&View",
         {{ID_VIEW_TOOLBAR, "&Toolbar"},
          {ID_VIEW_STATUS_BAR, "&Status Bar"},
          {0, nullptr},
          {ID_VIEW_RULERS, "&Rulers"},
          {0, nullptr},
          {ID_VIEW_FIT_WINDOW, "&Fit to Window\tCtrl+0"},
          {ID_VIEW_ACTUAL_SIZE, "Actual &Size (100 %)\tCtrl+1"}}},
        {"&Operation",
         {{ID_ARROW_POINTER, "Arrow pointer\tShift+C"},
          {ID_RESTORE_PICTURE, "Restore picture\tShift+A"},
          {ID_ZOOM_IN, "Zoom in\tShift+F"},
          {ID_ZOOM_OUT, "Zoom out\tShift+S"},
          {0, nullptr},
          {ID_RECT_TOOL, "Rectangle\tShift+R"},
          {ID_ADJUST_SELECTION, "Adjust rectangle"},
          {ID_LINE_TOOL, "Line\tShift+V"},
          {ID_ADJUST_LINE, "Adjust line"},
          {0, nullptr},
          {ID_WHOLE_SETTINGS, "Whole settings\tShift+W"},
          {ID_GROUP_SETTINGS, "Group settings\tShift+X"},
          {ID_IMPORT_SETTINGS, "Import settings"},
          {0, nullptr},
          {ID_UNDO_PLOT, "Undo plot\tCtrl+Z"},
          {0, nullptr},
          {ID_CARVE_OUT, "Cut / engrave...\tShift+E"},
          {ID_MACHINE_OPERATION, "Machine operation..."}}},
        {"&Window",
         {{ID_WINDOW_NEW, "&New Window"},
          {ID_WINDOW_CASCADE, "&Cascade"},
          {ID_WINDOW_TILE_HORZ, "&Tile"},
          {ID_WINDOW_ARRANGE, "&Arrange Icons"}}},
        {"&Help", {{ID_APP_ABOUT, "&About Corvexa..."}}},
    };
    return menu;
}

const std::vector<PopupDef>& FrameMenu() {
    static const std::vector<PopupDef> menu = {
        {"&File",
         {{ID_FILE_NEW, "&New\tCtrl+N"},
          {ID_FILE_OPEN, "&Open...\tCtrl+O"},
          {ID_MATERIAL_TEST, "Material &test card..."},
          {0, nullptr},
          {ID_MENU_PRINT_SETUP, "P&rint Setup..."},
          {0, nullptr},
          {ID_FILE_MRU_FILE1, "Recent File"},
          {0, nullptr},
          {ID_APP_EXIT, "E&xit"}}},
        {"&View", {{ID_VIEW_TOOLBAR, "&Toolbar"}, {ID_VIEW_STATUS_BAR, "&Status Bar"}}},
        {"&Help", {{ID_APP_ABOUT, "&About Corvexa..."}}},
    };
    return menu;
}

const MenuRewrite& DocumentMenuRewrite() {
    static const MenuRewrite rewrite = {
        {{0, 22, 0}, {1, 22, 12}, {2, 22, 17}, {3, 18, 0}, {4, 22, 20}, {5, 22, 25}},
        {{ID_FILE_NEW, 22, 1},       {ID_FILE_OPEN, 22, 2},           {ID_FILE_CLOSE, 22, 3},
         {ID_FILE_SAVE, 22, 4},      {ID_FILE_SAVE_AS, 22, 5},        {ID_IMPORT_PLOT, 22, 6},
         {ID_MENU_PRINT, 22, 7},     {ID_MENU_PRINT_PREVIEW, 22, 8},  {ID_MENU_PRINT_SETUP, 22, 9},
         {ID_FILE_MRU_FILE1, 22, 10}, {ID_APP_EXIT, 22, 11},          {ID_EDIT_UNDO, 22, 13},
         {ID_EDIT_CUT, 22, 14},      {ID_EDIT_COPY, 22, 15},          {ID_EDIT_PASTE, 22, 16},
         {ID_VIEW_TOOLBAR, 22, 18},  {ID_VIEW_STATUS_BAR, 22, 19},    {ID_ARROW_POINTER, 18, 1},
         {ID_RESTORE_PICTURE, 18, 2}, {ID_ZOOM_IN, 18, 3},            {ID_ZOOM_OUT, 18, 4},
         {ID_RECT_TOOL, 18, 5},      {ID_ADJUST_SELECTION, 18, 6},    {ID_LINE_TOOL, 18, 7},
         {ID_ADJUST_LINE, 18, 8},    {ID_WHOLE_SETTINGS, 18, 9},      {ID_GROUP_SETTINGS, 18, 10},
         {ID_CARVE_OUT, 18, 12},     {ID_UNDO_PLOT, 18, 13},          {ID_IMPORT_SETTINGS, 18, 15},
         {ID_MACHINE_OPERATION, 20, 0}, {ID_WINDOW_NEW, 22, 21},      {ID_WINDOW_CASCADE, 22, 22},
         {ID_WINDOW_TILE_HORZ, 22, 23}, {ID_WINDOW_ARRANGE, 22, 24},  {ID_APP_ABOUT, 22, 26},
         {ID_VIEW_FIT_WINDOW, kWindowSegment, kTextFitToWindow},
         {ID_VIEW_RULERS, kWelcomeSegment, kTextRulers},
         {ID_VIEW_ACTUAL_SIZE, kWelcomeSegment, kTextActualSize},
         {ID_MATERIAL_TEST, kPresetSegment, kTextCardMenu}},
    };
    return rewrite;
}

const MenuRewrite& FrameMenuRewrite() {
    static const MenuRewrite rewrite = {
        {{0, 22, 0}, {1, 22, 17}, {2, 22, 25}},
        {{ID_FILE_NEW, 22, 1},
         {ID_FILE_OPEN, 22, 2},
         {ID_MENU_PRINT_SETUP, 22, 9},
         {ID_FILE_MRU_FILE1, 22, 10},
         {ID_APP_EXIT, 22, 11},
         {ID_VIEW_TOOLBAR, 22, 18},
         {ID_VIEW_STATUS_BAR, 22, 19},
         {ID_APP_ABOUT, 22, 26},
         {ID_MATERIAL_TEST, kPresetSegment, kTextCardMenu}},
    };
    return rewrite;
}

const std::vector<AcceleratorDef>& Accelerators() {
    using Qt::Key;
    const auto shift = Qt::ShiftModifier, alt = Qt::AltModifier, ctrl = Qt::ControlModifier;
    static const std::vector<AcceleratorDef> table = {
        {shift | Qt::Key_A, ID_RESTORE_PICTURE},  {alt | Qt::Key_C, ID_ARROW_POINTER},
        {shift | Qt::Key_C, ID_ARROW_POINTER},    {alt | Qt::Key_E, ID_CARVE_OUT},
        {shift | Qt::Key_E, ID_CARVE_OUT},        {shift | Qt::Key_F, ID_ZOOM_IN},
        {alt | Qt::Key_S, ID_ZOOM_OUT},           {shift | Qt::Key_S, ID_ZOOM_OUT},
        {shift | Qt::Key_R, ID_RECT_TOOL},        {shift | Qt::Key_V, ID_LINE_TOOL},
        {alt | Qt::Key_W, ID_WHOLE_SETTINGS},     {shift | Qt::Key_W, ID_WHOLE_SETTINGS},
        {alt | Qt::Key_X, ID_GROUP_SETTINGS},     {shift | Qt::Key_X, ID_GROUP_SETTINGS},
        {shift | Qt::Key_Delete, ID_DELETE_PLOT}, {ctrl | Qt::Key_Z, ID_UNDO_PLOT},
        // The keys the Remove Block and Machine Setting items announce.
        {shift | Qt::Key_D, ID_REMOVE_BLOCK},     {shift | Qt::Key_G, ID_MACHINE_SETTING},
        {ctrl | Qt::Key_N, ID_FILE_NEW},          {ctrl | Qt::Key_O, ID_FILE_OPEN},
        {ctrl | Qt::Key_S, ID_FILE_SAVE},         {ctrl | Qt::Key_P, ID_FILE_PRINT},
        {ctrl | Qt::Key_C, ID_EDIT_COPY},         {ctrl | Qt::Key_Insert, ID_EDIT_COPY},
        {ctrl | Qt::Key_X, ID_EDIT_CUT},          {ctrl | Qt::Key_V, ID_EDIT_PASTE},
        {shift | Qt::Key_Insert, ID_EDIT_PASTE},  {alt | Qt::Key_Backspace, ID_EDIT_UNDO},
        {Qt::NoModifier | Qt::Key_F6, ID_NEXT_PANE}, {shift | Qt::Key_F6, ID_PREV_PANE},
        // The Import item announces Ctrl+I; here it imports.
        {ctrl | Qt::Key_I, ID_IMPORT_PLOT},
        {ctrl | Qt::Key_0, ID_VIEW_FIT_WINDOW},
        {ctrl | Qt::Key_1, ID_VIEW_ACTUAL_SIZE},
    };
    return table;
}

const std::vector<int>& MainToolbarButtons() {
    static const std::vector<int> buttons = {ID_FILE_NEW,  ID_FILE_OPEN,        ID_FILE_SAVE,       0,
                                             ID_EDIT_CUT,  ID_EDIT_COPY,        ID_EDIT_PASTE,      0,
                                             ID_RESTORE_PICTURE, 0,             ID_WHOLE_SETTINGS,  ID_GROUP_SETTINGS,
                                             0,            ID_IMPORT_PLOT,      ID_IMPORT_SETTINGS, 0,
                                             ID_MACHINE_OPERATION, 0,           ID_CARVE_OUT,       0,
                                             ID_MENU_PRINT, ID_APP_ABOUT};
    return buttons;
}

const std::vector<int>& ToolsToolbarButtons() {
    static const std::vector<int> buttons = {ID_ARROW_POINTER, ID_ZOOM_IN,     ID_ZOOM_OUT,         ID_LINE_TOOL,
                                             ID_RECT_TOOL,     ID_ADJUST_LINE, ID_ADJUST_SELECTION};
    return buttons;
}

TextRef CommandText(int nId) {
    if (nId == ID_IMPORT_PLOT) return TextRef{nId, 22, 6};
    for (const TextRef& t : DocumentMenuRewrite().items)
        if (t.nKey == nId) return t;
    return TextRef{nId, -1, -1};
}

const char* CommandIcon(int nId) {
    switch (nId) {
    case ID_FILE_NEW: return ":/icons/file_new.svg";
    case ID_FILE_OPEN: return ":/icons/file_open.svg";
    case ID_FILE_SAVE: return ":/icons/file_save.svg";
    case ID_EDIT_CUT: return ":/icons/edit_cut.svg";
    case ID_EDIT_COPY: return ":/icons/edit_copy.svg";
    case ID_EDIT_PASTE: return ":/icons/edit_paste.svg";
    case ID_RESTORE_PICTURE: return ":/icons/restore_picture.svg";
    case ID_WHOLE_SETTINGS: return ":/icons/whole_settings.svg";
    case ID_GROUP_SETTINGS: return ":/icons/group_settings.svg";
    case ID_IMPORT_PLOT: return ":/icons/import_plot.svg";
    case ID_IMPORT_SETTINGS: return ":/icons/import_settings.svg";
    case ID_MACHINE_OPERATION: return ":/icons/machine_operation.svg";
    case ID_CARVE_OUT: return ":/icons/carve_out.svg";
    case ID_MENU_PRINT: return ":/icons/print.svg";
    case ID_APP_ABOUT: return ":/icons/about.svg";
    case ID_ARROW_POINTER: return ":/icons/arrow_pointer.svg";
    case ID_ZOOM_IN: return ":/icons/zoom_in.svg";
    case ID_ZOOM_OUT: return ":/icons/zoom_out.svg";
    case ID_LINE_TOOL: return ":/icons/line_tool.svg";
    case ID_RECT_TOOL: return ":/icons/rect_tool.svg";
    case ID_ADJUST_LINE: return ":/icons/adjust_line.svg";
    case ID_ADJUST_SELECTION: return ":/icons/adjust_selection.svg";
    default: return "";
    }
}
