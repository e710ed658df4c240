// Added segment kWindowSegment of the interface-text table.
#include "engine/text/texts_window.h"

#include "engine/text/added_texts.h"

namespace {

// The language choices carry each language's own name in every language.
const AddedText kTexts[] = {
    {"More Windows...", "更多窗口..."},
    {"Select Window", "选择窗口"},
    {"&Language", "语言(&L)"},
    {"Simplified Chinese", "简体中文"},
    {"Traditional Chinese", "繁體中文"},
    {"English", "English"},
    {"Japanese", "日本語"},
    {"The new language takes effect the next time the program starts.", "新的语言将在下次启动程序时生效。"},
    {"&Fit to Window\tCtrl+0", "适合窗口(&F)\tCtrl+0"},
    {"Zoom %1%", "缩放 %1%"},
    {"File: %1", "文件: %1"},
    {"File: %1 (%2)", "文件: %1 (%2)"},
    {"the file does not exist", "文件不存在"},
    {"no permission", "没有访问权限"},
    {"it is a folder", "这是一个文件夹"},
    {"the file is empty", "文件为空"},
    {"the disk is full", "磁盘已满"},
    {"the disk is read-only", "磁盘为只读"},
    {"the file system does not accept this name", "文件系统不接受此文件名"},
    {"the folder does not exist", "文件夹不存在"},
    {"the name is too long", "文件名太长"},
    {"empty file!", "空文件!"},
    {"Cannot create the file!", "无法创建该文件!"},
    {"Out of memory!", "内存分配失败"},
    {"The language choice could not be saved.", "无法保存语言选择。"},
    {"Print Preview", "打印预览"},
    {"Prepares and runs jobs on laser engraving and cutting machines.", "为激光雕刻切割机准备并运行加工任务。"},
};
// kWindowTextCount, the last enumerator, equals the number of names before it, here 27. A text
// added without its name, or a name without its text, therefore stops the build; two rows swapped
// still compile and show the wrong wording.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == kWindowTextCount);

}  // namespace

// Callers index the span by WindowText. The four language rows follow the language index, so
// kTextLanguageChe1 plus index 2 is entry 5, "English"; keep them together and in that order.
std::span<const AddedText> WindowTexts() { return kTexts; }
