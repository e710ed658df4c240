// The DXF output dialog: whether a DXF drawing's annotations and text are imported,
// remembered in words 15 and 16 of the settings record.
#pragma once

#include <QDialog>

class QCheckBox;

class CDxfOutputDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDxfOutputDlg(QWidget* pParent = nullptr);

    // Shows the dialog modally; after OK the switches come back checked as the dialog
    // holds them and the answer is true. Cancel, Escape and the close box answer false:
    // the drawing is not opened.
    static bool Ask(QWidget* pParent, bool& bAnnotations, bool& bText);

    bool Annotations() const { return m_bAnnotations; }
    bool Text() const { return m_bText; }

    void accept() override;

private:
    bool m_bAnnotations = false;  // output the annotations
    bool m_bText = false;         // output the text
    QCheckBox* m_pCheckAnnotations;
    QCheckBox* m_pCheckText;
};
