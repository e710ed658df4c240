#include "ui/app/ui_prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "ui/app/save_filter.h"

void UiPrompts::ShowMessage(const std::string& strText) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Message"), QString::fromStdString(strText), QMessageBox::Ok,
                    m_pParent);
    box.exec();
}

// Until the import-precision dialog is part of the program, the stored value answers.
int UiPrompts::AskPrecision(int nStored) { return nStored; }

// Until the DXF output dialog is part of the program, the stored switches answer.
void UiPrompts::AskDxfOptions(bool&, bool&) {}

bool UiPrompts::AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) {
    const QStringList filters = QtNameFilters(strFilter);
    QFileDialog dialog(m_pParent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    strPath = dialog.selectedFiles().front().toStdString();
    nFilterIndex = filters.isEmpty() ? 0 : static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (nFilterIndex < 0) nFilterIndex = 0;
    return true;
}
