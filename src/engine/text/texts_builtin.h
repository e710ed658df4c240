// Segment and entry numbers of the built-in segments 0..23 (builtin_texts.cpp) that
// code outside the dialogs' control tables shows. Entries keep their numbers: the
// language files carry them.
#pragma once

enum BuiltinSegment : int {
    kMessageSegment = 3,      // messages of opening, saving and the selection tools
    kPenColorSegment = 5,     // pen colours
    kMethodSegment = 12,      // engraving method page
    kSpeedSegment = 13,       // speed and depth page
    kOutputPageSegment = 14,  // cut / engrave output dialog
    kDestinationSegment = 15,    // job destination dialog
    kPrecisionSegment = 16,      // precision dialog
    kOperationMenuSegment = 18,  // the Operation menu
    kImageFileSegment = 19,      // the opener's picture filter
    kMachineOpSegment = 20,      // machine operation dialog
    kSheetSizeSegment = 21,      // sheet size dialog
    kMenuSegment = 22,           // menus
};

enum MessageText : int {
    kMsgFileMissing = 0,        // "The file does not exist!"
    kMsgNotReadable = 1,        // "Not a file this program reads!"
    kMsgDamaged = 2,            // "The file's data is damaged!"
    kMsgInvalidOperation = 3,   // "Invalid operation!"
    kMsgPenAdded = 4,           // "Pen added."
    kMsgNoCompletePath = 5,     // "The selected area holds no complete path of the plot!"
    kMsgClickInside = 6,        // "Click inside the selected area!"
    kMsgSelectArea = 7,         // "Please select an area!"
    kMsgCannotSave = 8,         // "The file cannot be saved!"
    kMsgPenNumberTooHigh = 9,   // "This needs the highest pen number to be below 376!"
};

enum PenColorText : int {
    kPenUnnamed = 8,  // "Unnamed": the name of a pen nobody named
};

enum InfoPageText : int {  // segment 10, the picture information page
    kInfoHeightUnit = 5,      // "mm"
    kInfoWidthUnit = 6,       // "mm"
    kInfoPictureUnit = 7,     // "Pixels/m"
    kInfoMachineUnit = 8,     // "Pixels/m"
};

enum MethodPageText : int {
    kMethodNoGroup = 10,  // "none" in the group list
};

enum SpeedPageText : int {
    kSpeedNoGroup = 11,  // "none" in the group list
};

enum OutputPageText : int {
    kOutSeconds = 15,    // "s" after the seconds run
    kOutDone = 16,       // "Done"
    kOutPen = 18,        // " Pen" after a pen's number
    kOutAllGroups = 19,  // "All Groups"
    kOutWaiting = 20,    // "Waiting..."
    kOutFinished = 21,   // "Finished"
    kOutDocument = 26,   // "Doc": the base of a new document's title
};

enum ImageFileText : int {
    kImageFiles = 0,  // "Image Files"
};

enum MachineOpText : int {
    kMachineRunning = 20,  // "Running"
    kMachineDone = 21,     // "Done"
};

enum DestinationText : int {
    kDestinationCancel = 4,  // "Cancel"
};

enum PrecisionText : int {
    kPrecisionOk = 2,  // "OK"
};

enum OperationMenuText : int {
    kOperationMenuTitle = 0,    // "&Operation"
    kOperationMenuImport = 16,  // "Import"
};

enum SheetSizeText : int {
    kSheetSizeOk = 9,       // "OK"
    kSheetSizeCancel = 10,  // "Cancel"
};

enum MenuText : int {
    kMenuImport = 6,         // "&Import...\tCtrl+I"
    kMenuAbout = 26,         // "&About Corvexa..."
    kMenuProgramTitle = 27,  // "Corvexa": the main window's title
};
