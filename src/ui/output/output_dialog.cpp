#include "ui/output/output_dialog.h"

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
#include "engine/text/texts_window.h"
#include "ui/output/copies_dialog.h"
#include "ui/output/destination_dialog.h"
#include "ui/output/job_preview_widget.h"
#include "ui/output/path_edit_dialog.h"
#include "ui/view/corvexa_view.h"
#include "layout/number_text.h"

namespace {

QString Text(int s, int e) { return QString::fromStdString(IText(s, e)); }

// The receiver id the dialog puts into its link parameter blocks.
constexpr uint32_t kReceiverId = 144;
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

COutputDialog::COutputDialog(CCorvexaView& view, Prompts& prompts, QWidget* pParent, const std::string& strLinkDir)
    : QDialog(pParent), m_view(view), m_doc(view.Doc()), m_pPrompts(&prompts), m_strLinkDir(strLinkDir) {
    setWindowTitle(Text(14, 17));
    setObjectName(QStringLiteral("dialog144"));
    BuildControls();
    m_pProgress->setRange(0, 100);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &COutputDialog::OnTimer);
    m_copiesTimer.setSingleShot(true);
    m_copiesTimer.setInterval(kCopiesSettleMs);
    connect(&m_copiesTimer, &QTimer::timeout, this, &COutputDialog::OnCopiesChanged);
    m_statusTimer.setInterval(200);
    connect(&m_statusTimer, &QTimer::timeout, this, &COutputDialog::OnStatusTick);
    Opening();
}

COutputDialog::~COutputDialog() {
    Shutdown();
    if (m_estimator.joinable()) m_estimator.join();
}

