#include "ui/app/test_card_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "engine/document/prompts.h"
#include "engine/text/added_texts.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_presets.h"
#include "ui/params/sheet_widgets.h"

namespace {
QString T(int nEntry) { return SheetText(kPresetSegment, nEntry); }
}  // namespace

CTestCardDlg::CTestCardDlg(Prompts& prompts, QWidget* pParent) : QDialog(pParent), m_prompts(prompts) {
    setObjectName(QStringLiteral("CTestCardDlg"));
    setWindowTitle(T(kTextCardCaption));
    m_pPowers = NewEdit("cardPowers", this);
    m_pSpeeds = NewEdit("cardSpeeds", this);
    m_pSize = NewEdit("cardSize", this);
    m_pGap = NewEdit("cardGap", this);
    m_pFill = NewCheck(T(kTextCardFill), "cardFill", this);
    auto* pGrid = new QGridLayout(this);
    AddRow(pGrid, 0, T(kTextCardPowers), m_pPowers, QString(), this);
    AddRow(pGrid, 1, T(kTextCardSpeeds), m_pSpeeds, QString(), this);
    AddRow(pGrid, 2, T(kTextCardSize), m_pSize, QString(), this);
    AddRow(pGrid, 3, T(kTextCardGap), m_pGap, QString(), this);
    pGrid->addWidget(m_pFill, 4, 0, 1, 2);
    auto* pButtons = new QDialogButtonBox(this);
    QPushButton* pOk = pButtons->addButton(SheetText(kPrecisionSegment, kPrecisionOk), QDialogButtonBox::AcceptRole);
    pOk->setObjectName(QStringLiteral("buttonOk"));
    pOk->setDefault(true);
    QPushButton* pCancel = pButtons->addButton(SheetText(kDestinationSegment, kDestinationCancel), QDialogButtonBox::RejectRole);
    pCancel->setObjectName(QStringLiteral("buttonCancel"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &CTestCardDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pGrid->addWidget(pButtons, 5, 0, 1, 3);
    connect(m_pPowers, &QLineEdit::textEdited, this, [this](const QString& s) { m_model.strPowers = s.toStdString(); });
    connect(m_pSpeeds, &QLineEdit::textEdited, this, [this](const QString& s) { m_model.strSpeeds = s.toStdString(); });
    connect(m_pSize, &QLineEdit::textEdited, this, [this](const QString& s) { m_model.strSize = s.toStdString(); });
    connect(m_pGap, &QLineEdit::textEdited, this, [this](const QString& s) { m_model.strGap = s.toStdString(); });
    connect(m_pFill, &QCheckBox::toggled, this, [this](bool b) { m_model.bFill = b; });
}

bool CTestCardDlg::Ask(TestCardSpec& grid) {
    ShowEdit(m_pPowers, EditState{m_model.strPowers, true});
    ShowEdit(m_pSpeeds, EditState{m_model.strSpeeds, true});
    ShowEdit(m_pSize, EditState{m_model.strSize, true});
    ShowEdit(m_pGap, EditState{m_model.strGap, true});
    ShowCheck(m_pFill, CheckState{m_model.bFill, true});
    if (exec() != QDialog::Accepted) return false;
    grid = m_spec;
    return true;
}

void CTestCardDlg::accept() {
    std::string err;
    if (!m_model.OnOk(m_spec, err)) {
        m_prompts.ShowMessage(err);  // the dialog stays open with what was typed
        return;
    }
    QDialog::accept();
}
