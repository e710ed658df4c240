// The output dialog opened from the view's cut/engrave command on real documents,
// run offscreen: Process on the worker, Output into a job file and to the simulated
// controller, output from job files, and closing during a run.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "cli/run_cli.h"
#include "engine/document/corvexa_doc.h"
#include "engine/document/link_loader.h"
#include "engine/machine/port_texts.h"
#include "engine/model/pen_list.h"
#include "engine/output/job_file.h"
#include "engine/output/output_model.h"
#include "engine/output/output_texts.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"
#include "link/pty_controller.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/output/copies_dlg.h"
#include "ui/output/destination_dlg.h"
#include "ui/output/job_preview_widget.h"
#include "ui/output/path_edit_dlg.h"
#include "ui/output/output_dlg.h"
#include "ui/view/corvexa_view.h"

namespace {

// Answers the file dialogs with fixed paths and keeps the messages.
class FilePrompts : public QuietPrompts {
public:
    bool AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) override {
        m_strFilter = strFilter;
        m_strSaveStart = strPath;
        if (m_strSave.empty()) return false;
        strPath = m_strSave;
        nFilterIndex = 0;
        return true;
    }
    bool AskOpenPath(const std::string& strFilter, std::string& strPath) override {
        m_strFilter = strFilter;
        m_strOpenStart = strPath;
        if (m_strOpen.empty()) return false;
        strPath = m_strOpen;
        return true;
    }
    void ShowMessage(const std::string& strText) override {
        QuietPrompts::ShowMessage(strText);
        m_arrMessages.push_back(strText);
    }
    std::string m_strSave, m_strOpen, m_strFilter;
    std::string m_strSaveStart, m_strOpenStart;  // where the dialogs were started
    std::vector<std::string> m_arrMessages;
};

struct Started {
    TempDir dir;
    TempDir profile;
    FilePrompts prompts;
    std::unique_ptr<CCorvexaApp> app;
};

std::unique_ptr<Started> Start() {
    auto s = std::make_unique<Started>();
    s->app = StartApp(s->dir.Path(), s->profile.Path(), &s->prompts);
    if (!s->app) return nullptr;
    return s;
}

// Runs fn on the next modal dialog of type T as soon as it shows; the dialog is
// closed afterwards whatever fn found.
template <typename T>
void WhenModal(std::function<void(T*)> fn) {
    QTimer::singleShot(0, [fn] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        QVERIFY(w != nullptr);
        fn(w);
        if (w->isVisible()) w->reject();
    });
}

template <typename T>
T* Child(QWidget* w, const char* name) {
    return w->findChild<T*>(QLatin1String(name));
}

QString Status(QWidget* w) { return Child<QLabel>(w, "static1097")->text(); }
QString Finish() { return QString::fromStdString(IText(14, 16)); }

// Process, and wait for the run to end.
bool ProcessAndWait(COutputDlg* dlg) {
    Child<QPushButton>(dlg, "button1059")->click();
    return QTest::qWaitFor([&] { return !dlg->IsRunning() && Status(dlg) == Finish(); }, 60000);
}

const QString kPlot = QStringLiteral(CORVEXA_FIXTURES "/plt/inkscape-shapes.plt");

// Adds small squares (40 000 unless told) to the first pen that is output: a run of it lasts long
// enough to be interrupted, and so does sending it. Returns that pen.
PenNode* EnlargeDrawing(CViewModel& vm, int nSquares = 40000) {
    PenNode* pPen = vm.PenList();
    while (vm.Params()[pPen->nPen].nMethod == 0 && pPen->pNext != vm.PenList()) pPen = pPen->pNext;
    if (vm.Params()[pPen->nPen].nMethod == 0) return nullptr;
    for (int i = 0; i < nSquares; ++i) {
        PathNode* p = AppendPath(pPen);
        const double x = (i % 200) * 20.0, y = (i / 200) * 20.0;
        AppendSeg(p, x, y, x + 10, y);
        AppendSeg(p, x + 10, y, x + 10, y + 10);
        AppendSeg(p, x + 10, y + 10, x, y + 10);
        AppendSeg(p, x, y + 10, x, y);
        p->bClosed = 1;
    }
    return pPen;
}

size_t JobPathCount(PenNode* pFirst) {
    size_t n = 0;
    PenNode* pPen = pFirst;
    do {
        n += RingCount(pPen->pFirstPath);
        pPen = pPen->pNext;
    } while (pPen != pFirst);
    return n;
}

// The machine link as the test sees it: a handle of its own keeps the library (and
// the simulated controller in it) loaded while dialogs come and go.
struct LinkWatch {
    LinkLibrary lib;
    bool Load() {
        std::string err;
        return lib.Load("", err);
    }
    // True once no transfer runs, waiting up to ms.
    bool Idle(int ms) {
        return QTest::qWaitFor([&] { return lib.pfnGetDataStatus() == 0; }, ms);
    }
};

}  // namespace