void COutputDialog::Opening() {
    m_bShutDown = false;
    std::string err;
    if (m_lib.Load(m_strLinkDir, err)) {
        m_lib.pfnSetReceiver(&COutputDialog::LinkReceiver, this, g_strDataDir.c_str());
    } else {
        m_pPrompts->ShowMessage(LinkLibrary::kLoadError);
    }
    CViewModel& vm = m_view.Model();
    m_model.Open(m_doc, vm.PenList(), vm.PenColors(), vm.Pairs(), g_strInterfaceMsgPath);
    ReadResumePoint();
    LibraryPortLink ports(m_lib);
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

int COutputDialog::Exec(Prompts& prompts) {
    m_pPrompts = &prompts;
    if (m_bShutDown) Opening();
    const int nResult = exec();
    Shutdown();
    m_pPrompts = &m_quietPrompts;
    return nResult;
}

void COutputDialog::BuildControls() {
    auto edit = [this](const char* name) {
        auto* p = new QLineEdit(this);
        p->setObjectName(QLatin1String(name));
        return p;
    };
    m_pRows = edit("edit1050");
    m_pColumns = edit("edit1048");
    m_pRowInterval = edit("edit1051");
    m_pColumnInterval = edit("edit1049");
    m_pFeedCount = edit("edit1178");
    m_pFeedLength = edit("edit1179");
    auto* pGrid = new QGridLayout;
    auto label = [&](int row, int col, int entry, const char* name, QWidget* pBuddy) {
        auto* l = new QLabel(Text(14, entry), this);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(pBuddy);
        pBuddy->setAccessibleName(l->text());
        pGrid->addWidget(l, row, col);
        pGrid->addWidget(pBuddy, row, col + 1);
    };
    label(0, 0, 0, "static1186", m_pRows);
    label(0, 2, 1, "static1187", m_pColumns);
    label(1, 0, 2, "static1188", m_pRowInterval);
    label(1, 2, 3, "static1189", m_pColumnInterval);
    label(2, 0, 4, "static1160", m_pFeedCount);
    label(2, 2, 5, "static1161", m_pFeedLength);

    auto check = [this](int entry, const char* name) {
        auto* p = new QCheckBox(Text(14, entry), this);
        p->setObjectName(QLatin1String(name));
        p->setAccessibleName(p->text());
        return p;
    };
    auto radio = [this](const QString& text, const char* name) {
        auto* p = new QRadioButton(text, this);
        p->setObjectName(QLatin1String(name));
        p->setAccessibleName(text);
        return p;
    };
    m_pMirror = check(6, "check1052");
    m_pIncludeGroups = check(8, "check1054");
    m_pOutAll = radio(Text(14, 7), "radio1053");
    m_pOutGroup = radio(Text(14, 9), "radio1061");
    auto* pChoice = new QButtonGroup(this);
    pChoice->addButton(m_pOutAll, 0);
    pChoice->addButton(m_pOutGroup, 1);
    m_pEntries = new QComboBox(this);
    m_pEntries->setObjectName(QStringLiteral("combo1055"));
    m_pEntries->setAccessibleName(Text(14, 9));
    m_pPort = new QComboBox(this);
    m_pPort->setObjectName(QStringLiteral("combo1058"));
    for (int i = 1; i <= 8; ++i) m_pPort->addItem(QStringLiteral("COM%1").arg(i));
    auto* pPortLabel = new QLabel(Text(14, 11), this);
    pPortLabel->setObjectName(QStringLiteral("static1192"));
    pPortLabel->setBuddy(m_pPort);
    m_pPort->setAccessibleName(pPortLabel->text());
    m_pPort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pPort->setMinimumContentsLength(14);
    connect(m_pPort, &QComboBox::activated, this, [this](int nPos) {
        if (m_bUpdating) return;
        ReadControls();
        LibraryPortLink link(m_lib);
        std::string err;
        if (!m_model.OnPortChosen(&link, nPos, err) && !err.empty()) m_pPrompts->ShowMessage(err);
        ShowModel();
        OnMachineChanged();
    });
    m_pMachine = new QComboBox(this);
    m_pMachine->setObjectName(QStringLiteral("comboMachine"));
    auto* pMachineLabel = new QLabel(QString::fromStdString(PText(PortText::MachineLabel)), this);
    pMachineLabel->setObjectName(QStringLiteral("staticMachine"));
    pMachineLabel->setBuddy(m_pMachine);
    m_pMachine->setAccessibleName(pMachineLabel->text());
    connect(m_pMachine, &QComboBox::activated, this, [this](int nPos) {
        if (m_bUpdating) return;
        ReadControls();
        std::string err;
        if (!m_model.OnMachineChosen(nPos, err) && !err.empty()) m_pPrompts->ShowMessage(err);
        ShowModel();
        OnMachineChanged();
    });
    QWidget::setTabOrder(m_pMachine, m_pPort);  // in the order they are shown: the machine, then its port

    auto* pOrderBox = new QGroupBox(this);
    auto* pOrderLayout = new QHBoxLayout(pOrderBox);
    auto* pOrder = new QButtonGroup(this);
    m_pOrder[0] = radio(Text(14, 24), "radio1283");
    m_pOrder[1] = radio(Text(14, 23), "radio1285");
    m_pOrder[2] = radio(Text(14, 25), "radio1284");
    for (int i = 0; i < 3; ++i) {
        pOrder->addButton(m_pOrder[i], i);
        pOrderLayout->addWidget(m_pOrder[i]);
    }

    auto* pProgressLabel = new QLabel(Text(14, 10), this);
    pProgressLabel->setObjectName(QStringLiteral("static1132"));
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("progress1057"));
    m_pProgress->setAccessibleName(pProgressLabel->text());
    pProgressLabel->setBuddy(m_pProgress);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("static1097"));
    m_pStatus->setMinimumWidth(120);

    auto button = [this](const QString& text, const char* name) {
        auto* p = new QPushButton(text, this);
        p->setObjectName(QLatin1String(name));
        p->setAccessibleName(text);
        p->setAutoDefault(false);
        return p;
    };
    m_pProcess = button(Text(14, 12), "button1059");
    m_pOutput = button(Text(14, 13), "button1060");
    m_pCancel = button(Text(14, 14), "buttonCancel");
    m_pPreviewButton = button(Text(14, 22), "button1259");
    m_pPathEditor = button(Text(14, 31), "button1300");
    auto run = [](int n) { return QString::fromStdString(RunTextFormat(n)); };
    // While a send runs: F6 pauses, F7 resumes, F8 stops.
    m_pPause = button(run(kRunPause), "button1403");
    m_pResume = button(run(kRunResume), "button1404");
    m_pStop = button(run(kRunStop), "button1405");
    m_pResumeFrom = button(QString::fromStdString(RunTextFormat(kRunResumeFrom, {"-"})), "button1406");
    m_pPause->setToolTip(QStringLiteral("F6"));
    m_pResume->setToolTip(QStringLiteral("F7"));
    m_pStop->setToolTip(QStringLiteral("F8"));
    m_pStartFrom = new QComboBox(this);
    m_pStartFrom->setObjectName(QStringLiteral("combo1401"));
    for (int n : {kRunStartAbsolute, kRunStartCurrent, kRunStartOrigin}) m_pStartFrom->addItem(run(n));
    auto* pStartLabel = new QLabel(run(kRunStartFrom), this);
    pStartLabel->setObjectName(QStringLiteral("static1401"));
    pStartLabel->setBuddy(m_pStartFrom);
    m_pStartFrom->setAccessibleName(pStartLabel->text());
    static const char* const kSteps[] = {"−10 %", "−1 %", "100 %", "+1 %", "+10 %"};
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 5; ++i) {
            const std::string name = std::string(k == 0 ? "buttonFeed" : "buttonPower") + std::to_string(i);
            QPushButton* p = button(QString::fromUtf8(kSteps[i]), name.c_str());
            p->setAccessibleName(
                QString::fromStdString(RunTextFormat(k == 0 ? kRunFeedButton : kRunPowerButton, {kSteps[i]})));
            connect(p, &QPushButton::clicked, this, [this, k, i] { OnOverride(k, i); });
            m_pOverride[k][i] = p;
        }
    }
    m_pOverrides = new QLabel(this);
    m_pOverrides->setObjectName(QStringLiteral("staticOverrides"));
    for (int k = 0; k < 2; ++k) {
        m_pOverrideValue[k] = new QLabel(this);
        m_pOverrideValue[k]->setObjectName(k == 0 ? QStringLiteral("staticFeedOverride") : QStringLiteral("staticPowerOverride"));
        m_pOverrideValue[k]->setMinimumWidth(m_pOverrideValue[k]->fontMetrics().horizontalAdvance(
            QString::fromStdString(RunTextFormat(kRunPowerShown, {"200"}))) + 8);
    }
    m_pPlacement = new QLabel(this);
    m_pPlacement->setObjectName(QStringLiteral("static1402"));
    m_pPlacement->setWordWrap(true);
    m_pPlacement->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_pJobPreview = new CJobPreviewWidget(this);
    m_pJobPreview->setObjectName(QStringLiteral("jobPreview"));
    m_pJobPreview->setAccessibleName(QString::fromStdString(OutputTextFormat(kTextPreviewTitle)));
    m_pEstimate = new QLabel(this);
    m_pEstimate->setObjectName(QStringLiteral("jobEstimate"));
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

    connect(m_pOutAll, &QRadioButton::clicked, this, [this] {
        m_model.OnChoice(0);
        ShowModel();
    });
    connect(m_pOutGroup, &QRadioButton::clicked, this, [this] {
        m_model.OnChoice(1);
        ShowModel();
    });
    auto rowsChanged = [this] {
        if (m_bUpdating) return;
        ReadControls();
        m_model.OnRowsChanged();
        ShowModel();
    };
    connect(m_pRows, &QLineEdit::textChanged, this, rowsChanged);
    connect(m_pRowInterval, &QLineEdit::textChanged, this, rowsChanged);
    for (QLineEdit* pEdit : {m_pRows, m_pColumns, m_pRowInterval, m_pColumnInterval})
        connect(pEdit, &QLineEdit::textChanged, &m_copiesTimer, qOverload<>(&QTimer::start));
    connect(m_pProcess, &QPushButton::clicked, this, &COutputDialog::OnProcess);
    connect(m_pOutput, &QPushButton::clicked, this, &COutputDialog::OnOutput);
    connect(m_pPreviewButton, &QPushButton::clicked, this, &COutputDialog::OnPreview);
    connect(m_pPathEditor, &QPushButton::clicked, this, &COutputDialog::OnPathEditor);
    connect(m_pCancel, &QPushButton::clicked, this, &COutputDialog::reject);
    connect(m_pPause, &QPushButton::clicked, this, &COutputDialog::OnPause);
    connect(m_pResume, &QPushButton::clicked, this, &COutputDialog::OnResume);
    connect(m_pStop, &QPushButton::clicked, this, &COutputDialog::OnStop);
    connect(m_pResumeFrom, &QPushButton::clicked, this, &COutputDialog::OnResumeFrom);
    connect(m_pStartFrom, &QComboBox::activated, this, [this](int n) {
        if (m_bUpdating) return;
        m_model.m_nStartFrom = std::clamp(n, 0, 2);
    });
}

