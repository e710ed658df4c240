// Added segment kToolSegment of the interface-text table.
#include "engine/text/added_texts.h"

namespace {

constexpr AddedText kTexts[] = {
    // 0: Import plot refused: the next import's pen number would have no parameter record.
    {"No more plot files can be imported into this drawing: its pen numbers for imports are used up.",
     "此图形的导入笔号已用完，不能再导入绘图文件。"},
    // 1: the plot file chosen for an import does not read.
    {"The plot file could not be read; nothing was imported.", "无法读取该绘图文件，未导入任何内容。"},
};

}  // namespace

std::span<const AddedText> ToolTexts() { return kTexts; }
