// Added segment kOutputSegment of the interface-text table: the output dialog's job
// preview and running time, job-file messages and the copies preview's hint.
// Entry numbers are OutputText (engine/output/output_texts.h); %1, %2 are filled in.
#include "engine/text/added_texts.h"

namespace {

const AddedText kTexts[] = {
    {"The job file name \"%1\" is longer than %2 bytes; choose a shorter name.",
     "作业文件名“%1”超过 %2 字节，请选择较短的文件名。"},
    {"The job file path \"%1\" is longer than %2 bytes; choose a folder with a shorter path.",
     "作业文件路径“%1”超过 %2 字节，请选择路径较短的文件夹。"},
    {"The job file \"%1\" no longer exists; nothing was sent.", "作业文件“%1”已不存在，未发送任何内容。"},
    {"The job file \"%1\" is empty; nothing was sent.", "作业文件“%1”是空的，未发送任何内容。"},
    {"The job file \"%1\" is larger than %2 MiB; nothing was sent.", "作业文件“%1”大于 %2 MiB，未发送任何内容。"},
    {"The job file \"%1\" cannot be read; nothing was sent.", "无法读取作业文件“%1”，未发送任何内容。"},
    {"Job preview", "作业预览"},
    {"Lines", "行数"},
    {"Cut length (mm)", "切割长度(mm)"},
    {"Travel length (mm)", "空程长度(mm)"},
    {"Running time", "运行时间"},
    {"The machine link reports: %1", "机器连接报告：%1"},
    {"No running time: %1", "无法估算运行时间：%1"},
    {"The sheet width or height is 0: enter the sheet size to see the copies.",
     "幅面宽或高为 0：请输入幅面尺寸以查看各份拷贝。"},
};

}  // namespace

std::span<const AddedText> OutputTexts() { return kTexts; }
