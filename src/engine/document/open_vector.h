// Steps of the open routine shared by its vector branches.
#pragma once

#include <string>

class CCorvexaDoc;
struct PenNode;

// True when the path ends in ".dxf", compared without regard to case.
bool IsDxfFileName(const std::string& strPath);

// True when the path ends in ".carve" (a project), compared without regard to case.
bool IsProjectFileName(const std::string& strPath);

// True when every coordinate of the list is finite and its box small enough for the
// reduction of large drawings; readers refuse drawings that fail this. With
// bKeepBoxes the box is that of the paths' boxes as read (stitch files), else every
// path box is recomputed from its segments.
bool DrawingIsUsable(PenNode* pHead, bool bKeepBoxes = false);

// Shrinks a vector document whose box covers 200000000 square units or more: the
// divisor m_nScaleDiv = trunc(area / 300000000 + 2) divides every coordinate and the
// units per inch. bKeepBoxes as for DrawingIsUsable.
void ReduceLargeDrawing(CCorvexaDoc& doc, bool bKeepBoxes = false);
