#include "ui/params/sheet_widgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSvgRenderer>

#include "engine/model/pen_color.h"
#include "engine/params/speed_units.h"
#include "engine/text/added_texts.h"
#include "engine/text/texts_welcome.h"
#include "engine/text/interface_text.h"

QString SheetText(int nSegment, int nEntry) { return QString::fromStdString(IText(nSegment, nEntry)); }

namespace {

constexpr char kSpeedEchoProperty[] = "speedEcho";  // the edit's NewSpeedEcho label

void RefreshSpeedEcho(QLineEdit* pEdit) {
    auto* pEcho = qobject_cast<QLabel*>(pEdit->property(kSpeedEchoProperty).value<QObject*>());
    if (pEcho == nullptr) return;
    const std::string strMmps = SpeedMmPerSecondText(pEdit->text().toStdString());
    pEcho->setText(strMmps.empty() ? QString()
                                   : QString::fromStdString(IText(kWelcomeSegment, kTextSpeedMmPerS))
                                         .arg(QString::fromStdString(strMmps)));
    pEcho->setEnabled(pEdit->isEnabled());
}

}  // namespace

QLabel* NewSpeedEcho(QLineEdit* pEdit, QWidget* pParent) {
    auto* pEcho = new QLabel(pParent);
    pEcho->setObjectName(pEdit->objectName() + QStringLiteral("MmPerS"));
    // Room for "= 9999.9 mm/s" from the start, so the sheet does not move while typing.
    pEcho->setMinimumWidth(pEcho->fontMetrics().horizontalAdvance(
        QString::fromStdString(IText(kWelcomeSegment, kTextSpeedMmPerS)).arg(QStringLiteral("9999.9"))));
    pEdit->setProperty(kSpeedEchoProperty, QVariant::fromValue<QObject*>(pEcho));
    QObject::connect(pEdit, &QLineEdit::textChanged, pEcho, [pEdit] { RefreshSpeedEcho(pEdit); });
    RefreshSpeedEcho(pEdit);
    return pEcho;
}

void ShowEdit(QLineEdit* pEdit, const EditState& state) {
    const QSignalBlocker block(pEdit);
    const QString strText = QString::fromStdString(state.strText);
    if (pEdit->text() != strText) pEdit->setText(strText);
    pEdit->setEnabled(state.bEnabled);
    if (pEdit->isReadOnly()) {
        // A read-only text is shown whole: the edit grows to it.
        const int nMargins = pEdit->textMargins().left() + pEdit->textMargins().right() + 4 * pEdit->fontMetrics().averageCharWidth();
        pEdit->setMinimumWidth(pEdit->fontMetrics().horizontalAdvance(strText) + nMargins);
    }
    RefreshSpeedEcho(pEdit);
}

void ShowCheck(QAbstractButton* pButton, const CheckState& state) {
    const QSignalBlocker block(pButton);
    pButton->setChecked(state.bChecked);
    pButton->setEnabled(state.bEnabled);
}

void ShowCombo(QComboBox* pCombo, const ComboState& state) {
    const QSignalBlocker block(pCombo);
    bool bSame = pCombo->count() == static_cast<int>(state.arrEntries.size());
    for (int i = 0; bSame && i < pCombo->count(); ++i) {
        bSame = pCombo->itemText(i) == QString::fromStdString(state.arrEntries[static_cast<size_t>(i)]);
    }
    if (!bSame) {
        pCombo->clear();
        for (const std::string& s : state.arrEntries) pCombo->addItem(QString::fromStdString(s));
        // The list grows the page to its longest entry, so no entry is cut off.
        pCombo->setMinimumWidth(pCombo->sizeHint().width());
    }
    pCombo->setCurrentIndex(state.nCurSel);
    pCombo->setEnabled(state.bEnabled);
}

QLabel* LabelFor(const QString& strText, QWidget* pControl, QWidget* pParent) {
    auto* pLabel = new QLabel(strText, pParent);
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

void AddRow(QGridLayout* pGrid, int nRow, const QString& strLabel, QWidget* pControl, const QString& strUnit,
            QWidget* pParent) {
    pGrid->addWidget(LabelFor(strLabel, pControl, pParent), nRow, 0);
    pGrid->addWidget(pControl, nRow, 1);
    if (!strUnit.isEmpty()) pGrid->addWidget(new QLabel(strUnit, pParent), nRow, 2);
}

CColorSwatch::CColorSwatch(QWidget* pParent) : QFrame(pParent) {
    setFrameShape(QFrame::Box);
    setMinimumSize(40, 20);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CColorSwatch::SetColor(uint32_t crColor) {
    m_crColor = crColor;
    update();
}

void CColorSwatch::paintEvent(QPaintEvent* pEvent) {
    {
        QPainter p(this);
        p.fillRect(contentsRect(), QColor(static_cast<int>(ColorRed(m_crColor)), static_cast<int>(ColorGreen(m_crColor)),
                                          static_cast<int>(ColorBlue(m_crColor))));
    }
    QFrame::paintEvent(pEvent);
}

// The pictures of the sheets live in the library's own resource file.
static void InitParamsResources() { Q_INIT_RESOURCE(params); }

CSvgPicture::CSvgPicture(const QString& strResource, QWidget* pParent) : QWidget(pParent) {
    InitParamsResources();
    m_pRenderer = new QSvgRenderer(strResource, this);
    setFixedSize(sizeHint());
}

QSize CSvgPicture::sizeHint() const { return m_pRenderer->defaultSize(); }

void CSvgPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_pRenderer->render(&p, QRectF(rect()));
}
