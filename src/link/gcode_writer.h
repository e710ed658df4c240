// The program writer: a job pen list becomes a GRBL 1.1 program in millimetres
// with the anchor as work origin (see docs/machine-link.md for the mapping).
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "layout/dravikon.h"
#include "link/machine_profile.h"
#include "link/program.h"

namespace dravikon {

struct JobOptions {
    int nAnchor = 1;          // 1..9
    bool bShortestPath = false;
    StartFrom nStart = StartFrom::Absolute;  // Current also needs the header's current-position word 1
};

// Where the anchor point of the job lies in the program's coordinates: with an
// origin corner in the profile, absolute puts it on the same point of the work area
// (anchor 1, top left: the rear-left corner; 5 the centre; 9 the front-right corner);
// without one (a profile from before the work area) and for the current position it
// is the work origin; the operator's origin is that point. False with one sentence
// when the work area or the operator's origin is not known.
bool AnchorTarget(const MachineProfile& profile, int nAnchor, StartFrom nStart, double& dX, double& dY,
                  std::string& strError);

// Largest program the writer makes for one pass of the job with its copies.
constexpr uint64_t kMaxBodyBytes = uint64_t(1) << 30;

// Writes the program of the job in header. False with one sentence in strError when
// the job cannot become a program: bad values, or one pass with its copies larger
// than nMaxBodyBytes (the size of the first copy times their number), which is found
// by measuring the first copy before anything is written. A body longer than
// nHoldBytes is not held: the program writes it on demand (Program::fnBody, in blocks
// of Program::nBlockBytes) from the job, which must then stay as it is while the
// program is read; by default every body is held.
bool WriteProgram(const JobHeader& header, const JobOptions& options, const MachineProfile& profile,
                  Program& program, std::string& strError, uint64_t nMaxBodyBytes = kMaxBodyBytes,
                  uint64_t nHoldBytes = std::numeric_limits<uint64_t>::max());

// Appends v with at most three decimals and no trailing zeros ("12.5", "-0.125", "3").
void AppendNumber(std::string& out, double v);

}  // namespace dravikon
