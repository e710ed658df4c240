// Added segment kSheetSegment of the interface-text table.
#include "engine/text/added_texts.h"

std::span<const AddedText> SheetTexts() { return {}; }
