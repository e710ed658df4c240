// Added segment kPortSegment of the interface-text table. Entries are added at the end;
// an entry keeps its number once released.
#include "engine/text/added_texts.h"

namespace {

// Entry numbers are those of PortText (engine/machine/port_texts.h).
constexpr AddedText kPortTexts[] = {
    {"simulated controller", "模拟控制器"},
    {"not present", "未连接"},
    {"network", "网络"},
    {"The port could not be chosen: %1", "无法选择该端口:%1"},
    {"%1 now opens %2.", "%1 现在打开 %2。"},
    {"Controller", "控制器"},
    {"%1 %2, buffer %3 bytes", "%1 %2,缓冲区 %3 字节"},
    {"%1 1.1 (not recognised), buffer %2 bytes", "%1 1.1(未识别),缓冲区 %2 字节"},
    {"Machine", "机器"},
    {"Default machine", "默认机器"},
    {"%1 (%2)", "%1(%2)"},
    {"Every COM entry belongs to a named machine in machine.ini, so the default machine has no port; "
     "give one COM entry no machine section.",
     "machine.ini 中每个 COM 端口都属于一台命名的机器,默认机器没有端口;请让一个 COM 端口不属于任何机器段。"},
    {"The controller on %1 burns at full power at S%2 ($30=%2), but the machine's MaxPower is %3. Set MaxPower=%2 "
     "in machine.ini, so that the job's powers are the ones it asks for? (If the controller's $30 is the wrong one, "
     "answer No and send $30=%3 to it.)",
     "%1 上的控制器在功率值 %2 时以全功率出光($30=%2),但机器的 MaxPower 为 %3。是否在 machine.ini 中设置 MaxPower=%2,"
     "使作业的功率与设定一致?(若控制器的 $30 有误,请选“否”并向其发送 $30=%3。)"},
    {"MaxPower is now %1 for the machine on %2; output the job again.", "MaxPower 现在为 %1(%2 上的机器);请重新输出作业。"},
    {"MaxPower could not be written: %1", "无法写入 MaxPower:%1"},
    {"$30=%1, MaxPower %2: laser work refused", "$30=%1,MaxPower %2:拒绝出光操作"},
};

}  // namespace

std::span<const AddedText> PortTexts() { return kPortTexts; }
