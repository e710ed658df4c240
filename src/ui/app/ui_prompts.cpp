#include "ui/app/ui_prompts.h"

#include <QMessageBox>

#include "ui/params/dxf_output_dialog.h"
#include "ui/params/precision_dialog.h"

void UiPrompts::ShowMessage(const std::string& strText) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Message"), QString::fromStdString(strText), QMessageBox::Ok,
                    m_pParent);
    box.exec();
}

int UiPrompts::AskPrecision(int nStored) { return CPrecisionDlg::Ask(m_pParent, nStored); }

void UiPrompts::AskDxfOptions(bool& bAnnotations, bool& bText) { CDxfOutputDlg::Ask(m_pParent, bAnnotations, bText); }
