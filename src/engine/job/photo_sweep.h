// Photo engraving in the job: a picture's record with image fields set works from
// the picture's grey levels through the image modes (image_modes.h) and is swept
// into runs of constant power, each line of the grid begun and ended with an
// overscan at the laser off, reverse lines moved by the scan offset, and long white
// stretches left to rapid moves. Job coordinates are the picture's pixels.
#pragma once

#include <cstdint>
#include <string>

#include "engine/job/image_modes.h"
#include "engine/params/record_extras.h"

struct PenNode;
struct ParamRecord;
class CCorvexaDoc;

// White stretches longer than this (beyond the two overscans) are crossed with a
// rapid move instead of a feed move with the laser off.
inline constexpr double kPhotoSkipMm = 3.0;

// True when a picture record's work goes through photo engraving: any image field
// set. Records without them work as before, byte for byte.
bool UsesPhotoEngraving(const ImageFields& image);

// The job's pixels per millimetre across and down: the picture's resolution, or its
// engraved size from the whole picture's width and height fields (one of them set:
// the aspect is kept).
void PictureJobScale(const CCorvexaDoc& doc, double* pSx, double* pSy);
// The same with the whole picture's fields given (a sheet's working copy).
void PictureJobScale(const CCorvexaDoc& doc, const ImageFields& whole, double* pSx, double* pSy);

// The processing of a block of nWidth x nHeight pixels of the picture for record
// nRecord: its image fields, the size the job scale gives the block, the line interval
// (the field, else the record's precision in lines per inch, else the pixel pitch).
// bBurnLight for the method that burns the light areas; bThreshold for the outline
// method (the mode is then the threshold at the record's level).
ImageProcessing PhotoProcessing(const CCorvexaDoc& doc, int nRecord, int32_t nWidth, int32_t nHeight, bool bBurnLight,
                                bool bThreshold);
// The same from given fields: whole the whole picture's (size), f the record's.
ImageProcessing PhotoProcessing(const CCorvexaDoc& doc, const ImageFields& whole, const ImageFields& f, int nRecord,
                                int32_t nWidth, int32_t nHeight, bool bBurnLight, bool bThreshold);

// The picture the view shows for a picture whose whole record uses photo
// engraving: the processed picture at the picture's pixels (at most kShownPixels of
// them; a larger picture is shown from a smaller copy), bottom row first, 0 burned;
// empty otherwise. Kept in the document (m_arrShown).
inline constexpr int64_t kShownPixels = int64_t{4} << 20;
void UpdateShownPicture(CCorvexaDoc& doc);

// The geometry of one sweep in job units (picture pixels).
struct PhotoSweep {
    double x0 = 0.0, y0 = 0.0;           // top-left corner of the grid
    double dPitchX = 1.0, dPitchY = 1.0;  // size of a grid pixel
    int nSweep = 0;                       // 0..3: rows, rows both ways, columns, columns both ways
    int nAnchor = 3;                      // 1..9: the corner the sweep starts from
    double dOverscan = 0.0;               // run with the laser off before and after each stretch
    double dScanOffset = 0.0;             // reverse lines moved by this, in the forward direction
    double dSkip = 0.0;                   // longer white stretches are left to rapid moves
};

// Turns a processed picture into power levels: 0 not burned, 1..255 the share of the
// power range (dots and the threshold: 255; grayscale: the curve of the darkness).
void PhotoLevels(Picture& pic, ImageMode mode, const PowerCurve& curve);

// Appends the paths of the sweep of levels (one per stretch of a line, in burning
// order) to pPen. False when stopped.
bool SweepPhoto(const Picture& levels, const PhotoSweep& sweep, PenNode* pPen, StopFlag pStop = nullptr);

// Everything for one block of record nRecord: grey is the block's grey levels (255
// outside it) with its top-left pixel at (ox, oy); the runs go into pPen (made a
// photo pen) or, for the outline method, the traced paths. pShown (when given) gets
// the processed picture.
ImageProblem BuildPhotoBlock(const CCorvexaDoc& doc, int nRecord, const PictureRef& grey, double ox, double oy,
                             int nAnchor, PenNode* pPen, StopFlag pStop = nullptr, Picture* pShown = nullptr);

// What a job of the document would hit: the sentence of the first record whose image
// fields cannot be worked ("" when all can). dTravelX/Y: the machine's travel in
// millimetres (0: not known) for the overscan check.
std::string CheckPhotoJob(const CCorvexaDoc& doc, double dTravelX = 0.0, double dTravelY = 0.0);

// The processed picture of record nRecord's whole picture (record 0) or group, as
// the view and the job report show it: its grid in pixels and millimetres.
ImageProblem PhotoGridOf(const CCorvexaDoc& doc, int nRecord, ImageGrid* pGrid);

// The sentence on the serial line's load: what the job needs and the line carries
// (bytes per second) and, when it does not fit, the highest speed that does (mm/s).
std::string LineRateText(double dNeed, double dLine, double dFittingSpeed);
