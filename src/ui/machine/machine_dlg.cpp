/*
 * Ties the machine dialog's controls to two models that work over one machine link: m_pModel for
 * moves, ports and points, m_pOps for jogging, framing and status. Commands that depend on input
 * first copy the controls into the model with ReadControls, then call the model, and the Show
 * methods bring its results back. Messages from the link come queued through a dispatcher, while
 * timers poll for points, status and ports. Both ways of closing leave the models once, guarded by
 * m_bClosed, and the destructor covers a dialog that was never closed.
 */
#include "ui/machine/machine_dlg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/document/link_loader.h"
#include "engine/machine/port_texts.h"
#include "engine/settings/data_dir.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "ui/app/app_profile.h"
#include "ui/dialog/dialog_controls.h"
#include "ui/dialog/link_dispatcher.h"

namespace {

QString Text(int s, int e) { return QString::fromStdString(IText(s, e)); }
QString Str(const std::string& s) { return QString::fromStdString(s); }


// Port 1..8 in the application profile, section "Com", entry "value".
class QtComProfile : public IComProfile {
public:
    int ReadComValue() const override {
        QSettings profile = AppProfile();
        // A missing entry reads as 1. An entry that is not a number becomes 0 through toInt, so
        // the reader of this value has to cope with numbers outside 1..8.
        return profile.value(QStringLiteral("Com/value"), 1).toInt();
    }
    void WriteComValue(int nValue) override {
        QSettings profile = AppProfile();
        profile.setValue(QStringLiteral("Com/value"), nValue);
        // Writes the value out at once instead of leaving it to the settings object's later work.
        profile.sync();
    }
};

// A list of fixed entries, the first chosen.
QComboBox* ListCombo(const QStringList& items, const char* pszName, QWidget* pParent) {
    // The accessible name stays empty here; the caller gives one afterwards, through LabelFor or
    // from the group's title.
    QComboBox* p = NewCombo(pszName, QString(), pParent);
    p->addItems(items);
    return p;
}

// The texts of a list from consecutive entries of segment 20.
QStringList Texts20(int nFirst, int nLast) {
    QStringList out;
    // Both ends are included, so the entries from nFirst to nLast must be consecutive in the
    // segment and in the order the list shows.
    for (int e = nFirst; e <= nLast; ++e) out << Text(kMachineOpSegment, e);
    return out;
}

}  // namespace

