/*
 * Makes dialog controls and brings them to the state a model gives. The makers set object names
 * and, for the controls a user operates, accessible names. The Show functions block the control's
 * signals while they write, so anything that depends on such a signal must be brought up to date
 * by hand. The speed echo is that case: the edit carries a pointer to its label in a dynamic
 * property, and both typing and ShowEdit refresh the label through it.
 */
#include "ui/dialog/dialog_controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "engine/params/speed_units.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_welcome.h"

namespace {

constexpr char kSpeedEchoProperty[] = "speedEcho";  // the edit's NewSpeedEcho label

void RefreshSpeedEcho(QLineEdit* pEdit) {
    // An edit that never got an echo has no such property, so the cast gives null and the function
    // returns. That lets ShowEdit call it for any edit.
    auto* pEcho = qobject_cast<QLabel*>(pEdit->property(kSpeedEchoProperty).value<QObject*>());
    if (pEcho == nullptr) return;
    const std::string strMmps = SpeedMmPerSecondText(pEdit->text().toStdString());
    // An empty conversion result blanks the label, so no old speed stays beside a text that gives
    // none.
    pEcho->setText(strMmps.empty() ? QString()
                                   : QString::fromStdString(IText(kWelcomeSegment, kTextSpeedMmPerS))
                                         .arg(QString::fromStdString(strMmps)));
    pEcho->setEnabled(pEdit->isEnabled());
}

QString Str(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QLabel* NewSpeedEcho(QLineEdit* pEdit, QWidget* pParent) {
    auto* pEcho = new QLabel(pParent);
    // The name follows the edit's: "edit1125" gets the label "edit1125MmPerS". The edit must
    // already have its object name here.
    pEcho->setObjectName(pEdit->objectName() + QStringLiteral("MmPerS"));
    // Room for "= 9999.9 mm/s" from the start, so the sheet does not move while typing.
    pEcho->setMinimumWidth(pEcho->fontMetrics().horizontalAdvance(
        QString::fromStdString(IText(kWelcomeSegment, kTextSpeedMmPerS)).arg(QStringLiteral("9999.9"))));
    pEdit->setProperty(kSpeedEchoProperty, QVariant::fromValue<QObject*>(pEcho));
    // The label is the connection's context, so the connection ends when the label goes. The
    // captured edit is the sender itself.
    QObject::connect(pEdit, &QLineEdit::textChanged, pEcho, [pEdit] { RefreshSpeedEcho(pEdit); });
    RefreshSpeedEcho(pEdit);
    return pEcho;
}

void ShowEdit(QLineEdit* pEdit, const EditState& state) {
    const QSignalBlocker block(pEdit);
    const QString strText = Str(state.strText);
    if (pEdit->text() != strText) pEdit->setText(strText);
    pEdit->setEnabled(state.bEnabled);
    // With an average character of 7 pixels and no text margins, 28 pixels are added to the width
    // of the text.
    if (pEdit->isReadOnly()) {
        // A read-only text is shown whole: the edit grows to it.
        const int nMargins = pEdit->textMargins().left() + pEdit->textMargins().right() + 4 * pEdit->fontMetrics().averageCharWidth();
        pEdit->setMinimumWidth(pEdit->fontMetrics().horizontalAdvance(strText) + nMargins);
    }
    // The blocked signals keep textChanged from reaching the echo, and a change of the enabled
    // state sends no textChanged at all, so the echo is refreshed here.
    RefreshSpeedEcho(pEdit);
}

void ShowCheck(QAbstractButton* pButton, const CheckState& state) {
    const QSignalBlocker block(pButton);
    pButton->setChecked(state.bChecked);
    pButton->setEnabled(state.bEnabled);
}

void ShowCombo(QComboBox* pCombo, const ComboState& state) {
    const QSignalBlocker block(pCombo);
    // arrTips may be shorter than arrEntries: an entry past its end counts as having an empty tip.
    const auto tip = [&state](size_t i) { return i < state.arrTips.size() ? Str(state.arrTips[i]) : QString(); };
    bool bSame = pCombo->count() == static_cast<int>(state.arrEntries.size());
    for (int i = 0; bSame && i < pCombo->count(); ++i) {
        const auto n = static_cast<size_t>(i);
        bSame = pCombo->itemText(i) == Str(state.arrEntries[n]) &&
                pCombo->itemData(i, Qt::ToolTipRole).toString() == tip(n);
    }
    if (!bSame) {
        pCombo->clear();
        for (size_t i = 0; i < state.arrEntries.size(); ++i) {
            pCombo->addItem(Str(state.arrEntries[i]));
            if (!tip(i).isEmpty()) pCombo->setItemData(static_cast<int>(i), tip(i), Qt::ToolTipRole);
        }
        // The list grows the page to its longest entry, so no entry is cut off.
        pCombo->setMinimumWidth(pCombo->sizeHint().width());
    }
    // Set after any refill, because clearing and adding entries moves the current index. An index
    // of -1 shows no entry as chosen.
    pCombo->setCurrentIndex(state.nCurSel);
    pCombo->setEnabled(state.bEnabled);
}

QLabel* LabelFor(const QString& strText, QWidget* pControl, QWidget* pParent, const char* pszName) {
    auto* pLabel = new QLabel(strText, pParent);
    if (pszName != nullptr) pLabel->setObjectName(QLatin1String(pszName));
    pLabel->setBuddy(pControl);
    NameControl(pControl, strText);
    return pLabel;
}

void NameControl(QWidget* pControl, const QString& strName) { pControl->setAccessibleName(strName); }

QLineEdit* NewEdit(const char* pszName, QWidget* pParent) {
    auto* p = new QLineEdit(pParent);
    p->setObjectName(QLatin1String(pszName));
    return p;
}

QCheckBox* NewCheck(const QString& strText, const char* pszName, QWidget* pParent) {
    auto* p = new QCheckBox(strText, pParent);
    p->setObjectName(QLatin1String(pszName));
    NameControl(p, strText);
    return p;
}

QRadioButton* NewRadio(const QString& strText, const char* pszName, QWidget* pParent) {
    auto* p = new QRadioButton(strText, pParent);
    p->setObjectName(QLatin1String(pszName));
    // Otherwise Qt would uncheck the sibling buttons under the same parent whenever ShowCheck
    // checks one.
    p->setAutoExclusive(false);
    NameControl(p, strText);
    return p;
}

QComboBox* NewCombo(const char* pszName, const QString& strAccessibleName, QWidget* pParent) {
    auto* p = new QComboBox(pParent);
    p->setObjectName(QLatin1String(pszName));
    p->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    NameControl(p, strAccessibleName);
    return p;
}

QPushButton* NewButton(const QString& strText, const char* pszName, QWidget* pParent) {
    auto* p = new QPushButton(strText, pParent);
    p->setObjectName(QLatin1String(pszName));
    // Qt makes push buttons in a dialog auto-default, so Enter in an edit could press one of them.
    p->setAutoDefault(false);
    NameControl(p, strText);
    return p;
}

QLabel* NewLabel(const QString& strText, const char* pszName, QWidget* pParent) {
    auto* p = new QLabel(strText, pParent);
    p->setObjectName(QLatin1String(pszName));
    return p;
}

QGroupBox* NewGroup(const QString& strTitle, const char* pszName, QWidget* pParent) {
    auto* p = new QGroupBox(strTitle, pParent);
    p->setObjectName(QLatin1String(pszName));
    return p;
}

void AddRow(QGridLayout* pGrid, int nRow, const QString& strLabel, QWidget* pControl, const QString& strUnit,
            QWidget* pParent) {
    pGrid->addWidget(LabelFor(strLabel, pControl, pParent), nRow, 0);
    pGrid->addWidget(pControl, nRow, 1);
    if (!strUnit.isEmpty()) pGrid->addWidget(new QLabel(strUnit, pParent), nRow, 2);
}
