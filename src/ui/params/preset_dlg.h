// The material-presets dialog: the library's list, a name edit and the buttons of
// CPresetDlgModel, which holds every rule; this window shows its state and forwards
// the operator's presses.
#pragma once

#include <QDialog>

#include "engine/document/prompts.h"
#include "engine/params/preset_dlg_model.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class CPresetDlg : public QDialog {
    Q_OBJECT
public:
    CPresetDlg(Prompts& prompts, QWidget* pParent = nullptr);

    // Runs modally on the library of the data folder and the records (see
    // CPresetDlgModel::Open); true when Apply changed a target record.
    bool Run(ParamRecord* pRecords, RecordExtras* pExtras, int nCurrent, std::vector<int> targets, ParamUse use);

    CPresetDlgModel& Model() { return m_model; }

private:
    void Refresh();

    CPresetDlgModel m_model;
    Prompts& m_prompts;
    QListWidget* m_pList;
    QLineEdit* m_pName;
    QPushButton *m_pSave, *m_pApply, *m_pRename, *m_pDelete, *m_pExport, *m_pImport, *m_pClose;
};