// A null pLink selects the library link. The models are built from references to the link and the
// profile, and m_pOps also from m_pModel, so the members must be declared in that order.
CMachineDlg::CMachineDlg(QWidget* pParent, std::unique_ptr<IMachineLink> pLink, FrameSource frameSource)
    : QDialog(pParent), m_pLink(pLink ? std::move(pLink) : MakeLibraryMachineLink()),
      m_pProfile(std::make_unique<QtComProfile>()),
      m_pModel(std::make_unique<CMachineDlgModel>(*m_pLink, *m_pProfile, g_strInterfaceMsgPath)),
      m_pOps(std::make_unique<CMachineOpsModel>(*m_pLink, *m_pModel)), m_frameSource(std::move(frameSource)) {
    setObjectName(QStringLiteral("dialog266"));
    setWindowTitle(Text(kMachineOpSegment, kMachineTitle));
    m_pollTimer.setSingleShot(true);
    // The timer is single shot: a tick asks the model what to do, and StartPoll arms it again only
    // if the model wants another tick.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { StartPoll(m_pModel->OnTimer(kPollTimerId)); });
    // The controls must exist before ShowMembers fills them and before the event filters are put
    // on the children at the end.
    BuildControls();
    m_pDispatcher = new CLinkDispatcher(this);
    connect(m_pDispatcher, &CLinkDispatcher::Message, this,
            [this](quint32 nMessage, qint32 nCode, qint64, const QString& strText) { OnLinkMessage(nMessage, nCode, strText); },
            Qt::QueuedConnection);
    m_pModel->OnInitDialog();
    // The link gets the dispatcher's cookie instead of a pointer to this dialog, so a message sent
    // after the dialog is gone finds no receiver.
    if (m_pModel->m_bLoaded) m_pLink->SetReceiver(&CLinkDispatcher::Receive, m_pDispatcher->Cookie(), g_strDataDir.c_str());
    ShowMembers();
    connect(&m_statusTimer, &QTimer::timeout, this, [this] {
        m_pOps->PollStatus();
        ShowStatus();
    });
    connect(&m_keepAliveTimer, &QTimer::timeout, this, [this] {
        // Still held: the button that started the jog is down, or (a key) this window
        // still has the keyboard.
        const bool bHeld = m_pOps->HeldBy() == CMachineOpsModel::JogSource::kButton
                               ? m_pHeldButton != nullptr && m_pHeldButton->isDown()
                               : isActiveWindow();
        m_pOps->OnJogKeepAlive(bHeld);
        FollowJog();
    });
    // Any focus change inside the dialog ends a held jog.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* pOld, QWidget* pNow) {
        // Either pointer can be null when the focus comes from or goes outside the application.
        // Focus changes wholly in other windows are passed over.
        if ((pOld != nullptr && isAncestorOf(pOld)) || (pNow != nullptr && isAncestorOf(pNow))) {
            m_pOps->OnFocusChanged();
            FollowJog();
        }
    });
    // Without the link library there is no status to ask for, so neither this timer nor the one
    // for the ports is started.
    if (m_pModel->m_bLoaded) m_statusTimer.start(kStatusPollMs);
    connect(&m_portsTimer, &QTimer::timeout, this, [this] {
        // Not while the list is open: its entries stay where the operator sees them.
        if (!m_pPort->view()->isVisible() && !m_pMachine->view()->isVisible() && m_pModel->RefreshPorts()) ShowPorts();
    });
    if (m_pModel->m_bLoaded) m_portsTimer.start(kPortRefreshMs);
    // Jog keys reach the dialog from every control that does not use them itself.
    installEventFilter(this);
    // The search reaches nested children too, but only those that exist now. A control made later
    // would need the filter installed on its own.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

CMachineDlg::~CMachineDlg() {
    disconnect(m_focusConnection);  // the widgets going away move the focus after the models are gone
    // Runs here even when reject or closeEvent has already called it, so OnExit must accept being
    // called more than once.
    m_pOps->OnExit();
    // For a dialog destroyed without having been closed. The controls are not read here, so the
    // model closes with the values it last had.
    if (!m_bClosed) m_pModel->OnClose();
}

