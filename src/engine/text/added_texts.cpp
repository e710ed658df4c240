#include "engine/text/added_texts.h"

std::span<const AddedText> AddedTexts(int nSegment) {
    switch (nSegment) {
        case kWindowSegment: return WindowTexts();
        case kMachineSegment: return MachineTexts();
        case kOutputSegment: return OutputTexts();
        case kToolSegment: return ToolTexts();
        case kSheetSegment: return SheetTexts();
        case kFormatSegment: return FormatTexts();
        default: return {};
    }
}
