#include "ui/app/ui_prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QStringList>

#include "engine/text/added_texts.h"
#include "engine/text/file_reason.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_presets.h"
#include "engine/text/texts_window.h"
#include "ui/app/save_filter.h"
#include "ui/params/dxf_output_dlg.h"
#include "ui/params/precision_dlg.h"

namespace {

constexpr int kCaptionAllowance = 180;  // pixels beside a caption: icon and title buttons
constexpr int kMinBoxWidth = 300;       // pixels

// The message box: text, an optional line below it, OK; never narrower than its caption.
void ShowBox(QWidget* pParent, const QString& strText, const QString& strDetail) {
    const QString strCaption = QStringLiteral("Message");
    QMessageBox box(QMessageBox::NoIcon, strCaption, strText, QMessageBox::Ok, pParent);
    if (!strDetail.isEmpty()) box.setInformativeText(strDetail);
    const int nWidth = std::max(kMinBoxWidth, box.fontMetrics().horizontalAdvance(strCaption) + kCaptionAllowance);
    if (auto* pGrid = qobject_cast<QGridLayout*>(box.layout()))
        pGrid->addItem(new QSpacerItem(nWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), pGrid->rowCount(), 0, 1,
                       pGrid->columnCount());
    box.exec();
}

// The extension of a save filter entry ("CARVE (*.carve)" gives "carve").
QString FilterSuffix(const QString& strFilter) {
    const int n = static_cast<int>(strFilter.indexOf(QStringLiteral("*.")));
    if (n < 0) return QString();
    QString s = strFilter.mid(n + 2);
    const int nEnd = static_cast<int>(s.indexOf(QRegularExpression(QStringLiteral("[ ;)]"))));
    return nEnd < 0 ? s : s.left(nEnd);
}

}  // namespace

QWidget* UiPrompts::DialogParent() const { return m_pParent != nullptr && m_pParent->isVisible() ? m_pParent : nullptr; }

void UiPrompts::ShowMessage(const std::string& strText) { ShowBox(DialogParent(), QString::fromStdString(strText), QString()); }

void UiPrompts::ShowFileMessage(const std::string& strText, const std::string& strFile, const std::string& strReason) {
    QString strLine;
    if (!strFile.empty()) {
        strLine = strReason.empty()
                      ? QString::fromStdString(IText(kWindowSegment, kTextFileLine)).arg(QString::fromStdString(strFile))
                      : QString::fromStdString(IText(kWindowSegment, kTextFileLineReason))
                            .arg(QString::fromStdString(strFile), QString::fromStdString(strReason));
    }
    ShowBox(DialogParent(), QString::fromStdString(strText), strLine);
}

SaveChoice UiPrompts::AskSaveChanges(const std::string& strQuestion) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Message"), QString::fromStdString(strQuestion),
                    QMessageBox::NoButton, DialogParent());
    box.setObjectName(QStringLiteral("saveChangesBox"));
    const auto button = [&box](int nText, QMessageBox::ButtonRole role, const char* pszName) {
        QPushButton* pButton = box.addButton(QString::fromStdString(IText(kPresetSegment, nText)), role);
        pButton->setObjectName(QString::fromLatin1(pszName));
        pButton->setAccessibleName(pButton->text());
        return pButton;
    };
    QPushButton* pSave = button(kTextSaveButton, QMessageBox::AcceptRole, "saveButton");
    QPushButton* pDiscard = button(kTextDiscardButton, QMessageBox::DestructiveRole, "discardButton");
    QPushButton* pCancel = button(kTextCancelButton, QMessageBox::RejectRole, "cancelButton");
    box.setDefaultButton(pSave);
    box.setEscapeButton(pCancel);
    box.exec();
    if (box.clickedButton() == pSave) return SaveChoice::kSave;
    if (box.clickedButton() == pDiscard) return SaveChoice::kDiscard;
    return SaveChoice::kCancel;
}

bool UiPrompts::AskYesNo(const std::string& strQuestion) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Message"), QString::fromStdString(strQuestion),
                    QMessageBox::Yes | QMessageBox::No, DialogParent());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int UiPrompts::AskPrecision(int nStored) { return CPrecisionDlg::Ask(DialogParent(), nStored); }

bool UiPrompts::AskDxfOptions(bool& bAnnotations, bool& bText) { return CDxfOutputDlg::Ask(DialogParent(), bAnnotations, bText); }

bool UiPrompts::AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) {
    const QStringList filters = QtNameFilters(strFilter);
    QFileDialog dialog(DialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.setDefaultSuffix(FilterSuffix(filters.front()));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& strChosen) { dialog.setDefaultSuffix(FilterSuffix(strChosen)); });
    }
    if (!strPath.empty()) {
        const QFileInfo start(QString::fromStdString(strPath));
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    strPath = dialog.selectedFiles().front().toStdString();
    nFilterIndex = filters.isEmpty() ? 0 : static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (nFilterIndex < 0) nFilterIndex = 0;
    return true;
}

bool UiPrompts::AskOpenPath(const std::string& strFilter, std::string& strPath) {
    const QStringList filters = QtNameFilters(strFilter);
    QFileDialog dialog(DialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!strPath.empty()) {
        const QFileInfo start(QString::fromStdString(strPath));
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    strPath = dialog.selectedFiles().front().toStdString();
    return true;
}

void FileMessagePrompts::ShowMessage(const std::string& strText) {
    std::string strReason = OpenFailureReason(m_strPath);
    // "The file does not exist!" needs no reason saying the same.
    if (strText == IText(kMessageSegment, kMsgFileMissing) && strReason == IText(kWindowSegment, kTextReasonMissing)) strReason.clear();
    m_inner.ShowFileMessage(strText, QFileInfo(QString::fromStdString(m_strPath)).fileName().toStdString(), strReason);
}