void CMachineDlg::BuildControls() {
    // Anchor: nine buttons beside the frame that marks the chosen one.
    QGroupBox* pAnchorGroup = NewGroup(Text(kMachineOpSegment, kMachineAnchorPointOfTheJob), "group1220", this);
    auto* pAnchorGrid = new QGridLayout;
    static const char* const kAnchorNames[9] = {"button1196", "button1197", "button1198", "button1199", "button1200",
                                                "button1201", "button1202", "button1203", "button1204"};
    // The nine texts must be consecutive, row by row. For k = 5 the button takes the text at
    // kMachineAnchorTopLeft + 5, sits in row 1, column 2, and gives the model anchor 6, since the
    // model counts from 1.
    for (int k = 0; k < 9; ++k) {
        m_pAnchorButtons[k] = NewButton(Text(kMachineOpSegment, kMachineAnchorTopLeft + k), kAnchorNames[k], pAnchorGroup);
        pAnchorGrid->addWidget(m_pAnchorButtons[k], k / 3, k % 3);
        connect(m_pAnchorButtons[k], &QPushButton::clicked, this, [this, k] {
            m_pModel->OnAnchor(k + 1);
            m_pMarkerFrame->update();
        });
    }
    m_pMarkerFrame = new QFrame(pAnchorGroup);
    m_pMarkerFrame->setObjectName(QStringLiteral("frame1205"));
    m_pMarkerFrame->setFixedSize(96, 72);
    // The marker is painted in eventFilter, not by a QFrame subclass. The constructor installs the
    // filter again with the other children, which Qt treats as one installation.
    m_pMarkerFrame->installEventFilter(this);
    QPushButton* pSetAnchor = NewButton(Text(kMachineOpSegment, kMachineSetCurrentPositionAsAnchor), "button1209", pAnchorGroup);
    connect(pSetAnchor, &QPushButton::clicked, this, [this] { m_pModel->OnPointCommand(kButtonSetAnchor); });
    auto* pAnchorLayout = new QGridLayout(pAnchorGroup);
    pAnchorLayout->addLayout(pAnchorGrid, 0, 0);
    pAnchorLayout->addWidget(m_pMarkerFrame, 0, 1, Qt::AlignCenter);
    pAnchorLayout->addWidget(pSetAnchor, 1, 0, 1, 2);

    // The move of one axis.
    QGroupBox* pMoveGroup = NewGroup(Text(kMachineOpSegment, kMachineMoveSettings), "group1133", this);
    // The position in this list is what ReadControls hands to the model as the axis: X is 0, W is
    // 5 and the feed axis is 6. A new entry in between would shift the meaning of those after it.
    QStringList axes = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("U"),
                        QStringLiteral("V"), QStringLiteral("W"), Text(kMachineOpSegment, kMachineFeedAxis)};
    m_pAxis = ListCombo(axes, "combo1222", pMoveGroup);
    QLabel* pAxisLabel = LabelFor(Text(kMachineOpSegment, kMachineAxis), m_pAxis, pMoveGroup, "static1132");
    m_pDistance = NewEdit("edit1223", pMoveGroup);
    QLabel* pDistanceLabel = LabelFor(Text(kMachineOpSegment, kMachineDistanceMm), m_pDistance, pMoveGroup, "static1192");
    m_pIntensity = NewEdit("edit1213", pMoveGroup);
    QLabel* pIntensityLabel = LabelFor(Text(kMachineOpSegment, kMachinePower), m_pIntensity, pMoveGroup, "static1134");
    m_pSpeed = NewEdit("edit1214", pMoveGroup);
    QLabel* pSpeedLabel = LabelFor(Text(kMachineOpSegment, kMachineSpeedMPerMin), m_pSpeed, pMoveGroup, "static1193");
    m_pLight = NewCheck(Text(kMachineOpSegment, kMachineLaserOn), "check1215", pMoveGroup);
    QPushButton* pMove = NewButton(Text(kMachineOpSegment, kMachineExecute), "button1210", pMoveGroup);
    m_pRunStatus = NewLabel(QString(), "static1219", pMoveGroup);
    m_pRunStatus->setAccessibleName(Text(kMachineOpSegment, kMachineMoveSettings));
    auto* pMoveLayout = new QGridLayout(pMoveGroup);
    pMoveLayout->addWidget(pAxisLabel, 0, 0);
    pMoveLayout->addWidget(m_pAxis, 0, 1);
    pMoveLayout->addWidget(pDistanceLabel, 1, 0);
    pMoveLayout->addWidget(m_pDistance, 1, 1);
    pMoveLayout->addWidget(pIntensityLabel, 2, 0);
    pMoveLayout->addWidget(m_pIntensity, 2, 1);
    pMoveLayout->addWidget(pSpeedLabel, 3, 0);
    pMoveLayout->addWidget(m_pSpeed, 3, 1);
    pMoveLayout->addWidget(m_pLight, 4, 0);
    pMoveLayout->addWidget(pMove, 4, 1);
    pMoveLayout->addWidget(m_pRunStatus, 5, 0, 1, 2);
    connect(pMove, &QPushButton::clicked, this, [this] {
        // The model works from its own members, so the typed distance, speed and power must be
        // copied before the move is started.
        ReadControls();
        m_pModel->OnMove();
        ShowNote();
    });

    // Port.
    QGroupBox* pPortGroup = NewGroup(Text(kMachineOpSegment, kMachinePort), "group1236", this);
    m_pPort = NewCombo("combo1235", pPortGroup->title(), pPortGroup);
    // Entries name devices by their description and path: the list opens wide, the box stays narrow.
    m_pPort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Under this policy the width comes from 14 characters instead of the longest entry. ShowCombo
    // takes its minimum width from the same size hint, so a long device name does not widen the
    // dialog.
    m_pPort->setMinimumContentsLength(14);
    // The machine chooses the port it runs on: listed above it, and before it by Tab.
    m_pMachine = NewCombo("comboMachine", QString(), pPortGroup);
    QLabel* pMachineLabel = LabelFor(Str(PText(PortText::MachineLabel)), m_pMachine, pPortGroup);
    m_pMachine->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pMachine->setMinimumContentsLength(14);
    QWidget::setTabOrder(m_pMachine, m_pPort);
    auto* pPortLayout = new QVBoxLayout(pPortGroup);
    auto* pMachineRow = new QHBoxLayout;
    pMachineRow->addWidget(pMachineLabel);
    pMachineRow->addWidget(m_pMachine, 1);
    pPortLayout->addLayout(pMachineRow);
    pPortLayout->addWidget(m_pPort);

    // A new home point.
    QGroupBox* pHomeGroup = NewGroup(Text(kMachineOpSegment, kMachineSetNewHomePoint), "group1239", this);
    m_pNewHome = ListCombo(Texts20(kMachineOrigin, kMachineWCoordinate), "combo1229", pHomeGroup);
    m_pNewHome->setAccessibleName(pHomeGroup->title());
    QPushButton* pNewHome = NewButton(Text(kMachineOpSegment, kMachineExecute), "button1230", pHomeGroup);
    // Several buttons here read the same "execute" text, so the group's title is put in front to
    // tell them apart for a screen reader.
    pNewHome->setAccessibleName(pHomeGroup->title() + QLatin1Char(' ') + Text(kMachineOpSegment, kMachineExecute));
    auto* pHomeLayout = new QHBoxLayout(pHomeGroup);
    pHomeLayout->addWidget(m_pNewHome, 1);
    pHomeLayout->addWidget(pNewHome);
    connect(pNewHome, &QPushButton::clicked, this, [this] {
        ReadControls();
        m_pModel->OnPointCommand(kButtonNewHome);
    });

    // Reading the machine's points.
    QGroupBox* pReadGroup = NewGroup(Text(kMachineOpSegment, kMachineReadMachineInformation), "group1252", this);
    QPushButton* pRead = NewButton(Text(kMachineOpSegment, kMachineExecute), "button1243", pReadGroup);
    pRead->setAccessibleName(pReadGroup->title() + QLatin1Char(' ') + Text(kMachineOpSegment, kMachineExecute));
    (new QVBoxLayout(pReadGroup))->addWidget(pRead);
    // OnReadPoints tells whether to wait and for how long; from then on the poll timer carries the
    // reading forward until the model stops asking.
    connect(pRead, &QPushButton::clicked, this, [this] { StartPoll(m_pModel->OnReadPoints()); });

    const QStringList axisNames = Texts20(kMachineXAxis, kMachineWAxis);
    QGroupBox* pHomeCoordGroup = NewGroup(Text(kMachineOpSegment, kMachineCurrentHomePointMm), "group1253", this);
    m_pHomeAxis = ListCombo(axisNames, "combo1254", pHomeCoordGroup);
    m_pHomeAxis->setAccessibleName(pHomeCoordGroup->title());
    m_pHomeCoord = NewLabel(QString(), "static1255", pHomeCoordGroup);
    m_pHomeCoord->setAccessibleName(pHomeCoordGroup->title());
    auto* pHomeCoordLayout = new QHBoxLayout(pHomeCoordGroup);
    pHomeCoordLayout->addWidget(m_pHomeAxis);
    pHomeCoordLayout->addWidget(m_pHomeCoord, 1);
    QGroupBox* pAnchorCoordGroup = NewGroup(Text(kMachineOpSegment, kMachineCurrentAnchorPointMm), "group1256", this);
    m_pAnchorAxis = ListCombo(axisNames, "combo1257", pAnchorCoordGroup);
    m_pAnchorAxis->setAccessibleName(pAnchorCoordGroup->title());
    m_pAnchorCoord = NewLabel(QString(), "static1258", pAnchorCoordGroup);
    m_pAnchorCoord->setAccessibleName(pAnchorCoordGroup->title());
    auto* pAnchorCoordLayout = new QHBoxLayout(pAnchorCoordGroup);
    pAnchorCoordLayout->addWidget(m_pAnchorAxis);
    pAnchorCoordLayout->addWidget(m_pAnchorCoord, 1);

    // Controls of the template that stay hidden and disabled, with working handlers.
    auto hiddenPair = [this](const char* pszGroup, int nTitle, const char* pszCombo, const QStringList& items,
                             const char* pszButton, int nButton) {
        QGroupBox* pGroup = NewGroup(Text(kMachineOpSegment, nTitle), pszGroup, this);
        QComboBox* pCombo = ListCombo(items, pszCombo, pGroup);
        pCombo->setAccessibleName(pGroup->title());
        QPushButton* pButton = NewButton(Text(kMachineOpSegment, kMachineExecute), pszButton, pGroup);
        pButton->setAccessibleName(pGroup->title() + QLatin1Char(' ') + Text(kMachineOpSegment, kMachineExecute));
        auto* pLayout = new QHBoxLayout(pGroup);
        pLayout->addWidget(pCombo, 1);
        pLayout->addWidget(pButton);
        pCombo->setEnabled(false);
        pButton->setEnabled(false);
        pGroup->hide();
        connect(pButton, &QPushButton::clicked, this, [this, nButton] {
            ReadControls();
            m_pModel->OnPointCommand(nButton);
        });
        return pCombo;
    };
    m_pSelectAnchor = hiddenPair("group1237", kMachineUseAsAnchor, "combo1225", Texts20(kMachineAnchor1, kMachineAnchor4), "button1226", kButtonSelectAnchor);
    m_pNumberAnchor = hiddenPair("group1238", kMachineAnchorNumber, "combo1227", Texts20(kMachineAnchor1, kMachineAnchor4), "button1228", kButtonNumberAnchor);
    m_pSelectHome = hiddenPair("group1240", kMachineUseAsHome, "combo1231", Texts20(kMachineHomePoint1, kMachineHomePoint4), "button1232", kButtonSelectHome);
    m_pNumberHome = hiddenPair("group1241", kMachineHomeNumber, "combo1233", Texts20(kMachineHomePoint1, kMachineHomePoint4), "button1234", kButtonNumberHome);
    // Fills the three members passed by reference, so the caller's pointers are valid once it
    // returns. ReadControls and ShowPoints use them although the groups are hidden.
    auto hiddenDisplay = [this, &axisNames](const char* pszGroup, int nTitle, const char* pszNum, const QStringList& numbers,
                                            const char* pszAxis, const char* pszStatic, QComboBox*& pNum,
                                            QComboBox*& pAxis, QLabel*& pValue) {
        QGroupBox* pGroup = NewGroup(Text(kMachineOpSegment, nTitle), pszGroup, this);
        pNum = ListCombo(numbers, pszNum, pGroup);
        pAxis = ListCombo(axisNames, pszAxis, pGroup);
        pValue = NewLabel(QString(), pszStatic, pGroup);
        for (QWidget* w : {static_cast<QWidget*>(pNum), static_cast<QWidget*>(pAxis), static_cast<QWidget*>(pValue)})
            w->setAccessibleName(pGroup->title());
        auto* pLayout = new QHBoxLayout(pGroup);
        pLayout->addWidget(pNum);
        pLayout->addWidget(pAxis);
        pLayout->addWidget(pValue, 1);
        pGroup->hide();
    };
    hiddenDisplay("group1250", kMachineAnchorPointMm, "combo1244", Texts20(kMachineAnchor1, kMachineAnchor4), "combo1245", "static1246", m_pShowAnchorNum,
                  m_pShowAnchorAxis, m_pAnchorNumCoord);
    hiddenDisplay("group1251", kMachineHomePointMm, "combo1247", Texts20(kMachineHomePoint1, kMachineHomePoint4), "combo1248", "static1249", m_pShowHomeNum,
                  m_pShowHomeAxis, m_pHomeNumCoord);
    // The home and anchor axis lists are left out here because they are on view; ShowPoints later
    // sets the enabled state of all six from the model.
    for (QComboBox* p : {m_pShowAnchorNum, m_pShowAnchorAxis, m_pShowHomeNum, m_pShowHomeAxis}) p->setEnabled(false);
    // The activated signal comes from a choice by the user, not from setting the index in code.
    // The positions are read first, since the model picks the coordinates to show by them.
    for (QComboBox* p : {m_pShowAnchorNum, m_pShowAnchorAxis, m_pShowHomeNum, m_pShowHomeAxis, m_pHomeAxis, m_pAnchorAxis})
        connect(p, &QComboBox::activated, this, [this] {
            ReadControls();
            ShowPoints();
        });
    // Positions 0 to 7 are the fixed ports and those from 8 on are devices. Choosing a device can
    // change what the model lists, so both lists are shown again, and a note follows for a device
    // only: position 3 gives none, position 9 does.
    connect(m_pPort, &QComboBox::activated, this, [this](int nPos) {
        m_pModel->OnPortChanged(nPos);
        ShowPorts();
        if (nPos >= 8) ShowNote();
    });
    connect(m_pMachine, &QComboBox::activated, this, [this](int nPos) {
        m_pModel->OnMachineChanged(nPos);
        ShowPorts();
        ShowNote();
    });

    m_pNote = NewLabel(QString(), "staticNote", this);
    m_pNote->setWordWrap(true);
    m_pNote->setAccessibleName(Text(kMachineOpSegment, kMachineMoveSettings));
    QPushButton* pClose = NewButton(Text(kMachineOpSegment, kMachineClose), "button2", this);
    // Goes through the dialog's own reject, so the button and Escape leave the models in the same
    // way.
    connect(pClose, &QPushButton::clicked, this, &CMachineDlg::reject);

    auto* pLeft = new QVBoxLayout;
    pLeft->addWidget(pAnchorGroup);
    pLeft->addWidget(pMoveGroup);
    pLeft->addStretch(1);
    auto* pMiddle = new QVBoxLayout;
    pMiddle->addWidget(pPortGroup);
    pMiddle->addWidget(pHomeGroup);
    pMiddle->addWidget(pReadGroup);
    pMiddle->addWidget(pHomeCoordGroup);
    pMiddle->addWidget(pAnchorCoordGroup);
    pMiddle->addStretch(1);
    auto* pColumns = new QHBoxLayout;
    pColumns->addLayout(pLeft);
    pColumns->addLayout(pMiddle);
    pColumns->addWidget(BuildOperations());
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pColumns);
    pLayout->addWidget(m_pNote);
    pLayout->addWidget(pClose, 0, Qt::AlignRight);
}

