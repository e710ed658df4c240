// Save and Save As: bitmap documents as bitmap projects, vector documents as vector
// projects or exported plot files. Every file is written whole into a temporary file
// beside the target and only then renamed over it, so a failed save keeps the old file.
#pragma once

#include <string>
#include <vector>

#include "engine/model/pen_color.h"

class CCorvexaDoc;
class Prompts;
struct PenNode;

// What the view holds once it has taken the vector data over from the document.
struct SaveSource {
    const PenNode* pPenList = nullptr;                    // the drawing's pen list
    const std::vector<PenColor>* pPenColors = nullptr;    // pen colour table (null: none)
    const std::vector<BlockGroupPair>* pPairs = nullptr;  // committed block-group pairs (null: none)
};

// The document's own data, for a document no view has taken over (the command line).
SaveSource DocumentSaveSource(const CCorvexaDoc& doc);

enum class SaveType {
    Project,  // ".carve" project of either kind
    Plot,     // plain plot file (vector documents)
};

// Save is enabled while the document holds a drawing; Save As always is.
bool CanSave(const CCorvexaDoc& doc);

// The save dialog's filter for the document's kind ("" for an empty document).
std::string SaveFilter(const CCorvexaDoc& doc);

// Writes the document as type at strPath. A plot export asks the target precision
// (a precision of 0 or less cancels). Failures show their message and return false.
bool SaveDocumentTo(const CCorvexaDoc& doc, const SaveSource& src, const std::string& strPath, SaveType type,
                    Prompts& prompts);

// The path the save dialog starts from: the document's folder and name with the
// project extension ("" for a document not read from a file).
std::string SuggestedSavePath(const CCorvexaDoc& doc);

// strPath with the extension of save type type appended when its file name has none.
std::string WithSaveExtension(const std::string& strPath, SaveType type);

// The Save / Save As command: asks for the file and its type (starting from the
// suggested path), gives a name without an extension the chosen type's, then writes
// it. On an empty document the dialog is shown with an empty filter and nothing is
// written. False when cancelled or failed; on success pSavedPath (when given) gets
// the path written. The document itself is not changed: its window takes the new
// path and title.
bool OnFileSave(const CCorvexaDoc& doc, const SaveSource& src, Prompts& prompts, std::string* pSavedPath = nullptr);
