// Added segment kPresetSegment of the interface-text table. Entries are added at the end;
// an entry keeps its number once released (names in texts_presets.h).
#include "engine/text/added_texts.h"

namespace {

constexpr AddedText kPresetTexts[] = {
    {"The parameters saved in this project cannot be read (its trailer does not add up); the drawing opens with "
     "the stored parameters.",
     "无法读取此项目中保存的参数(文件尾部数据不一致);图形将以已存储的参数打开。"},
    {"Save changes to %1?", "是否保存对%1的修改?"},
    {"Save", "保存"},
    {"Discard", "不保存"},
    {"Cancel", "取消"},
};

}  // namespace

std::span<const AddedText> PresetTexts() { return kPresetTexts; }