void CMachineDlg::showEvent(QShowEvent* pEvent) {
    QDialog::showEvent(pEvent);
    // A dialog can be shown again after being hidden; the rest is done for the first showing only.
    if (m_bInitDone) return;
    m_bInitDone = true;
    if (!m_pModel->m_bLoaded) {
        // The dialog stays open; its commands do nothing.
        QMetaObject::invokeMethod(this, [this] {
            QMessageBox::information(this, QStringLiteral("Message"), QString::fromLatin1(LinkLibrary::kLoadError));
        }, Qt::QueuedConnection);
    }
}

// Copies the controls into the model without checking them: texts go over as typed, and a list
// with nothing chosen gives -1. Commands that depend on the controls call this first, and so does
// closing, so that the model ends with the latest values.
void CMachineDlg::ReadControls() {
    CMachineDlgModel& m = *m_pModel;
    m.m_bLightOn = m_pLight->isChecked() ? 1 : 0;
    m.m_strIntensity = m_pIntensity->text().toStdString();
    m.m_strDistance = m_pDistance->text().toStdString();
    m.m_strSpeed = m_pSpeed->text().toStdString();
    // With nothing chosen (-1) or a device at 8 or above, the model keeps the port it had.
    if (const int port = m_pPort->currentIndex(); port >= 0 && port < 8) m.m_nPortPos = port;  // a device becomes a port when chosen
    m.m_nAxisPos = m_pAxis->currentIndex();
    m.m_nSelectAnchorPos = m_pSelectAnchor->currentIndex();
    m.m_nNumberAnchorPos = m_pNumberAnchor->currentIndex();
    m.m_nNewHomePos = m_pNewHome->currentIndex();
    m.m_nSelectHomePos = m_pSelectHome->currentIndex();
    m.m_nNumberHomePos = m_pNumberHome->currentIndex();
    m.m_nShowAnchorNumPos = m_pShowAnchorNum->currentIndex();
    m.m_nShowAnchorAxisPos = m_pShowAnchorAxis->currentIndex();
    m.m_nShowHomeNumPos = m_pShowHomeNum->currentIndex();
    m.m_nShowHomeAxisPos = m_pShowHomeAxis->currentIndex();
    m.m_nHomeAxisPos = m_pHomeAxis->currentIndex();
    m.m_nAnchorAxisPos = m_pAnchorAxis->currentIndex();
}

