// The output dialog opened from the view's cut/engrave command on real documents,
// run offscreen: Process on the worker, Output into a job file and to the simulated
// controller, output from job files, and closing during a run.
#include <QApplication>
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
#include <cstdlib>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "cli/run_cli.h"
#include "engine/document/corvexa_doc.h"
#include "engine/document/link_loader.h"
#include "engine/model/pen_list.h"
#include "engine/output/job_file.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/output/copies_dialog.h"
#include "ui/output/destination_dialog.h"
#include "ui/output/job_preview_widget.h"
#include "ui/output/path_edit_dialog.h"
#include "ui/output/output_dialog.h"
#include "ui/view/corvexa_view.h"

namespace {

// Answers the file dialogs with fixed paths and keeps the messages.
class FilePrompts : public QuietPrompts {
public:
    bool AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) override {
        m_strFilter = strFilter;
        if (m_strSave.empty()) return false;
        strPath = m_strSave;
        nFilterIndex = 0;
        return true;
    }
    bool AskOpenPath(const std::string& strFilter, std::string& strPath) override {
        m_strFilter = strFilter;
        if (m_strOpen.empty()) return false;
        strPath = m_strOpen;
        return true;
    }
    void ShowMessage(const std::string& strText) override {
        QuietPrompts::ShowMessage(strText);
        m_arrMessages.push_back(strText);
    }
    std::string m_strSave, m_strOpen, m_strFilter;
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
bool ProcessAndWait(COutputDialog* dlg) {
    Child<QPushButton>(dlg, "button1059")->click();
    return QTest::qWaitFor([&] { return !dlg->IsRunning() && Status(dlg) == Finish(); }, 60000);
}

const QString kPlot = QStringLiteral(CORVEXA_FIXTURES "/plt/inkscape-shapes.plt");

// Adds 40 000 small squares to the first pen that is output: a run of it lasts long
// enough to be interrupted, and so does sending it. Returns that pen.
PenNode* EnlargeDrawing(CViewModel& vm) {
    PenNode* pPen = vm.m_pPenList;
    while (vm.m_pParams[pPen->nPen].nMethod == 0 && pPen->pNext != vm.m_pPenList) pPen = pPen->pNext;
    if (vm.m_pParams[pPen->nPen].nMethod == 0) return nullptr;
    for (int i = 0; i < 40000; ++i) {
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
    void theJobFileHoldsTheProgramTheCommandLinePrints() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        const std::string out = s->dir.File("job.out");
        s->prompts.m_strSave = out;
        bool bDone = false;
        WhenModal<COutputDialog>([&](COutputDialog* dlg) {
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
        QCOMPARE(s->prompts.m_strFilter, std::string("out files(*.out)|*.out||"));
        const CliRun cli = RunCli({"gcode", kPlot.toStdString(), "--data-dir", s->dir.Path()});
        QCOMPARE(cli.nStatus, 0);
        QVERIFY(!cli.strOut.empty());
        QCOMPARE(s->dir.Read("job.out"), cli.strOut);
        // The job stays in the document after the dialog closed.
        QVERIFY(pChild->Doc().m_pPenList != nullptr);
    }

    void sendingToTheSimulatedControllerFillsTheBar() {
        auto s = Start();
        QVERIFY(s);
        QVERIFY(s->app->OpenDocumentFile(kPlot));
        bool bDone = false;
        WhenModal<COutputDialog>([&](COutputDialog* dlg) {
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
        WhenModal<COutputDialog>([&](COutputDialog* dlg) {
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
        WhenModal<COutputDialog>([&](COutputDialog* dlg) {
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
        auto interrupt = [&](COutputDialog* dlg) {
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
            auto* dlg = qobject_cast<COutputDialog*>(QApplication::activeModalWidget());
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
        WhenModal<COutputDialog>([&](COutputDialog* dlg) {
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
        COutputDialog dlg(*pChild->View(), s->prompts, nullptr, broken.Path());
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
        WhenModal<COutputDialog>([&](COutputDialog* dlg) {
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
        PenNode* pPen = pChild->View()->Model().m_pPenList;
        const SegNode* pFirst = pPen->pFirstPath->pFirstSeg;
        const double x1 = pFirst->x1, y1 = pFirst->y1, x2 = pFirst->x2, y2 = pFirst->y2;
        const bool bClosed = pPen->pFirstPath->pFirstSeg->pPrev->x2 == x1 && pPen->pFirstPath->pFirstSeg->pPrev->y2 == y1;
        bool bDone = false;
        WhenModal<COutputDialog>([&](COutputDialog* dlg) {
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
