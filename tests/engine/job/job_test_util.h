// Helpers of the job tests: pictures from text, segments as tuples.
#pragma once

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/job/picture.h"
#include "engine/model/pen_list.h"

// '#' is ink (0), '.' background (255), a digit d the value d * 10 ... spelled out by
// the rows of art; each row one picture row from the top.
Picture PictureFromArt(const std::vector<std::string>& art, uint32_t nPpm = 3937);

// A picture of w x h background pixels with the given ink pixels.
Picture PictureWithInk(int w, int h, const std::vector<std::pair<int, int>>& ink, uint32_t nPpm = 3937);

using Seg = std::tuple<double, double, double, double>;

// The segments of a path, in ring order.
std::vector<Seg> SegsOf(const PathNode* pPath);

// The paths of a pen, in ring order.
std::vector<const PathNode*> PathsOf(const PenNode* pPen);

// The pens of a list, in ring order.
std::vector<const PenNode*> PensOf(const PenNode* pHead);
