// Reading DXF text into the drawing model of our DXF layer.
#pragma once

#include <string_view>

#include "engine/formats/dxf/dxf_model.h"

// Checks the group structure (numeric codes, plausible counts, a final EOF group),
// then reads the drawing. False, with drawing unspecified, for anything else:
// binary, truncated or garbage files, or a parser failure. With bPlain, LINE, ARC,
// CIRCLE and LWPOLYLINE entities of the common plain form are read by our own scan and
// only the rest by dxflib; without, dxflib reads everything. Both give the same drawing.
bool ParseDxf(std::string_view bytes, DxfDrawing& drawing, bool bPlain = true);
