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
    {"A preset needs a name.", "预设需要一个名称。"},
    {"A preset name has at most 100 characters.", "预设名称最多100个字符。"},
    {"A preset name cannot contain \"/\".", "预设名称不能包含“/”。"},
    {"A preset name must be UTF-8 text without control characters.", "预设名称必须是不含控制字符的UTF-8文本。"},
    {"A preset named \"%1\" already exists.", "已有名为“%1”的预设。"},
    {"There is no preset named \"%1\".", "没有名为“%1”的预设。"},
    {"The preset file %1 cannot be read (%2); no preset was taken from it. It is kept as %3 when the library is saved.", "无法读取预设文件%1(%2);未从中读取任何预设。保存预设库时,它将保留为%3。"},
    {"Preset %1 was skipped: %2. It stays in the file.", "已跳过预设%1:%2。它仍保留在文件中。"},
    {"Preset \"%1\": the field \"%2\" was skipped: %3. It stays in the file.", "预设“%1”:已跳过字段“%2”:%3。它仍保留在文件中。"},
    {"%1 presets beyond the first 10000 were not read; they stay in the file.", "超出前10000个的%1个预设未被读取;它们仍保留在文件中。"},
    {"it is not a field of the parameters", "它不是参数字段"},
    {"its value is not a number", "其值不是数字"},
    {"its value is outside the field's range", "其值超出字段范围"},
    {"the method is not one of these records", "该加工方式不适用于这些记录"},
    {"it has no valid name", "它没有有效的名称"},
    {"an earlier preset has its name", "前面的预设已使用该名称"},
    {"it is not an object with a name and fields", "它不是包含名称和字段的对象"},
    {"The field \"%1\" was not applied: %2.", "字段“%1”未应用:%2。"},
    {"The value of \"%1\" was limited to the field's range.", "“%1”的值已限制在字段范围内。"},
    {"Material presets", "材料预设"},
    {"Presets...", "预设..."},
    {"Save current as preset...", "将当前参数存为预设..."},
    {"Apply to selected", "应用到所选"},
    {"Rename...", "重命名..."},
    {"Delete", "删除"},
    {"Export...", "导出..."},
    {"Import...", "导入..."},
    {"Close", "关闭"},
    {"Preset name:", "预设名称:"},
    {"Apply material preset...", "应用材料预设..."},
    {"Presets", "预设"},
    {"Choose a preset in the list first.", "请先在列表中选择一个预设。"},
    {"The preset file %1 cannot be written.", "无法写入预设文件%1。"},
    {"Material test card", "材料测试卡"},
    {"Material &test card...", "材料测试卡(&T)..."},
    {"Powers in % (first:last:step):", "功率 %(起始:结束:步长):"},
    {"Speeds in mm/s (first:last:step):", "速度 毫米/秒(起始:结束:步长):"},
    {"Square side (mm):", "方块边长(mm):"},
    {"Gap (mm):", "间距(mm):"},
    {"Fill the squares (otherwise their outlines)", "填充方块(否则只切轮廓)"},
    {"%1 needs a number.", "%1需要一个数字。"},
};

}  // namespace

std::span<const AddedText> PresetTexts() { return kPresetTexts; }
