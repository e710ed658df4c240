// Added segment kRunSegment of the interface-text table. Entries are added at the end;
// an entry keeps its number once released.
#include "engine/text/added_texts.h"

namespace {

// Entry numbers are those of RunText (engine/output/output_texts.h).
constexpr AddedText kRunTexts[] = {
    {"Start from", "起点"},
    {"Its place in the work area", "工作区域中的位置"},
    {"The current position", "当前位置"},
    {"The user origin", "用户原点"},
    {"On the machine: X %1 to %2, Y %3 to %4 mm. Work area: X %5 to %6, Y %7 to %8 mm.",
     "在机器上:X %1 至 %2,Y %3 至 %4 毫米。工作区域:X %5 至 %6,Y %7 至 %8 毫米。"},
    {"From the head's position: X %1 to %2, Y %3 to %4 mm. Work area: X %5 to %6, Y %7 to %8 mm.",
     "相对于激光头位置:X %1 至 %2,Y %3 至 %4 毫米。工作区域:X %5 至 %6,Y %7 至 %8 毫米。"},
    {"On the machine: X %1 to %2, Y %3 to %4 mm. machine.ini gives no work area: not checked.",
     "在机器上:X %1 至 %2,Y %3 至 %4 毫米。machine.ini 未给出工作区域:不作检查。"},
    {"The job does not fit the work area: it would be refused.", "作业超出工作区域:将被拒绝。"},
    {"Pause", "暂停"},
    {"Resume", "继续"},
    {"Stop", "停止"},
    {"Paused", "已暂停"},
    {"A job is running on COM%1. Stop it and close?", "COM%1 上正在运行作业。停止并关闭吗?"},
    {"Set user origin here", "设当前位置为用户原点"},
    {"Feed: %1 %", "速度:%1 %"},
    {"Laser power: %1 %", "激光功率:%1 %"},
    {"Feed override %1", "速度倍率 %1"},
    {"Laser power override %1", "激光功率倍率 %1"},
    {"The controller keeps overrides within 10 to 200 %.", "控制器将倍率限制在 10 至 200 % 之间。"},
    {"Resume from line %1", "从第 %1 行继续"},
    {"Line %1 of %2, %3 %, %4 elapsed, %5 left", "第 %1 行,共 %2 行,%3 %,已用 %4,剩余 %5"},
};

}  // namespace

std::span<const AddedText> RunTexts() { return kRunTexts; }
