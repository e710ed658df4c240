// How the results of the parameter sheets reach the document: the commit on OK and
// the revert on Cancel of the whole-settings, import-settings and group-settings
// commands. The sheets edit the view's working records (and, for the pen sheet, the
// view's pen colour table); these functions move them between view and document.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/model/param_record.h"
#include "engine/model/pen_color.h"
#include "engine/params/record_extras.h"

class CCorvexaDoc;
class CViewModel;

// Copies the pen fields of src into dst: nBlockCount, fIncline, nSweep, nPrecision,
// fOutlineSpeed, fCarveSpeed, nMethod, nDepthMost, nDepthLeast, fRepair, bHitPoint,
// fHitTime, fHitRange (nNo, nSequence and fSpeed stay).
void CopyPenFields(ParamRecord& dst, const ParamRecord& src);

// OK of the pen sheet: for every pen of the view's pen colour table that has a record,
// the working record's pen fields go into the document's record. With bLimit (whole
// settings of a vector drawing) both depths of the working record are first limited
// as signed 16-bit words to 0..10000 and the compensation to -0.6..0.6. A vector
// drawing then writes what it changed (records and pen colours) to the parameter
// store at once (CCorvexaDoc::WriteChangesToStore).
void CommitPenSheet(CViewModel& view, bool bLimit);

// Before the pen sheet or the output of a vector drawing reads its records: the records and pen colours that
// other drawings wrote to the store since, and that this one has not changed, are
// taken into the document and the view (CCorvexaDoc::TakeChangesFromStore).
void TakeStoreChanges(CViewModel& view);

// Cancel of the pen sheet: the document's pen fields go back into the working records
// of the pens of the table, and the view's pen colour table becomes savedColors.
void RevertPenSheet(CViewModel& view, std::vector<PenColor> savedColors);

// OK of the group sheet: for groups 1..255 the block count of the working record goes
// into the document's record, and a record whose count is above 0 is copied whole;
// the view's committed pairs become the sheet's pairs.
void CommitGroupSheet(CViewModel& view, const std::vector<BlockGroupPair>& sheetPairs);

// Cancel of the group sheet: the document's records 1..255 go back into the working
// records. (The sheet's pairs are dropped; the next opening starts from the committed.)
void RevertGroupSheet(CViewModel& view);

// The records the view's "Apply material preset" goes to, and their kind: on a picture
// the groups of the blocks under the context point (the whole picture, record 0, when
// none is), on a drawing the pens with paths in the selection under the context point
// (CViewModel::PensInContextSelection; none when the point is in no selection).
std::vector<int> PresetTargets(CViewModel& view, bool* pPicture);

// After a preset was applied to the document's records targets: the view's working
// records follow, and a drawing writes what changed to the parameter store.
void CommitPresetTargets(CViewModel& view, const std::vector<int>& targets);
