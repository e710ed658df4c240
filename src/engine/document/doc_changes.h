// Unsaved work: whether a document changed since it was opened or saved, the mark its
// title shows, and the question asked before a changed document closes.
//
// A change is anything a save would keep differently: the drawing (blocks, groups,
// moves, rotations, imports — the view's pen list and blocks), the pen colour table
// and the committed records (sheet commits). The state is compared whole, so an edit
// undone counts as no change.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/document/prompts.h"
#include "engine/document/save_document.h"

class CCorvexaDoc;

// A fingerprint (a 64-bit FNV-style hash) of what saving doc with src would keep. A document
// whose records follow the parameter store leaves out the records and the colours and
// names of pens 1..8 (they change when another drawing commits; its own commits count
// through CCorvexaDoc::StoreWrites()).
uint64_t SavedStateOf(const CCorvexaDoc& doc, const SaveSource& src);

// The state of one document window as last saved (or opened).
class CDocChanges {
public:
    void MarkSaved(const CCorvexaDoc& doc, const SaveSource& src) { m_nSaved = SavedStateOf(doc, src); }
    bool IsModified(const CCorvexaDoc& doc, const SaveSource& src) const { return SavedStateOf(doc, src) != m_nSaved; }

private:
    uint64_t m_nSaved = 0;
};

// The title a window shows: strTitle, followed by "*" while bModified.
std::string MarkedTitle(const std::string& strTitle, bool bModified);

// Whether a document may close. Unchanged: yes. Changed: the question (segment 32
// entry 1, %1 = strName) with Save, Discard and Cancel; Save runs save and closes
// only when it saved (a cancelled or failed save keeps the document open); Discard
// closes; Cancel keeps it open.
bool ConfirmClose(bool bModified, const std::string& strName, Prompts& prompts, const std::function<bool()>& save);
