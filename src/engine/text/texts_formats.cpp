// Added segment kFormatSegment of the interface-text table.
#include "engine/text/added_texts.h"

std::span<const AddedText> FormatTexts() { return {}; }