void COutputDialog::keyPressEvent(QKeyEvent* pEvent) {
    switch (pEvent->key()) {
        case Qt::Key_F6: OnPause(); return;
        case Qt::Key_F7: OnResume(); return;
        case Qt::Key_F8: OnStop(); return;
        default: QDialog::keyPressEvent(pEvent);
    }
}

void COutputDialog::OnPause() {
    if (!m_model.m_en.bPause || !m_lib.IsLoaded()) return;
    if (m_lib.pfnPause() != 0) m_model.OnPaused(true);
    ShowModel();
}

void COutputDialog::OnResume() {
    if (!m_model.m_en.bResume || !m_lib.IsLoaded()) return;
    if (m_lib.pfnResume() != 0) m_model.OnPaused(false);
    ShowModel();
}

void COutputDialog::OnOverride(int nKind, int nStep) {
    if (!m_model.m_en.bOverrides || !m_lib.IsLoaded()) return;
    const uint8_t byte = m_model.OnOverride(static_cast<OverrideKind>(nKind), static_cast<OverrideStep>(nStep));
    if (byte != 0) m_lib.pfnOverride(byte);
    ShowModel();
}

void COutputDialog::OnStatusTick() {
    if (!m_model.Sending() || !m_lib.IsLoaded()) return;
    KS_MachineStatus st{};
    const bool live = m_lib.pfnGetMachineStatus(std::clamp(m_model.m_nPortIndex, 0, 7) + 1, &st) == 1;
    if (live) m_model.OnOverrideReport(st.nOverride);
    m_model.OnSendStatus(live, st.dWorkPos[0], st.dWorkPos[1], m_sendClock.elapsed() / 1000.0,
                         m_estimate.bValid ? m_estimate.figures.dSeconds : 0.0);
    m_pJobPreview->SetHead(m_model.HeadKnown(), m_model.m_dHeadX, m_model.m_dHeadY);
    int64_t executed = 0, lines = 0;
    int32_t exact = 0;
    const bool run = m_lib.pfnGetRunLine(&executed, &lines, &exact) == 1;
    m_model.OnRunLine(run, executed, lines, m_pMoves ? m_pMoves->Lines() : 0);
    m_pJobPreview->SetDone(m_pMoves, m_model.DoneLines(), m_model.AnchorX(), m_model.AnchorY());
    ShowModel();
}

void COutputDialog::ReadResumePoint() {
    int64_t line = 0, lines = 0;
    if (m_lib.IsLoaded()) m_lib.pfnGetResumePoint(&line, &lines);
    m_model.SetResumeLine(line, m_doc.m_pPenList != nullptr);
}

