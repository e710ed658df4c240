// Added segment kWindowSegment of the interface-text table.
#include "engine/text/added_texts.h"

std::span<const AddedText> WindowTexts() { return {}; }
