// Added segment kSheetSegment of the interface-text table.
#include "engine/text/added_texts.h"

namespace {

// The buttons that close the parameter sheets and the description of the page-3 picture.
constexpr AddedText kTexts[] = {
    {"OK", "确定"},
    {"Cancel", "取消"},
    {"Least depth at the top, most depth at the bottom, incline: how far the wall leans in", "最浅深度在顶部，最深深度在底部，斜度：侧壁向内倾斜的距离"},
};

}  // namespace

std::span<const AddedText> SheetTexts() { return kTexts; }