class OutputDialogTest : public QObject {
    Q_OBJECT

private slots:
    void theJobFileHoldsTheProgramTheCommandLinePrints_data() {
        QTest::addColumn<QString>("name");  // a job file, or G-code named as such
        QTest::newRow("out") << "job.out";
        QTest::newRow("nc") << "job.nc";
    }
    void theJobFileHoldsTheProgramTheCommandLinePrints() {
        QFETCH(QString, name);
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        const std::string out = s->dir.File(name.toStdString());
        s->prompts.m_strSave = out;
        bool bDone = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            QCOMPARE(dlg->windowTitle(), QString::fromStdString(IText(14, 17)));
            QVERIFY(dlg->LinkLoaded());
            QVERIFY(ProcessAndWait(dlg));
            QVERIFY(dlg->LastEstimate().bValid);
            QVERIFY(!dlg->LastPreview().Empty());
            // The worker drew the preview for the frame as it is: nothing is left to
            // draw on this thread.
            auto* preview = Child<CJobPreviewWidget>(dlg, "jobPreview");
            QCOMPARE(preview->Drawing().size(), preview->size());
            QVERIFY(!preview->Redrawing());
            WhenModal<CDestinationDlg>([](CDestinationDlg* dest) { Child<QPushButton>(dest, "button1059")->click(); });
            Child<QPushButton>(dlg, "button1060")->click();
            QTRY_COMPARE(Child<QProgressBar>(dlg, "progress1057")->value(), 100);
            QCOMPARE(Status(dlg), QString::fromStdString(IText(14, 21)));
            bDone = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QVERIFY(bDone);
        QCOMPARE(s->prompts.m_strFilter, std::string("out files(*.out)|*.out|G-code (*.nc *.gcode)|*.nc;*.gcode||"));
        // The save dialog started in the drawing's folder with its name.
        QCOMPARE(s->prompts.m_strSaveStart, (kPlot.left(kPlot.size() - 4) + QStringLiteral(".out")).toStdString());
        const CliRun cli = RunCli({"gcode", kPlot.toStdString(), "--data-dir", s->dir.Path()});
        QCOMPARE(cli.nStatus, 0);
        QVERIFY(!cli.strOut.empty());
        QCOMPARE(s->dir.Read(name.toStdString()), cli.strOut);
        // Sent later from the command line, it runs as a job file does.
        const CliRun sent = RunCli({"send", out, "--port", "1", "--data-dir", s->dir.Path()});
        QCOMPARE(sent.nStatus, 0);
        QVERIFY2(sent.strOut.find("\"lines\": ") != std::string::npos, sent.strOut.c_str());
        // The job stays in the document after the dialog closed.
        QVERIFY(pChild->Doc().m_pPenList != nullptr);
    }

    void sendingToTheSimulatedControllerFillsTheBar() {
        auto s = Start();
        QVERIFY(s);
        QVERIFY(s->app->OpenDocumentFile(kPlot));
        bool bDone = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            QVERIFY(Child<QComboBox>(dlg, "combo1058")->currentText().startsWith(QStringLiteral("COM1  ")));
            QVERIFY(ProcessAndWait(dlg));
            WhenModal<CDestinationDlg>([](CDestinationDlg* dest) { Child<QPushButton>(dest, "button1099")->click(); });
            Child<QPushButton>(dlg, "button1060")->click();
            QTRY_COMPARE_WITH_TIMEOUT(Status(dlg), QString::fromStdString(IText(14, 21)), 60000);
            QCOMPARE(Child<QProgressBar>(dlg, "progress1057")->value(), 100);
            bDone = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QVERIFY(bDone);
        QVERIFY(s->prompts.m_arrMessages.empty());
    }

