// Entries of added segment kPresetSegment (texts_presets.cpp), by name.
#pragma once

enum PresetText : int {
    kTextTrailerIgnored = 0,  // a vector project whose saved parameters do not add up
    kTextSaveChanges,         // question before closing a changed document; %1 its name
    kTextSaveButton,          // the three answers of that question
    kTextDiscardButton,
    kTextCancelButton,
    kTextPresetNameEmpty,  // a preset name that is empty
    kTextPresetNameLong,  // one longer than the limit
    kTextPresetNameSlash,  // one with a slash
    kTextPresetNameText,  // one that is not text
    kTextPresetExists,  // %1 the name
    kTextPresetMissing,  // %1 the name
    kTextPresetFileDamaged,  // %1 file, %2 why, %3 the copy
    kTextPresetSkipped,  // %1 which preset, %2 why
    kTextPresetFieldSkipped,  // %1 preset, %2 field, %3 why
    kTextPresetsBeyond,  // %1 how many
    kTextReasonUnknownField,  // reasons
    kTextReasonNotNumber,
    kTextReasonOutOfRange,
    kTextReasonMethod,
    kTextReasonNoName,
    kTextReasonDuplicate,
    kTextReasonNotObject,
    kTextPresetFieldNote,  // %1 field, %2 why
    kTextPresetClamped,  // %1 field
    kTextPresetsCaption,  // window texts
    kTextPresetsButton,
    kTextPresetSaveCurrent,
    kTextPresetApply,
    kTextPresetRename,
    kTextPresetDelete,
    kTextPresetExport,
    kTextPresetImport,
    kTextPresetClose,
    kTextPresetName,
    kTextPresetApplyMenu,  // context menu
    kTextPresetList,  // accessible name of the list
    kTextPresetNothingSelected,
    kTextPresetFileFailed,  // %1 file
    kTextCardCaption,  // the test card dialog
    kTextCardMenu,  // File menu
    kTextCardPowers,
    kTextCardSpeeds,
    kTextCardSize,
    kTextCardGap,
    kTextCardFill,
    kTextCardNotNumber,  // %1 the label
    kTextPresetNoPathsUnder,  // no selection with paths under the context point
    kTextCardNotRange,  // test card refusals; %1 the text typed
    kTextCardStepNotAbove0,
    kTextCardLastBelowFirst,
    kTextCardTooManyValues,  // %2 values, %3 the most along a side
    kTextCardNoValue,
    kTextCardTooLarge,  // %1 values along a side, %2 squares
    kTextCardPowerRange,  // %1 the power
    kTextCardSpeedRange,  // %1 the highest speed, %2 the speed
    kTextCardSizeRange,
    kTextCardGapRange,
    kTextCardNoTempFile,
    kTextCardNotBuilt,
    kTextCardLabelsPen,  // name of the card's pen of labels and headings
};
