#include "ui/app/ui_prompts.h"

#include <QMessageBox>

void UiPrompts::ShowMessage(const std::string& strText) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Message"), QString::fromStdString(strText), QMessageBox::Ok,
                    m_pParent);
    box.exec();
}

// Until the import-precision dialog is part of the program, the stored value answers.
int UiPrompts::AskPrecision(int nStored) { return nStored; }

// Until the DXF output dialog is part of the program, the stored switches answer.
void UiPrompts::AskDxfOptions(bool&, bool&) {}
