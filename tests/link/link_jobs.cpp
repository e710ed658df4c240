/*
 * Builds small pen lists, a profile and send parameters for the link's tests. The pen builders add
 * to the list behind the caller's head pointer, so calling both on one head gives a job with a
 * vector and a raster pen. The fixture has the profile written first and then hands its folder to
 * the service.
 */
#include "link/link_jobs.h"

#include <fstream>

#include "link/machine_profile.h"

PenNode* AddVectorPen(PenNode** ppHead) {
    PenNode* pen = MakePen(ppHead, 1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
    pen->nKind = 1;
    pen->fSpeedA = pen->fSpeedB = 10.0f;
    MakePath(pen, {{20, 5}, {25.5, 5}, {25.5, 8.25}});
    PathNode* dot = MakePath(pen, {{30, 2}});
    dot->bHitPoint = 1;
    pen->fHitTime = 250.0f;
    return pen;
}

PenNode* AddRasterPen(PenNode** ppHead) {
    PenNode* pen = AppendPen(ppHead, 2);
    pen->nKind = 2;
    pen->nDirection = 1;
    pen->fSpeedA = pen->fSpeedB = 50.0f;
    pen->nDepthMost = 100;
    pen->nDepthLeast = 20;
    PathNode* path = AppendPath(pen);
    struct Run { double x1, x2, y; uint16_t v1, v2; };
    // Fields are x1, x2, y, v1, v2: 10 to 30 is a ramp, 9 to 2 runs right to left, and 5 to 5 has
    // no length.
    const Run runs[] = {{1, 4, 0, 255, 255}, {6, 8, 0, 10, 30}, {8, 9, 0, 30, 25}, {9, 2, 0.5, 200, 200}, {5, 5, 1, 128, 128}};
    for (const Run& r : runs) {
        SegNode* s = AppendSeg(path, r.x1, r.y, r.x2, r.y);
        s->wWord2 = r.v1;
        s->wWord3 = r.v2;
    }
    return pen;
}

dravikon::MachineProfile TestProfile() { return dravikon::DefaultProfile(); }

void WriteTestProfile(const std::string& strDir, const std::string& strCom2, int nAnswerTimeoutMs) {
    dravikon::MachineProfile p = dravikon::DefaultProfile();
    p.arrDevices[1] = strCom2;
    p.nBaud = 1000000;
    p.nAnswerTimeoutMs = nAnswerTimeoutMs;
    p.nConnectTimeoutMs = 1000;
    // The file name is joined to strDir as it stands, so strDir must end in a slash. The temporary
    // stream closes the file before the function returns.
    std::ofstream(strDir + "machine.ini") << dravikon::FormatProfile(p);
}

LinkParams MakeParams(uint32_t nSource, uint32_t nImageLength, int nAnchor, bool bShortest) {
    LinkParams lp;
    std::memset(&lp, 0, sizeof lp);
    std::strcpy(lp.szCaller, "corvexa-test");
    lp.nSource = nSource;
    lp.nImageLength = nImageLength;
    lp.bShortestPath = bShortest ? 1 : 0;
    lp.nAnchor = static_cast<uint32_t>(nAnchor);
    lp.nReceiver = 7;
    lp.nMessage = KS_MSG_PROGRESS;
    return lp;
}
