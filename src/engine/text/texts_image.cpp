// Added segment kImageSegment of the interface-text table. Entries are added at the end;
// an entry keeps its number once released.
#include "engine/text/added_texts.h"

namespace {

// Entry numbers are those of ImageText (engine/text/texts_image.h).
constexpr AddedText kImageTexts[] = {
    {"The line interval must be above 0 mm.", "行间距必须大于0毫米。"},
    {"The engraved width and height must be at least one line and at most 10000 mm.",
     "雕刻的宽度和高度必须至少为一行，且不超过10000毫米。"},
    {"At this size and line interval the picture would have more than 2147483648 pixels.",
     "在此尺寸和行间距下，图片将超过2147483648个像素。"},
    {"At this size and line interval the picture does not fit in the memory of this computer.",
     "在此尺寸和行间距下，图片超出本计算机的内存。"},
    {"The gamma must be above 0 and at most 100.", "伽马值必须大于0且不超过100。"},
    {"The halftone screen must have more than 0 cells per inch, each at least two lines wide.",
     "半色调网屏每英寸的网格数必须大于0，且每个网格至少两行宽。"},
    {"The power curve must be darkness:power pairs from 0 to 100 with rising darkness, such as 0:0,50:30,100:100.",
     "功率曲线必须是0到100之间、暗度递增的“暗度:功率”对，例如0:0,50:30,100:100。"},
    {"Brightness and contrast must lie between -100 and 100.", "亮度和对比度必须在-100到100之间。"},
    {"The threshold must lie between 0 and 255.", "阈值必须在0到255之间。"},
    {"There is no picture to engrave.", "没有可雕刻的图片。"},
    {"The overscan must be at least 0 mm and leave the rows inside the machine's travel.",
     "过扫描距离必须不小于0毫米，且各行须在机器行程之内。"},
    {"The scan offset must lie between -10 mm and 10 mm.", "扫描偏移必须在-10毫米到10毫米之间。"},
    {"The image mode must be threshold, grayscale, floyd, jarvis, stucki, atkinson, sierra, ordered or halftone.",
     "图像模式的名称无法识别。"},
    {"The value must be a number written with a point, such as 0.25.", "数值必须是用小数点书写的数字，例如0.25。"},
    {"The serial line carries about %1 bytes per second; this job needs %2 at its speed. The highest speed that fits is %3 mm/s.",
     "串行线路每秒约传送%1字节；此作业在其速度下需要%2字节。可行的最高速度为%3毫米/秒。"},
    {"The serial line carries about %1 bytes per second; this job needs at most %2.",
     "串行线路每秒约传送%1字节；此作业最多需要%2字节。"},
    {"Image", "图像"},
    {"Image mode:", "图像模式:"},
    {"As the picture (black and white)", "按原图(黑白)"},
    {"Threshold", "阈值"},
    {"Grey levels as power", "灰度作为功率"},
    {"Floyd-Steinberg dithering", "弗洛伊德-斯坦伯格抖动"},
    {"Jarvis-Judice-Ninke dithering", "贾维斯-朱迪斯-宁克抖动"},
    {"Stucki dithering", "斯图基抖动"},
    {"Atkinson dithering", "阿特金森抖动"},
    {"Sierra dithering", "谢拉抖动"},
    {"Ordered dithering (Bayer 8 x 8)", "有序抖动(拜耳8×8)"},
    {"Halftone screen", "半色调网屏"},
    {"Threshold level (0-255):", "阈值(0-255):"},
    {"Brightness (-100 to 100):", "亮度(-100到100):"},
    {"Contrast (-100 to 100):", "对比度(-100到100):"},
    {"Gamma:", "伽马:"},
    {"Power curve (darkness:power, percent):", "功率曲线(暗度:功率，百分比):"},
    {"Halftone cells per inch:", "半色调每英寸网格数:"},
    {"Halftone angle (degrees):", "半色调角度(度):"},
    {"Engraved width (mm):", "雕刻宽度(毫米):"},
    {"Engraved height (mm):", "雕刻高度(毫米):"},
    {"Line interval (mm, or lines per inch as 254lpi):", "行间距(毫米):"},
    {"Overscan (mm):", "过扫描(毫米):"},
    {"Scan offset of reverse lines (mm):", "反向行扫描偏移(毫米):"},
    {"Invert (a negative)", "反相(负片)"},
    {"Keep the aspect", "保持纵横比"},
    {"Group:", "组:"},
    {"Original", "原图"},
    {"Processed", "处理后"},
    {"Processed picture: %1 x %2 pixels, %3 x %4 mm", "处理后的图片: %1×%2像素，%3×%4毫米"},
};

}  // namespace

std::span<const AddedText> ImageTexts() { return kImageTexts; }
