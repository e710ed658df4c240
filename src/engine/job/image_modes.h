// Photo engraving: the picture's grey levels turned into what the laser burns. Tone
// adjustments, resampling to the line grid, and the image modes: a threshold, grey
// levels as power, error diffusion (serpentine), ordered dither and halftone screens.
// Pictures here follow Picture's convention: 0 black (burned), 255 white.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/job/picture.h"
#include "engine/params/image_fields.h"


// The mode's name as the settings and the command line spell it ("floyd"); ParseImageMode
// takes those names (case-insensitive) and false for anything else.
const char* ImageModeName(ImageMode mode);
bool ParseImageMode(std::string_view text, ImageMode* pMode);
// Modes that give on/off dots (every mode but threshold and grayscale).
bool IsDotMode(ImageMode mode);
bool IsErrorDiffusion(ImageMode mode);

// Why a picture cannot be processed; each has a sentence (ImageProblemText).
enum class ImageProblem : uint8_t {
    kNone,
    kLineInterval,    // line interval not above 0 (or not a number)
    kSize,            // a size of 0, below a line, or beyond 10 m
    kGridTooLarge,    // the resampled grid beyond 2^31 pixels
    kOutOfMemory,     // the grid does not fit the machine's memory
    kGamma,           // gamma not above 0
    kHalftoneCells,   // halftone cells per inch not above 0, or finer than two lines a cell
    kPowerCurve,      // the power curve does not read
    kBrightness,      // brightness or contrast beyond -100..100
    kThreshold,       // threshold beyond 0..255
    kNoPicture,       // the document has no picture
    kOverscan,        // overscan negative or beyond the machine's travel
    kScanOffset,      // scan offset beyond +-10 mm
};
// The sentence of a problem, in the interface's language.
std::string ImageProblemText(ImageProblem problem);

// Tone adjustments, applied before the mode in this order: brightness, contrast,
// gamma, invert. The defaults change nothing.
struct ToneAdjust {
    double dBrightness = 0.0;  // -100..100: adds that percent of white
    double dContrast = 0.0;    // -100..100: the slope around mid grey, tan((c/100 + 1) 45 degrees)
    double dGamma = 1.0;       // > 0: level^(1/gamma); above 1 lightens the mid tones
    bool bInvert = false;      // a negative
    bool IsIdentity() const { return dBrightness == 0.0 && dContrast == 0.0 && dGamma == 1.0 && !bInvert; }
};
// The 256-entry table of an adjustment (grey in, grey out).
std::array<uint8_t, 256> ToneTable(const ToneAdjust& adjust);

// Tone to power for grayscale mode: points (darkness percent, power percent of the
// range) with rising darkness, straight lines between them; below the first and above
// the last the end values hold. Empty: power follows darkness.
struct PowerCurve {
    std::vector<std::pair<double, double>> points;
    double At(double dDarknessPercent) const;  // 0..100 in, 0..100 out
};
// Reads "0:0,50:30,100:100" (numbers written without the locale; darkness 0..100
// strictly rising, power 0..100). An empty text gives the empty curve.
bool ParsePowerCurve(std::string_view text, PowerCurve* pCurve);
std::string PowerCurveText(const PowerCurve& curve);

// The S value of each grey level in grayscale mode: white (255) gives nMinS, black
// (0) nMaxS, the levels between follow the curve; 0 <= nMinS <= nMaxS.
std::array<uint16_t, 256> GreyPowerTable(const PowerCurve& curve, int nMinS, int nMaxS);

// Everything that turns a grey picture into what is burned.
struct ImageProcessing {
    ImageMode mode = ImageMode::kThreshold;
    int nThreshold = 128;          // threshold mode: levels below it are burned
    ToneAdjust adjust;
    double dHalftoneCells = 20.0;  // halftone screen, cells per inch
    double dHalftoneAngle = 45.0;  // halftone screen angle, degrees
    // Engraved size: unset, the picture's own from its resolution; one side set, the
    // other follows with the aspect kept.
    std::optional<double> widthMm;
    std::optional<double> heightMm;
    std::optional<double> lineMm;  // line interval; unset: the picture's own pixel pitch
};

// The line grid a picture is resampled to: pixels across and down, and the size of a
// pixel in mm (the line interval both ways).
struct ImageGrid {
    int64_t nWidth = 0;
    int64_t nHeight = 0;
    double dLineMm = 0.0;
    double dWidthMm = 0.0;
    double dHeightMm = 0.0;
};
// Checks the settings against a picture of nSrcWidth x nSrcHeight pixels at dSrcPpmX
// pixels per metre and works out the grid; kNone when they are sound.
ImageProblem PlanImageGrid(const ImageProcessing& proc, int64_t nSrcWidth, int64_t nSrcHeight, double dSrcPpmX,
                           double dSrcPpmY, ImageGrid* pGrid);
// Checks the settings that do not depend on the picture (gamma, limits, cells).
ImageProblem CheckImageProcessing(const ImageProcessing& proc);
// The memory limit the grid check uses (half the physical memory); tests lower it.
// 0 puts the machine's own back.
void SetImageMemoryLimit(uint64_t nBytes);

// Resamples a grey picture to nWidth x nHeight: each axis area-averaged when it
// shrinks, bilinear when it grows, copied when it stays. False without memory.
bool ResampleGrey(const PictureRef& src, int32_t nWidth, int32_t nHeight, Picture* pOut, StopFlag pStop = nullptr);

// Applies a 256-entry table to every pixel.
void ApplyTable(Picture& pic, const std::array<uint8_t, 256>& table);

// Turns a grey picture into dots (0 burned, 255 not) with the mode's method; threshold
// and grayscale modes leave grayscale as it is and cut at nThreshold. dCellPixels is
// the halftone cell's side in pixels. False when stopped.
bool ApplyImageMode(Picture& pic, ImageMode mode, int nThreshold, double dCellPixels, double dAngleDeg,
                    StopFlag pStop = nullptr);

// The error diffusion of a mode alone (no tone table before it); false for other modes,
// or when stopped or without memory. Atkinson's mode in ApplyImageMode first lifts the
// tones its filter loses (a table measured once on flat patches).
bool DiffuseError(Picture& pic, ImageMode mode, StopFlag pStop = nullptr);

// One error-diffusion weight: dx pixels along the row (in the scan direction), dy
// rows down, weight / divisor of the error.
struct DiffusionTap {
    int8_t dx;
    int8_t dy;
    int16_t nWeight;
};
struct DiffusionKernel {
    int nDivisor;
    std::vector<DiffusionTap> taps;
};
// The kernel of an error-diffusion mode (empty for the others).
const DiffusionKernel& KernelOf(ImageMode mode);

// The whole chain: resample to the grid, adjust, apply the mode. pOut gets the grid's
// picture with nPpmX/Y from the line interval.
ImageProblem ProcessImage(const PictureRef& grey, const ImageProcessing& proc, Picture* pOut, ImageGrid* pGrid = nullptr,
                          StopFlag pStop = nullptr);
