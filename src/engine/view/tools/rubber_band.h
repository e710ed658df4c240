// The dotted rectangle from the press to the pointer that the rectangle and zoom
// tools (and the arrow on a picture) show while the left button is held.
#pragma once

#include "engine/view/canvas.h"

class CViewModel;

void PaintRubberBand(Canvas& canvas, const CViewModel& view, int ox, int oy);
