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
    // Photo pens: their burned runs, x1, y1, x2, y2 (millimetres), level (0..1) and the
    // width of their line (millimetres), six numbers each; drawn as a picture of how
    // dark each part burns, not as lines (their runs with the laser off are not drawn).
    std::vector<float> arrPhotoRuns;
    bool Empty() const { return arrStarts.empty() && arrPhotoRuns.empty(); }
};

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

// The pixel of the point (dX, dY) of the preview (millimetres, screen orientation) in
// the frame ProjectJobPreview fits it into.
CanvasPoint PreviewPixel(const JobPreview& preview, int nWidth, int nHeight, int nMargin, double dX, double dY);
