// The pen parameter sheet: colours, names and orders of the pens (page 1), and the
// engraving parameters of each pen (pages 2 and 3). The rules live in CPltSheetModel;
// these pages show its state and forward the operator's changes.
#pragma once

#include <QDialog>

#include "engine/params/plt_sheet_model.h"
#include "engine/params/record_extras.h"

class CViewModel;
class Prompts;
class CColorSwatch;
class CLaserFieldsBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

class CPltPage1 : public QWidget {
    Q_OBJECT
public:
    CPltPage1(CPltPage1Model& model, QWidget* pParent);
    // Shows the model's state.
    void Refresh();
    // Asks for a colour; the test hook replaces the standard colour dialog.
    std::function<bool(uint32_t&)> m_fnChooseColor;

private:
    void FillRows();
    CPltPage1Model& m;
    QTreeWidget* m_pList;
    QLabel* m_pPenText;
    QPushButton* m_pColorButton;
    CColorSwatch* m_pSwatch;
    QLineEdit* m_pName;
    QLineEdit* m_pOrder;
};

class CPltPage2 : public QWidget {
    Q_OBJECT
public:
    CPltPage2(CPltPage2Model& model, QWidget* pParent);
    void Refresh();

private:
    CPltPage2Model& m;
    QComboBox* m_pPen;
    CColorSwatch* m_pSwatch;
    QLineEdit *m_pPrecision, *m_pHitTime, *m_pHitRange, *m_pOutlineSpeed, *m_pCarveSpeed;
    QCheckBox *m_pNoOutput, *m_pOutline, *m_pSweep, *m_pHitPoint;
    QComboBox* m_pDirection;
    CLaserFieldsBox* m_pLaser;
};

class CPltPage3 : public QWidget {
    Q_OBJECT
public:
    CPltPage3(CPltPage3Model& model, QWidget* pParent);
    void Refresh();
    // Stores a compensation typed but not yet left (OK pressed with Enter).
    void FlushRepair();

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    CPltPage3Model& m;
    QComboBox* m_pPen;
    CColorSwatch* m_pSwatch;
    QLineEdit *m_pRepair, *m_pLeast, *m_pMost, *m_pIncline;
    QCheckBox* m_pDefault;
};

class CPltSheet : public QDialog {
    Q_OBJECT
public:
    explicit CPltSheet(QWidget* pParent = nullptr);

    // Runs the sheet modally on the view's pen colour table and working records;
    // true for OK. The caller sets the caption before.
    bool Run(CViewModel& view);

    CPltSheetModel& Model() { return m_model; }
    CPltPage1* Page1() const { return m_pPage1; }
    // The record number of the pen the active page shows, -1 none.
    int CurrentPenRecord() const;
    // The presets button: the material-presets dialog on the current pen, asking
    // through pPrompts (the view's).
    void OnPresets();
    void SetPrompts(Prompts* pPrompts) { m_pPrompts = pPrompts; }

    void accept() override;

private:
    void OnPageChanged(int nPage);

    CPltSheetModel m_model;
    QTabWidget* m_pTabs;
    CPltPage1* m_pPage1;
    CPltPage2* m_pPage2;
    CPltPage3* m_pPage3;
    CViewModel* m_pView = nullptr;     // during Run
    Prompts* m_pPrompts = nullptr;     // not owned
};