void COutputDialog::OnResumeFrom() {
    if (IsRunning() || !m_model.m_en.bResumeFrom || !m_lib.IsLoaded()) return;
    if (m_doc.m_pPenList == nullptr) return;  // the button is off without a job
    // The job built by Process, from the remembered line; the link refuses it when
    // its program is not the one that stopped.
    ReadControls();
    JobHeader& header = m_doc.m_JobHeader;
    m_model.FillHeader(header);
    header.nDestination = 0;
    LinkParams lp = m_model.MakeLinkParams(0, m_doc.m_nAnchor, 0, kReceiverId);
    m_model.ApplyStart(header, lp);
    m_model.m_strStatus = IText(14, 20);
    m_model.m_nProgressTotal = 0;
    m_model.m_nProgress = 0;
    ShowModel();
    if (m_lib.pfnResumeJob(&lp, &header, 0) != 0 && m_lib.pfnGetDataStatus() != 0)
        m_model.OnSendStarted(static_cast<int>(header.nPort));
    CloseRings(m_doc.m_pPenList);
    ShowModel();
}

void COutputDialog::OnStop() {
    if (!m_model.m_en.bStop || !m_lib.IsLoaded()) return;
    m_lib.pfnStopNow();  // the link's last message ends the send
}

void COutputDialog::ShowModel() {
    m_bUpdating = true;
    const COutputModel& m = m_model;
    auto setText = [](QLineEdit* p, const std::string& s) {
        const QString q = QString::fromStdString(s);
        if (p->text() != q) p->setText(q);
    };
    setText(m_pRows, m.m_strRows);
    setText(m_pColumns, m.m_strColumns);
    setText(m_pRowInterval, m.m_strRowInterval);
    setText(m_pColumnInterval, m.m_strColumnInterval);
    setText(m_pFeedCount, m.m_strFeedCount);
    setText(m_pFeedLength, m.m_strFeedLength);
    m_pMirror->setChecked(m.m_bMirror);
    m_pIncludeGroups->setChecked(m.m_bIncludeGroups);
    m_pOutAll->setChecked(m.m_nChoice == 0);
    m_pOutGroup->setChecked(m.m_nChoice == 1);
    if (m_pEntries->count() != static_cast<int>(m.m_arrEntries.size())) {
        m_pEntries->clear();
        for (const OutputEntry& e : m.m_arrEntries) m_pEntries->addItem(QString::fromStdString(e.strText));
    }
    m_pEntries->setCurrentIndex(m.m_arrEntries.empty() ? -1 : m.m_nEntry);
    bool portsChanged = m_pPort->count() != static_cast<int>(m.m_ports.Count());
    for (size_t i = 0; !portsChanged && i < m.m_ports.Count(); ++i)
        portsChanged = m_pPort->itemText(static_cast<int>(i)) != QString::fromStdString(m.m_ports.ItemText(i));
    if (portsChanged) {
        const QSignalBlocker block(m_pPort);
        m_pPort->clear();
        for (size_t i = 0; i < m.m_ports.Count(); ++i) {
            m_pPort->addItem(QString::fromStdString(m.m_ports.ItemText(i)));
            m_pPort->setItemData(static_cast<int>(i), QString::fromStdString(m.m_ports.ItemDevice(i)), Qt::ToolTipRole);
        }
    }
    m_pPort->setCurrentIndex(m.m_nPortIndex);
    if (portsChanged || m_pMachine->count() != static_cast<int>(m.m_ports.MachineCount())) {
        const QSignalBlocker block(m_pMachine);
        m_pMachine->clear();
        for (size_t i = 0; i < m.m_ports.MachineCount(); ++i) m_pMachine->addItem(QString::fromStdString(m.m_ports.MachineText(i)));
    }
    m_pMachine->setCurrentIndex(m.MachinePos());
    m_pOrder[std::clamp(m.m_nPathOrder, 0, 2)]->setChecked(true);
    m_pProgress->setValue(m.m_nProgress);
    m_pStatus->setText(QString::fromStdString(m.m_strStatus));
    m_pStartFrom->setCurrentIndex(std::clamp(m.m_nStartFrom, 0, 2));
    m_pPlacement->setText(QString::fromStdString(m.m_strPlacement));

    const OutputEnables& en = m.m_en;
    m_pStartFrom->setEnabled(en.bStartFrom);
    m_pPause->setEnabled(en.bPause);
    m_pResume->setEnabled(en.bResume);
    m_pStop->setEnabled(en.bStop);
    m_pResumeFrom->setEnabled(en.bResumeFrom);
    m_pResumeFrom->setText(QString::fromStdString(m.m_strResumeFrom));
    m_pResumeFrom->setAccessibleName(m_pResumeFrom->text());
    for (auto& row : m_pOverride)
        for (QPushButton* p : row) p->setEnabled(en.bOverrides);
    m_pOverrides->setText(QString::fromStdString(m.m_strOverrideNote));
    m_pOverrideValue[0]->setText(QString::fromStdString(
        RunTextFormat(kRunFeedShown, {std::to_string(m.OverrideShown(OverrideKind::Feed))})));
    m_pOverrideValue[1]->setText(QString::fromStdString(
        RunTextFormat(kRunPowerShown, {std::to_string(m.OverrideShown(OverrideKind::Power))})));
    if (m.Sending() && !m_statusTimer.isActive()) {
        m_sendClock.start();
        m_statusTimer.start();
    }
    if (!m.Sending()) {
        m_statusTimer.stop();
        m_pJobPreview->SetHead(false, 0, 0);
        m_pJobPreview->SetDone(nullptr, -1, 0, 0);
    }
    m_pMirror->setEnabled(en.bMirror);
    m_pOutAll->setEnabled(en.bOutAll);
    m_pIncludeGroups->setEnabled(en.bIncludeGroups);
    m_pOutGroup->setEnabled(en.bOutGroup);
    m_pEntries->setEnabled(en.bEntryList);
    m_pProcess->setEnabled(en.bProcess);
    m_pOutput->setEnabled(en.bOutput);
    m_pPreviewButton->setEnabled(en.bPreview);
    m_pPathEditor->setEnabled(en.bPathEditor);
    m_pCancel->setEnabled(en.bCancel);
    for (QRadioButton* p : m_pOrder) p->setEnabled(en.bPathOrder);
    for (QWidget* p : {static_cast<QWidget*>(m_pRows), static_cast<QWidget*>(m_pColumns), static_cast<QWidget*>(m_pRowInterval),
                       static_cast<QWidget*>(m_pColumnInterval), static_cast<QWidget*>(m_pFeedCount),
                       static_cast<QWidget*>(m_pFeedLength), static_cast<QWidget*>(m_pPort), static_cast<QWidget*>(m_pMachine)})
        p->setEnabled(en.bFields);
    m_bUpdating = false;
}

