// Millimetres in the view: where the pointer is on the drawing, and the drawing's size,
// as the status bar shows them.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/model/geometry.h"
#include "engine/view/canvas.h"

class CCorvexaDoc;
class CViewModel;
struct ViewPort;

// The drawing point under client point pt, in millimetres from the drawing's origin
// (a picture: its top-left pixel corner). False for a document without a drawing or
// without a resolution.
bool PointerInMillimetres(const CViewModel& model, CanvasPoint pt, const ViewPort& vp, CDPoint* pMm);

// The drawing's width and height in millimetres; false as above.
bool DrawingSizeInMillimetres(const CCorvexaDoc& doc, CDPoint* pMm);

// Printing at real size: the top-left corners, in millimetres of the drawing, of the
// pages a drawing of drawingMm needs on pages of pageMm, row by row, at most nMaxPages
// of them (the first rows and columns). None for an empty size or page.
std::vector<CDPoint> PrintTiles(CDPoint drawingMm, CDPoint pageMm, size_t nMaxPages);
