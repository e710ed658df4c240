// The material test card dialog (File > Material test card...): the powers, speeds,
// square side, gap and fill of TestCardDlgModel, which holds the rules.
#pragma once

#include <QDialog>

#include "engine/document/test_card.h"

class Prompts;
class QCheckBox;
class QLineEdit;

class CTestCardDlg : public QDialog {
    Q_OBJECT
public:
    CTestCardDlg(Prompts& prompts, QWidget* pParent = nullptr);
    // Runs modally; true with grid filled when OK found the values good.
    bool Ask(TestCardSpec& grid);

    void accept() override;

private:
    TestCardDlgModel m_model;
    TestCardSpec m_spec;
    Prompts& m_prompts;
    QLineEdit *m_pPowers, *m_pSpeeds, *m_pSize, *m_pGap;
    QCheckBox* m_pFill;
};
