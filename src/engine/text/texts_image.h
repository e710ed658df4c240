// Entries of added segment kImageSegment (texts_image.cpp), by name.
#pragma once

enum ImageText : int {
    kTextBadLineInterval = 0,   // line interval not above 0
    kTextBadImageSize,          // engraved size 0, below a line, or beyond 10 m
    kTextGridTooLarge,          // resampled grid beyond 2^31 pixels
    kTextGridNoMemory,          // resampled grid beyond the memory
    kTextBadGamma,              // gamma not above 0
    kTextBadHalftoneCells,      // halftone cells
    kTextBadPowerCurve,         // power curve does not read
    kTextBadBrightness,         // brightness or contrast out of range
    kTextBadThreshold,          // threshold out of range
    kTextNoPicture,             // nothing to process
    kTextBadOverscan,           // overscan negative or beyond the travel
    kTextBadScanOffset,         // scan offset out of range
    kTextBadImageMode,          // an image mode name not known
    kTextBadNumber,             // a field's text that is not a number
    kTextLineRateTooSlow,       // %1 bytes/s the line carries, %2 the job needs, %3 the speed that fits (mm/s)
    kTextLineRateFits,          // %1 bytes/s the line carries, %2 the job needs
    kTextImagePage,             // the page's tab
    kTextModeLabel,             // labels of the page's controls
    kTextModeDefault,           // the mode list: the picture's own (no mode set)
    kTextModeThreshold,         // the nine modes, in ImageMode's order
    kTextModeGrayscale,
    kTextModeFloyd,
    kTextModeJarvis,
    kTextModeStucki,
    kTextModeAtkinson,
    kTextModeSierra,
    kTextModeOrdered,
    kTextModeHalftone,
    kTextThresholdLabel,        // the edits, in CImagePageModel::kEditFields order
    kTextBrightnessLabel,
    kTextContrastLabel,
    kTextGammaLabel,
    kTextPowerCurveLabel,
    kTextHalftoneCellsLabel,
    kTextHalftoneAngleLabel,
    kTextWidthLabel,
    kTextHeightLabel,
    kTextLineIntervalLabel,
    kTextOverscanLabel,
    kTextScanOffsetLabel,
    kTextInvertLabel,
    kTextKeepAspectLabel,
    kTextGroupLabel,
    kTextOriginalLabel,
    kTextProcessedLabel,
    kTextProcessedGrid,         // %1 x %2 pixels, %3 x %4 mm
};
