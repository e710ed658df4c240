// Segment and entry numbers of the built-in segments 0..23 (builtin_texts.cpp) that
// code shows by name. Entries keep their numbers: the language files carry them.
#pragma once

enum BuiltinSegment : int {
    kMessageSegment = 3,         // messages of opening, saving and the selection tools
    kPenColorSegment = 5,        // pen colours
    kPenPage1Segment = 6,        // pen parameters, first page
    kPenPage2Segment = 7,        // pen parameters, second page
    kWholeMethodSegment = 8,     // whole-document method page
    kWholeSpeedSegment = 9,      // whole-document speed and depth page
    kPictureInfoSegment = 10,    // picture information page
    kGroupBlockSegment = 11,     // groups and blocks page
    kMethodSegment = 12,         // engraving method page
    kSpeedSegment = 13,          // speed and depth page
    kOutputPageSegment = 14,     // cut / engrave output dialog
    kDestinationSegment = 15,    // job destination dialog
    kPrecisionSegment = 16,      // precision dialog
    kOperationMenuSegment = 18,  // the Operation menu
    kImageFileSegment = 19,      // the opener's picture filter
    kMachineOpSegment = 20,      // machine operation dialog
    kSheetSizeSegment = 21,      // sheet size dialog
    kMenuSegment = 22,           // menus
    kPathEditorSegment = 23,     // path editor dialog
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
    kPenPage = 0,            // "Pen Colors"
    kPenColumnPen = 1,       // "Pen": the first of the pen list's column heads
    kPenColumnName = 2,      // "Color Name"
    kPenColumnRgb = 3,       // "RGB"
    kPenEngravingOrder = 4,  // "Engraving Order"
    kPenFixedColor = 6,      // "Fixed Color"
    kPenFixedColorName = 7,  // "Fixed Color Name"
    kPenUnnamed = 8,         // "Unnamed": the name of a pen nobody named
};

enum InfoPageText : int {  // segment 10, the picture information page
    kInfoPage = 0,               // "Picture Information"
    kInfoPictureHeight = 1,      // "Picture height: ": the first of the four field labels
    kInfoPictureWidth = 2,       // "Picture width:"
    kInfoPictureResolution = 3,  // "Picture Resolution"
    kInfoMachineResolution = 4,  // "Machine Resolution"
    kInfoHeightUnit = 5,         // "mm"
    kInfoWidthUnit = 6,          // "mm"
    kInfoPictureUnit = 7,        // "Pixels/m"
    kInfoMachineUnit = 8,        // "Pixels/m"
};

enum MethodPageText : int {
    kMethodPage = 0,                 // "Engraving Method"
    kMethodGroup = 1,                // "Group"
    kMethodEngravingResolution = 2,  // "Engraving Resolution"
    kMethodDpi = 3,                  // "dpi"
    kMethodGroupTitle = 4,           // "Engraving Method"
    kMethodOutline = 5,              // "Outline"
    kMethodLine = 6,                 // "Line"
    kMethodEngraveDarkAreas = 7,     // "Engrave Dark Areas"
    kMethodEngraveLightAreas = 8,    // "Engrave Light Areas"
    kMethodFillLabel = 9,            // "Engraving Method"
    kMethodNoGroup = 10,             // "none" in the group list
};

enum SpeedPageText : int {
    kSpeedPage = 0,           // "Speed and Depth"
    kSpeedGroup = 1,          // "Group"
    kSpeedSlope = 2,          // "Slope"
    kSpeedMm = 3,             // "mm"
    kSpeedSpeed = 4,          // "Speed"
    kSpeedSpeedDefault = 5,   // "Default"
    kSpeedCustomMPerMin = 6,  // "Custom (m/min)"
    kSpeedDepth = 7,          // "Depth"
    kSpeedDepthDefault = 8,   // "Default"
    kSpeedMinDepthMm = 9,     // "Min. Depth (mm)"
    kSpeedMaxDepthMm = 10,    // "Max. Depth (mm)"
    kSpeedNoGroup = 11,       // "none" in the group list
};

