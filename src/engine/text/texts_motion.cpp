// Added segment kMotionSegment of the interface-text table. Entries are added at the end;
// an entry keeps its number once released.
#include "engine/text/added_texts.h"

std::span<const AddedText> MotionTexts() { return {}; }
