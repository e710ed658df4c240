#include "ui/params/sheet_frame.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/text/texts_builtin.h"
#include "ui/params/sheet_widgets.h"

QTabWidget* BuildSheetFrame(QDialog* pSheet) {
    auto* pTabs = new QTabWidget(pSheet);
    pTabs->setObjectName(QStringLiteral("tabs"));
    pTabs->setUsesScrollButtons(false);  // every page title stays readable
    pTabs->tabBar()->setElideMode(Qt::ElideNone);
    auto* pButtons = new QDialogButtonBox(pSheet);
    QPushButton* pOk = pButtons->addButton(SheetText(kPrecisionSegment, kPrecisionOk), QDialogButtonBox::AcceptRole);
    pOk->setObjectName(QStringLiteral("buttonOk"));
    pOk->setDefault(true);
    QPushButton* pCancel = pButtons->addButton(SheetText(kDestinationSegment, kDestinationCancel), QDialogButtonBox::RejectRole);
    pCancel->setObjectName(QStringLiteral("buttonCancel"));
    QObject::connect(pButtons, &QDialogButtonBox::accepted, pSheet, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, pSheet, &QDialog::reject);
    auto* pLayout = new QVBoxLayout(pSheet);
    pLayout->addWidget(pTabs);
    pLayout->addWidget(pButtons);
    return pTabs;
}
