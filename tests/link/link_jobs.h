// Small jobs for the link's tests: pen lists in job millimetres with a header.
#pragma once

#include <cstring>
#include <string>

#include "layout/dravikon.h"
#include "link/machine_profile.h"
#include "link/program.h"
#include "support/builders.h"

// A header for the job in pens, sent to port nPort.
inline JobHeader MakeHeader(PenNode* pPens, int nPort = 1) {
    JobHeader h;
    std::memset(&h, 0, sizeof h);
    h.nPort = static_cast<uint32_t>(nPort);
    h.nRows = h.nColumns = 1;
    h.pFirstPen = pPens;
    return h;
}

// A vector pen: a closed 10 mm square, an open polyline and a hit point.
PenNode* AddVectorPen(PenNode** ppHead);
// A raster pen: three scan lines with a constant run, a ramp and a one-pixel run.
PenNode* AddRasterPen(PenNode** ppHead);

// A profile for tests: defaults with COMn mapped as given.
dravikon::MachineProfile TestProfile();

// Writes machine.ini into dir with COM1 = sim and COM2 = strCom2, fast line and short timeouts.
void WriteTestProfile(const std::string& strDir, const std::string& strCom2, int nAnswerTimeoutMs = 1500);

// LinkParams for a job from the header (source 0) or a job-file image (source 1).
LinkParams MakeParams(uint32_t nSource, uint32_t nImageLength = 0, int nAnchor = 1, bool bShortest = false);
