// The machine dialog's controls beyond its original ones: the live status, unlock and
// home, jogging while a key or button is held, and framing the job.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "engine/output/output_texts.h"
#include "engine/machine/machine_texts.h"
#include "engine/machine/port_texts.h"
#include "ui/dialog/dialog_controls.h"
#include "ui/machine/machine_dlg.h"

namespace {

QString MT(MachineText t) { return QString::fromStdString(MText(t)); }
QString Str(const std::string& s) { return QString::fromStdString(s); }

// A label and its value display in a grid row; the display is named by the label.
QLabel* ValueRow(QWidget* pParent, QGridLayout* pGrid, int nRow, MachineText label, const char* pszName) {
    QLabel* pLabel = NewLabel(MT(label), "", pParent);
    QLabel* pValue = NewLabel(QString(), pszName, pParent);
    pValue->setAccessibleName(pLabel->text());
    pValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pValue->setMinimumWidth(pValue->fontMetrics().horizontalAdvance(QStringLiteral("X -0000.000  Y -0000.000  Z -000.000")));
    pGrid->addWidget(pLabel, nRow, 0);
    pGrid->addWidget(pValue, nRow, 1);
    return pValue;
}

QLineEdit* EditRow(QWidget* pParent, QGridLayout* pGrid, int nRow, MachineText label, const char* pszName) {
    QLineEdit* pEdit = NewEdit(pszName, pParent);
    QLabel* pLabel = LabelFor(MT(label), pEdit, pParent);
    pGrid->addWidget(pLabel, nRow, 0);
    pGrid->addWidget(pEdit, nRow, 1);
    return pEdit;
}

}  // namespace

