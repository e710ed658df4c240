#include "ui/params/dxf_output_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_welcome.h"
#include "ui/app/caption_fit.h"

namespace {
QString Label(int s, int e) { return QString::fromStdString(IText(s, e)); }
}  // namespace

CDxfOutputDlg::CDxfOutputDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(Label(14, 30));
    m_pCheckAnnotations = new QCheckBox(Label(14, 27), this);
    m_pCheckAnnotations->setObjectName(QStringLiteral("check1160"));
    m_pCheckText = new QCheckBox(Label(14, 28), this);
    m_pCheckText->setObjectName(QStringLiteral("check1161"));
    auto* pOk = new QPushButton(Label(14, 29), this);
    pOk->setObjectName(QStringLiteral("buttonOk"));
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(QString::fromStdString(IText(kWelcomeSegment, kTextCancel)), this);
    pCancel->setObjectName(QStringLiteral("buttonCancel"));
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pCheckAnnotations);
    pLayout->addWidget(m_pCheckText);
    pLayout->addLayout(pButtons);

    // A settings file shorter than its record gives the defaults (both off).
    InterfaceMsgRecord rec;
    ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
    m_bAnnotations = rec.Get(InterfaceWord::DxfAnnotations) != 0;
    m_bText = rec.Get(InterfaceWord::DxfText) != 0;
    m_pCheckAnnotations->setChecked(m_bAnnotations);
    m_pCheckText->setChecked(m_bText);
    connect(pOk, &QPushButton::clicked, this, &CDxfOutputDlg::accept);
    connect(pCancel, &QPushButton::clicked, this, &CDxfOutputDlg::reject);
    FitCaption(*this);
}

void CDxfOutputDlg::accept() {
    m_bAnnotations = m_pCheckAnnotations->isChecked();
    m_bText = m_pCheckText->isChecked();
    const bool bAnnotations = m_bAnnotations, bText = m_bText;
    UpdateInterfaceMsg(g_strInterfaceMsgPath, [bAnnotations, bText](InterfaceMsgRecord& r) {
        r.Set(InterfaceWord::DxfAnnotations, bAnnotations ? 1 : 0);
        r.Set(InterfaceWord::DxfText, bText ? 1 : 0);
    });
    QDialog::accept();
}

bool CDxfOutputDlg::Ask(QWidget* pParent, bool& bAnnotations, bool& bText) {
    CDxfOutputDlg dlg(pParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    bAnnotations = dlg.Annotations();
    bText = dlg.Text();
    return true;
}