enum OutputPageText : int {
    kOutRows = 0,            // "Rows"
    kOutColumns = 1,         // "Columns"
    kOutRowPitch = 2,        // "Row pitch (mm)"
    kOutColumnPitch = 3,     // "Column pitch (mm)"
    kOutFeedCount = 4,       // "Feed count"
    kOutFeedLength = 5,      // "Feed length (mm)"
    kOutMirror = 6,          // "Mirror"
    kOutOutputAll = 7,       // "Output all"
    kOutIncludeGroups = 8,   // "Include groups"
    kOutOutputSelected = 9,  // "Output selected"
    kOutProgress = 10,       // "Progress"
    kOutPort = 11,           // "Port"
    kOutProcess = 12,        // "Process"
    kOutStartOutput = 13,    // "Start Output"
    kOutClose = 14,          // "Close"
    kOutSeconds = 15,        // "s" after the seconds run
    kOutDone = 16,           // "Done"
    kOutTitle = 17,          // "Cut / Engrave Output"
    kOutPen = 18,            // " Pen" after a pen's number
    kOutAllGroups = 19,      // "All Groups"
    kOutWaiting = 20,        // "Waiting..."
    kOutFinished = 21,       // "Finished"
    kOutPreview = 22,        // "Preview"
    kOutShortestPath = 23,   // "Shortest path"
    kOutOriginalOrder = 24,  // "Original order"
    kOutInnerToOuter = 25,   // "Inner to outer"
    kOutDocument = 26,       // "Doc": the base of a new document's title
    kOutPathOutput = 31,     // "Path Output"
};

enum ImageFileText : int {
    kImageFiles = 0,  // "Image Files"
};

enum MachineOpText : int {
    kMachineTitle = 0,                        // "Machine Operation"
    kMachineAnchorTopLeft = 1,                // "Top Left": the first of the nine anchor buttons, row by row
    kMachineAxis = 11,                        // "Axis"
    kMachineDistanceMm = 12,                  // "Distance (mm)"
    kMachineMoveSettings = 13,                // "Move Settings"
    kMachinePower = 14,                       // "Power"
    kMachineSpeedMPerMin = 15,                // "Speed (m/min)"
    kMachineLaserOn = 16,                     // "Laser on"
    kMachineSetCurrentPositionAsAnchor = 17,  // "Set Current Position as Anchor"
    kMachineExecute = 18,                     // "Execute"
    kMachineClose = 19,                       // "Close"
    kMachineRunning = 20,                     // "Running"
    kMachineDone = 21,                        // "Done"
    kMachineAnchorPointOfTheJob = 24,         // "Anchor Point of the Job"
    kMachineFeedAxis = 25,                    // "Feed axis"
    kMachinePort = 26,                        // "Port"
    kMachineUseAsAnchor = 27,                 // "Use as Current Anchor"
    kMachineAnchorNumber = 28,                // "Current anchor number"
    kMachineSetNewHomePoint = 29,             // "Set New Home Point"
    kMachineUseAsHome = 30,                   // "Use as Current Home Point"
    kMachineHomeNumber = 31,                  // "Current home point number"
    kMachineReadMachineInformation = 32,      // "Read Machine Information"
    kMachineCurrentHomePointMm = 33,          // "Current Home Point (mm)"
    kMachineAnchorPointMm = 34,               // "Anchor Point (mm)"
    kMachineHomePointMm = 35,                 // "Home Point (mm)"
    kMachineAnchor1 = 36,                     // "Anchor 1"
    kMachineAnchor4 = 39,                     // "Anchor 4"
    kMachineOrigin = 40,                      // "Machine origin": the first of the new home point's choices
    kMachineWCoordinate = 48,                 // "W coordinate": the last of them
    kMachineHomePoint1 = 49,                  // "Home Point 1"
    kMachineHomePoint4 = 52,                  // "Home Point 4"
    kMachineXAxis = 53,                       // "X axis": the first of the axis names
    kMachineWAxis = 58,                       // "W axis": the last of them
    kMachineCurrentAnchorPointMm = 59,        // "Current Anchor Point (mm)"
};

enum DestinationText : int {
    kDestinationAnchorHere = 0,  // "Current position as anchor"
    kDestinationCancel = 4,      // "Cancel"
};

enum PrecisionText : int {
    kPrecisionGroup = 0,  // "Precision"
    kPrecisionOther = 1,  // "Other"
    kPrecisionOk = 2,     // "OK"
};

enum OperationMenuText : int {
    kOperationMenuTitle = 0,    // "&Operation"
    kOperationMenuImport = 16,  // "Import"
};

enum SheetSizeText : int {
    kSheetSizeWidth = 0,    // "Sheet width (mm)": the first of the eight field labels
    kSheetSizeApply = 8,    // "Apply"
    kSheetSizeOk = 9,       // "OK"
    kSheetSizeCancel = 10,  // "Cancel"
};

enum MenuText : int {
    kMenuImport = 6,         // "&Import...\tCtrl+I"
    kMenuAbout = 26,         // "&About Corvexa..."
    kMenuProgramTitle = 27,  // "Corvexa": the main window's title
};

