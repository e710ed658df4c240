// Writing a vector drawing as an HPGL plot file: a fixed 161-byte header, one "SP"
// per pen, "PU"/"PD" with eight decimals per path, and "SP0;" at the end. Y is turned
// back to the plotter's upward direction and units are converted on the way.
#pragma once

#include <string>

struct PenNode;
class Prompts;

inline constexpr size_t kPltHeaderBytes = 161;

// The plot text of the pen list pHead, converted from nSourceUnits to nTargetUnits
// units per inch. An empty list gives an empty text.
std::string BuildPltText(const PenNode* pHead, int nSourceUnits, int nTargetUnits);

// Writes that text as the file strPath (the old file is replaced only once the new
// one is complete). On failure shows text 3.8 and returns false.
bool WritePlt(const PenNode* pHead, const std::string& strPath, int nSourceUnits, int nTargetUnits,
              Prompts& prompts);
