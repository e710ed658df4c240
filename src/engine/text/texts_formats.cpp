// Added segment kFormatSegment of the interface-text table.
#include "engine/text/added_texts.h"

namespace {

// Entry numbers are those of SvgProblem (engine/formats/svg_reader.h).
constexpr AddedText kFormatTexts[] = {
    {"The SVG file cannot be read.", "无法读取SVG文件。"},
    {"The SVG file is larger than 256 MB.", "SVG文件大于256 MB。"},
    {"The compressed SVG file inflates to more than 256 MB.", "压缩的SVG文件解压后大于256 MB。"},
    {"The compressed SVG file is damaged or cut short.", "压缩的SVG文件已损坏或不完整。"},
    {"The SVG file is not written in UTF-8.", "SVG文件不是UTF-8编码。"},
    {"The XML of the SVG file is not well formed:", "SVG文件的XML格式不正确:"},
    {"The file's root element is not <svg>.", "文件的根元素不是<svg>。"},
    {"The width, height or viewBox of the SVG file give no drawing size.", "SVG文件的宽度、高度或viewBox无法确定图形尺寸。"},
    {"The SVG file nests its elements too deeply.", "SVG文件的元素嵌套过深。"},
    {"An element of the SVG file refers to itself.", "SVG文件中有元素引用了自身。"},
    {"The SVG file chains its references too deeply.", "SVG文件的引用层次过深。"},
    {"The SVG library cannot draw the file.", "SVG库无法绘制该文件。"},
    {"The SVG drawing has more than 16 million points.", "SVG图形的点数超过1600万。"},
};

}  // namespace

// The span views the array itself, which has static storage, so it stays valid for the whole run
// and nothing is copied. A text is found by position alone: SvgProblem value 0 gives the text for
// an unreadable file, value 6 the one about the root element. Inserting or reordering a row shifts
// the later ones, so the enum must change with it.
std::span<const AddedText> FormatTexts() { return kFormatTexts; }
