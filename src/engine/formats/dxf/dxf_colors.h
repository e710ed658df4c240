// The colours of DXF colour numbers (AutoCAD's colour index) as a pen colour.
#pragma once

#include <cstdint>

// Colour number n (1..255) as a colour value (red in the low byte); 7, the colour
// that is white on a dark screen and black on paper, is black, as are 0 and numbers
// outside 1..255.
uint32_t DxfColorNumberRgb(int n);

// The DXF colour number a drawing's pen stands for (the reader puts colour n in pen
// n + 1, colours 0 and 7 in pen 8); -1 for a pen no colour number gives.
int DxfColorNumberOfPen(int nPen);
