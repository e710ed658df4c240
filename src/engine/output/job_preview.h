// The placed job as the machine will run it, for the output dialog's preview: every
// path as a polyline in millimetres (x to the right, y downwards on the screen, the
// machine's axes as the program drives them), the travel moves between them, and the
// anchor (the program's origin). Projection to a frame of pixels merges the points
// that fall on the same pixel, so that a large job draws in a few calls.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/model/pen_color.h"
#include "engine/view/canvas.h"

struct PenNode;

struct JobPreview {
    std::vector<float> arrPoints;       // x, y pairs, millimetres (screen orientation)
    std::vector<uint32_t> arrStarts;    // first point of each polyline (index of the pair)
    std::vector<uint32_t> arrColors;    // colour of each polyline
    std::vector<float> arrTravel;       // x1, y1, x2, y2 of each travel move, millimetres
    double dMinX = 0, dMinY = 0, dMaxX = 0, dMaxY = 0;  // box of everything, the origin included
    uint64_t nSegments = 0;             // segments of the job
    bool bHome = false;                 // the last travel move is the way home
    // Photo pens: their burned runs, x1, y1, x2, y2 (millimetres), level (0..1) and the
    // width of their line (millimetres), six numbers each; drawn as a picture of how
    // dark each part burns, not as lines (their runs with the laser off are not drawn).
    std::vector<float> arrPhotoRuns;
    bool Empty() const { return arrStarts.empty() && arrPhotoRuns.empty(); }
};

// The copies grid of the job header: rows x columns, the pitches in millimetres.
struct CopiesGrid {
    uint32_t nRows = 1;
    uint32_t nColumns = 1;
    double dRowPitch = 0.0;
    double dColumnPitch = 0.0;
    uint64_t Copies() const { return uint64_t{nRows < 1 ? 1u : nRows} * (nColumns < 1 ? 1u : nColumns); }
    bool operator==(const CopiesGrid&) const = default;
};

// Copies whose paths the preview draws: at most kPreviewCopySegments segments of the
// copies in all, the first copy always; later copies beyond that show as the box of
// their paths, and copies beyond kPreviewCopies not at all (the grid's box stands for
// them).
constexpr uint64_t kPreviewCopySegments = 4000000;
constexpr uint64_t kPreviewCopies = 10000;

// The preview of every copy of grid, as the machine link places and runs them: copy
// (r, c) moved c column pitches away from the anchor's edge across and r row pitches
// away from it down (up for the bottom anchors 7..9, leftwards for the right anchors 3,
// 6, 9), row by row; each copy's travel from the end of the one before, the way home
// after the last. one is the preview of a single copy (BuildJobPreview); nSegments
// counts the segments of every copy.
JobPreview ReplicateJobPreview(const JobPreview& one, int nAnchor, const CopiesGrid& grid,
                               uint64_t nMaxSegments = kPreviewCopySegments, uint64_t nMaxCopies = kPreviewCopies);

// The preview of the placed job pJob (not changed) for anchor 1..9; pens take the
// colour of the pen colour table row with their number (vector documents), black
// otherwise.
JobPreview BuildJobPreview(const PenNode* pJob, int nAnchor, const std::vector<PenColor>* pColors);

// The preview fitted into a frame of nWidth x nHeight pixels with a margin.
struct ProjectedPreview {
    std::vector<CanvasPoint> arrPoints;
    std::vector<int> arrCounts;          // points of each polyline
    std::vector<uint32_t> arrColors;     // colour of each polyline
    std::vector<CanvasPoint> arrTravel;  // pairs of end points (hops under 3 pixels left out)
    CanvasPoint ptOrigin;                // the anchor, pixels
    std::vector<uint8_t> arrPhoto;       // photo runs as a grey picture of the frame (255 white, rows from the top); empty without
    int nPhotoWidth = 0, nPhotoHeight = 0;
    double dScale = 0;                   // pixels per millimetre
};

void ProjectJobPreview(const JobPreview& preview, int nWidth, int nHeight, int nMargin, ProjectedPreview& out);

// How ProjectJobPreview fits a preview into a frame: pixel = millimetres * dScale + offset.
struct PreviewFit {
    double dScale = 1, dOffsetX = 0, dOffsetY = 0;
    CanvasPoint Pixel(double dX, double dY) const;  // rounded, held within +-10^6
};
PreviewFit FitPreview(const JobPreview& preview, int nWidth, int nHeight, int nMargin);

// The pixel of the point (dX, dY) of the preview (millimetres, screen orientation) in
// the frame ProjectJobPreview fits it into.
CanvasPoint PreviewPixel(const JobPreview& preview, int nWidth, int nHeight, int nMargin, double dX, double dY);
