// Conversion of a read DXF drawing into a pen list.
#pragma once

struct PenNode;
struct DxfDrawing;

#include <cstddef>

// Appends the drawing's model space to *ppHead (see CDxfReader::ConvertDxf), making at
// most nMaxVertices vertices (block references stop expanding there); no normalisation.
void ConvertDxfDrawing(const DxfDrawing& drawing, PenNode** ppHead, bool bAnnotations, bool bText,
                       size_t nMaxVertices);