// Shows what the models hold in the controls they give a state for. The axis and point lists are
// not among them: their choice lives in the control and travels one way, through ReadControls.
void CMachineDlg::ShowMembers() {
    const MachineControlStates st = m_pModel->ControlStates();
    ShowCheck(m_pLight, st.light);
    ShowEdit(m_pIntensity, st.intensity);
    ShowEdit(m_pDistance, st.distance);
    ShowEdit(m_pSpeed, st.speed);
    ShowCombo(m_pPort, st.port);
    ShowCombo(m_pMachine, st.machine);
    const OperationControlStates ops = m_pOps->ControlStates();
    ShowCheck(m_pStepMode, ops.stepMode);
    ShowEdit(m_pStep, ops.step);
    ShowCheck(m_pFrameLight, ops.frameLight);
    ShowEdit(m_pFramePower, ops.framePower);
    ShowEdit(m_pFrameSpeed, ops.frameSpeed);
    m_pMarkerFrame->update();
}

// Kept apart from ShowMembers because it also runs from a timer: showing everything would put the
// model's older texts over a distance or speed the operator is typing.
void CMachineDlg::ShowPorts() {
    const MachineControlStates st = m_pModel->ControlStates();
    ShowCombo(m_pPort, st.port);
    ShowCombo(m_pMachine, st.machine);
}

