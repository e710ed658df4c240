// Added segment kCheckSegment of the interface-text table. Entries are added at the end;
// an entry keeps its number once released.
#include "engine/text/texts_checks.h"

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"

namespace {

// Entry numbers are those of CheckText (engine/text/texts_checks.h).
constexpr AddedText kCheckTexts[] = {
    {"The parameter store %1 cannot be read (%2), so the default engraving parameters are used.",
     "无法读取参数库 %1(%2),因此使用默认的雕刻参数。"},
    {"Values beyond the limits of their fields were limited in the parameter store %1.", "参数库 %1 中超出范围的数值已被限制。"},
    {"it does not exist", "该文件不存在"},
    {"it is a folder, not a file", "它是文件夹,不是文件"},
    {"it is a link to a file that does not exist", "它是指向不存在文件的链接"},
    {"it is a link that leads round in a loop", "它是循环链接"},
    {"it is not a regular file", "它不是普通文件"},
    {"it may not be read or written", "没有读写权限"},
    {"it is larger than a parameter store can be", "文件大于参数库可能的大小"},
    {"it cannot be read", "无法读取"},
    {"it cannot be written", "无法写入"},
    {"The project is cut short: part of its parameters and blocks is missing. The picture was opened with what "
     "could be read; the missing part has its defaults.",
     "工程文件不完整:部分参数和区块缺失。已打开可读取的部分,缺失部分使用默认值。"},
    {"The project is cut short: its plot ends before its last pen is put away. The drawing was opened with what "
     "could be read; its engraving parameters come from the parameter store.",
     "工程文件不完整:图形数据在最后一支笔放下之前结束。已打开可读取的部分,雕刻参数取自参数库。"},
    {"Values beyond the limits of their fields were limited in the project.", "工程文件中超出范围的数值已被限制。"},
    {"The project is cut short before anything of it can be read.", "工程文件不完整,没有可读取的内容。"},
};

}  // namespace

std::span<const AddedText> CheckTexts() { return kCheckTexts; }

std::string CheckNote(int nText, const std::string& str1, const std::string& str2) {
    std::string s = IText(kCheckSegment, nText);
    for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"%2", &str2}, {"%1", &str1}}) {
        const size_t at = s.find(key);
        if (at != std::string::npos) s.replace(at, 2, *value);
    }
    return s;
}
