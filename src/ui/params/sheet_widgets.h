// Small pieces the parameter sheets share: showing a page model's control states on
// Qt widgets without echoing them back as edits, labels that name their controls,
// and the colour swatch.
#pragma once

#include <QFrame>
#include <QString>

#include "engine/params/page_controls.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// Interface text S.E.
QString SheetText(int nSegment, int nEntry);

// Shows a state; the widget's signals are blocked meanwhile, so showing is no edit.
// An edit's text is only replaced when it differs, so the cursor stays while typing.
void ShowEdit(QLineEdit* pEdit, const EditState& state);
void ShowCheck(QAbstractButton* pButton, const CheckState& state);
void ShowCombo(QComboBox* pCombo, const ComboState& state);

// A label for pControl: its buddy, and its text the control's accessible name.
QLabel* LabelFor(const QString& strText, QWidget* pControl, QWidget* pParent);

// Gives pControl the accessible name strName (for controls labelled by themselves or
// a group box).
void NameControl(QWidget* pControl, const QString& strName);

// New controls named pszName (their control id, "edit1125"); buttons are named by
// their own text. Radio buttons are not auto-exclusive: the page model keeps one of
// a group chosen, and none at all where it says so.
QLineEdit* NewEdit(const char* pszName, QWidget* pParent);
QCheckBox* NewCheck(const QString& strText, const char* pszName, QWidget* pParent);
QRadioButton* NewRadio(const QString& strText, const char* pszName, QWidget* pParent);
QComboBox* NewCombo(const char* pszName, const QString& strAccessibleName, QWidget* pParent);

// Adds "label  control  unit" as row nRow of a grid (no unit when strUnit is empty).
void AddRow(QGridLayout* pGrid, int nRow, const QString& strLabel, QWidget* pControl, const QString& strUnit,
            QWidget* pParent);

// A label beside speed edit pEdit (metres per minute) that shows the same speed in
// millimetres per second ("= 10.0 mm/s") as the operator types and as ShowEdit shows it,
// greyed with the edit.
QLabel* NewSpeedEcho(QLineEdit* pEdit, QWidget* pParent);

class QSvgRenderer;

// A fixed picture drawn from an SVG resource at its own size.
class CSvgPicture : public QWidget {
    Q_OBJECT
public:
    CSvgPicture(const QString& strResource, QWidget* pParent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QSvgRenderer* m_pRenderer;
};

// A filled rectangle showing a pen's colour.
class CColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit CColorSwatch(QWidget* pParent = nullptr);
    // Shows colour value crColor (red in the low byte).
    void SetColor(uint32_t crColor);
    uint32_t Color() const { return m_crColor; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    uint32_t m_crColor = 0;
};
