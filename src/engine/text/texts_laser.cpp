// Added segment kLaserSegment of the interface-text table. Entries are added at the end;
// an entry keeps its number once released.
#include "engine/text/added_texts.h"
#include "engine/text/texts_laser.h"

namespace {

// Entry numbers are those of LaserText (texts_laser.h).
constexpr AddedText kLaserTexts[] = {
    {"Laser", "激光"},
    {"&Power:", "功率(&P):"},
    {"Mi&nimum power:", "最小功率(&N):"},
    {"%", "%"},
    {"P&asses:", "遍数(&A):"},
    {"Pass &depth:", "每遍下降(&D):"},
    {"mm", "毫米"},
    {"Air assist", "辅助吹气"},
    {"Constant power (M3)", "恒定功率"},
    {"Some laser settings (power, passes, air assist) could not be read; they are left at their defaults.",
     "部分激光设置(功率、遍数、辅助吹气)无法读取,已使用默认值。"},
};

}  // namespace

std::span<const AddedText> LaserTexts() { return kLaserTexts; }