    // While a send runs: Pause, Resume and Stop take clicks and nothing that would
    // start another run does; Close asks first, No keeps the job running, Yes stops
    // the machine. The start chosen reaches the job header, and where the job lands
    // is shown beside the work area.
    void pauseResumeAndCloseDuringASend() {
        auto s = Start();
        QVERIFY(s);
        LinkWatch link;
        QVERIFY(link.Load());
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        QVERIFY(EnlargeDrawing(pChild->View()->Model()) != nullptr);
        bool bChecked = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            auto* start = Child<QComboBox>(dlg, "combo1401");
            QCOMPARE(start->count(), 3);
            QCOMPARE(start->currentIndex(), 0);
            QVERIFY(!start->accessibleName().isEmpty());
            QVERIFY(!Child<QPushButton>(dlg, "button1403")->isEnabled());
            QVERIFY(ProcessAndWait(dlg));
            const QString placed = Child<QLabel>(dlg, "static1402")->text();
            const QString area = QString::fromStdString(RunTextFormat(kRunPlacement, {"", "", "", "", "0.0", "400.0", "0.0", "400.0"}));
            QVERIFY2(placed.endsWith(area.mid(area.indexOf(QStringLiteral("0.0")) - 2)), qPrintable(placed));
            QVERIFY(!placed.contains(QString::fromStdString(RunTextFormat(kRunDoesNotFit))));
            // From the current position (the simulated head rests at the front-left
            // corner) the job, hanging left of its top-right anchor, would leave the
            // work area: refused, nothing sent.
            start->setCurrentIndex(1);
            emit start->activated(1);
            WhenModal<CDestinationDlg>([](CDestinationDlg* dest) { Child<QPushButton>(dest, "button1099")->click(); });
            Child<QPushButton>(dlg, "button1060")->click();
            QCOMPARE(pChild->Doc().m_JobHeader.nCurrentPosition, 1u);
            QVERIFY(QTest::qWaitFor([&] { return !s->prompts.m_arrMessages.empty(); }, 20000));
            QVERIFY2(s->prompts.m_arrMessages.back().find("Nothing was sent.") != std::string::npos,
                     s->prompts.m_arrMessages.back().c_str());
            QVERIFY(link.Idle(5000));
            QVERIFY(Child<QPushButton>(dlg, "button1060")->isEnabled());
            start->setCurrentIndex(0);
            emit start->activated(0);
            WhenModal<CDestinationDlg>([](CDestinationDlg* dest) {
                auto* sw = Child<QCheckBox>(dest, "check1098");
                if (sw->isChecked()) sw->click();
                Child<QPushButton>(dest, "button1099")->click();
            });
            Child<QPushButton>(dlg, "button1060")->click();
            QVERIFY(pChild->Doc().m_JobHeader.nCurrentPosition != 1u);
            QVERIFY(QTest::qWaitFor([&] { return Child<QProgressBar>(dlg, "progress1057")->value() > 0; }, 30000));
            QCOMPARE(link.lib.pfnGetDataStatus(), 1);
            for (const char* name : {"button1059", "button1060", "button1259", "button1300", "combo1401", "edit1050"})
                QVERIFY2(!Child<QWidget>(dlg, name)->isEnabled(), name);
            auto* pause = Child<QPushButton>(dlg, "button1403");
            auto* resume = Child<QPushButton>(dlg, "button1404");
            QVERIFY(pause->isEnabled());
            QVERIFY(!resume->isEnabled());
            QVERIFY(Child<QPushButton>(dlg, "button1405")->isEnabled());
            // Progress where the operator looks: the head on the preview, line n of N and the time left.
            QVERIFY(QTest::qWaitFor([&] { return Child<CJobPreviewWidget>(dlg, "jobPreview")->HeadShown(); }, 5000));
            // The part the controller has done, read through the program's own lines, grows
            // while the job runs and never beyond what the link counts executed.
            auto* jobPreview = Child<CJobPreviewWidget>(dlg, "jobPreview");
            size_t doneFirst = 0;
            QVERIFY(QTest::qWaitFor([&] { return (doneFirst = jobPreview->DoneLines().size()) > 0; }, 10000));
            QVERIFY(QTest::qWaitFor([&] { return jobPreview->DoneLines().size() > doneFirst; }, 10000));
            int64_t executed = 0, lines = 0;
            int32_t exact = 0;
            QCOMPARE(link.lib.pfnGetRunLine(&executed, &lines, &exact), 1);
            QVERIFY(executed > 0 && executed < lines);
            QCOMPARE(lines, dlg->Model().m_nProgressTotal);
            QVERIFY(QTest::qWaitFor([&] {
                const int64_t total = dlg->Model().m_nProgressTotal;
                return total > 0 && Status(dlg).contains(QString::number(total)) &&
                       Status(dlg) != QString::fromStdString(IText(14, 20));
            }, 5000));
            QTest::keyClick(dlg, Qt::Key_F6);  // the key of Pause
            QCOMPARE(link.lib.pfnIsPaused(), 1);
            QVERIFY(!pause->isEnabled());
            QVERIFY(resume->isEnabled());
            const int held = Child<QProgressBar>(dlg, "progress1057")->value();
            QTest::qWait(300);
            QCOMPARE(link.lib.pfnGetDataStatus(), 1);
            resume->click();
            QCOMPARE(link.lib.pfnIsPaused(), 0);
            QVERIFY(pause->isEnabled());
            QVERIFY(Child<QProgressBar>(dlg, "progress1057")->value() >= held);
            // Feed +10 % pressed 100 times: the controller reports 200 %, and so does the dialog.
            auto* plus10 = Child<QPushButton>(dlg, "buttonFeed4");
            QVERIFY(plus10->isEnabled());
            QVERIFY(!plus10->accessibleName().isEmpty());
            for (int i = 0; i < 100; ++i) plus10->click();
            QCOMPARE(dlg->Model().OverrideShown(OverrideKind::Feed), 200);
            QVERIFY(QTest::qWaitFor([&] {
                KS_MachineStatus st{};
                return link.lib.pfnGetMachineStatus(1, &st) == 1 && st.nOverride[0] == 200;
            }, 5000));
            const QString shown = QString::fromStdString(RunTextFormat(kRunFeedShown, {"200"}));
            QVERIFY(QTest::qWaitFor([&] { return Child<QLabel>(dlg, "staticFeedOverride")->text() == shown; }, 5000));
            // Close, answered No: the job goes on.
            s->prompts.m_bAnswerYes = false;
            dlg->reject();
            QCOMPARE(s->prompts.m_strLastQuestion, RunTextFormat(kRunCloseWhileRunning, {"1"}));
            QVERIFY(dlg->isVisible());
            QCOMPARE(link.lib.pfnGetDataStatus(), 1);
            // Yes: the machine is stopped and the dialog closes.
            s->prompts.m_bAnswerYes = true;
            dlg->reject();
            QVERIFY(!dlg->isVisible());
            bChecked = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QVERIFY(bChecked);
        QVERIFY(link.Idle(5000));
    }