void CMachineDlg::ShowPoints() {
    // The model first works out the coordinate texts and whether the lists are usable; the lines
    // below only copy them. It uses the positions from the last ReadControls.
    m_pModel->ShowPoints();
    const CMachineDlgModel& m = *m_pModel;
    for (QComboBox* p : {m_pShowAnchorNum, m_pShowAnchorAxis, m_pShowHomeNum, m_pShowHomeAxis, m_pHomeAxis, m_pAnchorAxis})
        p->setEnabled(m.m_bPointListsEnabled);
    m_pHomeCoord->setText(Str(m.m_strHomeCoord));
    m_pAnchorCoord->setText(Str(m.m_strAnchorCoord));
    m_pAnchorNumCoord->setText(Str(m.m_strAnchorNumCoord));
    m_pHomeNumCoord->setText(Str(m.m_strHomeNumCoord));
}

void CMachineDlg::StartPoll(const PollTimer& t) {
    // With bStart false the timer is left alone, and as it is single shot the polling ends there.
    if (t.bStart) m_pollTimer.start(t.nMs);
    // A tick that filled the table has shown it in the model; the controls follow.
    if (m_pModel->m_bPointListsEnabled) ShowPoints();
}

void CMachineDlg::OnLinkMessage(uint32_t nMessage, int32_t nCode, const QString& strText) {
    // The dispatcher passes on messages of any kind; those that are not about the machine are
    // dropped.
    if (nMessage != KS_MSG_MACHINE) return;
    // The model takes in the code before its status text is read, otherwise the label would lag
    // one message behind.
    m_pModel->OnMachineMessage(nCode);
    m_pRunStatus->setText(Str(m_pModel->m_strRunStatus));
    // The link's sentence on how a command ended (a refusal, an alarm, a lost port).
    if (nCode == KS_CODE_FINISHED || nCode == KS_CODE_STOPPED || nCode == KS_CODE_FAILED) {
        // A command that ends without a sentence leaves the earlier note standing.
        if (!strText.isEmpty()) m_pNote->setText(strText);
        // A stop or a failure also ends a held jog, as if the button or key had been let go; a
        // normal finish does not.
        if (nCode != KS_CODE_FINISHED) m_pOps->OnJogRelease();
        FollowJog();
    }
}

