// The output run: builds the job pen list of a document from its drawing and the
// output choices, places it in millimetres about the anchor and mirrors it.
#pragma once

#include <functional>
#include <vector>

#include "engine/job/job_build.h"
#include "engine/job/picture.h"
#include "engine/params/record_extras.h"
#include "layout/job_blocks.h"

class CCorvexaDoc;
struct PenColor;
struct BlockGroupPair;
struct PenNode;

// The output choices of a run.
struct JobRunOptions {
    bool bEverything = true;     // output everything; false: the one entry below
    int nEntryGroup = -1;        // one entry: a group number, 0 for all groups; -1 none
    int nEntryPen = -1;          // one entry: a pen number (of the pen colour table); -1 none
    bool bIncludeGroups = true;  // bitmap, everything: the groups and imported pens too
    int nPathOrder = kOrderDrawn;
    bool bMirror = false;
};

// What the run reads besides the document: the drawing's pens, the pen colour table
// and the committed block-to-group pairs (held by the view while a document is shown).
struct JobSource {
    PenNode* pPens = nullptr;
    const std::vector<PenColor>* pPenColors = nullptr;
    const std::vector<BlockGroupPair>* pPairs = nullptr;
};

// Progress of a run: steps done of the total.
using JobProgress = std::function<void(int nDone, int nTotal)>;

enum class JobRunStatus {
    Done,     // the job is in doc.m_pPenList (null when empty), placed and mirrored
    Stopped,  // the stop flag was set: what the run built is freed, the list put back
};

// Sets the job extent of the document: a vector drawing's box (and its width and
// height as the box's right and bottom + 20), or the picture's (0, 0)-(width, height).
void SetJobExtent(CCorvexaDoc& doc, PenNode* pDrawing);

// The laser fields of the job in doc.m_pPenList: each pen's record (tagged while it was
// built, see TagJobPenRecord) gives its entry of doc.m_arrJobLaser, and the job header
// names the table (JobHeader.pExtension) only when some pen has a field set, so a job
// without laser fields reaches the link exactly as before.
void SetJobLaser(CCorvexaDoc& doc);
// The entry of a pen with the fields laser (unset fields as their defaults).
KS_PenLaser JobPenLaser(const LaserFields& laser);

// Runs the job. The document's pen list is set aside while the run builds the job in
// it; it is freed when the run completes (unless it is source.pPens, which stays the
// caller's) and put back when the run is stopped or throws (what the run built is
// freed). The job header's size and offsets are those of the placed job (0 for an
// empty one). The stop flag and the progress callback are used from the thread that
// runs the job.
JobRunStatus RunJob(CCorvexaDoc& doc, const JobSource& source, const JobRunOptions& options, StopFlag pStop = nullptr,
                    const JobProgress& progress = nullptr);
