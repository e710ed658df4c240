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
};

}  // namespace

std::span<const AddedText> PortTexts() { return kPortTexts; }