void COutputDialog::ReadControls() {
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
    if (const int port = m_pPort->currentIndex(); port >= 0 && port < 8) m.m_nPortIndex = port;  // a device becomes a port when chosen
    m.m_nStartFrom = std::clamp(m_pStartFrom->currentIndex(), 0, 2);
    for (int i = 0; i < 3; ++i)
        if (m_pOrder[i]->isChecked()) m.m_nPathOrder = i;
}

void COutputDialog::OnProcess() {
    if (IsRunning() || !m_model.m_en.bProcess) return;
    // Photo-engraving settings that cannot be worked: their sentence, nothing built.
    if (const std::string why = CheckPhotoJob(m_doc); !why.empty()) {
        m_pPrompts->ShowMessage(why);
        return;
    }
    JoinEstimate();
    ReadControls();
    m_model.OnProcessStarted();
    // The earlier picture snapshots are freed by the worker: a 100-megapixel copy
    // takes longer to give back than the window may wait.
    std::vector<PictureSnapshot> arrStale;
    arrStale.swap(m_model.m_arrSnapshots);
    ShowModel();
    m_timer.start();

    const JobRunOptions options = m_model.RunOptions();
    JobHeader copies = m_doc.m_JobHeader;
    m_model.FillHeader(copies);
    const CViewModel& vm = m_view.Model();
    JobSource source;
    source.pPens = vm.PenList();
    source.pPenColors = &vm.PenColors();
    source.pPairs = &vm.Pairs();
    const LinkParams lp = m_model.MakeLinkParams(0, m_doc.m_nAnchor, 0, kReceiverId);
    auto pfnEstimate = m_lib.IsLoaded() ? m_lib.pfnEstimateJob : nullptr;
    m_pfnPlacement = m_lib.IsLoaded() ? m_lib.pfnJobPlacement : nullptr;
    m_pfnProgram = m_lib.IsLoaded() ? m_lib.pfnJobProgram : nullptr;
    const int nFrameW = m_pJobPreview->width(), nFrameH = m_pJobPreview->height();
    m_bStop = false;
    // The worker owns the document's job until it reports back; the controls that
    // could touch it stay disabled meanwhile.
    m_worker = std::thread([this, options, copies, source, lp, pfnEstimate, nFrameW, nFrameH,
                            stale = std::move(arrStale)]() mutable {
        stale.clear();
        auto result = std::make_shared<WorkerResult>();
        try {
            RunOnWorker(*result, source, options, copies, lp, pfnEstimate, nFrameW, nFrameH);
        } catch (const std::bad_alloc&) {
            // The run put the drawing back; the job it was building is gone.
            result->bDone = false;
            result->bNoMemory = true;
        }
        QMetaObject::invokeMethod(this, [this, result] { OnWorkerDone(result); }, Qt::QueuedConnection);
    });
}