bool CMachineDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::KeyRelease) {
        // Keys typed into a text or a list stay theirs (the model decides; a release
        // ends the jog it started wherever the focus is).
        QWidget* pFocus = focusWidget();
        const bool bTextControl = qobject_cast<QLineEdit*>(pFocus) != nullptr || qobject_cast<QComboBox*>(pFocus) != nullptr;
        // Returning true keeps a key used for jogging from also reaching the control, where it
        // could move the focus or press a button.
        if (JogKey(static_cast<QKeyEvent*>(pEvent), pEvent->type() == QEvent::KeyPress, bTextControl)) return true;
    }
    // The jogAxis property marks the jog buttons; other push buttons pass by.
    if (auto* pButton = qobject_cast<QPushButton*>(pWatched); pButton != nullptr && pButton->property("jogAxis").isValid()) {
        if (pEvent->type() == QEvent::MouseButtonPress) m_pLeftWhileHeld = nullptr;  // a new press
        // Sliding the pointer off the button that holds the jog is reported to the model. Leaving
        // some other jog button has no effect.
        if (pEvent->type() == QEvent::Leave && pButton == m_pHeldButton) {
            m_pOps->OnPointerLeft();
            FollowJog();
        }
    }
    if (pWatched == m_pMarkerFrame && pEvent->type() == QEvent::Paint) {
        QPainter p(m_pMarkerFrame);
        const QRect r = m_pMarkerFrame->rect();
        p.setPen(Qt::black);
        // A one-pixel pen draws the outline one pixel beyond the rectangle's size. In the 96 by 72
        // frame the adjusted 95 by 71 rectangle puts the last lines at 95 and 71, just inside.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        int x = 0, y = 0;
        // The right and bottom edges are given as left plus width and top plus height, so 96 and
        // 72 here; QRect's own right() would be 95.
        CMachineDlgModel::MarkerSquare(m_pModel->m_nAnchor, r.left(), r.top(), r.left() + r.width(),
                                       r.top() + r.height(), x, y);
        p.fillRect(x, y, 8, 8, Qt::black);
        // The event is used up, so QFrame does not paint over the marker.
        return true;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

// The jog is ended first, then these timers are stopped so that no tick reaches a model that has
// been closed. The controls are read before OnClose, while they still hold the operator's last
// input.
void CMachineDlg::reject() {
    if (!m_bClosed) {
        m_pOps->OnExit();
        FollowJog();
        m_statusTimer.stop();
        m_portsTimer.stop();
        m_pollTimer.stop();
        ReadControls();
        m_pModel->OnClose();
        m_bClosed = true;
    }
    QDialog::reject();
}

// Takes the same steps as reject but tells the model OnCloseBox, so closing by the window's own
// close box stays distinct from the Close button and Escape.
void CMachineDlg::closeEvent(QCloseEvent* pEvent) {
    if (!m_bClosed) {
        m_pOps->OnExit();
        FollowJog();
        m_statusTimer.stop();
        m_portsTimer.stop();
        m_pollTimer.stop();
        ReadControls();
        m_pModel->OnCloseBox();
        // Must be set before the base class runs: QDialog::closeEvent calls reject for a visible
        // dialog, and without the flag the model would get OnClose after OnCloseBox.
        m_bClosed = true;
    }
    QDialog::closeEvent(pEvent);
}