QWidget* CMachineDlg::BuildOperations() {
    auto* pColumn = new QWidget(this);
    auto* pLayout = new QVBoxLayout(pColumn);
    pLayout->setContentsMargins(0, 0, 0, 0);

    QGroupBox* pStatusGroup = NewGroup(MT(MachineText::StatusGroup), "groupStatus", pColumn);
    auto* pStatusGrid = new QGridLayout(pStatusGroup);
    m_pState = ValueRow(pStatusGroup, pStatusGrid, 0, MachineText::State, "staticState");
    m_pState->setWordWrap(true);
    m_pWorkPos = ValueRow(pStatusGroup, pStatusGrid, 1, MachineText::WorkPos, "staticWorkPos");
    m_pMachinePos = ValueRow(pStatusGroup, pStatusGrid, 2, MachineText::MachinePos, "staticMachinePos");
    m_pFeed = ValueRow(pStatusGroup, pStatusGrid, 3, MachineText::Feed, "staticFeed");
    m_pPower = ValueRow(pStatusGroup, pStatusGrid, 4, MachineText::Power, "staticPower");
    {
        QLabel* pLabel = NewLabel(Str(PText(PortText::ControllerLabel)), "", pStatusGroup);
        m_pController = NewLabel(QString(), "staticController", pStatusGroup);
        m_pController->setAccessibleName(pLabel->text());
        m_pController->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The note on the power range may take the row: two lines, held free, so that
        // the dialog need not grow when it comes.
        m_pController->setWordWrap(true);
        m_pController->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_pController->setMinimumHeight(2 * m_pController->fontMetrics().lineSpacing());
        pStatusGrid->addWidget(pLabel, 5, 0, Qt::AlignTop);
        pStatusGrid->addWidget(m_pController, 5, 1);
    }
    QPushButton* pUnlock = NewButton(MT(MachineText::Unlock), "buttonUnlock", pStatusGroup);
    m_pHome = NewButton(MT(MachineText::Home), "buttonHome", pStatusGroup);
    auto* pStatusButtons = new QHBoxLayout;
    pStatusButtons->addWidget(pUnlock);
    pStatusButtons->addWidget(m_pHome);
    pStatusButtons->addStretch(1);
    pStatusGrid->addLayout(pStatusButtons, 6, 0, 1, 2);
    connect(pUnlock, &QPushButton::clicked, this, [this] { m_pOps->OnUnlock(); });
    connect(m_pHome, &QPushButton::clicked, this, [this] {
        m_pOps->OnHome();
        ShowNote();
    });

    // Jog: buttons held like keys, or one step per press.
    QGroupBox* pJogGroup = NewGroup(MT(MachineText::JogGroup), "groupJog", pColumn);
    auto* pJogLayout = new QGridLayout(pJogGroup);
    pJogLayout->addWidget(NewLabel(MT(MachineText::JogKeys), "staticJogKeys", pJogGroup), 0, 0, 1, 4);
    struct JogButton {
        const char* pszName;
        const char* pszText;
        int nAxis, nDirection, nRow, nCol;
    };
    static const JogButton kButtons[] = {
        {"buttonJogYPlus", "Y+", 2, 1, 1, 1},  {"buttonJogXMinus", "X\u2212", 1, -1, 2, 0},
        {"buttonJogXPlus", "X+", 1, 1, 2, 2},  {"buttonJogYMinus", "Y\u2212", 2, -1, 3, 1},
        {"buttonJogZPlus", "Z+", 3, 1, 1, 3},  {"buttonJogZMinus", "Z\u2212", 3, -1, 3, 3},
    };
    for (const JogButton& b : kButtons) {
        QPushButton* p = NewButton(QString::fromUtf8(b.pszText), b.pszName, pJogGroup);
        p->setAccessibleName(MT(MachineText::JogGroup) + QLatin1Char(' ') + QString::fromUtf8(b.pszText));
        pJogLayout->addWidget(p, b.nRow, b.nCol);
        const int nAxis = b.nAxis, nDirection = b.nDirection;
        p->setProperty("jogAxis", nAxis);
        // Qt reports the pointer leaving a held button as its release, and coming back
        // onto it as a press: only a fresh press of the pointer's button counts.
        connect(p, &QPushButton::pressed, this, [this, p, nAxis, nDirection] {
            const bool bFresh = m_pLeftWhileHeld != p;
            m_pLeftWhileHeld = nullptr;
            ReadOperations();
            m_pOps->OnJogButton(nAxis, nDirection, true, bFresh);
            if (m_pOps->HeldBy() == CMachineOpsModel::JogSource::kButton) m_pHeldButton = p;
            ShowNote();
            FollowJog();
        });
        connect(p, &QPushButton::released, this, [this, p, nAxis, nDirection] {
            // Released while the pointer's button is still down: the pointer left it.
            if (QGuiApplication::mouseButtons() & Qt::LeftButton) m_pLeftWhileHeld = p;
            m_pOps->OnJogButton(nAxis, nDirection, false, false);
            FollowJog();
        });
    }
    m_pStepMode = NewCheck(MT(MachineText::Step), "checkStep", pJogGroup);
    pJogLayout->addWidget(m_pStepMode, 4, 0);
    m_pStep = NewEdit("editStep", pJogGroup);
    QLabel* pStepLabel = LabelFor(MT(MachineText::StepMm), m_pStep, pJogGroup, "staticStep");
    pJogLayout->addWidget(pStepLabel, 4, 1, 1, 2, Qt::AlignRight);
    pJogLayout->addWidget(m_pStep, 4, 3);

    // Frame: the job's box traced with the laser off or low.
    QGroupBox* pFrameGroup = NewGroup(MT(MachineText::Frame), "groupFrame", pColumn);
    auto* pFrameGrid = new QGridLayout(pFrameGroup);
    m_pFrameLight = NewCheck(MT(MachineText::FrameLight), "checkFrameLight", pFrameGroup);
    pFrameGrid->addWidget(m_pFrameLight, 0, 0, 1, 2);
    m_pFramePower = EditRow(pFrameGroup, pFrameGrid, 1, MachineText::FramePower, "editFramePower");
    m_pFrameSpeed = EditRow(pFrameGroup, pFrameGrid, 2, MachineText::FrameSpeed, "editFrameSpeed");
    QPushButton* pFrame = NewButton(MT(MachineText::Frame), "buttonFrame", pFrameGroup);
    pFrameGrid->addWidget(pFrame, 3, 1, Qt::AlignRight);
    connect(pFrame, &QPushButton::clicked, this, [this] {
        ReadOperations();
        FrameBox box;
        const bool bHave = m_frameSource && m_frameSource(m_pModel->m_nAnchor, box);
        m_pOps->OnFrame(bHave, box);
        ShowNote();
    });
    // The head's position becomes the user origin jobs may start from.
    QPushButton* pUserOrigin =
        NewButton(QString::fromStdString(RunTextFormat(kRunSetUserOrigin)), "buttonUserOrigin", pFrameGroup);
    pFrameGrid->addWidget(pUserOrigin, 4, 0, 1, 2, Qt::AlignRight);
    connect(pUserOrigin, &QPushButton::clicked, this, [this] {
        ReadOperations();
        m_pOps->OnSetUserOrigin();
        ShowNote();
    });

    pLayout->addWidget(pStatusGroup);
    pLayout->addWidget(pJogGroup);
    pLayout->addWidget(pFrameGroup);
    pLayout->addStretch(1);
    return pColumn;
}

