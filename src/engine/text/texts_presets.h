// Entries of added segment kPresetSegment (texts_presets.cpp), by name.
#pragma once

enum PresetText : int {
    kTextTrailerIgnored = 0,  // a vector project whose saved parameters do not add up
    kTextSaveChanges,         // question before closing a changed document; %1 its name
    kTextSaveButton,          // the three answers of that question
    kTextDiscardButton,
    kTextCancelButton,
};
