// The one set of control makers and state binders every dialog uses. A dialog's
// model gives each control's state (EditState, CheckState, ComboState: value and
// enable); the dialog shows it with ShowEdit, ShowCheck and ShowCombo after every
// handler, and forwards the operator's changes back to the model. Showing blocks the
// control's signals, so showing is never mistaken for an edit.
#pragma once

#include <QString>

#include "engine/params/page_controls.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Shows a state; the widget's signals are blocked meanwhile, so showing is no edit.
// An edit's text is only replaced when it differs, so the cursor stays while typing.
// A list is only filled again when its entries (or their tips) differ.
void ShowEdit(QLineEdit* pEdit, const EditState& state);
void ShowCheck(QAbstractButton* pButton, const CheckState& state);
void ShowCombo(QComboBox* pCombo, const ComboState& state);

// A label for pControl: its buddy, and its text the control's accessible name; named
// pszName when given.
QLabel* LabelFor(const QString& strText, QWidget* pControl, QWidget* pParent, const char* pszName = nullptr);

// Gives pControl the accessible name strName (for controls labelled by themselves or
// a group box).
void NameControl(QWidget* pControl, const QString& strName);

// New controls named pszName (their control id, "edit1125"); buttons and boxes are
// named for screen readers by their own text. Radio buttons are not auto-exclusive:
// the model keeps one of a group chosen (or a QButtonGroup does), and none at all
// where it says so. Push buttons are never the dialog's default button.
QLineEdit* NewEdit(const char* pszName, QWidget* pParent);
QCheckBox* NewCheck(const QString& strText, const char* pszName, QWidget* pParent);
QRadioButton* NewRadio(const QString& strText, const char* pszName, QWidget* pParent);
QComboBox* NewCombo(const char* pszName, const QString& strAccessibleName, QWidget* pParent);
QPushButton* NewButton(const QString& strText, const char* pszName, QWidget* pParent);
QLabel* NewLabel(const QString& strText, const char* pszName, QWidget* pParent);
QGroupBox* NewGroup(const QString& strTitle, const char* pszName, QWidget* pParent);

// Adds "label  control  unit" as row nRow of a grid (no unit when strUnit is empty).
void AddRow(QGridLayout* pGrid, int nRow, const QString& strLabel, QWidget* pControl, const QString& strUnit,
            QWidget* pParent);

// A label beside speed edit pEdit (metres per minute) that shows the same speed in
// millimetres per second ("= 10.0 mm/s") as the operator types and as ShowEdit shows it,
// greyed with the edit.
QLabel* NewSpeedEcho(QLineEdit* pEdit, QWidget* pParent);
