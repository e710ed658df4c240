#include "engine/text/added_texts.h"

std::span<const AddedText> AddedTexts(int nSegment) {
    switch (nSegment) {
        case kWindowSegment: return WindowTexts();
        case kMachineSegment: return MachineTexts();
        case kOutputSegment: return OutputTexts();
        case kToolSegment: return ToolTexts();
        case kSheetSegment: return SheetTexts();
        case kFormatSegment: return FormatTexts();
        case kLaserSegment: return LaserTexts();
        case kImageSegment: return ImageTexts();
        case kPresetSegment: return PresetTexts();
        case kRunSegment: return RunTexts();
        case kMotionSegment: return MotionTexts();
        case kPortSegment: return PortTexts();
        case kCheckSegment: return CheckTexts();
        case kWelcomeSegment: return WelcomeTexts();
        default: return {};
    }
}