void CMachineDlg::ReadOperations() {
    ReadControls();
    m_pOps->m_bStepMode = m_pStepMode->isChecked();
    m_pOps->m_strStep = m_pStep->text().toStdString();
    m_pOps->m_bFrameLight = m_pFrameLight->isChecked() ? 1 : 0;
    m_pOps->m_strFramePower = m_pFramePower->text().toStdString();
    m_pOps->m_strFrameSpeed = m_pFrameSpeed->text().toStdString();
}

void CMachineDlg::ShowStatus() {
    const MachineStatusText& t = m_pOps->m_status;
    m_pState->setText(Str(t.strState));
    m_pWorkPos->setText(Str(t.strWork));
    m_pMachinePos->setText(Str(t.strMachine));
    m_pFeed->setText(Str(t.strFeed));
    m_pPower->setText(Str(t.strPower));
    m_pController->setText(Str(t.strController));
    m_pHome->setEnabled(!t.bConnected || t.bHomingEnabled);
}

void CMachineDlg::ShowNote() { m_pNote->setText(Str(m_pModel->m_strNote)); }

void CMachineDlg::FollowJog() {
    if (m_pOps->Jogging()) {
        if (!m_keepAliveTimer.isActive()) m_keepAliveTimer.start(kJogKeepAliveMs);
    } else {
        m_keepAliveTimer.stop();
        m_pHeldButton = nullptr;
    }
}

bool CMachineDlg::JogKey(QKeyEvent* pEvent, bool bPress, bool bInTextField) {
    int nAxis = 0, nDirection = 0;
    switch (pEvent->key()) {
    case Qt::Key_Left: nAxis = 1; nDirection = -1; break;
    case Qt::Key_Right: nAxis = 1; nDirection = 1; break;
    case Qt::Key_Up: nAxis = 2; nDirection = 1; break;
    case Qt::Key_Down: nAxis = 2; nDirection = -1; break;
    case Qt::Key_PageUp: nAxis = 3; nDirection = 1; break;
    case Qt::Key_PageDown: nAxis = 3; nDirection = -1; break;
    default: return false;
    }
    if (bPress && !pEvent->isAutoRepeat() && !bInTextField) ReadOperations();
    const bool bJogKey = m_pOps->OnJogKey(nAxis, nDirection, bPress, pEvent->isAutoRepeat(), bInTextField);
    ShowNote();
    FollowJog();
    return bJogKey;
}

void CMachineDlg::changeEvent(QEvent* pEvent) {
    // A key released while another window has the keyboard never reaches us: stop now.
    if (pEvent->type() == QEvent::ActivationChange && !isActiveWindow()) {
        m_pOps->OnDeactivated();
        FollowJog();
    }
    QDialog::changeEvent(pEvent);
}
