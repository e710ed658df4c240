// Job pens: their fields from a parameter record, and the job ring ordered by
// engraving sequence.
#pragma once

#include <cstdint>

struct PenNode;
struct ParamRecord;

// Metres per minute as millimetres per second (x 100 x 1/6).
float MetresPerMinuteToMmPerSecond(float fMetresPerMinute);

// Fills the job fields of a bitmap job pen (whole picture or group) from rec: number
// and sequence of the record, kind by method (4, 5 -> 2; 1 -> 1; 3 and others -> 0),
// direction, speed, depths and hit time.
void FillBitmapPenFields(PenNode* pPen, const ParamRecord& rec);

// Fills the job fields of a pen made from vector pen nPen: kind 1 with the outline
// speed, or kind 2 with the sweep speed.
void FillVectorPenFields(PenNode* pPen, const ParamRecord& rec, uint16_t nPen, uint32_t nSequence, bool bSweep);

// While a job is built, each job pen carries the number of the record it was made
// from in its output-engine word nReserved (as record + 1); the run takes it out
// again (giving -1 for a pen without one) and leaves the word 0.
void TagJobPenRecord(PenNode* pPen, int nRecord);
int TakeJobPenRecord(PenNode* pPen);
// Takes the ring pFirst..(its ring) out as one piece and inserts it into *ppJob so that
// sequences ascend: after the last pen whose sequence is not greater than the
// sequence of pFirst, or as the new head when every pen has a greater one. Pens of
// equal sequence keep the order they were inserted in.
void StackPens(PenNode** ppJob, PenNode* pFirst);

// Appends the ring pRing at the tail of *ppJob.
void AppendPenRing(PenNode** ppJob, PenNode* pRing);

// Takes pPen out of *ppList and frees it with its paths.
void FreeOnePen(PenNode** ppList, PenNode* pPen);
