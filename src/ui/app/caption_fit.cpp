#include "ui/app/caption_fit.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int kTitleBarAllowance = 160;  // pixels: icon, buttons and margins of a title bar

}  // namespace

void FitCaption(QWidget& dialog) {
    QFont font = dialog.font();
    font.setBold(true);  // title bars draw their caption bold
    const int nWidth = QFontMetrics(font).horizontalAdvance(dialog.windowTitle()) + kTitleBarAllowance;
    dialog.setMinimumWidth(std::max(dialog.minimumWidth(), nWidth));
}