void COutputDialog::RunOnWorker(WorkerResult& result, const JobSource& source, const JobRunOptions& options,
                                const JobHeader& copies, const LinkParams& lp, EstimateJobFn pfnEstimate, int nFrameW,
                                int nFrameH) {
    result.bDone = RunJob(m_doc, source, options, &m_bStop) == JobRunStatus::Done;
    if (!result.bDone || m_bStop) return;
    m_model.TakeSnapshots(m_doc, *source.pPairs, options);
    if (m_doc.m_pPenList == nullptr) return;
    if (pfnEstimate != nullptr) {
        JobHeader h = m_doc.m_JobHeader;
        h.nRows = copies.nRows;
        h.nColumns = copies.nColumns;
        h.bCopies = copies.bCopies;
        h.dRowInterval = copies.dRowInterval;
        h.dColumnInterval = copies.dColumnInterval;
        h.nFeedCount = copies.nFeedCount;
        h.dFeedLength = copies.dFeedLength;
        h.nPort = copies.nPort;  // timed and placed for the machine chosen, not the last one output to
        char why[512] = {};
        result.estimate.bValid = pfnEstimate(&lp, &h, &result.estimate.figures, why, sizeof why) != 0;
        if (!result.estimate.bValid) result.estimate.strError = why;
        CloseRings(m_doc.m_pPenList);
        if (m_pfnPlacement != nullptr) {
            LinkParams at = lp;
            m_model.ApplyStart(h, at);
            result.bPlacement = m_pfnPlacement(&at, &h, &result.placement, why, sizeof why) != 0;
            CloseRings(m_doc.m_pPenList);
        }
        if (m_pfnProgram != nullptr) {
            // The program as it will run, read back: the done part of a send follows its lines.
            LinkParams at = lp;
            m_model.ApplyStart(h, at);
            auto moves = std::make_shared<CProgramMoves>();
            const KS_TextFn sink = [](void* pUser, const char* pText, int64_t nSize) -> int32_t {
                static_cast<CProgramMoves*>(pUser)->Feed(std::string_view(pText, static_cast<size_t>(nSize)));
                return 1;
            };
            if (m_pfnProgram(&at, &h, sink, moves.get(), why, sizeof why) != 0) {
                moves->Finish();
                result.moves = std::move(moves);
            }
            CloseRings(m_doc.m_pPenList);
        }
    }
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

COutputDialog::Estimate COutputDialog::EstimateCopies(const JobHeader& copies, const LinkParams& lp,
                                                      EstimateJobFn pfnEstimate) {
    Estimate estimate;
    if (pfnEstimate == nullptr || m_doc.m_pPenList == nullptr) return estimate;
    JobHeader h = m_doc.m_JobHeader;
    h.nRows = copies.nRows;
    h.nColumns = copies.nColumns;
    h.bCopies = copies.bCopies;
    h.dRowInterval = copies.dRowInterval;
    h.dColumnInterval = copies.dColumnInterval;
    h.nFeedCount = copies.nFeedCount;
    h.dFeedLength = copies.dFeedLength;
    h.nPort = copies.nPort;
    char why[512] = {};
    estimate.bValid = pfnEstimate(&lp, &h, &estimate.figures, why, sizeof why) != 0;
    if (!estimate.bValid) estimate.strError = why;
    CloseRings(m_doc.m_pPenList);
    return estimate;
}

void COutputDialog::OnCopiesChanged() {
    // Only the job of the last run, while nothing else holds it.
    if (m_bShutDown || IsRunning() || !m_pSinglePreview || m_doc.m_pPenList == nullptr) return;
    ReadControls();
    const CopiesGrid grid = m_model.PreviewGrid();
    if (grid.nRows == m_shownGrid.nRows && grid.nColumns == m_shownGrid.nColumns &&
        grid.dRowPitch == m_shownGrid.dRowPitch && grid.dColumnPitch == m_shownGrid.dColumnPitch)
        return;
    m_shownGrid = grid;
    m_pPreview = std::make_shared<JobPreview>(ReplicateJobPreview(*m_pSinglePreview, m_doc.m_nAnchor, grid));
    m_pJobPreview->SetPreview(m_pPreview);  // drawn on the preview's own thread
    if (!m_lib.IsLoaded()) return;
    if (m_estimator.joinable()) {
        m_bEstimateAgain = true;  // started again when the one under way reports back
        return;
    }
    StartEstimate();
}

void COutputDialog::OnMachineChanged() {
    if (m_bShutDown || IsRunning() || !m_pSinglePreview || m_doc.m_pPenList == nullptr || !m_lib.IsLoaded()) return;
    if (m_estimator.joinable()) {
        m_bEstimateAgain = true;  // started again when the one under way reports back
        return;
    }
    StartEstimate();
}

void COutputDialog::StartEstimate() {
    m_bEstimateAgain = false;
    JobHeader copies = m_doc.m_JobHeader;
    m_model.FillHeader(copies);
    const LinkParams lp = m_model.MakeLinkParams(0, m_doc.m_nAnchor, 0, kReceiverId);
    const unsigned nEstimate = ++m_nEstimate;
    auto pfnEstimate = m_lib.pfnEstimateJob;
    // Where the copies land on the machine, as a run works it out (the header and the
    // start as the controls give them, read here on the window's thread).
    auto pfnPlacement = m_lib.pfnJobPlacement;
    JobHeader place = m_doc.m_JobHeader;
    place.nRows = copies.nRows;
    place.nColumns = copies.nColumns;
    place.bCopies = copies.bCopies;
    place.dRowInterval = copies.dRowInterval;
    place.dColumnInterval = copies.dColumnInterval;
    place.nFeedCount = copies.nFeedCount;
    place.dFeedLength = copies.dFeedLength;
    place.nPort = copies.nPort;
    LinkParams at = lp;
    m_model.ApplyStart(place, at);
    auto pfnProgram = m_lib.pfnJobProgram;
    m_estimator = std::thread([this, copies, lp, pfnEstimate, pfnPlacement, pfnProgram, place, at, nEstimate]() mutable {
        struct Figures {
            Estimate estimate;
            bool bPlacement = false;
            KS_Placement placement{};
            std::shared_ptr<const CProgramMoves> moves;  // the program with these copies
        };
        auto figures = std::make_shared<Figures>();
        figures->estimate = EstimateCopies(copies, lp, pfnEstimate);
        if (pfnPlacement != nullptr && m_doc.m_pPenList != nullptr) {
            char why[512] = {};
            figures->bPlacement = pfnPlacement(&at, &place, &figures->placement, why, sizeof why) != 0;
            CloseRings(m_doc.m_pPenList);
        }
        if (pfnProgram != nullptr && m_doc.m_pPenList != nullptr) {
            // The program as a send of these copies runs it: the done part follows its lines.
            auto moves = std::make_shared<CProgramMoves>();
            const KS_TextFn sink = [](void* pUser, const char* pText, int64_t nSize) -> int32_t {
                static_cast<CProgramMoves*>(pUser)->Feed(std::string_view(pText, static_cast<size_t>(nSize)));
                return 1;
            };
            char why[512] = {};
            if (pfnProgram(&at, &place, sink, moves.get(), why, sizeof why) != 0) {
                moves->Finish();
                figures->moves = std::move(moves);
            }
            CloseRings(m_doc.m_pPenList);
        }
        QMetaObject::invokeMethod(
            this,
            [this, figures, nEstimate] {
                // A run, an output or a closing came first: it waited for this one and
                // counted on, and m_estimator may be a newer one by now.
                if (nEstimate != m_nEstimate) return;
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

void COutputDialog::JoinEstimate() {
    if (m_estimator.joinable()) m_estimator.join();
    ++m_nEstimate;  // its figures, still on their way, are for a job that may change now
    m_bEstimateAgain = false;
}

void COutputDialog::OnWorkerDone(const std::shared_ptr<WorkerResult>& result) {
    if (!m_worker.joinable()) return;
    m_worker.join();
    m_timer.stop();
    m_model.OnRunFinished(result->bDone);
    m_model.SetPlacement(result->bDone && result->bPlacement, result->placement);
    ReadResumePoint();
    if (result->bNoMemory) m_pPrompts->ShowMessage(IText(kWindowSegment, kTextNoMemory));
    m_estimate = result->estimate;
    m_pPreview = result->preview;
    m_pSinglePreview = result->single;
    m_shownGrid = result->grid;
    m_pJobPreview->SetPreview(m_pPreview, std::move(result->drawing));
    // Copies typed while the run went on.
    if (result->single) m_copiesTimer.start();
    m_pMoves = result->moves;
    ShowEstimate();
    ShowModel();
}

void COutputDialog::ShowEstimate() {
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

const JobPreview& COutputDialog::LastPreview() const {
    static const JobPreview kNone;
    return m_pPreview ? *m_pPreview : kNone;
}

void COutputDialog::OnTimer() {
    m_model.OnTick();
    m_pStatus->setText(QString::fromStdString(m_model.m_strStatus));
}

void COutputDialog::OnOutput() {
    if (IsRunning()) return;
    JoinEstimate();
    ReadControls();
    JobHeader& header = m_doc.m_JobHeader;
    m_model.FillHeader(header);
    m_model.m_nProgress = 0;
    ShowModel();
    CDestinationDlg dlg(header, m_doc.m_pPenList == nullptr, *m_pPrompts, this, m_doc.m_strPathName);
    dlg.exec();
    const DestinationResult result = dlg.Result();
    if (result == DestinationResult::None) return;
    if (!m_lib.IsLoaded()) {
        m_pPrompts->ShowMessage(LinkLibrary::kLoadError);
        return;
    }
    if (result == DestinationResult::ToMachine || (result == DestinationResult::ToFile && header.nDestination == 2)) {
        if (m_doc.m_pPenList == nullptr) return;  // an empty job is not sent
        LinkParams lp = m_model.MakeLinkParams(0, m_doc.m_nAnchor, 0, kReceiverId);
        m_model.ApplyStart(header, lp);
        m_model.m_strStatus = IText(14, 20);
        m_model.m_nProgressTotal = 0;
        ShowModel();
        const bool toMachine = header.nDestination != 2;
        if (m_lib.pfnDataProcess(&lp, &header) != 0 && toMachine && m_lib.pfnGetDataStatus() != 0)
            m_model.OnSendStarted(static_cast<int>(header.nPort));
        CloseRings(m_doc.m_pPenList);
        ShowModel();
        return;
    }
    if (result == DestinationResult::FromFile) {
        const std::string path(header.szFilePath, strnlen(header.szFilePath, sizeof header.szFilePath));
        const JobFileError err = ReadJobFileImage(path, header, m_strImage);
        if (err != JobFileError::None) {
            m_pPrompts->ShowMessage(JobFileErrorText(err, path));
            return;
        }
        const LinkParams lp = m_model.MakeLinkParams(1, 0, static_cast<uint32_t>(m_strImage.size()), kReceiverId);
        m_model.m_strStatus = IText(14, 20);
        m_model.m_nProgressTotal = 0;
        ShowModel();
        if (m_lib.pfnDataProcess(&lp, m_strImage.data()) != 0 && m_lib.pfnGetDataStatus() != 0)
            m_model.OnSendStarted(static_cast<int>(header.nPort));
        ShowModel();
    }
}

void COutputDialog::LinkReceiver(void* pUser, uint32_t, uint32_t nMessage, int32_t nCode, int64_t nValue,
                                 const char* pszText) {
    if (nMessage != KS_MSG_PROGRESS) return;
    auto* self = static_cast<COutputDialog*>(pUser);
    const QString text = pszText != nullptr ? QString::fromUtf8(pszText) : QString();
    QMetaObject::invokeMethod(
        self, [self, nCode, nValue, text] { self->OnLinkMessage(nCode, nValue, text); }, Qt::QueuedConnection);
}

void COutputDialog::OnLinkMessage(int nCode, qint64 nValue, const QString& strText) {
    const bool wasSending = m_model.Sending();
    m_model.OnProgress(nCode, nValue);
    if (nCode == KS_CODE_FINISHED || nCode == KS_CODE_STOPPED || nCode == KS_CODE_FAILED) ReadResumePoint();
    if (wasSending != m_model.Sending() || nCode == KS_CODE_STOPPED || nCode == KS_CODE_FAILED ||
        nCode == KS_CODE_FINISHED)
        ShowModel();
    m_pProgress->setValue(m_model.m_nProgress);
    m_pStatus->setText(QString::fromStdString(m_model.m_strStatus));
    if ((nCode == KS_CODE_FAILED || nCode == KS_CODE_STOPPED) && !m_bShutDown) {
        m_model.m_strStatus.clear();
        m_pStatus->clear();
        m_pPrompts->ShowMessage(OutputTextFormat(kTextLinkReports, {strText.toStdString()}));
        // Refused for a power range that differs from the controller's: offer to make
        // the machine's MaxPower the controller's full power.
        LibraryPortLink link(m_lib);
        CPowerFix fix;
        if (nCode == KS_CODE_FAILED && fix.Check(&link, m_model.SendPort()) && m_pPrompts->AskYesNo(fix.Question()))
            m_pPrompts->ShowMessage(fix.Apply(&link));
    }
}

void COutputDialog::OnPreview() {
    if (IsRunning()) return;
    ReadControls();
    const CViewModel& vm = m_view.Model();
    PenNode* pCopy = nullptr;
    const PenNode* pPens = nullptr;
    const int nEntry = m_model.CurrentEntry();
    if (nEntry == 0) {
        pPens = vm.PenList();
    } else if (nEntry > 0 && vm.PenList() != nullptr) {
        const PenNode* p = vm.PenList();
        do {
            if (p->nPen == nEntry) {
                CopyPenAppend(p, &pCopy);
                break;
            }
            p = p->pNext;
        } while (p != vm.PenList());
        pPens = pCopy;
    }
    CopiesInput in;
    in.nAnchor = m_doc.m_nAnchor;
    in.nDocKind = m_doc.m_nDocKind;
    in.nRows = static_cast<int>(std::clamp(ParseNumber<long long>(m_model.m_strRows), -1000000LL, 1000000LL));
    in.nColumns = static_cast<int>(std::clamp(ParseNumber<long long>(m_model.m_strColumns), -1000000LL, 1000000LL));
    in.dRowInterval = ParseNumber<double>(m_model.m_strRowInterval);
    in.dColumnInterval = ParseNumber<double>(m_model.m_strColumnInterval);
    in.pPens = pPens;
    in.dUnitsPerInch = m_doc.m_dUnitsPerInch;
    in.pSnapshots = &m_model.m_arrSnapshots;
    SetCopiesBox(in);
    CCopiesDlg dlg(in, this);
    if (dlg.exec() == QDialog::Accepted) {
        const CCopiesModel& c = dlg.Model();
        m_model.m_strRows = std::to_string(ParseNumber<long long>(c.m_strRows));
        m_model.m_strColumns = std::to_string(ParseNumber<long long>(c.m_strColumns));
        m_model.m_strRowInterval = std::to_string(ParseNumber<long long>(c.m_strRowPitch));
        m_model.m_strColumnInterval = std::to_string(ParseNumber<long long>(c.m_strColumnPitch));
        m_model.OnRowsChanged();
        ShowModel();
    }
    FreePenList(&pCopy);
}

void COutputDialog::OnPathEditor() {
    if (IsRunning()) return;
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

void COutputDialog::reject() {
    // A send still running: the operator is asked first, and No keeps it running.
    const std::string question = m_model.CloseQuestion();
    if (!m_bShutDown && !question.empty() && m_lib.IsLoaded() && m_lib.pfnGetDataStatus() != 0 &&
        !m_pPrompts->AskYesNo(question))
        return;
    Shutdown();
    QDialog::reject();
}

void COutputDialog::Shutdown() {
    if (m_bShutDown) return;
    m_bShutDown = true;
    m_copiesTimer.stop();
    JoinEstimate();
    m_statusTimer.stop();
    if (m_worker.joinable()) {
        // The run gives up at its next check; it frees what it built and puts the
        // document's list back before the thread ends.
        m_bStop = true;
        m_worker.join();
        m_timer.stop();
        m_model.OnRunFinished(false);
    }
    if (m_lib.IsLoaded()) {
        m_lib.pfnStopNow();
        m_lib.pfnSetReceiver(nullptr, nullptr, nullptr);
        m_lib.Unload();
    }
    m_strImage.clear();
    m_model.m_arrSnapshots.clear();
    // Words 0..2 take what the controls hold now: a port chosen just before Cancel counts.
    ReadControls();
    m_model.WriteSettings(g_strInterfaceMsgPath);
}
