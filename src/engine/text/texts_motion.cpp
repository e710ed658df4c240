// Added segment kMotionSegment of the interface-text table. Entries are added at the end;
// an entry keeps its number once released.
#include "engine/text/added_texts.h"

namespace {

// Entry numbers are those of MotionEntry (engine/machine/motion_texts.h).
constexpr AddedText kMotionTexts[] = {
    {"Framing with the laser on needs laser mode, which the controller has turned off ($32=0): without it the laser "
     "burns while the head stands still and at every corner. Turn laser mode on by sending $32=1 to the controller, "
     "or frame with the laser off.",
     "开激光走边框需要激光模式，而控制器已关闭激光模式（$32=0）：否则机头静止时和每个拐角处激光都会灼烧。"
     "请向控制器发送 $32=1 打开激光模式，或关闭激光走边框。"},
    {"A move with the light on needs laser mode, which the controller has turned off ($32=0): without it the laser "
     "burns while the head stands still. Turn laser mode on by sending $32=1 to the controller, or move with the "
     "light off.",
     "开光移动需要激光模式，而控制器已关闭激光模式（$32=0）：否则机头静止时激光也会灼烧。"
     "请向控制器发送 $32=1 打开激光模式，或不开光移动。"},
};

}  // namespace

std::span<const AddedText> MotionTexts() { return kMotionTexts; }
