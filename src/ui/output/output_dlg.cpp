/*
 * Runs the output dialog: it builds the controls, has a job worked out from the drawing, previews
 * and estimates it, and sends it to a machine or a file through a library loaded at run time.
 * State lives in m_model: ReadControls copies the controls into it, a handler changes it, and
 * ShowModel writes it back. One thread builds the job and another reworks the figures; both use
 * the document's job without a lock, so they must not overlap, and each posts its results to the
 * window's thread. Opening loads the library, and Shutdown ends the threads before unloading it.
 */
#include "ui/output/output_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <new>

#include "engine/job/photo_sweep.h"
#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/job/placement.h"
#include "engine/machine/port_texts.h"
#include "engine/output/job_file.h"
#include "engine/output/output_texts.h"
#include "engine/settings/data_dir.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_window.h"
#include "engine/model/pen_list.h"
#include "ui/dialog/dialog_controls.h"
#include "ui/dialog/link_dispatcher.h"
#include "ui/output/copies_dlg.h"
#include "ui/output/destination_dlg.h"
#include "ui/output/job_preview_widget.h"
#include "ui/output/path_edit_dlg.h"
#include "ui/view/corvexa_view.h"
#include "layout/number_text.h"

namespace {

QString Text(int s, int e) { return QString::fromStdString(IText(s, e)); }
QString Str(const std::string& s) { return QString::fromStdString(s); }
constexpr int kCopiesSettleMs = 250;  // rows, columns and pitches typed: the preview follows after this pause

QString FormatSeconds(double s) {
    if (!std::isfinite(s) || s < 0) return QStringLiteral("-");
    const long long t = std::llround(s);
    return QStringLiteral("%1:%2:%3")
        .arg(t / 3600)
        .arg((t / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(t % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The order matters: Opening ends in ShowModel, which writes to the widgets made by BuildControls,
// and it hands the dispatcher's cookie to the library, so both must exist before it runs.
COutputDlg::COutputDlg(CCorvexaView& view, Prompts& prompts, QWidget* pParent, const std::string& strLinkDir)
    : QDialog(pParent), m_view(view), m_doc(view.Doc()), m_pPrompts(&prompts), m_strLinkDir(strLinkDir) {
    setWindowTitle(Text(kOutputPageSegment, kOutTitle));
    setObjectName(QStringLiteral("dialog144"));
    BuildControls();
    m_pDispatcher = new CLinkDispatcher(this);
    // Queued, so a message is handled from the window's event loop and not in the middle of the
    // library call or the thread that raised it.
    connect(m_pDispatcher, &CLinkDispatcher::Message, this, &COutputDlg::OnLinkMessage, Qt::QueuedConnection);
    m_pProgress->setRange(0, 100);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &COutputDlg::OnTimer);
    m_copiesTimer.setSingleShot(true);
    m_copiesTimer.setInterval(kCopiesSettleMs);
    connect(&m_copiesTimer, &QTimer::timeout, this, &COutputDlg::OnCopiesChanged);
    m_statusTimer.setInterval(200);
    connect(&m_statusTimer, &QTimer::timeout, this, &COutputDlg::OnStatusTick);
    Opening();
}

// Shutdown returns at once when the dialog has already been closed. The extra join holds the rule
// that a std::thread destroyed while still joinable ends the program.
COutputDlg::~COutputDlg() {
    Shutdown();
    if (m_estimator.joinable()) m_estimator.join();
}

// Runs from the constructor and again from Exec after an earlier closing, so it must bring
// everything Shutdown took down back up. The library is loaded first because both the resume point
// and the port list are asked of it.
void COutputDlg::Opening() {
    m_bShutDown = false;
    std::string err;
    if (m_lib.Load(m_strLinkDir, err)) {
        // The receiver is set before any other call, so that reports raised by later calls have
        // somewhere to go. Shutdown takes it back before unloading.
        m_lib.pfnSetReceiver(&CLinkDispatcher::Receive, m_pDispatcher->Cookie(), g_strDataDir.c_str());
    } else {
        m_pPrompts->ShowMessage(LinkLibrary::kLoadError);
    }
    CViewModel& vm = m_view.Model();
    m_model.Open(m_doc, vm.PenList(), vm.PenColors(), vm.Pairs(), g_strInterfaceMsgPath);
    ReadResumePoint();
    LibraryPortLink ports(m_lib);
    // Without the library the model gets a null link and fills its port list without asking any
    // device. The dialog still opens, and the handlers that need the library test IsLoaded
    // themselves.
    m_model.m_ports.Fill(m_lib.IsLoaded() ? &ports : nullptr);
    if (m_doc.m_pPenList == nullptr) {
        // The job drawn at an earlier opening is gone.
        m_pPreview.reset();
        m_pSinglePreview.reset();
        m_pMoves.reset();
        m_pJobPreview->SetPreview(nullptr);
        m_estimate = Estimate();
    }
    ShowEstimate();
    ShowModel();
}

// Shows the dialog modally with the caller's prompts, which are borrowed for this call only.
// Afterwards m_pPrompts points at the dialog's own quiet prompts, so a late message cannot reach
// an object the caller may have destroyed.
int COutputDlg::Exec(Prompts& prompts) {
    m_pPrompts = &prompts;
    // The first call finds the dialog opened by the constructor; a later one finds it shut down by
    // the previous closing and opens it again.
    if (m_bShutDown) Opening();
    const int nResult = exec();
    // Does nothing when reject has already shut the dialog down; it covers an exec that ends by
    // another way.
    Shutdown();
    m_pPrompts = &m_quietPrompts;
    return nResult;
}

// Creates the widgets, then lays them out, then connects them. The texts come from the interface
// tables, while the object names are fixed and do not change with the language.
void COutputDlg::BuildControls() {
    m_pRows = NewEdit("edit1050", this);
    m_pColumns = NewEdit("edit1048", this);
    m_pRowInterval = NewEdit("edit1051", this);
    m_pColumnInterval = NewEdit("edit1049", this);
    m_pFeedCount = NewEdit("edit1178", this);
    m_pFeedLength = NewEdit("edit1179", this);
    auto* pGrid = new QGridLayout;
    // Puts a label in the given column and its edit in the next one, so columns 0 and 2 carry
    // labels and 1 and 3 carry edits.
    auto label = [&](int row, int col, int entry, const char* name, QWidget* pBuddy) {
        pGrid->addWidget(LabelFor(Text(kOutputPageSegment, entry), pBuddy, this, name), row, col);
        pGrid->addWidget(pBuddy, row, col + 1);
    };
    label(0, 0, kOutRows, "static1186", m_pRows);
    label(0, 2, kOutColumns, "static1187", m_pColumns);
    label(1, 0, kOutRowPitch, "static1188", m_pRowInterval);
    label(1, 2, kOutColumnPitch, "static1189", m_pColumnInterval);
    label(2, 0, kOutFeedCount, "static1160", m_pFeedCount);
    label(2, 2, kOutFeedLength, "static1161", m_pFeedLength);

    m_pMirror = NewCheck(Text(kOutputPageSegment, kOutMirror), "check1052", this);
    m_pIncludeGroups = NewCheck(Text(kOutputPageSegment, kOutIncludeGroups), "check1054", this);
    m_pOutAll = NewRadio(Text(kOutputPageSegment, kOutOutputAll), "radio1053", this);
    m_pOutGroup = NewRadio(Text(kOutputPageSegment, kOutOutputSelected), "radio1061", this);
    // The group makes the two choices exclude each other without touching the path order buttons,
    // which have a group of their own. Id 0 is all and id 1 is the selected entry, the same
    // numbers OnChoice and m_nChoice use.
    auto* pChoice = new QButtonGroup(this);
    pChoice->addButton(m_pOutAll, 0);
    pChoice->addButton(m_pOutGroup, 1);
    m_pEntries = NewCombo("combo1055", Text(kOutputPageSegment, kOutOutputSelected), this);
    m_pPort = NewCombo("combo1058", QString(), this);
    QLabel* pPortLabel = LabelFor(Text(kOutputPageSegment, kOutPort), m_pPort, this, "static1192");
    // Entries name devices by their description and path: the list opens wide, the box stays narrow.
    m_pPort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pPort->setMinimumContentsLength(14);
    // The activated signal comes from the user's choice only, so ShowCombo setting an index does
    // not run this. The controls are read first because ShowModel rewrites the fields and would
    // lose what was typed; the figures come last, once the model holds the new port.
    connect(m_pPort, &QComboBox::activated, this, [this](int nPos) {
        ReadControls();
        LibraryPortLink link(m_lib);
        std::string err;
        if (!m_model.OnPortChosen(&link, nPos, err) && !err.empty()) m_pPrompts->ShowMessage(err);
        ShowModel();
        OnMachineChanged();
    });
    m_pMachine = NewCombo("comboMachine", QString(), this);
    QLabel* pMachineLabel = LabelFor(Str(PText(PortText::MachineLabel)), m_pMachine, this, "staticMachine");
    connect(m_pMachine, &QComboBox::activated, this, [this](int nPos) {
        ReadControls();
        std::string err;
        if (!m_model.OnMachineChosen(nPos, err) && !err.empty()) m_pPrompts->ShowMessage(err);
        ShowModel();
        OnMachineChanged();
    });
    // Qt's default tab order follows creation, and the port box was created before the machine
    // box, so the order has to be set by hand.
    QWidget::setTabOrder(m_pMachine, m_pPort);  // in the order they are shown: the machine, then its port

    auto* pOrderBox = new QGroupBox(this);
    auto* pOrderLayout = new QHBoxLayout(pOrderBox);
    auto* pOrder = new QButtonGroup(this);
    // The position in m_pOrder is the number ReadControls stores in m_nPathOrder, so the entries
    // must not be rearranged to follow the numbers in the object names.
    m_pOrder[0] = NewRadio(Text(kOutputPageSegment, kOutOriginalOrder), "radio1283", this);
    m_pOrder[1] = NewRadio(Text(kOutputPageSegment, kOutShortestPath), "radio1285", this);
    m_pOrder[2] = NewRadio(Text(kOutputPageSegment, kOutInnerToOuter), "radio1284", this);
    for (int i = 0; i < 3; ++i) {
        pOrder->addButton(m_pOrder[i], i);
        pOrderLayout->addWidget(m_pOrder[i]);
    }

    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("progress1057"));
    QLabel* pProgressLabel = LabelFor(Text(kOutputPageSegment, kOutProgress), m_pProgress, this, "static1132");
    m_pStatus = NewLabel(QString(), "static1097", this);
    m_pStatus->setMinimumWidth(120);

    auto button = [this](const QString& text, const char* name) { return NewButton(text, name, this); };
    m_pProcess = button(Text(kOutputPageSegment, kOutProcess), "button1059");
    m_pOutput = button(Text(kOutputPageSegment, kOutStartOutput), "button1060");
    m_pCancel = button(Text(kOutputPageSegment, kOutClose), "buttonCancel");
    m_pPreviewButton = button(Text(kOutputPageSegment, kOutPreview), "button1259");
    m_pPathEditor = button(Text(kOutputPageSegment, kOutPathOutput), "button1300");
    auto run = [](int n) { return QString::fromStdString(RunTextFormat(n)); };
    // While a send runs: F6 pauses, F7 resumes, F8 stops.
    m_pPause = button(run(kRunPause), "button1403");
    m_pResume = button(run(kRunResume), "button1404");
    m_pStop = button(run(kRunStop), "button1405");
    m_pResumeFrom = button(QString::fromStdString(RunTextFormat(kRunResumeFrom, {"-"})), "button1406");
    m_pPause->setToolTip(QStringLiteral("F6"));
    m_pResume->setToolTip(QStringLiteral("F7"));
    m_pStop->setToolTip(QStringLiteral("F8"));
    m_pStartFrom = NewCombo("combo1401", QString(), this);
    QLabel* pStartLabel = LabelFor(run(kRunStartFrom), m_pStartFrom, this, "static1401");
    static const char* const kSteps[] = {"−10 %", "−1 %", "100 %", "+1 %", "+10 %"};
    // Here k is the kind, 0 for feed and 1 for power, and i is the place in kSteps. OnOverride
    // casts both straight to OverrideKind and OverrideStep, so the order of the texts must match
    // those enumerations.
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 5; ++i) {
            const std::string name = std::string(k == 0 ? "buttonFeed" : "buttonPower") + std::to_string(i);
            QPushButton* p = button(QString::fromUtf8(kSteps[i]), name.c_str());
            // The feed and power rows show the same five texts, so the accessible name has to say
            // which of the two a button changes.
            p->setAccessibleName(
                QString::fromStdString(RunTextFormat(k == 0 ? kRunFeedButton : kRunPowerButton, {kSteps[i]})));
            connect(p, &QPushButton::clicked, this, [this, k, i] { OnOverride(k, i); });
            m_pOverride[k][i] = p;
        }
    }
    m_pOverrides = NewLabel(QString(), "staticOverrides", this);
    for (int k = 0; k < 2; ++k) {
        m_pOverrideValue[k] = NewLabel(QString(), k == 0 ? "staticFeedOverride" : "staticPowerOverride", this);
        // Reserves the width of a three-digit value plus 8 pixels, so the step buttons beside it
        // do not move when the value goes from, say, 90 to 100. Both rows use the power text as
        // their measure.
        m_pOverrideValue[k]->setMinimumWidth(m_pOverrideValue[k]->fontMetrics().horizontalAdvance(
            QString::fromStdString(RunTextFormat(kRunPowerShown, {"200"}))) + 8);
    }
    m_pPlacement = NewLabel(QString(), "static1402", this);
    m_pPlacement->setWordWrap(true);
    m_pPlacement->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_pJobPreview = new CJobPreviewWidget(this);
    m_pJobPreview->setObjectName(QStringLiteral("jobPreview"));
    m_pJobPreview->setAccessibleName(QString::fromStdString(OutputTextFormat(kTextPreviewTitle)));
    m_pEstimate = NewLabel(QString(), "jobEstimate", this);
    m_pEstimate->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the two lines of figures from the start, so that they do not resize
    // the preview drawn for its frame.
    m_pEstimate->setMinimumHeight(2 * m_pEstimate->fontMetrics().lineSpacing());

    auto* pLeft = new QVBoxLayout;
    pLeft->addLayout(pGrid);
    auto* pChecks = new QHBoxLayout;
    pChecks->addWidget(m_pMirror);
    pChecks->addWidget(m_pOutAll);
    pChecks->addWidget(m_pIncludeGroups);
    pLeft->addLayout(pChecks);
    auto* pEntryRow = new QHBoxLayout;
    pEntryRow->addWidget(m_pOutGroup);
    pEntryRow->addWidget(m_pEntries, 1);
    pLeft->addLayout(pEntryRow);
    pLeft->addWidget(pOrderBox);
    auto* pPortRow = new QHBoxLayout;
    pPortRow->addWidget(pMachineLabel);
    pPortRow->addWidget(m_pMachine);
    pPortRow->addWidget(pPortLabel);
    pPortRow->addWidget(m_pPort);
    pPortRow->addStretch(1);
    pPortRow->addWidget(m_pStatus);
    pLeft->addLayout(pPortRow);
    auto* pStartRow = new QHBoxLayout;
    pStartRow->addWidget(pStartLabel);
    pStartRow->addWidget(m_pStartFrom, 1);
    pLeft->addLayout(pStartRow);
    auto* pProgressRow = new QHBoxLayout;
    pProgressRow->addWidget(pProgressLabel);
    pProgressRow->addWidget(m_pProgress, 1);
    pLeft->addLayout(pProgressRow);
    auto* pButtons = new QGridLayout;
    pButtons->addWidget(m_pProcess, 0, 0);
    pButtons->addWidget(m_pOutput, 0, 1);
    pButtons->addWidget(m_pPreviewButton, 1, 0);
    pButtons->addWidget(m_pPathEditor, 1, 1);
    pButtons->addWidget(m_pCancel, 2, 1);
    auto* pRunButtons = new QHBoxLayout;
    pRunButtons->addWidget(m_pPause);
    pRunButtons->addWidget(m_pResume);
    pRunButtons->addWidget(m_pStop);
    pButtons->addWidget(m_pResumeFrom, 2, 0);
    pButtons->addLayout(pRunButtons, 3, 0, 1, 2);
    for (int k = 0; k < 2; ++k) {
        auto* pRow = new QHBoxLayout;
        pRow->addWidget(m_pOverrideValue[k]);
        for (QPushButton* p : m_pOverride[k]) pRow->addWidget(p);
        pButtons->addLayout(pRow, 4 + k, 0, 1, 2);
    }
    pButtons->addWidget(m_pOverrides, 6, 0, 1, 2);
    pLeft->addLayout(pButtons);
    pLeft->addStretch(1);
    auto* pRight = new QVBoxLayout;
    pRight->addWidget(m_pJobPreview, 1);
    pRight->addWidget(m_pEstimate);
    pRight->addWidget(m_pPlacement);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->addLayout(pLeft);
    pLayout->addLayout(pRight, 1);

    // Uses clicked, which a programmatic change of the check does not emit, so ShowCheck inside
    // ShowModel cannot start this handler again.
    connect(m_pOutAll, &QRadioButton::clicked, this, [this] {
        m_model.OnChoice(0);
        ShowModel();
    });
    connect(m_pOutGroup, &QRadioButton::clicked, this, [this] {
        m_model.OnChoice(1);
        ShowModel();
    });
    // The model must hold the new text before OnRowsChanged works on it, and ShowModel then puts
    // whatever followed from it into the other controls.
    auto rowsChanged = [this] {
        ReadControls();
        m_model.OnRowsChanged();
        ShowModel();
    };
    connect(m_pRows, &QLineEdit::textChanged, this, rowsChanged);
    connect(m_pRowInterval, &QLineEdit::textChanged, this, rowsChanged);
    // Starting a running timer begins its wait again, so a burst of typing ends in one update:
    // typing 120 with 100 ms between the keys fires once, 250 ms after the 0. The overload without
    // arguments keeps the interval set in the constructor.
    for (QLineEdit* pEdit : {m_pRows, m_pColumns, m_pRowInterval, m_pColumnInterval})
        connect(pEdit, &QLineEdit::textChanged, &m_copiesTimer, qOverload<>(&QTimer::start));
    connect(m_pProcess, &QPushButton::clicked, this, &COutputDlg::OnProcess);
    connect(m_pOutput, &QPushButton::clicked, this, &COutputDlg::OnOutput);
    connect(m_pPreviewButton, &QPushButton::clicked, this, &COutputDlg::OnPreview);
    connect(m_pPathEditor, &QPushButton::clicked, this, &COutputDlg::OnPathEditor);
    // Escape and the window's close box also arrive at reject in a QDialog, so every one of these
    // ways out asks about a running send and shuts the dialog down.
    connect(m_pCancel, &QPushButton::clicked, this, &COutputDlg::reject);
    connect(m_pPause, &QPushButton::clicked, this, &COutputDlg::OnPause);
    connect(m_pResume, &QPushButton::clicked, this, &COutputDlg::OnResume);
    connect(m_pStop, &QPushButton::clicked, this, &COutputDlg::OnStop);
    connect(m_pResumeFrom, &QPushButton::clicked, this, &COutputDlg::OnResumeFrom);
    connect(m_pStartFrom, &QComboBox::activated, this, [this](int n) {
        m_model.m_nStartFrom = std::clamp(n, 0, 2);
    });
}

// The handlers test the model's enables themselves, so a key pressed while its button is off does
// nothing. The three keys are consumed here; the others, Escape among them, go on to QDialog.
void COutputDlg::keyPressEvent(QKeyEvent* pEvent) {
    switch (pEvent->key()) {
        case Qt::Key_F6: OnPause(); return;
        case Qt::Key_F7: OnResume(); return;
        case Qt::Key_F8: OnStop(); return;
        default: QDialog::keyPressEvent(pEvent);
    }
}

// The model goes to paused only when the library answers with a non-zero value; otherwise the
// buttons keep the state they had. OnResume works the same way in the other direction.
void COutputDlg::OnPause() {
    if (!m_model.m_en.bPause || !m_lib.IsLoaded()) return;
    if (m_lib.pfnPause() != 0) m_model.OnPaused(true);
    ShowModel();
}

void COutputDlg::OnResume() {
    if (!m_model.m_en.bResume || !m_lib.IsLoaded()) return;
    if (m_lib.pfnResume() != 0) m_model.OnPaused(false);
    ShowModel();
}

// The model turns the kind and the step into the byte to send and keeps the shown value in line
// with it. Zero means there is nothing to send, and ShowModel runs in both cases.
void COutputDlg::OnOverride(int nKind, int nStep) {
    if (!m_model.m_en.bOverrides || !m_lib.IsLoaded()) return;
    const uint8_t byte = m_model.OnOverride(static_cast<OverrideKind>(nKind), static_cast<OverrideStep>(nStep));
    if (byte != 0) m_lib.pfnOverride(byte);
    ShowModel();
}

// Runs every 200 ms during a send and feeds the model from two sources: the machine's status for
// position and overrides, and the run line for how much of the program is done. It draws from the
// model, not from the raw answers.
void COutputDlg::OnStatusTick() {
    if (!m_model.Sending() || !m_lib.IsLoaded()) return;
    KS_MachineStatus st{};
    // The model counts ports from 0 and this call counts them from 1: index 0 asks for port 1 and
    // index 7 for port 8. The clamp keeps any other index within that range.
    const bool live = m_lib.pfnGetMachineStatus(std::clamp(m_model.m_nPortIndex, 0, 7) + 1, &st) == 1;
    if (live) m_model.OnOverrideReport(st.nOverride);
    // When no status came, st is still all zero and the live flag tells the model not to take that
    // for a position. An estimate that is not valid is passed as 0 seconds.
    m_model.OnSendStatus(live, st.dWorkPos[0], st.dWorkPos[1], m_sendClock.elapsed() / 1000.0,
                         m_estimate.bValid ? m_estimate.figures.dSeconds : 0.0);
    m_pJobPreview->SetHead(m_model.HeadKnown(), m_model.m_dHeadX, m_model.m_dHeadY);
    int64_t executed = 0, lines = 0;
    int32_t exact = 0;
    const bool run = m_lib.pfnGetRunLine(&executed, &lines, &exact) == 1;
    // The line count of the program read back goes along with the library's own count; it is 0
    // when no program could be read for this job.
    m_model.OnRunLine(run, executed, lines, m_pMoves ? m_pMoves->Lines() : 0);
    m_pJobPreview->SetDone(m_pMoves, m_model.DoneLines(), m_model.AnchorX(), m_model.AnchorY());
    ShowModel();
}

// Without the library the line stays 0. The model is also told whether a job exists, since
// resuming needs both a remembered line and a job in the document.
void COutputDlg::ReadResumePoint() {
    int64_t line = 0, lines = 0;
    if (m_lib.IsLoaded()) m_lib.pfnGetResumePoint(&line, &lines);
    m_model.SetResumeLine(line, m_doc.m_pPenList != nullptr);
}

// Sends the job already in the document from the line where an earlier send stopped. Nothing is
// rebuilt, so a changed drawing has no effect until Process has run again.
void COutputDlg::OnResumeFrom() {
    if (IsRunning() || !m_model.m_en.bResumeFrom || !m_lib.IsLoaded()) return;
    if (m_doc.m_pPenList == nullptr) return;  // the button is off without a job
    // The job built by Process, from the remembered line; the link refuses it when
    // its program is not the one that stopped.
    ReadControls();
    // A reference, so the fields read from the controls are written into the document's own
    // header. The estimates fill a copy instead.
    JobHeader& header = m_doc.m_JobHeader;
    m_model.FillHeader(header);
    header.nDestination = 0;
    const LinkParams lp = m_model.JobLinkParams(header, m_doc.m_nAnchor);
    // Called before the library so that the model and its buttons already stand at a requested
    // send while the call runs.
    m_model.OnSendRequested();
    ShowModel();
    if (m_lib.pfnResumeJob(&lp, &header, 0) != 0 && m_lib.pfnGetDataStatus() != 0)
        m_model.OnSendStarted(static_cast<int>(header.nPort));
    // Each library call in this dialog that is given the document's job header is followed by
    // CloseRings on the pen list, whether the call succeeded or not. A new call of that kind needs
    // the same step.
    CloseRings(m_doc.m_pPenList);
    ShowModel();
}

// Only asks for the stop: the model stays in its sending state until OnLinkMessage gets the last
// message, so the controls do not come free while the machine may still be ending.
void COutputDlg::OnStop() {
    if (!m_model.m_en.bStop || !m_lib.IsLoaded()) return;
    m_lib.pfnStopNow();  // the link's last message ends the send
}

// Writes the whole model into the controls. Typing that the model has not read would be replaced,
// which is why handlers such as OnProcess and OnOutput call ReadControls first.
void COutputDlg::ShowModel() {
    const COutputModel& m = m_model;
    const OutputControlStates st = m.ControlStates();
    // Copies the model changed (the copies dialog, an opening) move the preview as typing does.
    const bool bCopiesShown = m_pRows->text() != Str(st.rows.strText) || m_pColumns->text() != Str(st.columns.strText) ||
                              m_pRowInterval->text() != Str(st.rowInterval.strText) ||
                              m_pColumnInterval->text() != Str(st.columnInterval.strText);
    ShowEdit(m_pRows, st.rows);
    ShowEdit(m_pColumns, st.columns);
    ShowEdit(m_pRowInterval, st.rowInterval);
    ShowEdit(m_pColumnInterval, st.columnInterval);
    ShowEdit(m_pFeedCount, st.feedCount);
    ShowEdit(m_pFeedLength, st.feedLength);
    ShowCheck(m_pMirror, st.mirror);
    ShowCheck(m_pIncludeGroups, st.includeGroups);
    ShowCheck(m_pOutAll, st.outAll);
    ShowCheck(m_pOutGroup, st.outGroup);
    for (int i = 0; i < 3; ++i) ShowCheck(m_pOrder[i], st.order[i]);
    ShowCombo(m_pEntries, st.entries);
    ShowCombo(m_pPort, st.port);
    ShowCombo(m_pMachine, st.machine);
    ShowCombo(m_pStartFrom, st.startFrom);
    // Waits the usual pause rather than redrawing here; OnCopiesChanged then finds out whether the
    // grid really differs from the one shown.
    if (bCopiesShown) m_copiesTimer.start();
    m_pProgress->setValue(m.m_nProgress);
    m_pStatus->setText(Str(m.m_strStatus));
    m_pPlacement->setText(Str(m.m_strPlacement));
    m_pResumeFrom->setText(Str(m.m_strResumeFrom));
    m_pResumeFrom->setAccessibleName(m_pResumeFrom->text());
    m_pOverrides->setText(Str(m.m_strOverrideNote));
    m_pOverrideValue[0]->setText(Str(RunTextFormat(kRunFeedShown, {std::to_string(m.OverrideShown(OverrideKind::Feed))})));
    m_pOverrideValue[1]->setText(Str(RunTextFormat(kRunPowerShown, {std::to_string(m.OverrideShown(OverrideKind::Power))})));

    const OutputEnables& en = m.m_en;
    const std::pair<QWidget*, bool> buttons[] = {
        {m_pProcess, en.bProcess}, {m_pOutput, en.bOutput},       {m_pPreviewButton, en.bPreview},
        {m_pPathEditor, en.bPathEditor}, {m_pCancel, en.bCancel}, {m_pPause, en.bPause},
        {m_pResume, en.bResume},   {m_pStop, en.bStop},           {m_pResumeFrom, en.bResumeFrom},
    };
    for (const auto& [pButton, bEnabled] : buttons) pButton->setEnabled(bEnabled);
    for (auto& row : m_pOverride)
        for (QPushButton* p : row) p->setEnabled(en.bOverrides);

    // ShowModel runs on every status tick, so the test for an active timer keeps the clock from
    // starting again: elapsed time counts from the first time the send was shown.
    if (m.Sending() && !m_statusTimer.isActive()) {
        m_sendClock.start();
        m_statusTimer.start();
    }
    // Outside a send there is no head to mark and no done part, so both are taken off the preview
    // each time; this also cleans up after a send that failed or was stopped.
    if (!m.Sending()) {
        m_statusTimer.stop();
        m_pJobPreview->SetHead(false, 0, 0);
        m_pJobPreview->SetDone(nullptr, -1, 0, 0);
    }
}

// The counterpart of ShowModel. Numbers are taken as the text typed, without checking. An empty
// entry list reports index -1, which becomes 0, and the path order keeps its old value if no
// button is checked.
void COutputDlg::ReadControls() {
    COutputModel& m = m_model;
    m.m_strRows = m_pRows->text().toStdString();
    m.m_strColumns = m_pColumns->text().toStdString();
    m.m_strRowInterval = m_pRowInterval->text().toStdString();
    m.m_strColumnInterval = m_pColumnInterval->text().toStdString();
    m.m_strFeedCount = m_pFeedCount->text().toStdString();
    m.m_strFeedLength = m_pFeedLength->text().toStdString();
    m.m_bMirror = m_pMirror->isChecked();
    m.m_bIncludeGroups = m_pIncludeGroups->isChecked();
    m.m_nChoice = m_pOutGroup->isChecked() ? 1 : 0;
    m.m_nEntry = std::max(0, m_pEntries->currentIndex());
    // The box can list more than the eight ports. With index 9 current, or -1 for an empty box,
    // m_nPortIndex keeps the value it had.
    if (const int port = m_pPort->currentIndex(); port >= 0 && port < 8) m.m_nPortIndex = port;  // a device becomes a port when chosen
    m.m_nStartFrom = std::clamp(m_pStartFrom->currentIndex(), 0, 2);
    for (int i = 0; i < 3; ++i)
        if (m_pOrder[i]->isChecked()) m.m_nPathOrder = i;
}

// Prepares everything on the window's thread, then starts the worker with copies of the settings.
// OnWorkerDone takes the results back, or Shutdown ends the run early.
void COutputDlg::OnProcess() {
    if (IsRunning() || !m_model.m_en.bProcess) return;
    // Photo-engraving settings that cannot be worked: their sentence, nothing built.
    if (const std::string why = CheckPhotoJob(m_doc); !why.empty()) {
        m_pPrompts->ShowMessage(why);
        return;
    }
    // The estimate's thread reads the pen list that this run is about to replace, so it has to end
    // first.
    JoinEstimate();
    ReadControls();
    m_model.OnProcessStarted();
    // The earlier picture snapshots are freed by the worker: a 100-megapixel copy
    // takes longer to give back than the window may wait.
    std::vector<PictureSnapshot> arrStale;
    // The swap leaves the model with an empty list at once, and the old pictures travel to the
    // worker inside its lambda.
    arrStale.swap(m_model.m_arrSnapshots);
    ShowModel();
    m_timer.start();

    const JobRunOptions options = m_model.RunOptions();
    // A copy, because the run may write the document's header while it works; the typed copies are
    // merged back into a fresh header in WorkOutFigures.
    JobHeader copies = m_doc.m_JobHeader;
    m_model.FillHeader(copies);
    const CViewModel& vm = m_view.Model();
    // The source holds pointers into the view's model, not copies, so those lists must stay in
    // place until the worker has ended.
    JobSource source;
    source.pPens = vm.PenList();
    source.pPenColors = &vm.PenColors();
    source.pPairs = &vm.Pairs();
    const LinkParams lp = m_model.MakeLinkParams(0, m_doc.m_nAnchor, 0, kOutputReceiverId);
    const LinkFns fns = Fns();
    const int nStartFrom = m_model.m_nStartFrom;
    // The frame is measured here because widgets may only be used from the window's thread.
    const int nFrameW = m_pJobPreview->width(), nFrameH = m_pJobPreview->height();
    // Cleared before the thread starts; cleared later, it could wipe out a stop asked for by
    // Shutdown.
    m_bStop = false;
    // The worker owns the document's job until it reports back; the controls that
    // could touch it stay disabled meanwhile.
    m_worker = std::thread([this, options, copies, source, lp, fns, nStartFrom, nFrameW, nFrameH,
                            stale = std::move(arrStale)]() mutable {
        stale.clear();
        auto result = std::make_shared<WorkerResult>();
        // An exception that left the thread function would end the whole program, so running out
        // of memory is turned into a flag and reported by OnWorkerDone.
        try {
            RunOnWorker(*result, source, options, copies, lp, fns, nStartFrom, nFrameW, nFrameH);
        } catch (const std::bad_alloc&) {
            // The run put the drawing back; the job it was building is gone.
            result->bDone = false;
            result->bNoMemory = true;
        }
        // Posts the result to the window's thread. The thread is still joinable at that point, and
        // OnWorkerDone joins it.
        QMetaObject::invokeMethod(this, [this, result] { OnWorkerDone(result); }, Qt::QueuedConnection);
    });
}

// Copies the bare function pointers so that the threads do not touch m_lib. They stay good only
// while the library is loaded, hence Shutdown joins both threads before Unload. Without the
// library the set is returned unfilled.
COutputDlg::LinkFns COutputDlg::Fns() const {
    LinkFns fns;
    if (!m_lib.IsLoaded()) return fns;
    fns.pfnEstimate = m_lib.pfnEstimateJob;
    fns.pfnPlacement = m_lib.pfnJobPlacement;
    fns.pfnProgram = m_lib.pfnJobProgram;
    return fns;
}

// Works out the estimate, the landing place and the program's moves, one library call for each. A
// failure of one does not stop the next, so the result can be partly filled. It runs on either
// thread and reads the document's pen list, so nothing may change the job meanwhile.
COutputDlg::Figures COutputDlg::WorkOutFigures(const LinkFns& fns, const LinkParams& lp, const JobHeader& copies,
                                                     int nStartFrom) {
    Figures figures;
    if (fns.pfnEstimate == nullptr || m_doc.m_pPenList == nullptr) return figures;
    // The document's header (the run may have written it) with the copies typed.
    JobHeader h = m_doc.m_JobHeader;
    // Both steps work on a local header, so trying other copies does not alter the one in the
    // document.
    TakeCopyWords(h, copies);
    char why[512] = {};
    // On failure the library's reason is in why and is kept for ShowEstimate. The later calls
    // reuse the buffer, but their reasons are not kept.
    figures.estimate.bValid = fns.pfnEstimate(&lp, &h, &figures.estimate.figures, why, sizeof why) != 0;
    if (!figures.estimate.bValid) figures.estimate.strError = why;
    CloseRings(m_doc.m_pPenList);
    // Where the job lands and its program as a send runs it, from the start chosen.
    LinkParams at = lp;
    // Applied only after the estimate call, so the start chosen bears on the placement and the
    // program but not on the estimate's figures.
    COutputModel::ApplyStartFrom(nStartFrom, h, at);
    if (fns.pfnPlacement != nullptr) {
        figures.bPlacement = fns.pfnPlacement(&at, &h, &figures.placement, why, sizeof why) != 0;
        CloseRings(m_doc.m_pPenList);
    }
    if (fns.pfnProgram != nullptr) {
        // The program read back: the done part of a send follows its lines.
        auto moves = std::make_shared<CProgramMoves>();
        // A lambda without captures converts to the plain function pointer the library wants, so
        // the collecting object has to come through pUser. The text is taken by its size, not by a
        // closing zero, and may arrive in several pieces.
        const KS_TextFn sink = [](void* pUser, const char* pText, int64_t nSize) -> int32_t {
            static_cast<CProgramMoves*>(pUser)->Feed(std::string_view(pText, static_cast<size_t>(nSize)));
            return 1;
        };
        // The moves are handed over only when the whole program was read and Finish has run.
        // Otherwise figures.moves stays null and a send shows no done part from them.
        if (fns.pfnProgram(&at, &h, sink, moves.get(), why, sizeof why) != 0) {
            moves->Finish();
            figures.moves = std::move(moves);
        }
        CloseRings(m_doc.m_pPenList);
    }
    return figures;
}

// The worker's body: build the job, take the snapshots, work out the figures, then make and draw
// the preview. It writes to result and touches no widget; returning early leaves the remaining
// parts of the result empty.
void COutputDlg::RunOnWorker(WorkerResult& result, const JobSource& source, const JobRunOptions& options,
                                const JobHeader& copies, const LinkParams& lp, const LinkFns& fns, int nStartFrom,
                                int nFrameW, int nFrameH) {
    result.bDone = RunJob(m_doc, source, options, &m_bStop) == JobRunStatus::Done;
    // Looks at the stop flag again even after a finished run, because Shutdown is then waiting in
    // join and the figures and the preview would only hold the window up.
    if (!result.bDone || m_bStop) return;
    m_model.TakeSnapshots(m_doc, *source.pPairs, options);
    if (m_doc.m_pPenList == nullptr) return;
    result.figures = WorkOutFigures(fns, lp, copies, nStartFrom);
    // The preview of a single copy is kept beside the replicated one, so that OnCopiesChanged can
    // lay out another grid without running the job again. Pen colours are passed for vector
    // documents only.
    auto single = std::make_shared<JobPreview>(BuildJobPreview(
        m_doc.m_pPenList, m_doc.m_nAnchor, m_doc.m_nDocKind == DocKind::Vector ? source.pPenColors : nullptr));
    const CopiesGrid grid{copies.nRows, copies.nColumns, copies.dRowInterval, copies.dColumnInterval};
    auto preview = std::make_shared<JobPreview>(ReplicateJobPreview(*single, m_doc.m_nAnchor, grid));
    // Drawn here too: a large job takes longer to draw than the window may wait.
    result.drawing = CJobPreviewWidget::DrawPreview(*preview, QSize(nFrameW, nFrameH));
    result.preview = std::move(preview);
    result.single = std::move(single);
    result.grid = grid;
}

// Runs when the typing pause is over. It lays the single preview out in the new grid and has the
// figures worked out again; the job itself does not change with the copies.
void COutputDlg::OnCopiesChanged() {
    // Only the job of the last run, while nothing else holds it.
    if (m_bShutDown || IsRunning() || !m_pSinglePreview || m_doc.m_pPenList == nullptr) return;
    ReadControls();
    const CopiesGrid grid = m_model.PreviewGrid();
    // Typing that ends at the same values, such as deleting a 3 and entering it again, costs no
    // redraw and no new estimate.
    if (grid == m_shownGrid) return;
    m_shownGrid = grid;
    m_pPreview = std::make_shared<JobPreview>(ReplicateJobPreview(*m_pSinglePreview, m_doc.m_nAnchor, grid));
    m_pJobPreview->SetPreview(m_pPreview);  // drawn on the preview's own thread
    if (!m_lib.IsLoaded()) return;
    // The thread stays joinable from its start until its report has been handled, so this also
    // covers one that has finished with its report still queued. Any number of changes in that
    // time lead to a single restart.
    if (m_estimator.joinable()) {
        m_bEstimateAgain = true;  // started again when the one under way reports back
        return;
    }
    StartEstimate();
}

// Another machine or port alters the figures but not the picture, so only the estimate is started.
// The controls are not read here because both callers have done it.
void COutputDlg::OnMachineChanged() {
    if (m_bShutDown || IsRunning() || !m_pSinglePreview || m_doc.m_pPenList == nullptr || !m_lib.IsLoaded()) return;
    if (m_estimator.joinable()) {
        m_bEstimateAgain = true;  // started again when the one under way reports back
        return;
    }
    StartEstimate();
}

// Needs m_estimator to be not joinable, since assigning over a running std::thread ends the
// program. The header, parameters and functions are copied here; the pen list is not, so whatever
// changes it must call JoinEstimate first.
void COutputDlg::StartEstimate() {
    m_bEstimateAgain = false;
    JobHeader copies = m_doc.m_JobHeader;
    m_model.FillHeader(copies);
    const LinkParams lp = m_model.MakeLinkParams(0, m_doc.m_nAnchor, 0, kOutputReceiverId);
    // Numbers each estimate so that a late report can be told apart. If this one is 5 and
    // JoinEstimate then counts to 6, the report carrying 5 is dropped.
    const unsigned nEstimate = ++m_nEstimate;
    const LinkFns fns = Fns();
    const int nStartFrom = m_model.m_nStartFrom;
    m_estimator = std::thread([this, copies, lp, fns, nStartFrom, nEstimate] {
        auto figures = std::make_shared<Figures>(WorkOutFigures(fns, lp, copies, nStartFrom));
        QMetaObject::invokeMethod(
            this,
            [this, figures, nEstimate] {
                // A run, an output or a closing came first: it waited for this one and
                // counted on, and m_estimator may be a newer one by now.
                if (nEstimate != m_nEstimate) return;
                // A short wait, as posting this report was the last thing the thread did. It has
                // to come before StartEstimate below may assign a new thread.
                if (m_estimator.joinable()) m_estimator.join();
                m_estimate = figures->estimate;
                ShowEstimate();
                // Only the placement's line: the fields may hold typing the model has
                // not read yet.
                m_model.SetPlacement(figures->bPlacement, figures->placement);
                m_pPlacement->setText(QString::fromStdString(m_model.m_strPlacement));
                m_pMoves = figures->moves;
                if (m_bEstimateAgain) StartEstimate();
            },
            Qt::QueuedConnection);
    });
}

// Blocks until the estimate under way has ended; it has no early stop. Anything about to change,
// free or send the document's job calls this first.
void COutputDlg::JoinEstimate() {
    if (m_estimator.joinable()) m_estimator.join();
    ++m_nEstimate;  // its figures, still on their way, are for a job that may change now
    m_bEstimateAgain = false;
}

void COutputDlg::OnWorkerDone(const std::shared_ptr<WorkerResult>& result) {
    // If Shutdown has joined the worker and no thread is held any more, a report still in the
    // queue ends here and leaves the closed dialog alone.
    if (!m_worker.joinable()) return;
    m_worker.join();
    m_timer.stop();
    m_model.OnRunFinished(result->bDone);
    // A run that failed clears the placement instead of leaving that of the job before it.
    m_model.SetPlacement(result->bDone && result->figures.bPlacement, result->figures.placement);
    ReadResumePoint();
    if (result->bNoMemory) m_pPrompts->ShowMessage(IText(kWindowSegment, kTextNoMemory));
    // Taken over even from a failed run: its parts are then empty, which removes the earlier job's
    // figures and preview from the window.
    m_estimate = result->figures.estimate;
    m_pPreview = result->preview;
    m_pSinglePreview = result->single;
    // Remembers the grid the worker drew, so that the copies timer started below redraws only if
    // the fields were changed during the run.
    m_shownGrid = result->grid;
    m_pJobPreview->SetPreview(m_pPreview, std::move(result->drawing));
    // Copies typed while the run went on.
    if (result->single) m_copiesTimer.start();
    m_pMoves = result->figures.moves;
    ShowEstimate();
    ShowModel();
}

// Clears the line when there is no job, gives the library's reason when the estimate failed with
// one, and otherwise shows the figures.
void COutputDlg::ShowEstimate() {
    if (m_doc.m_pPenList == nullptr) {
        m_pEstimate->clear();
        return;
    }
    if (!m_estimate.bValid) {
        m_pEstimate->setText(m_estimate.strError.empty()
                                 ? QString()
                                 : QString::fromStdString(OutputTextFormat(kTextNoEstimate, {m_estimate.strError})));
        return;
    }
    const KS_JobEstimate& e = m_estimate.figures;
    // Two lines of two figures each, the height reserved in BuildControls. Lengths are shown with
    // one decimal, so 1234.56 mm reads 1234.6.
    m_pEstimate->setText(QStringLiteral("%1: %2    %3: %4\n%5: %6    %7: %8")
                             .arg(QString::fromStdString(OutputTextFormat(kTextLines)))
                             .arg(static_cast<qulonglong>(e.nLines))
                             .arg(QString::fromStdString(OutputTextFormat(kTextRunningTime)))
                             .arg(FormatSeconds(e.dSeconds))
                             .arg(QString::fromStdString(OutputTextFormat(kTextCutLength)))
                             .arg(e.dCutMm, 0, 'f', 1)
                             .arg(QString::fromStdString(OutputTextFormat(kTextTravelLength)))
                             .arg(e.dTravelMm, 0, 'f', 1));
    // The serial line's load: said when the job needs more than the line carries.
    if (e.dFittingSpeed > 0)
        m_pEstimate->setText(m_pEstimate->text() + QLatin1Char('\n') +
                             QString::fromStdString(LineRateText(e.dNeedBytesPerSecond, e.dLineBytesPerSecond, e.dFittingSpeed)));
}

// Returns a shared empty preview when there is none, so the caller needs no null test. The
// reference holds only until the next run or change of copies replaces m_pPreview.
const JobPreview& COutputDlg::LastPreview() const {
    static const JobPreview kNone;
    return m_pPreview ? *m_pPreview : kNone;
}

// Ticks once a second while the worker runs and updates the status text alone, without a full
// ShowModel.
void COutputDlg::OnTimer() {
    m_model.OnTick();
    m_pStatus->setText(QString::fromStdString(m_model.m_strStatus));
}

// Asks for the destination, then takes one of three routes: the document's job to a machine, the
// same job to a file, or a finished file to a machine. A running job build blocks it.
void COutputDlg::OnOutput() {
    if (IsRunning()) return;
    JoinEstimate();
    ReadControls();
    JobHeader& header = m_doc.m_JobHeader;
    m_model.FillHeader(header);
    m_model.m_nProgress = 0;
    ShowModel();
    // The dialog works on the document's header itself, so the route, port and file path read
    // below are those left there after it closes.
    CDestinationDlg dlg(header, m_doc.m_pPenList == nullptr, *m_pPrompts, this, m_doc.m_strPathName);
    dlg.exec();
    const DestinationResult result = dlg.Result();
    if (result == DestinationResult::None) return;
    if (!m_lib.IsLoaded()) {
        m_pPrompts->ShowMessage(LinkLibrary::kLoadError);
        return;
    }
    const OutputRoute route = RouteOf(result, header);
    if (route == OutputRoute::JobToMachine || route == OutputRoute::JobToFile) {
        if (m_doc.m_pPenList == nullptr) return;  // an empty job is not sent
        const LinkParams lp = m_model.JobLinkParams(header, m_doc.m_nAnchor);
        m_model.OnSendRequested();
        ShowModel();
        // The tests run left to right: the library must accept the job, the route must be one that
        // streams, and the library must report data under way. Writing to a file therefore does
        // not enter the sending state.
        if (m_lib.pfnDataProcess(&lp, &header) != 0 && Streams(route) && m_lib.pfnGetDataStatus() != 0)
            m_model.OnSendStarted(static_cast<int>(header.nPort));
        CloseRings(m_doc.m_pPenList);
        ShowModel();
        return;
    }
    if (route == OutputRoute::FileToMachine) {
        // The path field is a fixed array that may be full to its last byte without a closing
        // zero, so its length is bounded by the array's size.
        const std::string path(header.szFilePath, strnlen(header.szFilePath, sizeof header.szFilePath));
        // The file's bytes go into a member and not a local, because the library gets a bare
        // pointer to them and this function returns while a send goes on. Shutdown clears them
        // only after the library is unloaded.
        const JobFileError err = ReadJobFileImage(path, header, m_strImage);
        if (err != JobFileError::None) {
            m_pPrompts->ShowMessage(JobFileErrorText(err, path));
            return;
        }
        // The first argument is 1 here, where the data is a file's image with its size given, and
        // 0 where the estimates describe the document's job.
        const LinkParams lp = m_model.MakeLinkParams(1, 0, static_cast<uint32_t>(m_strImage.size()), kOutputReceiverId);
        m_model.OnSendRequested();
        ShowModel();
        if (m_lib.pfnDataProcess(&lp, m_strImage.data()) != 0 && m_lib.pfnGetDataStatus() != 0)
            m_model.OnSendStarted(static_cast<int>(header.nPort));
        ShowModel();
    }
}

// Gets the library's reports on the window's thread. The model works out the new state and any
// sentence to show; messages other than progress are ignored.
void COutputDlg::OnLinkMessage(quint32 nMessage, qint32 nCode, qint64 nValue, const QString& strText) {
    if (nMessage != KS_MSG_PROGRESS) return;
    const bool wasSending = m_model.Sending();
    const std::string say = m_model.OnLinkReport(nCode, nValue, strText.toStdString());
    const bool bLast = COutputModel::IsLastMessage(nCode);
    // Has to come before ShowModel, so that the resume button already carries the line where this
    // send ended.
    if (bLast) ReadResumePoint();
    // Plain progress reports skip the full ShowModel and set just the bar and the status, which
    // leaves half-typed fields alone.
    if (wasSending != m_model.Sending() || bLast) ShowModel();
    m_pProgress->setValue(m_model.m_nProgress);
    m_pStatus->setText(Str(m_model.m_strStatus));
    if (say.empty() || m_bShutDown) return;
    m_pPrompts->ShowMessage(say);
    // Refused for a power range that differs from the controller's: offer to make
    // the machine's MaxPower the controller's full power.
    LibraryPortLink link(m_lib);
    CPowerFix fix;
    // Each test guards the next: the controller is checked only after a failed send, the question
    // is put only if the check finds something to mend, and Apply runs only on Yes.
    if (nCode == KS_CODE_FAILED && fix.Check(&link, m_model.SendPort()) && m_pPrompts->AskYesNo(fix.Question()))
        m_pPrompts->ShowMessage(fix.Apply(&link));
}

void COutputDlg::OnPreview() {
    if (IsRunning()) return;
    ReadControls();
    // Declared before the dialog, so it is destroyed after it and the pens outlive their use
    // there.
    PenListHandle copy;  // the pens of one entry, while the dialog shows them
    CCopiesDlg dlg(m_model.CopiesPreview(m_doc, m_view.Model().PenList(), copy), this);
    if (dlg.exec() == QDialog::Accepted) {
        m_model.OnCopiesAccepted(dlg.Model());
        ShowModel();
    }
}

// Drops the built job and what was shown of it, as the path editor may change the paths it came
// from. For a document that is not a vector drawing this is all that happens.
void COutputDlg::OnPathEditor() {
    if (IsRunning()) return;
    // The estimate's thread may be reading the pen list freed on the next line.
    JoinEstimate();
    FreePenList(&m_doc.m_pPenList);
    m_pPreview.reset();
    m_pMoves.reset();
    m_pJobPreview->SetPreview(nullptr);
    m_pEstimate->clear();
    m_model.m_strStatus.clear();
    m_pStatus->clear();
    if (m_doc.m_nDocKind != DocKind::Vector) return;
    CPathEditDlg dlg(m_view, this);
    dlg.exec();
    m_view.InvalidateDrawing();
}

// Asks only when the dialog is still open, the model has a question and the library reports data
// under way. On No it returns before anything is shut down, so the send and the dialog carry on.
void COutputDlg::reject() {
    // A send still running: the operator is asked first, and No keeps it running.
    const std::string question = m_model.CloseQuestion();
    if (!m_bShutDown && !question.empty() && m_lib.IsLoaded() && m_lib.pfnGetDataStatus() != 0 &&
        !m_pPrompts->AskYesNo(question))
        return;
    Shutdown();
    QDialog::reject();
}

// Called by reject, Exec and the destructor; the flag lets only the first call after an opening do
// the work. The order is fixed: timers, then threads, then the library whose functions the threads
// call, and the settings last.
void COutputDlg::Shutdown() {
    if (m_bShutDown) return;
    // Set before anything else, so that OnCopiesChanged, OnMachineChanged and late link messages
    // see it and leave early.
    m_bShutDown = true;
    m_copiesTimer.stop();
    JoinEstimate();
    m_statusTimer.stop();
    if (m_worker.joinable()) {
        // The run gives up at its next check; it frees what it built and puts the
        // document's list back before the thread ends.
        m_bStop = true;
        // Joined directly, so the steps OnWorkerDone would have taken for the timer and the model
        // follow here.
        m_worker.join();
        m_timer.stop();
        m_model.OnRunFinished(false);
    }
    if (m_lib.IsLoaded()) {
        // Stops the machine first, then removes the receiver, so that the library holds no pointer
        // to the dispatcher by the time it is unloaded.
        m_lib.pfnStopNow();
        m_lib.pfnSetReceiver(nullptr, nullptr, nullptr);
        m_lib.Unload();
    }
    m_strImage.clear();
    m_model.m_arrSnapshots.clear();
    // Words 0..2 take what the controls hold now: a port chosen just before Cancel counts.
    ReadControls();
    // Written on every closing, Cancel included, so the next opening starts from these values.
    m_model.WriteSettings(g_strInterfaceMsgPath);
}
