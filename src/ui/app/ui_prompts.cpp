#include "ui/app/ui_prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <algorithm>

void UiPrompts::ShowMessage(const std::string& strText) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Message"), QString::fromStdString(strText), QMessageBox::Ok,
                    m_pParent);
    box.exec();
}

// Until the import-precision dialog is part of the program, the stored value answers.
int UiPrompts::AskPrecision(int nStored) { return nStored; }

// Until the DXF output dialog is part of the program, the stored switches answer.
void UiPrompts::AskDxfOptions(bool&, bool&) {}

// Turns "Name|pattern|Name|pattern||" into Qt's name filters ("Name" as it stands:
// it already shows its pattern).
QStringList UiNameFilters(const std::string& strFilter) {
    const QStringList parts = QString::fromStdString(strFilter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString strName = parts[i];
        if (!strName.contains(QLatin1Char('('))) strName += QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        filters << strName;
    }
    return filters;
}

bool UiPrompts::AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) {
    QFileDialog dialog(m_pParent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString());
    const QStringList filters = UiNameFilters(strFilter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    strPath = dialog.selectedFiles().front().toStdString();
    nFilterIndex = filters.isEmpty() ? 0 : std::max<int>(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return true;
}
