#include "ui/params/precision_dlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/settings/data_dir.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "ui/dialog/dialog_controls.h"

namespace {

QString Text(int s, int e) { return QString::fromStdString(IText(s, e)); }

}  // namespace

CPrecisionDlg::CPrecisionDlg(QWidget* pParent) : QDialog(pParent) {
    // No caption text and no close box: only OK (or Escape) ends the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString());
    QGroupBox* pGroup = NewGroup(Text(kPrecisionSegment, kPrecisionGroup), "group1186", this);
    m_pRadios[CPrecisionModel::k1000] = NewRadio(QStringLiteral("1000 dpi"), "radio1168", pGroup);
    m_pRadios[CPrecisionModel::k1016] = NewRadio(QStringLiteral("1016 dpi"), "radio1001", pGroup);
    m_pRadios[CPrecisionModel::kOther] = NewRadio(Text(kPrecisionSegment, kPrecisionOther), "radio1002", pGroup);
    m_pEditOther = NewEdit("edit1169", pGroup);
    NameControl(m_pEditOther, Text(kPrecisionSegment, kPrecisionOther));
    QPushButton* pOk = NewButton(Text(kPrecisionSegment, kPrecisionOk), "buttonOk", this);
    pOk->setDefault(true);

    auto* pGroupLayout = new QVBoxLayout(pGroup);
    pGroupLayout->addWidget(m_pRadios[CPrecisionModel::k1000]);
    pGroupLayout->addWidget(m_pRadios[CPrecisionModel::k1016]);
    auto* pOtherRow = new QHBoxLayout;
    pOtherRow->addWidget(m_pRadios[CPrecisionModel::kOther]);
    pOtherRow->addWidget(m_pEditOther);
    pGroupLayout->addLayout(pOtherRow);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pGroup);
    pLayout->addWidget(pOk, 0, Qt::AlignRight);

    m_model.Open(g_strInterfaceMsgPath);
    ShowChoice();
    for (int n = 0; n < 3; ++n) {
        connect(m_pRadios[n], &QRadioButton::clicked, this, [this, n] {
            m_model.OnChoice(n);
            // What is typed stays while another choice is made.
            m_model.m_strOther = m_pEditOther->text().toStdString();
            ShowChoice();
        });
    }
    connect(pOk, &QPushButton::clicked, this, &CPrecisionDlg::accept);
}

void CPrecisionDlg::ShowChoice() {
    for (int n = 0; n < 3; ++n) ShowCheck(m_pRadios[n], m_model.ChoiceState(n));
    ShowEdit(m_pEditOther, m_model.OtherState());
}

void CPrecisionDlg::accept() {
    m_model.OnOk(m_pEditOther->text().toStdString(), g_strInterfaceMsgPath);
    QDialog::accept();
}

int CPrecisionDlg::Ask(QWidget* pParent, int nStored) {
    CPrecisionDlg dlg(pParent);
    return dlg.exec() == QDialog::Accepted ? dlg.UnitsPerInch() : nStored;
}
