// Added segment kOutputSegment of the interface-text table.
#include "engine/text/added_texts.h"

std::span<const AddedText> OutputTexts() { return {}; }
