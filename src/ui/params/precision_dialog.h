// The import-precision dialog: plotter units per inch of a plot file, 1000, 1016 or
// another whole number, remembered in word 7 of the settings record.
#pragma once

#include <QDialog>
#include <QString>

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

    int Choice() const { return m_nChoice; }        // 0 = 1000 dpi, 1 = 1016 dpi, 2 = other
    const QString& OtherText() const { return m_strOther; }
    // Units per inch of the choice made with OK.
    int UnitsPerInch() const;

    void accept() override;

private:
    void ShowChoice();

    int m_nChoice = 0;                 // the radio choice
    QString m_strOther = QStringLiteral("1000");  // the other-value edit
    QRadioButton* m_pRadio1000;
    QRadioButton* m_pRadio1016;
    QRadioButton* m_pRadioOther;
    QLineEdit* m_pEditOther;
};
