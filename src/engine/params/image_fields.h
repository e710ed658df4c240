// The photo-engraving fields of a picture's records (the whole picture and its groups):
// how the grey levels become what is burned, the engraved size, the line interval and
// the motion around each row. Kept beside the records (RecordExtras::image); every
// field unset means the behaviour of a picture that was never given it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class ImageMode : uint8_t {
    kThreshold,  // black below the threshold level, white from it
    kGrayscale,  // the grey level itself: power between the least and the most
    kFloyd,      // Floyd-Steinberg error diffusion
    kJarvis,     // Jarvis-Judice-Ninke
    kStucki,
    kAtkinson,
    kSierra,     // Sierra's three-row filter
    kOrdered,    // Bayer 8 x 8
    kHalftone,   // round dots on a rotated screen
};
inline constexpr int kImageModeCount = 9;

// Limits of the fields and the values unset fields stand for.
inline constexpr int kDefaultThreshold = 128;
inline constexpr double kToneLimit = 100.0;          // brightness and contrast, -100..100
inline constexpr double kGammaMin = 0.01, kGammaMax = 100.0;
inline constexpr double kDefaultHalftoneCells = 20.0;  // cells per inch
inline constexpr double kHalftoneCellsMax = 1000.0;
inline constexpr double kDefaultHalftoneAngle = 45.0;  // degrees
inline constexpr double kImageSizeMax = 10000.0;       // millimetres
inline constexpr double kLineIntervalMax = 100.0;      // millimetres
inline constexpr double kOverscanMax = 1000.0;         // millimetres
inline constexpr double kScanOffsetLimit = 10.0;       // millimetres, either way

struct ImageFields {
    std::optional<ImageMode> mode;          // "imageMode"
    std::optional<int> threshold;           // 0..255: levels below it are black
    std::optional<double> brightness;       // -100..100 percent
    std::optional<double> contrast;         // -100..100
    std::optional<double> gamma;            // 0.01..100
    std::optional<bool> invert;             // a negative
    std::optional<std::string> powerCurve;  // "darkness:power,..." (grayscale mode)
    std::optional<double> halftoneCells;    // cells per inch, above 0
    std::optional<double> halftoneAngle;    // degrees
    std::optional<double> width;            // engraved size, millimetres (whole picture)
    std::optional<double> height;
    std::optional<double> lineInterval;     // millimetres between lines
    std::optional<double> overscan;         // millimetres run with the laser off before and after each row
    std::optional<double> scanOffset;       // millimetres reverse rows are moved by

    ImageMode Mode() const { return mode.value_or(ImageMode::kThreshold); }
    bool AnySet() const;
    bool operator==(const ImageFields&) const = default;
};
