// The machine-operation dialog. Its rules live in CMachineDlgModel (engine); this
// window shows the model's members, forwards the controls' events, runs the poll
// timer and hands the link's messages over to its own thread.
#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

#include "engine/machine/machine_dlg_model.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CMachineDlg : public QDialog {
    Q_OBJECT
public:
    // pLink: the machine link to use (null: libdravikon.so beside the executable).
    explicit CMachineDlg(QWidget* pParent = nullptr, std::unique_ptr<IMachineLink> pLink = nullptr);
    ~CMachineDlg() override;

    CMachineDlgModel& Model() { return *m_pModel; }
    // The anchor the dialog holds (1..9).
    uint8_t Anchor() const { return m_pModel->m_nAnchor; }

    // A message of the link, on this dialog's thread.
    void OnLinkMessage(uint32_t nMessage, int32_t nCode, const QString& strText);

    void reject() override;

protected:
    void showEvent(QShowEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BuildControls();
    void ReadControls();    // controls → model
    void ShowMembers();     // model → controls
    void ShowPoints();
    void StartPoll(const PollTimer& t);

    std::unique_ptr<IMachineLink> m_pLink;
    std::unique_ptr<IComProfile> m_pProfile;
    std::unique_ptr<CMachineDlgModel> m_pModel;
    QTimer m_pollTimer;
    bool m_bInitDone = false;
    bool m_bClosed = false;

    QPushButton* m_pAnchorButtons[9] = {};
    QFrame* m_pMarkerFrame = nullptr;
    QComboBox* m_pAxis = nullptr;
    QLineEdit* m_pDistance = nullptr;
    QLineEdit* m_pIntensity = nullptr;
    QLineEdit* m_pSpeed = nullptr;
    QCheckBox* m_pLight = nullptr;
    QLabel* m_pRunStatus = nullptr;
    QLabel* m_pNote = nullptr;
    QComboBox* m_pPort = nullptr;
    QComboBox* m_pNewHome = nullptr;
    QComboBox* m_pSelectAnchor = nullptr;
    QComboBox* m_pNumberAnchor = nullptr;
    QComboBox* m_pSelectHome = nullptr;
    QComboBox* m_pNumberHome = nullptr;
    QComboBox* m_pShowAnchorNum = nullptr;
    QComboBox* m_pShowAnchorAxis = nullptr;
    QComboBox* m_pShowHomeNum = nullptr;
    QComboBox* m_pShowHomeAxis = nullptr;
    QComboBox* m_pHomeAxis = nullptr;
    QComboBox* m_pAnchorAxis = nullptr;
    QLabel* m_pHomeCoord = nullptr;
    QLabel* m_pAnchorCoord = nullptr;
    QLabel* m_pAnchorNumCoord = nullptr;
    QLabel* m_pHomeNumCoord = nullptr;
};
