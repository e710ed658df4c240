/*
 * Asks where a job should go or come from: out to the machine, into a file, or from a file. The
 * model decides what is allowed and carries out the choice, while the dialog shows the prompts and
 * reports errors. A choice that succeeds ends the dialog through done() with the DestinationResult
 * as its result code; a refused or abandoned one leaves it open for another try. The cancel path
 * goes through reject, which tells the model first.
 */
#include "ui/output/destination_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/document/prompts.h"
#include "engine/settings/data_dir.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_welcome.h"
#include "ui/dialog/dialog_controls.h"

namespace {

QString Text(int s, int e) { return QString::fromStdString(IText(s, e)); }

QPushButton* Button(QWidget* pParent, int nSeg, int nEntry, const char* pszName) {
    return NewButton(Text(nSeg, nEntry), pszName, pParent);
}

}  // namespace

CDestinationDlg::CDestinationDlg(JobHeader& header, bool bJobEmpty, Prompts& prompts, QWidget* pParent,
                                 const std::string& strDocPath)
    : QDialog(pParent), m_prompts(prompts), m_strStart(JobFileStartPath(strDocPath)) {
    setWindowTitle(Text(kWelcomeSegment, kTextDestinationCaption));
    // Must come before the switch state and the enabled flags are read below.
    m_model.Open(header, bJobEmpty, g_strInterfaceMsgPath);

    m_pSwitch = NewCheck(Text(kDestinationSegment, kDestinationAnchorHere), "check1098", this);
    ShowCheck(m_pSwitch, m_model.SwitchState());
    QPushButton* pOut = Button(this, 15, 1, "button1099");
    QPushButton* pSaved = Button(this, 15, 2, "button1059");
    QPushButton* pFromFile = Button(this, 15, 3, "button1101");
    QPushButton* pCancel = Button(this, 15, 4, "buttonCancel");
    // Set once from the opened model; the from-file and cancel buttons stay enabled throughout.
    pOut->setEnabled(m_model.m_bOutEnabled);
    pSaved->setEnabled(m_model.m_bSavedEnabled);

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pOut);
    pButtons->addWidget(pSaved);
    pButtons->addWidget(pFromFile);
    pButtons->addWidget(pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pSwitch);
    pLayout->addLayout(pButtons);

    // The clicked signal comes from user action, not from setChecked, so setting the box in code
    // does not call the model.
    connect(m_pSwitch, &QCheckBox::clicked, this, [this](bool bOn) { m_model.OnSwitch(bOn); });
    connect(pOut, &QPushButton::clicked, this, &CDestinationDlg::OnOut);
    connect(pSaved, &QPushButton::clicked, this, &CDestinationDlg::OnSaved);
    connect(pFromFile, &QPushButton::clicked, this, &CDestinationDlg::OnFromFile);
    connect(pCancel, &QPushButton::clicked, this, &CDestinationDlg::reject);
}

// Any answer other than ToMachine keeps the dialog open.
void CDestinationDlg::OnOut() {
    if (m_model.OnOut() == DestinationResult::ToMachine) done(static_cast<int>(DestinationResult::ToMachine));
}

void CDestinationDlg::OnSaved() {
    m_model.OnSavedPressed();
    // Works on a copy, so each attempt starts again from the path derived from the document.
    std::string path = m_strStart;
    int nFilter = 0;
    if (!m_prompts.AskSavePath(kJobFileFilter, path, nFilter)) return;  // stays open, destination 2
    std::string err;
    // True means saving, false in OnFromFile means loading. On failure the model's error text is
    // shown and the user can choose again.
    if (!m_model.OnFileChosen(true, path, err)) {
        m_prompts.ShowMessage(err);
        return;
    }
    done(static_cast<int>(DestinationResult::ToFile));
}

// Unlike OnSaved, the model hears nothing until a path is chosen, so abandoning the prompt leaves
// it as it was.
void CDestinationDlg::OnFromFile() {
    std::string path = m_strStart;
    if (!m_prompts.AskOpenPath(kJobFileFilter, path)) return;
    std::string err;
    if (!m_model.OnFileChosen(false, path, err)) {
        m_prompts.ShowMessage(err);
        return;
    }
    done(static_cast<int>(DestinationResult::FromFile));
}

// Escape and closing the window arrive here as well, so the model learns of these cancels too.
void CDestinationDlg::reject() {
    m_model.OnCancel(g_strInterfaceMsgPath);
    QDialog::reject();
}
