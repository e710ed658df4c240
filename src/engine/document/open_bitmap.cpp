#include "engine/document/open_bitmap.h"

// Pictures are not read yet: every file goes on to the vector readers.
BitmapOpenResult TryOpenBitmap(CCorvexaDoc&, const std::string&, Prompts&) { return BitmapOpenResult::NotBitmap; }
