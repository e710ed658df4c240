// The destination dialog: to the machine, into a job file, or from a job file, and
// the current-position switch. The rules live in CDestinationModel.
#pragma once

#include <QDialog>

#include "engine/output/destination_model.h"

class Prompts;
class QCheckBox;
class QPushButton;

class CDestinationDlg : public QDialog {
    Q_OBJECT
public:
    // header: the document's job header; bJobEmpty: the document holds no job;
    // strDocPath: the document's file, where the file dialogs start (JobFileStartPath).
    CDestinationDlg(JobHeader& header, bool bJobEmpty, Prompts& prompts, QWidget* pParent = nullptr,
                    const std::string& strDocPath = std::string());

    DestinationResult Result() const { return m_model.m_nResult; }
    CDestinationModel& Model() { return m_model; }

    void reject() override;

private:
    void OnOut();
    void OnSaved();
    void OnFromFile();

    CDestinationModel m_model;
    Prompts& m_prompts;
    std::string m_strStart;  // where the file dialogs start
    QCheckBox* m_pSwitch = nullptr;
};