    // A send to a controller whose full power ($30=255) is not the machine's MaxPower
    // (1000) is refused before anything moves; the dialog offers to make MaxPower the
    // controller's, and the job then runs with its powers.
    void aPowerRangeThatDiffersIsRefusedAndTheFixOffered() {
        PtyController pty(&PtyController::Ok);
        std::string settings = PtyController::kStockSettings;
        settings.replace(settings.find("$30=1000"), 8, "$30=255");
        pty.SetSettings(settings);
        auto s = Start();
        QVERIFY(s);
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=" + pty.SlavePath() +
                                        "\n[Machine]\nMaxPower=1000\nConnectTimeoutMs=1000\n");
        QVERIFY(s->app->OpenDocumentFile(kPlot));
        s->prompts.m_bAnswerYes = true;
        bool bChecked = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            auto* pPort = Child<QComboBox>(dlg, "combo1058");
            pPort->setCurrentIndex(1);
            emit pPort->activated(1);
            QVERIFY(ProcessAndWait(dlg));
            auto send = [&] {
                WhenModal<CDestinationDlg>([](CDestinationDlg* dest) {
                    auto* sw = Child<QCheckBox>(dest, "check1098");
                    if (sw->isChecked()) sw->click();
                    Child<QPushButton>(dest, "button1099")->click();
                });
                Child<QPushButton>(dlg, "button1060")->click();
            };
            send();
            QVERIFY(QTest::qWaitFor([&] { return s->prompts.m_arrMessages.size() >= 2; }, 20000));
            QVERIFY2(s->prompts.m_arrMessages[0].find("($30=255), but machine.ini writes full power as S1000") !=
                         std::string::npos,
                     s->prompts.m_arrMessages[0].c_str());
            QVERIFY2(s->prompts.m_strLastQuestion.find("MaxPower=255") != std::string::npos,
                     s->prompts.m_strLastQuestion.c_str());
            QVERIFY2(s->prompts.m_arrMessages[1].find("255") != std::string::npos, s->prompts.m_arrMessages[1].c_str());
            QVERIFY(pty.ReceivedLines().find("M4") == std::string::npos);
            QVERIFY(s->dir.Read("machine.ini").find("MaxPower=255\n") != std::string::npos);
            QVERIFY(s->dir.Read("machine.ini").find("ConnectTimeoutMs=1000\n") != std::string::npos);
            send();
            QTRY_COMPARE_WITH_TIMEOUT(Status(dlg), QString::fromStdString(IText(14, 21)), 30000);
            QVERIFY(pty.ReceivedLines().find("S255") != std::string::npos);
            QVERIFY(pty.ReceivedLines().find("S1000") == std::string::npos);
            bChecked = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QVERIFY(bChecked);
        QCOMPARE(s->prompts.m_arrMessages.size(), size_t{2});
    }

    // Pause and Resume of the window reach a controller on a serial line and one on the
    // network alike (the test controller, on 127.0.0.1 only): the feed hold at once, no
    // line while paused, the cycle start, and the job completes with every line once.
    void pauseAndResumeReachTheControllerOverEitherWire_data() {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("pseudo-terminal") << false;
        QTest::newRow("tcp") << true;
    }
    void pauseAndResumeReachTheControllerOverEitherWire() {
        QFETCH(bool, tcp);
        ::setenv("CORVEXA_LOOPBACK_ONLY", "1", 1);
        PtyController pty(&PtyController::Ok, 2, tcp ? PtyController::Wire::Tcp : PtyController::Wire::Pty);
        PtyController::Firmware fw;
        fw.nDecelMs = 50;
        pty.SetFirmware(fw);
        auto s = Start();
        QVERIFY(s);
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=" + pty.SlavePath() +
                                        "\n[Machine]\nBaud=1000000\nConnectTimeoutMs=1000\nAnswerTimeoutMs=3000\n");
        LinkWatch link;
        QVERIFY(link.Load());
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        QVERIFY(EnlargeDrawing(pChild->View()->Model(), 600) != nullptr);
        bool bChecked = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            auto* pPort = Child<QComboBox>(dlg, "combo1058");
            pPort->setCurrentIndex(1);
            emit pPort->activated(1);
            QVERIFY(ProcessAndWait(dlg));
            WhenModal<CDestinationDlg>([](CDestinationDlg* dest) {
                auto* sw = Child<QCheckBox>(dest, "check1098");
                if (sw->isChecked()) sw->click();
                Child<QPushButton>(dest, "button1099")->click();
            });
            Child<QPushButton>(dlg, "button1060")->click();
            QVERIFY(pty.WaitForLines([](const std::string& l) { return std::count(l.begin(), l.end(), '\n') > 50; }, 20000));
            QTest::keyClick(dlg, Qt::Key_F6);  // the key of Pause
            QCOMPARE(link.lib.pfnIsPaused(), 1);
            QVERIFY(QTest::qWaitFor([&] { return pty.FirstArrivalMs('!') >= 0; }, 1000));
            QTest::qWait(300);  // the lines on their way arrive
            const int held = pty.LinesReceived();
            QTest::qWait(1000);
            QCOMPARE(pty.LinesReceived(), held);
            QCOMPARE(link.lib.pfnGetDataStatus(), 1);
            Child<QPushButton>(dlg, "button1404")->click();  // Resume
            QCOMPARE(link.lib.pfnIsPaused(), 0);
            QVERIFY(QTest::qWaitFor([&] { return pty.FirstArrivalMs('~') >= 0; }, 1000));
            QTRY_COMPARE_WITH_TIMEOUT(Status(dlg), QString::fromStdString(IText(14, 21)), 60000);
            QCOMPARE(static_cast<int64_t>(pty.LinesReceived()), dlg->Model().m_nProgressTotal);
            QVERIFY(!pty.GotReset());
            bChecked = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        ::unsetenv("CORVEXA_LOOPBACK_ONLY");
        QVERIFY(bChecked);
        QVERIFY(link.Idle(5000));
        QVERIFY2(s->prompts.m_arrMessages.empty(), s->prompts.m_arrMessages.empty() ? "" : s->prompts.m_arrMessages.back().c_str());
    }

    // A send stopped half way is remembered: "Resume from line n" goes on from there and
    // the job finishes; then nothing is left to resume.
    void aStoppedSendResumesFromTheRememberedLine() {
        auto s = Start();
        QVERIFY(s);
        LinkWatch link;
        QVERIFY(link.Load());
        // The simulated controller reports its planner (Bf:) once $10 has bit 1.
        std::string image(sizeof(JobHeader), '\0');
        JobHeader copy{};
        copy.nPort = 1;
        std::memcpy(image.data(), &copy, sizeof copy);
        image += "$10=3\n";
        LinkParams lp{};
        lp.nSource = 1;
        lp.nImageLength = static_cast<uint32_t>(image.size());
        lp.nMessage = KS_MSG_PROGRESS;
        QCOMPARE(link.lib.pfnDataProcess(&lp, image.data()), 1);
        QVERIFY(link.Idle(10000));
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        QVERIFY(EnlargeDrawing(pChild->View()->Model(), 2000) != nullptr);  // a few seconds of sending
        bool bChecked = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            auto* resume = Child<QPushButton>(dlg, "button1406");
            QVERIFY(ProcessAndWait(dlg));
            WhenModal<CDestinationDlg>([](CDestinationDlg* dest) { Child<QPushButton>(dest, "button1099")->click(); });
            Child<QPushButton>(dlg, "button1060")->click();
            QVERIFY(QTest::qWaitFor([&] { return Child<QProgressBar>(dlg, "progress1057")->value() > 0; }, 30000));
            QVERIFY(!resume->isEnabled());
            QTest::keyClick(dlg, Qt::Key_F8);  // Stop
            QVERIFY(link.Idle(10000));
            QVERIFY(QTest::qWaitFor([&] { return resume->isEnabled(); }, 5000));
            QVERIFY(!s->prompts.m_arrMessages.empty());
            QVERIFY2(s->prompts.m_arrMessages.back().find("It can go on from line ") != std::string::npos,
                     s->prompts.m_arrMessages.back().c_str());
            const long long line = dlg->Model().ResumeLine();
            QVERIFY(line > 1);
            QCOMPARE(resume->text(), QString::fromStdString(RunTextFormat(kRunResumeFrom, {std::to_string(line)})));
            resume->click();
            QCOMPARE(link.lib.pfnGetDataStatus(), 1);
            QVERIFY(!Child<QPushButton>(dlg, "button1060")->isEnabled());
            QTRY_COMPARE_WITH_TIMEOUT(Status(dlg), QString::fromStdString(IText(14, 21)), 60000);
            QVERIFY(!resume->isEnabled());  // finished: nothing to resume
            QCOMPARE(dlg->Model().ResumeLine(), 0);
            bChecked = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QVERIFY(bChecked);
        // Back to the controller's default reports for the other tests.
        std::string reset(sizeof(JobHeader), '\0');
        std::memcpy(reset.data(), &copy, sizeof copy);
        reset += "$10=1\n";
        lp.nImageLength = static_cast<uint32_t>(reset.size());
        QCOMPARE(link.lib.pfnDataProcess(&lp, reset.data()), 1);
        QVERIFY(link.Idle(10000));
    }

    // The port list shows the adapter present beside the COM entries; choosing it writes
    // it into the first COM entry whose device is missing, and the job goes to that port.
    void aDevicePresentIsListedAndChoosingItMakesItThePort() {
        auto s = Start();
        QVERIFY(s);
        QVERIFY(s->app->OpenDocumentFile(kPlot));
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=/nonexistent/ttyUSB0\n");
        TempDir dev;
        QVERIFY(QDir().mkpath(QString::fromStdString(dev.File("serial/by-id"))));
        const std::string name = dev.File("serial/by-id/usb-1a86_USB_Serial-if00-port0");
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), QString::fromStdString(name)));
        ::setenv("CORVEXA_DEV_DIR", dev.Path().substr(0, dev.Path().size() - 1).c_str(), 1);
        bool bRan = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            auto* pPort = Child<QComboBox>(dlg, "combo1058");
            const int last = pPort->count() - 1;
            QVERIFY(last >= 8);
            QVERIFY2(pPort->itemText(last).contains("1a86 USB Serial"), qPrintable(pPort->itemText(last)));
            pPort->setCurrentIndex(last);
            emit pPort->activated(last);
            QCOMPARE(pPort->currentIndex(), 1);
            QVERIFY(pPort->currentText().startsWith("COM2  1a86 USB Serial"));
            QCOMPARE(dlg->Model().m_nPortIndex, 1);
            JobHeader h{};
            dlg->Model().FillHeader(h);
            QCOMPARE(h.nPort, 2u);
            bRan = true;
            dlg->reject();
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        ::unsetenv("CORVEXA_DEV_DIR");
        QVERIFY(bRan);
        QVERIFY(s->dir.Read("machine.ini").find("COM2=" + name + "\n") != std::string::npos);
        QVERIFY(s->prompts.m_arrMessages.empty());
    }

    // The machine list: the default machine and each named machine of machine.ini.
    // Choosing one (here by the keyboard) makes its port the job's, and the job is made
    // with that machine's settings: its MaxPower in the job file, as the command line's
    // --machine makes it. The default machine goes back to a port of its own.
    void aMachineChosenMakesTheJobForIt() {
        auto s = Start();
        QVERIFY(s);
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM3=/nonexistent/ttyUSB1\n[WorkArea]\nOrigin=front-left\nWidth=400\n"
                                    "Height=400\n[Machine:Diode]\nPort=3\nMaxPower=255\nWidth=300\nHeight=250\n");
        QVERIFY(s->app->OpenDocumentFile(kPlot));
        const std::string out = s->dir.File("diode.nc");
        s->prompts.m_strSave = out;
        bool bRan = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            auto* pMachine = Child<QComboBox>(dlg, "comboMachine");
            auto* pPort = Child<QComboBox>(dlg, "combo1058");
            QCOMPARE(pMachine->count(), 2);
            QCOMPARE(pMachine->currentIndex(), 0);
            QCOMPARE(pMachine->itemText(0), QString::fromStdString(PText(PortText::DefaultMachine)));
            QVERIFY2(pMachine->itemText(1).startsWith(QStringLiteral("Diode")), qPrintable(pMachine->itemText(1)));
            QCOMPARE(pMachine->accessibleName(), QString::fromStdString(PText(PortText::MachineLabel)));
            QCOMPARE(Child<QLabel>(dlg, "staticMachine")->buddy(), pMachine);
            QVERIFY(pMachine->focusPolicy() & Qt::TabFocus);
            // Where the job lands is shown beside the chosen machine's work area.
            auto area = [](const char* w, const char* h) {
                const QString a = QString::fromStdString(RunTextFormat(kRunPlacement, {"", "", "", "", "0.0", w, "0.0", h}));
                return a.mid(a.indexOf(QStringLiteral("0.0")) - 2);
            };
            auto* pPlaced = Child<QLabel>(dlg, "static1402");
            QVERIFY(ProcessAndWait(dlg));
            QVERIFY2(pPlaced->text().contains(area("400.0", "400.0")), qPrintable(pPlaced->text()));
            QTest::keyClick(pMachine, Qt::Key_Down);
            QCOMPARE(pMachine->currentIndex(), 1);
            QCOMPARE(pPort->currentIndex(), 2);
            QVERIFY2(pPort->currentText().startsWith(QStringLiteral("COM3  Diode")), qPrintable(pPort->currentText()));
            QTRY_VERIFY2(pPlaced->text().contains(area("300.0", "250.0")), qPrintable(pPlaced->text()));
            WhenModal<CDestinationDlg>([](CDestinationDlg* dest) { Child<QPushButton>(dest, "button1059")->click(); });
            Child<QPushButton>(dlg, "button1060")->click();
            QTRY_COMPARE(Child<QProgressBar>(dlg, "progress1057")->value(), 100);
            JobHeader h{};
            dlg->Model().FillHeader(h);
            QCOMPARE(h.nPort, 3u);
            // The default machine leaves the named machine's COM3 for COM1.
            QTest::keyClick(pMachine, Qt::Key_Up);
            QCOMPARE(pMachine->currentIndex(), 0);
            QCOMPARE(pPort->currentIndex(), 0);
            QCOMPARE(dlg->Model().m_nPortIndex, 0);
            bRan = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QVERIFY(bRan);
        const std::string program = s->dir.Read("diode.nc");
        QVERIFY(program.find("S255") != std::string::npos);
        QVERIFY(program.find("S1000") == std::string::npos);
        const CliRun cli = RunCli({"gcode", kPlot.toStdString(), "--machine", "Diode", "--data-dir", s->dir.Path()});
        QCOMPARE(cli.nStatus, 0);
        QCOMPARE(program, cli.strOut);
        QVERIFY(s->prompts.m_arrMessages.empty());
    }

    void aJobFileThatCannotBeSentIsReported_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("vanished") << "vanished";
        QTest::newRow("empty") << "empty";
        QTest::newRow("not a program") << "garbage";
        QTest::newRow("too large") << "large";
    }
    void aJobFileThatCannotBeSentIsReported() {
        QFETCH(QString, kind);
        auto s = Start();
        QVERIFY(s);
        QVERIFY(s->app->OpenDocumentFile(kPlot));
        const std::string path = s->dir.File("old.out");
        if (kind == "empty") s->dir.Write("old.out", "");
        if (kind == "garbage") s->dir.Write("old.out", std::string("G0 X1\n\x01\x02?binary"));
        if (kind == "large") {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::ftruncate(fd, kMaxJobFileBytes + 1), 0);
            ::close(fd);
        }
        s->prompts.m_strOpen = path;
        LinkWatch link;
        QVERIFY(link.Load());
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            // Without a job only output from a file and Cancel take clicks.
            WhenModal<CDestinationDlg>([](CDestinationDlg* dest) {
                QVERIFY(!Child<QPushButton>(dest, "button1099")->isEnabled());
                QVERIFY(!Child<QPushButton>(dest, "button1059")->isEnabled());
                Child<QPushButton>(dest, "button1101")->click();
            });
            Child<QPushButton>(dlg, "button1060")->click();
            QTRY_VERIFY(!s->prompts.m_arrMessages.empty());
            QCOMPARE(Child<QProgressBar>(dlg, "progress1057")->value(), 0);
            QCOMPARE(link.lib.pfnGetDataStatus(), 0);  // nothing was sent
            QVERIFY(Status(dlg).isEmpty());
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QCOMPARE(s->prompts.m_strOpenStart, (kPlot.left(kPlot.size() - 4) + QStringLiteral(".out")).toStdString());
        QCOMPARE(s->prompts.m_arrMessages.size(), size_t{1});
        if (kind != "garbage") QVERIFY(s->prompts.m_arrMessages.front().find(path) != std::string::npos);
    }

    void closingDuringARunOrASendStopsIt_data() {
        QTest::addColumn<bool>("bProgram");  // the program quits, rather than the dialog closing
        QTest::addColumn<bool>("bSend");     // during a send, rather than a run
        QTest::newRow("dialog, run") << false << false;
        QTest::newRow("dialog, send") << false << true;
        QTest::newRow("program, run") << true << false;
        QTest::newRow("program, send") << true << true;
    }
    void closingDuringARunOrASendStopsIt() {
        QFETCH(bool, bProgram);
        QFETCH(bool, bSend);
        auto s = Start();
        QVERIFY(s);
        LinkWatch link;
        QVERIFY(link.Load());
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        PenNode* pPen = EnlargeDrawing(pChild->View()->Model());
        QVERIFY(pPen != nullptr);
        const size_t nPaths = RingCount(pPen->pFirstPath);
        PenNode* pEarlier = nullptr;
        size_t nJobPaths = 0;
        bool bClosed = false;
        auto interrupt = [&](COutputDlg* dlg) {
            QVERIFY(ProcessAndWait(dlg));
            pEarlier = pChild->Doc().m_pPenList;
            QVERIFY(pEarlier != nullptr);
            nJobPaths = JobPathCount(pEarlier);
            if (bSend) {
                WhenModal<CDestinationDlg>([](CDestinationDlg* dest) { Child<QPushButton>(dest, "button1099")->click(); });
                Child<QPushButton>(dlg, "button1060")->click();
                QVERIFY(QTest::qWaitFor([&] { return Child<QProgressBar>(dlg, "progress1057")->value() > 0; }, 30000));
                QCOMPARE(link.lib.pfnGetDataStatus(), 1);
            } else {
                Child<QPushButton>(dlg, "button1059")->click();
                QVERIFY(dlg->IsRunning());
                QVERIFY(!Child<QPushButton>(dlg, "button1060")->isEnabled());
            }
            bClosed = true;
        };
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<COutputDlg*>(QApplication::activeModalWidget());
            QVERIFY(dlg != nullptr);
            interrupt(dlg);
            // The worker and the link are stopped before the dialog goes. On the way
            // out of the program every event loop returns, the dialog's too, and the
            // dialog ends without being closed.
            if (bProgram) QCoreApplication::exit(0);
            else dlg->reject();
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        if (bProgram) {
            // The next event loop of this test process must run again: one pass of
            // the application's loop clears the request to quit.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        QVERIFY(bClosed);
        QVERIFY(link.Idle(5000));  // the machine was stopped, not left running the job
        QCOMPARE(RingCount(pPen->pFirstPath), nPaths);  // the drawing is intact
        // A cancelled run puts the earlier job back; a stopped send keeps its job. The
        // quit reaches the dialog one pass of the event loop after the click, and in a
        // fast build the run may have ended by then: the document then holds the whole
        // job the run made.
        if (bProgram && !bSend && pChild->Doc().m_pPenList != pEarlier) {
            QVERIFY(pChild->Doc().m_pPenList != nullptr);
            QCOMPARE(JobPathCount(pChild->Doc().m_pPenList), nJobPaths);
        } else {
            QCOMPARE(pChild->Doc().m_pPenList, pEarlier);
        }
        QVERIFY(s->prompts.m_arrMessages.empty());
        // And the window still works: the dialog opens and runs again.
        bool bAgain = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            QVERIFY(ProcessAndWait(dlg));
            bAgain = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QVERIFY(bAgain);
    }

    void aLibraryThatDoesNotLoadLeavesProcessing() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        TempDir broken;
        broken.Write("libdravikon.so", "not a shared library\n");
        COutputDlg dlg(*pChild->View(), s->prompts, nullptr, broken.Path());
        QCOMPARE(s->prompts.m_arrMessages, std::vector<std::string>{"Load Dll error"});
        QVERIFY(!dlg.LinkLoaded());
        dlg.show();
        QVERIFY(Child<QPushButton>(&dlg, "button1059")->isEnabled());
        QVERIFY(ProcessAndWait(&dlg));
        QVERIFY(pChild->Doc().m_pPenList != nullptr);
        QVERIFY(!dlg.LastPreview().Empty());
        QVERIFY(!dlg.LastEstimate().bValid);  // the figures come from the library
        // Output says so again and sends nothing; the dialog carries on.
        WhenModal<CDestinationDlg>([](CDestinationDlg* dest) { Child<QPushButton>(dest, "button1099")->click(); });
        Child<QPushButton>(&dlg, "button1060")->click();
        QCOMPARE(s->prompts.m_arrMessages.size(), size_t{2});
        QCOMPARE(s->prompts.m_arrMessages.back(), std::string("Load Dll error"));
        QCOMPARE(Child<QProgressBar>(&dlg, "progress1057")->value(), 0);
        QVERIFY(ProcessAndWait(&dlg));
        dlg.reject();
    }

    void thePreviewHandsRowsColumnsAndPitchesBack() {
        auto s = Start();
        QVERIFY(s);
        QVERIFY(s->app->OpenDocumentFile(kPlot));
        bool bDone = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            const QString pitch = Child<QLineEdit>(dlg, "edit1049")->text();
            WhenModal<CCopiesDlg>([&](CCopiesDlg* copies) {
                // The column pitch is the drawing's width + 1 mm, as the output dialog's interval.
                QCOMPARE(Child<QLineEdit>(copies, "edit1261")->text(), pitch);
                QVERIFY(!copies->Model().Copies().empty());
                Child<QLineEdit>(copies, "edit1262")->setText(QStringLiteral("3"));
                Child<QLineEdit>(copies, "edit1263")->setText(QStringLiteral("2"));
                Child<QLineEdit>(copies, "edit1260")->setText(QStringLiteral("40"));
                Child<QLineEdit>(copies, "edit1264")->setText(QStringLiteral("700"));
                Child<QPushButton>(copies, "button1272")->click();
                QCOMPARE(copies->Model().Copies().size(), size_t{6});
                Child<QPushButton>(copies, "buttonOk")->click();
            });
            Child<QPushButton>(dlg, "button1259")->click();
            QCOMPARE(Child<QLineEdit>(dlg, "edit1050")->text(), QStringLiteral("3"));
            QCOMPARE(Child<QLineEdit>(dlg, "edit1048")->text(), QStringLiteral("2"));
            QCOMPARE(Child<QLineEdit>(dlg, "edit1051")->text(), QStringLiteral("40"));
            QCOMPARE(Child<QLineEdit>(dlg, "edit1179")->text(), QStringLiteral("120.00"));
            JobHeader h;
            dlg->Model().FillHeader(h);
            QCOMPARE(h.nRows, 3u);
            QCOMPARE(h.bCopies, 1u);
            bDone = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QVERIFY(bDone);
        InterfaceMsgRecord rec;
        ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
        QCOMPARE(rec.Get(InterfaceWord::SheetWidth), 700u);
    }

    void copiesChosenInThePreviewMoveTheJobPreviewAsTypingDoes() {
        auto s = Start();
        QVERIFY(s);
        QVERIFY(s->app->OpenDocumentFile(kPlot));
        bool bDone = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            QVERIFY(ProcessAndWait(dlg));
            const size_t nOne = dlg->LastPreview().arrStarts.size();
            QVERIFY(nOne > 0);
            QTest::qWait(500);  // the preview has settled after the run
            WhenModal<CCopiesDlg>([&](CCopiesDlg* copies) {
                Child<QLineEdit>(copies, "edit1262")->setText(QStringLiteral("2"));
                Child<QLineEdit>(copies, "edit1263")->setText(QStringLiteral("2"));
                Child<QPushButton>(copies, "buttonOk")->click();
            });
            Child<QPushButton>(dlg, "button1259")->click();
            QCOMPARE(Child<QLineEdit>(dlg, "edit1050")->text(), QStringLiteral("2"));
            QTRY_COMPARE(dlg->LastPreview().arrStarts.size(), 4 * nOne);
            bDone = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QVERIFY(bDone);
    }

    void theJobPreviewDrawsEveryCopyAndFollowsTheGrid() {
        auto s = Start();
        QVERIFY(s);
        QVERIFY(s->app->OpenDocumentFile(kPlot));
        bool bDone = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            QVERIFY(ProcessAndWait(dlg));
            const size_t nOne = dlg->LastPreview().arrStarts.size();
            const KS_JobEstimate one = dlg->LastEstimate().figures;
            const double dWidth = dlg->LastPreview().dMaxX - dlg->LastPreview().dMinX;
            QVERIFY(nOne > 0 && dlg->LastEstimate().bValid);
            auto* preview = Child<CJobPreviewWidget>(dlg, "jobPreview");
            const QImage oneDrawn = preview->Drawing();
            const QString placeOne = Child<QLabel>(dlg, "static1402")->text();
            // 2 x 3 copies typed, Process not pressed again: six copies drawn, six times
            // the cutting, the figures of the program with its copies.
            Child<QLineEdit>(dlg, "edit1050")->setText(QStringLiteral("2"));
            Child<QLineEdit>(dlg, "edit1048")->setText(QStringLiteral("3"));
            QTRY_COMPARE(dlg->LastPreview().arrStarts.size(), 6 * nOne);
            QCOMPARE(Status(dlg), Finish());
            QCOMPARE(dlg->LastPreview().nSegments % 6, 0u);
            // The figures come from the link on a thread of their own, a little later.
            QTRY_VERIFY(dlg->LastEstimate().bValid &&
                        std::abs(dlg->LastEstimate().figures.dCutMm - 6 * one.dCutMm) < 1e-6 * 6 * one.dCutMm + 0.01);
            const KS_JobEstimate six = dlg->LastEstimate().figures;
            // Where the six copies land on the machine is worked out again with them.
            if (!placeOne.isEmpty()) QTRY_VERIFY(Child<QLabel>(dlg, "static1402")->text() != placeOne);
            QVERIFY(six.nLines > one.nLines && six.dSeconds > one.dSeconds && six.dTravelMm > one.dTravelMm);
            QVERIFY(dlg->findChild<QLabel*>(QStringLiteral("jobEstimate"))->text().contains(QString::number(six.dCutMm, 'f', 1)));
            // The copies stand a column pitch apart: three across.
            const double dPitch = Child<QLineEdit>(dlg, "edit1049")->text().toDouble();
            QVERIFY(std::abs((dlg->LastPreview().dMaxX - dlg->LastPreview().dMinX) - (dWidth + 2 * dPitch)) < 1.0);
            QTRY_VERIFY(!preview->Redrawing() && preview->Drawing().size() == preview->size());
            QVERIFY(preview->Drawing() != oneDrawn);
            QCOMPARE(preview->Drawing(), CJobPreviewWidget::DrawPreview(dlg->LastPreview(), preview->size()));
            // A wider pitch moves them apart; back to one copy, the job's own preview.
            Child<QLineEdit>(dlg, "edit1049")->setText(QString::number(dPitch + 100));
            QTRY_VERIFY(std::abs((dlg->LastPreview().dMaxX - dlg->LastPreview().dMinX) - (dWidth + 2 * dPitch + 200)) < 1.0);
            Child<QLineEdit>(dlg, "edit1050")->setText(QStringLiteral("1"));
            Child<QLineEdit>(dlg, "edit1048")->setText(QStringLiteral("1"));
            QTRY_COMPARE(dlg->LastPreview().arrStarts.size(), nOne);
            QTRY_COMPARE(dlg->LastEstimate().figures.nLines, one.nLines);
            bDone = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QVERIFY(bDone);
    }

    void aResizedPreviewIsDrawnAgainOffTheWindowsThread() {
        PenNode* pPens = nullptr;
        PenNode* pPen = AppendPen(&pPens, 1);
        PathNode* p = AppendPath(pPen);
        AppendSeg(p, 0, 0, 100, 0);
        AppendSeg(p, 100, 0, 100, 50);
        auto first = std::make_shared<JobPreview>(BuildJobPreview(pPens, 7, nullptr));
        AppendSeg(AppendPath(pPen), 200, 50, 200, 150);
        auto second = std::make_shared<JobPreview>(BuildJobPreview(pPens, 7, nullptr));
        FreePenList(&pPens);
        CJobPreviewWidget w;
        w.resize(300, 200);
        w.SetPreview(first, CJobPreviewWidget::DrawPreview(*first, QSize(300, 200)));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.Redrawing());
        w.resize(400, 320);
        QTRY_COMPARE(w.Drawing().size(), QSize(400, 320));
        QVERIFY(!w.Redrawing());
        QCOMPARE(w.Drawing(), CJobPreviewWidget::DrawPreview(*first, QSize(400, 320)));
        // A new preview while a drawing of the old one is under way: the old drawing
        // is dropped when it arrives, and the new preview is drawn for the frame.
        w.resize(420, 330);
        w.repaint();
        QVERIFY(w.Redrawing());
        w.SetPreview(second);
        QTRY_VERIFY(!w.Redrawing() && w.Drawing().size() == QSize(420, 330));
        QCOMPARE(w.Drawing(), CJobPreviewWidget::DrawPreview(*second, QSize(420, 330)));
        // No preview: a clear frame, nothing drawn.
        w.SetPreview(nullptr);
        w.repaint();
        QVERIFY(!w.Redrawing());
    }

    void thePathEditorChangesTheDrawing() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        PenNode* pPen = pChild->View()->Model().PenList();
        const SegNode* pFirst = pPen->pFirstPath->pFirstSeg;
        const double x1 = pFirst->x1, y1 = pFirst->y1, x2 = pFirst->x2, y2 = pFirst->y2;
        const bool bClosed = pPen->pFirstPath->pFirstSeg->pPrev->x2 == x1 && pPen->pFirstPath->pFirstSeg->pPrev->y2 == y1;
        bool bDone = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            QVERIFY(ProcessAndWait(dlg));
            WhenModal<CPathEditDlg>([&](CPathEditDlg* ed) {
                QCOMPARE(ed->windowTitle(), QString::fromStdString(IText(23, 0)));
                QVERIFY(Child<QComboBox>(ed, "combo1289")->count() > 0);
                Child<QPushButton>(ed, "button1293")->click();
                Child<QPushButton>(ed, "buttonOk")->click();
            });
            Child<QPushButton>(dlg, "button1300")->click();
            QVERIFY(Status(dlg).isEmpty());
            bDone = true;
        });
        s->app->MainFrame()->OnCommand(ID_CARVE_OUT);
        QVERIFY(bDone);
        // The job was given up for the editor; the first figure now runs the other way.
        QVERIFY(pChild->Doc().m_pPenList == nullptr);
        const SegNode* pNow = pPen->pFirstPath->pFirstSeg;
        if (bClosed) {
            QCOMPARE(pNow, pFirst);
            QCOMPARE(pNow->x1, x2);
            QCOMPARE(pNow->y1, y2);
        } else {
            QCOMPARE(pNow->pPrev->x2, x1);
            QCOMPARE(pNow->pPrev->y2, y1);
        }
    }
};

QTEST_MAIN(OutputDialogTest)
#include "output_dialog_test.moc"
