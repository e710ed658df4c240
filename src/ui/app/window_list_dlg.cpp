/*
 * Shows the given titles in a list and closes with accept on OK or a double click, and with reject
 * on Cancel. The choice is not stored on closing: Chosen reads the list's current row whenever it
 * is asked. A caller therefore checks the dialog's result as well, because the row also moves when
 * the user clicks an entry and then cancels.
 */
#include "ui/app/window_list_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_window.h"
#include "ui/app/caption_fit.h"

namespace {

QString Text(int nSegment, int nEntry) { return QString::fromStdString(IText(nSegment, nEntry)); }

}  // namespace

CWindowListDlg::CWindowListDlg(const QStringList& titles, int nCurrent, QWidget* pParent) : QDialog(pParent) {
    const QString strCaption = Text(kWindowSegment, kTextSelectWindow);
    setWindowTitle(strCaption);
    m_pList = new QListWidget(this);
    m_pList->addItems(titles);
    m_pList->setAccessibleName(strCaption);
    // An index outside the titles, such as -1 for no current window, is passed over instead of
    // being given to the list.
    if (nCurrent >= 0 && nCurrent < titles.size()) m_pList->setCurrentRow(nCurrent);
    // A widest title of 400 pixels gives 440; one of 200 gives 240, so the floor of 320 applies.
    m_pList->setMinimumWidth(std::max(320, m_pList->sizeHintForColumn(0) + 40));
    auto* pButtons = new QDialogButtonBox(this);
    QPushButton* pOk = pButtons->addButton(Text(kSheetSizeSegment, kSheetSizeOk), QDialogButtonBox::AcceptRole);
    QPushButton* pCancel = pButtons->addButton(Text(kSheetSizeSegment, kSheetSizeCancel), QDialogButtonBox::RejectRole);
    pOk->setAccessibleName(pOk->text());
    pCancel->setAccessibleName(pCancel->text());
    pOk->setDefault(true);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList);
    pLayout->addWidget(pButtons);
    FitCaption(*this);
}

int CWindowListDlg::Chosen() const { return m_pList->currentRow(); }