enum PenPage1Text : int {
    kPen1Page = 0,             // "Parameters 1"
    kPen1Pen = 1,              // "Pen"
    kPen1SweepResolution = 2,  // "Sweep Resolution"
    kPen1Dpi = 3,              // "dpi"
    kPen1Method = 4,           // "Method"
    kPen1NoOutput = 5,         // "No Output"
    kPen1CutOutline = 6,       // "Cut Outline"
    kPen1SweepEngrave = 7,     // "Sweep Engrave"
    kPen1HitGroup = 8,         // "Hit Points"
    kPen1HitPoints = 9,        // "Hit Points"
    kPen1HitTimeMs = 10,       // "Hit Time (ms)"
    kPen1HitSpacingMm = 11,    // "Hit Spacing (mm)"
    kPen1Speed = 12,           // "Speed"
    kPen1CuttingSpeed = 13,    // "Cutting Speed"
    kPen1EngravingSpeed = 14,  // "Engraving Speed"
    kPen1MPerMin = 15,         // "m/min"
};

enum PenPage2Text : int {
    kPen2Page = 0,        // "Parameters 2"
    kPen2Pen = 1,         // "Pen"
    kPen2KerfCompMm = 2,  // "Kerf Comp. (mm)"
    kPen2Default = 4,     // "Default"
    kPen2MinDepthMm = 5,  // "Min. Depth (mm)"
    kPen2MaxDepthMm = 6,  // "Max. Depth (mm)"
    kPen2SlopeMm = 7,     // "Slope (mm)"
};

enum WholeMethodText : int {
    kWholeMethodPage = 0,                      // "Parameters"
    kWholeMethodEngravingMethod = 1,           // "Engraving Method"
    kWholeMethodOutline = 2,                   // "Outline"
    kWholeMethodEngraveDarkAreas = 3,          // "Engrave Dark Areas"
    kWholeMethodLine = 4,                      // "Line"
    kWholeMethodEngraveLightAreas = 5,         // "Engrave Light Areas"
    kWholeMethodHitPoints = 6,                 // "Hit Points"
    kWholeMethodHitTimeMs = 7,                 // "Hit Time (ms)"
    kWholeMethodHitSpacingMm = 8,              // "Hit Spacing (mm)"
    kWholeMethodEngravingResolution = 9,       // "Engraving Resolution"
    kWholeMethodDpi = 10,                      // "dpi"
    kWholeMethodEngraveLightAreasFramed = 11,  // "Engrave Light Areas, Framed"
};

enum WholeSpeedText : int {
    kWholeSpeedPage = 0,            // "Engraving Parameters"
    kWholeSpeedEngravingSpeed = 1,  // "Engraving Speed"
    kWholeSpeedSpeedDefault = 2,    // "Default"
    kWholeSpeedCustomMPerMin = 3,   // "Custom (m/min)"
    kWholeSpeedEngravingDepth = 4,  // "Engraving Depth"
    kWholeSpeedDepthDefault = 5,    // "Default"
    kWholeSpeedMinDepthMm = 6,      // "Min. Depth (mm)"
    kWholeSpeedMaxDepthMm = 7,      // "Max. Depth (mm)"
    kWholeSpeedKerfCompMm = 8,      // "Kerf Comp. (mm)"
    kWholeSpeedKerfUnit = 9,        // "mm"
    kWholeSpeedSlope = 10,          // "Slope"
    kWholeSpeedSlopeUnit = 11,      // "mm"
};

enum GroupBlockText : int {
    kGroupBlockPage = 0,           // "Groups and Blocks"
    kGroupBlockGroup = 1,          // "Group"
    kGroupBlockBlock = 2,          // "Block"
    kGroupBlockAssignToGroup = 3,  // "Assign to Group"
    kGroupBlockBlockArea = 4,      // "Block Area"
    kGroupBlockTopLeft = 5,        // "Top left"
    kGroupBlockBottomRight = 6,    // "Bottom right"
    kGroupBlockMm = 7,             // "mm"
};

enum PathEditorText : int {
    kPathEditTitle = 0,             // "Path Editor"
    kPathEditColorLayer = 1,        // "Color layer"
    kPathEditFigure = 2,            // "Figure"
    kPathEditCuttingDirection = 3,  // "Cutting direction"
    kPathEditCuttingOrder = 4,      // "Cutting order"
    kPathEditConfirm = 5,           // "OK"
    kPathEditStep = 6,              // "Step"
    kPathEditStartPoint = 7,        // "Start point"
    kPathEditOk = 8,                // "OK"
};
