// The machine-operation dialog. Its rules live in CMachineDlgModel (engine); this
// window shows the model's members, forwards the controls' events, runs the poll
// timer and hands the link's messages over to its own thread.
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "engine/machine/frame_box.h"
#include "engine/machine/machine_dlg_model.h"
#include "engine/machine/machine_ops_model.h"

class CLinkDispatcher;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class CMachineDlg : public QDialog {
    Q_OBJECT
public:
    // The box framing traces for an anchor; false when there is nothing to frame.
    using FrameSource = std::function<bool(int nAnchor, FrameBox& box)>;

    // pLink: the machine link to use (null: libdravikon.so beside the executable).
    explicit CMachineDlg(QWidget* pParent = nullptr, std::unique_ptr<IMachineLink> pLink = nullptr,
                         FrameSource frameSource = nullptr);
    ~CMachineDlg() override;

    CMachineDlgModel& Model() { return *m_pModel; }
    CMachineOpsModel& Ops() { return *m_pOps; }
    // The anchor the dialog holds (1..9).
    uint8_t Anchor() const { return m_pModel->m_nAnchor; }

    // A message of the link, on this dialog's thread.
    void OnLinkMessage(uint32_t nMessage, int32_t nCode, const QString& strText);

    void reject() override;

protected:
    void showEvent(QShowEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void BuildControls();
    void ReadControls();    // controls → model
    void ShowMembers();     // model → controls
    void ShowPorts();       // the port list: COM entries, then the devices present
    void ShowPoints();
    void StartPoll(const PollTimer& t);
    // The controls beyond the original ones: live status, unlock and home, jog, frame.
    QWidget* BuildOperations();
    void ReadOperations();
    void ShowStatus();
    void ShowNote();
    // A jog key (arrows, Page Up/Down) pressed or released, handed to the model; false
    // for other keys and for those the focused text control keeps.
    bool JogKey(QKeyEvent* pEvent, bool bPress, bool bInTextField);
    // The keep-alive timer runs while the model holds a jog.
    void FollowJog();

    std::unique_ptr<IMachineLink> m_pLink;
    std::unique_ptr<IComProfile> m_pProfile;
    std::unique_ptr<CMachineDlgModel> m_pModel;
    std::unique_ptr<CMachineOpsModel> m_pOps;
    FrameSource m_frameSource;
    QTimer m_pollTimer;
    QTimer m_statusTimer;     // live status, five times a second
    QTimer m_keepAliveTimer;  // confirms a held jog
    QTimer m_portsTimer;      // reads the port list again
    QMetaObject::Connection m_focusConnection;
    QPushButton* m_pLeftWhileHeld = nullptr;  // the jog button the pointer left with its button down
    QPushButton* m_pHeldButton = nullptr;  // the jog button holding the jog
    CLinkDispatcher* m_pDispatcher = nullptr;  // the link's messages, queued to this thread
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
    QComboBox* m_pMachine = nullptr;  // the default machine and the named machines of machine.ini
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
    QLabel* m_pState = nullptr;
    QLabel* m_pWorkPos = nullptr;
    QLabel* m_pMachinePos = nullptr;
    QLabel* m_pFeed = nullptr;
    QLabel* m_pPower = nullptr;
    QLabel* m_pController = nullptr;   // what the controller said about itself
    QPushButton* m_pHome = nullptr;
    QCheckBox* m_pStepMode = nullptr;
    QLineEdit* m_pStep = nullptr;
    QCheckBox* m_pFrameLight = nullptr;
    QLineEdit* m_pFramePower = nullptr;
    QLineEdit* m_pFrameSpeed = nullptr;
};
