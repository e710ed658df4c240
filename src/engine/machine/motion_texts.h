// Entries of added text segment kMotionSegment: what the machine dialog says when it
// refuses motion that would not stop or would burn.
#pragma once

#include <string>

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"

enum class MotionEntry : int {
    kFrameNeedsLaserMode = 0,  // framing with the laser on, the controller at $32=0
    kMoveNeedsLaserMode = 1,   // a move with the light on, the controller at $32=0
};

inline const std::string& MotionText(MotionEntry e) { return IText(kMotionSegment, static_cast<int>(e)); }
