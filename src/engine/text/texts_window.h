// Entries of added segment kWindowSegment (texts_window.cpp), by name.
#pragma once

enum WindowText : int {
    kTextMoreWindows = 0,       // Window menu item beyond the ninth document
    kTextSelectWindow,          // caption of the window list dialog
    kTextLanguageMenu,          // View > Language popup
    kTextLanguageChe1,          // the four language choices, in the order of the index
    kTextLanguageChe2,
    kTextLanguageEng,
    kTextLanguageJan,
    kTextLanguageNextStart,     // said after a choice
    kTextFitToWindow,           // View > Fit to Window
    kTextZoomStatus,            // status bar pane; %1 is the zoom in percent
    kTextFileLine,              // line below a file message; %1 the file's name
    kTextFileLineReason,        // the same with a reason; %1 name, %2 reason
    kTextReasonMissing,         // reasons a file could not be read or written
    kTextReasonPermission,
    kTextReasonFolder,
    kTextReasonEmpty,
    kTextReasonDiskFull,
    kTextReasonReadOnly,
    kTextReasonBadName,
    kTextReasonNoFolder,
    kTextReasonNameTooLong,
    kTextEmptyFile,             // a DXF or stitch file without anything to draw
    kTextCannotCreate,          // a picture file that cannot be created
    kTextNoMemory,              // no memory for a file's buffer
    kTextLanguageFailed,        // the language choice could not be written
    kTextPrintPreview,          // caption of the print preview
    kTextAboutDescription,      // the About box's line on what the program does
    kWindowTextCount
};
