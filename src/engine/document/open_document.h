// Opening any file into a document.
#pragma once

#include <string>

class CCorvexaDoc;
class Prompts;

// Opens strPath into the empty document doc, asking through prompts; on failure the
// message has been shown and doc is left empty (kind 0).
bool OpenDocumentFile(CCorvexaDoc& doc, const std::string& strPath, Prompts& prompts);
