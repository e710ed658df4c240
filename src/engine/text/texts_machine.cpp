// Added segment kMachineSegment of the interface-text table.
#include "engine/text/added_texts.h"

std::span<const AddedText> MachineTexts() { return {}; }
