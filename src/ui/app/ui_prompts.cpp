#include "ui/app/ui_prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "ui/app/save_filter.h"
#include "ui/params/dxf_output_dialog.h"
#include "ui/params/precision_dialog.h"

void UiPrompts::ShowMessage(const std::string& strText) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Message"), QString::fromStdString(strText), QMessageBox::Ok,
                    m_pParent);
    box.exec();
}

int UiPrompts::AskPrecision(int nStored) { return CPrecisionDlg::Ask(m_pParent, nStored); }

void UiPrompts::AskDxfOptions(bool& bAnnotations, bool& bText) { CDxfOutputDlg::Ask(m_pParent, bAnnotations, bText); }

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

bool UiPrompts::AskOpenPath(const std::string& strFilter, std::string& strPath) {
    const QStringList filters = QtNameFilters(strFilter);
    QFileDialog dialog(m_pParent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    strPath = dialog.selectedFiles().front().toStdString();
    return true;
}
