// Dialogs wide enough for the window manager to show their whole caption.
#pragma once

class QWidget;

// Raises the dialog's minimum width to its caption's width plus room for the title
// bar's icon and buttons.
void FitCaption(QWidget& dialog);
