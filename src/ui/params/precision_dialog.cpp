#include "ui/params/precision_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/interface_text.h"
#include "layout/number_text.h"

namespace {

QString Text(int s, int e) { return QString::fromStdString(IText(s, e)); }

// The standard whole-number conversion: leading digits, 0 for text that is no number.
int WholeNumber(const QString& s) { return ParseNumber<int>(s.toUtf8().toStdString()); }

}  // namespace

CPrecisionDlg::CPrecisionDlg(QWidget* pParent) : QDialog(pParent) {
    // No caption text and no close box: only OK (or Escape) ends the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString());
    auto* pGroup = new QGroupBox(Text(16, 0), this);
    pGroup->setObjectName(QStringLiteral("group1186"));
    m_pRadio1000 = new QRadioButton(QStringLiteral("1000 dpi"), pGroup);
    m_pRadio1000->setObjectName(QStringLiteral("radio1168"));
    m_pRadio1016 = new QRadioButton(QStringLiteral("1016 dpi"), pGroup);
    m_pRadio1016->setObjectName(QStringLiteral("radio1001"));
    m_pRadioOther = new QRadioButton(Text(16, 1), pGroup);
    m_pRadioOther->setObjectName(QStringLiteral("radio1002"));
    m_pEditOther = new QLineEdit(pGroup);
    m_pEditOther->setObjectName(QStringLiteral("edit1169"));
    auto* pOk = new QPushButton(Text(16, 2), this);
    pOk->setObjectName(QStringLiteral("buttonOk"));
    pOk->setDefault(true);

    auto* pGroupLayout = new QVBoxLayout(pGroup);
    pGroupLayout->addWidget(m_pRadio1000);
    pGroupLayout->addWidget(m_pRadio1016);
    auto* pOtherRow = new QHBoxLayout;
    pOtherRow->addWidget(m_pRadioOther);
    pOtherRow->addWidget(m_pEditOther);
    pGroupLayout->addLayout(pOtherRow);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pGroup);
    pLayout->addWidget(pOk, 0, Qt::AlignRight);

    // The stored precision decides the starting choice; without a settings file, 1000.
    InterfaceMsgRecord rec;
    if (ReadInterfaceMsg(g_strInterfaceMsgPath, rec))
        m_strOther = QString::number(rec.PltPrecision());
    const int nValue = WholeNumber(m_strOther);
    m_nChoice = nValue == 1000 ? 0 : nValue == 1016 ? 1 : 2;
    ShowChoice();

    auto choose = [this](int nChoice) {
        m_nChoice = nChoice;
        m_pEditOther->setEnabled(nChoice == 2);
    };
    connect(m_pRadio1000, &QRadioButton::clicked, this, [choose] { choose(0); });
    connect(m_pRadio1016, &QRadioButton::clicked, this, [choose] { choose(1); });
    connect(m_pRadioOther, &QRadioButton::clicked, this, [choose] { choose(2); });
    connect(pOk, &QPushButton::clicked, this, &CPrecisionDlg::accept);
}

void CPrecisionDlg::ShowChoice() {
    m_pRadio1000->setChecked(m_nChoice == 0);
    m_pRadio1016->setChecked(m_nChoice == 1);
    m_pRadioOther->setChecked(m_nChoice == 2);
    // The edit keeps the stored value for every choice; 1000 and 1016 only disable it,
    // so choosing "Other" then OK keeps what was stored.
    m_pEditOther->setText(m_strOther);
    m_pEditOther->setEnabled(m_nChoice == 2);
}

void CPrecisionDlg::accept() {
    m_strOther = m_pEditOther->text();
    if (m_nChoice == 0) m_strOther = QStringLiteral("1000");
    if (m_nChoice == 1) m_strOther = QStringLiteral("1016");
    const int nStore = std::clamp(WholeNumber(m_strOther), 1, 2000);
    UpdateInterfaceMsg(g_strInterfaceMsgPath,
                       [nStore](InterfaceMsgRecord& r) { r.Set(InterfaceWord::PltPrecision, static_cast<uint32_t>(nStore)); });
    QDialog::accept();
}

int CPrecisionDlg::UnitsPerInch() const {
    if (m_nChoice == 0) return 1000;
    if (m_nChoice == 1) return 1016;
    return WholeNumber(m_strOther);
}

int CPrecisionDlg::Ask(QWidget* pParent, int nStored) {
    CPrecisionDlg dlg(pParent);
    return dlg.exec() == QDialog::Accepted ? dlg.UnitsPerInch() : nStored;
}
