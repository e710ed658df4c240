// The bitmap branch of opening a file: Windows bitmaps, bitmap projects and other
// picture formats the platform can decode.
#pragma once

#include <cstdint>
#include <string>

struct ParamRecord;

class CCorvexaDoc;
class Prompts;

enum class BitmapOpenResult {
    NotBitmap,  // not a picture: the opener goes on with the other readers
    Opened,     // the document is now a bitmap document
    Failed,     // a picture that cannot be used; the message has been shown
};

// Tries strPath as a picture (or bitmap project) into the empty document doc.
BitmapOpenResult TryOpenBitmap(CCorvexaDoc& doc, const std::string& strPath, Prompts& prompts);

// The records a picture opened without project data gets: all 457 records, for a
// picture of nPpmX pixels per metre across (nSequence is kept).
void SetBitmapDefaultParams(ParamRecord* pParams, uint32_t nPpmX);
