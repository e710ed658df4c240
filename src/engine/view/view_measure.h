// Millimetres in the view: where the pointer is on the drawing, and the drawing's size,
// as the status bar shows them.
#pragma once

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
