// The import-precision dialog: plotter units per inch of a plot file, 1000, 1016 or
// another whole number, remembered in word 7 of the settings record.
#pragma once

#include <QDialog>
#include <QString>

#include "engine/params/precision_model.h"

class QRadioButton;
class QLineEdit;
class QPushButton;

class CPrecisionDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPrecisionDlg(QWidget* pParent = nullptr);

    // Shows the dialog modally. OK: 1000, 1016 or the typed text as a whole number;
    // Escape: nStored.
    static int Ask(QWidget* pParent, int nStored);

    int Choice() const { return m_model.m_nChoice; }  // 0 = 1000 dpi, 1 = 1016 dpi, 2 = other
    QString OtherText() const { return QString::fromStdString(m_model.m_strOther); }
    // Units per inch of the choice made with OK.
    int UnitsPerInch() const { return m_model.UnitsPerInch(); }

    void accept() override;

private:
    void ShowChoice();

    CPrecisionModel m_model;
    QRadioButton* m_pRadios[3] = {};  // by CPrecisionModel::Choice
    QLineEdit* m_pEditOther = nullptr;
};
