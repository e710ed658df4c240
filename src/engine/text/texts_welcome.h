// Entry numbers of added segment kWelcomeSegment (texts_welcome.cpp).
#pragma once

enum WelcomeText : int {
    kTextCopiesCaption = 0,  // caption of the multiple-copies dialog
    kTextDestinationCaption, // caption of the job destination dialog
    kTextPathEditBox,        // frame of the contour editor's editing controls
    kTextPointerPosition,    // status pane: %1, %2 the pointer's place on the drawing, millimetres
    kTextDrawingSize,        // status pane: %1 x %2 the drawing's size, millimetres
    kTextCancel,             // a dialog's Cancel button where its resources have none
    kWelcomeTextCount
};
