// Entry numbers of added segment kWelcomeSegment (texts_welcome.cpp).
#pragma once

enum WelcomeText : int {
    kTextCopiesCaption = 0,  // caption of the multiple-copies dialog
    kTextDestinationCaption, // caption of the job destination dialog
    kTextPathEditBox,        // frame of the contour editor's editing controls
    kWelcomeTextCount
};
