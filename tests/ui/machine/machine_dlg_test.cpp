// The machine dialog opened from the view's command, against the simulated
// controller on COM1, run offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/document/corvexa_doc.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/interface_text.h"
#include "engine/machine/port_texts.h"
#include "engine/machine/recording_link.h"
#include "link/pty_controller.h"
#include "ui/app/app_profile.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/machine/machine_dlg.h"

// Drives the machine dialog through its real widgets and checks what the operator reads, what the
// document and profile keep, and what a controller receives. A typical test calls Start(), writes
// machine.ini if it needs a second port, queues its steps with WhenShown() and then sends the
// command. The command blocks in the dialog's modal loop, so the queued steps run inside it and
// the checks after it see the state left by a closed dialog. Two tests build the dialog themselves
// instead. COM1 is the simulator; COM2 is pointed at a pseudo-terminal where bytes and their
// timing matter.
class MachineDlgTest : public QObject {
    Q_OBJECT

    struct Started {
        // Members are destroyed in reverse order: the app goes first, then the prompts it holds a
        // pointer to, then the two directories it was started on. Keep app declared after them.
        // pChild is a plain pointer and deletes nothing.
        TempDir dir;
        TempDir profile;
        QuietPrompts prompts;
        std::unique_ptr<CCorvexaApp> app;
        CChildFrame* pChild = nullptr;
    };

    // Returns null when the app does not start, and a Started with a null pChild when the fixture
    // does not open, so callers check both with "s && s->pChild". Started lives on the heap
    // because StartApp is given the address of its prompts, which must not change when the result
    // is handed back.
    static std::unique_ptr<Started> Start() {
        auto s = std::make_unique<Started>();
        s->app = StartApp(s->dir.Path(), s->profile.Path(), &s->prompts);
        if (!s->app) return nullptr;
        s->pChild = s->app->OpenDocumentFile(QStringLiteral(CORVEXA_FIXTURES "/plt/inkscape-shapes.plt"));
        return s;
    }

    // Runs fn on the machine dialog as soon as the command shows it.
    template <typename Fn>
    static void WhenShown(Fn fn) {
        // Call this before the command. The zero timer cannot fire until an event loop runs, and
        // the next one to run is the dialog's own, by which time the dialog is the active modal
        // widget. fn is copied into the timer, but what fn captures by reference must live until
        // the command returns; the callers' locals do.
        QTimer::singleShot(0, [fn] {
            auto* pDlg = qobject_cast<CMachineDlg*>(QApplication::activeModalWidget());
            QVERIFY(pDlg != nullptr);
            // A failing QVERIFY or QCOMPARE inside fn records the failure and returns from fn
            // only. Control comes back here and later to the line after the command, so the test
            // function itself goes on.
            fn(pDlg);
            if (pDlg->isVisible()) pDlg->reject();  // a failed check still ends the dialog
        });
    }

    static QString Text(int s, int e) { return QString::fromStdString(IText(s, e)); }
    // Milliseconds on the steady clock, which a change of the system time does not move. The tests
    // subtract these values from the arrival times the pseudo-terminal reports, so both sides have
    // to count on the same clock.
    static long long SteadyMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private slots:
    void movesSetsTheAnchorAndReadsThePointsBack() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        // Set on the last line of the queued steps. If no dialog comes up, or a check ends the
        // steps early, it stays false and the check after the command fails too.
        bool bRan = false;
        WhenShown([&bRan](CMachineDlg* pDlg) {
            QCOMPARE(pDlg->windowTitle(), Text(20, 0));
            QVERIFY(pDlg->Model().m_bLoaded);
            auto* pStatus = pDlg->findChild<QLabel*>("static1219");
            pDlg->findChild<QComboBox*>("combo1222")->setCurrentIndex(0);
            pDlg->findChild<QLineEdit*>("edit1223")->setText("10");
            pDlg->findChild<QLineEdit*>("edit1214")->setText("6");
            pDlg->findChild<QPushButton*>("button1210")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pStatus->text(), Text(20, 21), 10000);
            // The second run ends with the same text as the first. Without clearing the label the
            // next wait would be satisfied by the old text at once, before button1209 had done its
            // work.
            pStatus->clear();
            pDlg->findChild<QPushButton*>("button1209")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pStatus->text(), Text(20, 21), 10000);
            auto* pAnchorCoord = pDlg->findChild<QLabel*>("static1258");
            auto* pHomeCoord = pDlg->findChild<QLabel*>("static1255");
            // The combo starts disabled and becomes enabled once button1243 has read the points
            // back, yet it stays hidden. The wait on the anchor coordinate comes between the two
            // checks because the answer arrives later than the click.
            QVERIFY(!pDlg->findChild<QComboBox*>("combo1244")->isEnabled());
            pDlg->findChild<QPushButton*>("button1243")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pAnchorCoord->text(), QStringLiteral("10.000000"), 5000);
            QCOMPARE(pHomeCoord->text(), QStringLiteral("0.000000"));
            QVERIFY(pDlg->findChild<QComboBox*>("combo1244")->isEnabled());
            QVERIFY(!pDlg->findChild<QComboBox*>("combo1244")->isVisible());
            // The live status shows the head where the move left it, the anchor there.
            auto* pMachinePos = pDlg->findChild<QLabel*>("staticMachinePos");
            QTRY_VERIFY_WITH_TIMEOUT(pMachinePos->text().startsWith(QStringLiteral("X 10.000")), 5000);
            // Machine and work position differ here on purpose: the head stands at X 10.000 in
            // machine terms, and since the anchor was set at that same place the work position
            // reads X 0.000.
            QTRY_VERIFY_WITH_TIMEOUT(pDlg->findChild<QLabel*>("staticWorkPos")->text().startsWith(QStringLiteral("X 0.000")), 5000);
            QCOMPARE(pDlg->findChild<QLabel*>("staticState")->text(), Text(25, 16));  // Idle
            pDlg->findChild<QPushButton*>("button1200")->click();  // Center
            pDlg->findChild<QPushButton*>("button2")->click();
            bRan = true;
        });
        // Returns only once the dialog has closed, here through button2. The anchor can therefore
        // be checked straight afterwards without waiting.
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
        QVERIFY(bRan);
        // The chosen anchor must land in two places: button1200 gives 5 in the open document and
        // the same 5 in the interface message record read back from its file.
        QCOMPARE(s->pChild->Doc().m_nAnchor, uint8_t{5});
        InterfaceMsgRecord rec;
        ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
        QCOMPARE(rec.Get(InterfaceWord::Anchor), 5u);
    }

    void heldKeyJogsUntilReleaseAndStepModeMovesOneStep() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        WhenShown([](CMachineDlg* pDlg) {
            auto* pMachinePos = pDlg->findChild<QLabel*>("staticMachinePos");
            // Until a status has arrived the label need not hold a position, and parsing it then
            // would give 0. Waiting for the leading X makes the start value a real reading.
            QTRY_VERIFY_WITH_TIMEOUT(pMachinePos->text().startsWith(QLatin1Char('X')), 5000);
            // The text is split at spaces and field 1 is taken: "X 10.000 ..." has "X" as field 0
            // and "10.000" as field 1, which becomes 10.0.
            const double x0 = pMachinePos->text().section(QLatin1Char(' '), 1, 1).toDouble();
            auto* pJog = pDlg->findChild<QPushButton*>("buttonJogXPlus");
            pJog->setFocus();
            QTest::keyPress(pJog, Qt::Key_Right);
            // Checked with no wait on purpose: the jog has to be under way when the key press
            // returns, and over when the release returns. The 150 ms between them give the head
            // time to leave x0.
            QVERIFY(pDlg->Ops().Jogging());
            QTest::qWait(150);
            QTest::keyRelease(pJog, Qt::Key_Right);
            QVERIFY(!pDlg->Ops().Jogging());
            auto* pRun = pDlg->findChild<QLabel*>("static1219");
            QTRY_COMPARE_WITH_TIMEOUT(pRun->text(), Text(20, 21), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(pMachinePos->text().section(QLatin1Char(' '), 1, 1).toDouble() > x0, 5000);
            // Step mode: one press, one step of the given distance.
            pDlg->findChild<QCheckBox*>("checkStep")->setChecked(true);
            pDlg->findChild<QLineEdit*>("editStep")->setText("2.5");
            // The simulator's jog decelerates in time: the display shows where it stopped
            // after the next status polls.
            QTest::qWait(3 * kStatusPollMs);
            // The base for the step check must be the resting position. Were it read while the
            // head was still slowing down, the later difference would include the rest of the jog
            // and not just the step.
            const double x1 = pMachinePos->text().section(QLatin1Char(' '), 1, 1).toDouble();
            pRun->clear();
            pDlg->findChild<QPushButton*>("buttonJogXMinus")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pRun->text(), Text(20, 21), 5000);
            // One click on the minus button has to end exactly one step lower: from x1 = 3.250 the
            // display must reach 0.750. A second step would overshoot to -1.750 and the wait would
            // run out.
            QTRY_COMPARE_WITH_TIMEOUT(pMachinePos->text().section(QLatin1Char(' '), 1, 1).toDouble(), x1 - 2.5, 5000);
            // Framing the drawing about the anchor ends where it started. The bottom-left
            // anchor: the job placed in the work area runs from its front-left corner, so
            // the frame stays inside it whatever work offset an earlier test left.
            pDlg->findChild<QPushButton*>("button1202")->click();
            pRun->clear();
            pDlg->findChild<QPushButton*>("buttonFrame")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pRun->text(), Text(20, 21), 5000);
            // An empty note means the frame was run without the dialog having anything to object
            // to. The run label alone would not show that.
            QCOMPARE(pDlg->findChild<QLabel*>("staticNote")->text(), QString());
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
    }

    void badValuesAndAMissingControllerAreSaidInWords() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        WhenShown([](CMachineDlg* pDlg) {
            // A value that is not a number is answered within the click itself: the note is
            // compared at once, with no wait for the controller.
            pDlg->findChild<QLineEdit*>("edit1223")->setText("ten");
            pDlg->findChild<QPushButton*>("button1210")->click();
            QCOMPARE(pDlg->findChild<QLabel*>("staticNote")->text(), Text(25, 27));
            // COM2 is a device that is not there: the status says so within two seconds.
            auto* pPort = pDlg->findChild<QComboBox*>("combo1235");
            pPort->setCurrentIndex(1);
            // QComboBox emits activated only when the user chooses an entry, not on
            // setCurrentIndex. The tests that pick a port from code therefore emit it by hand, or
            // the dialog would not hear of the change.
            emit pPort->activated(1);
            // The profile stores the port number, not the list index: index 1 is COM2 and is kept
            // as 2.
            QCOMPARE(AppProfile().value("Com/value").toInt(), 2);
            QTRY_VERIFY_WITH_TIMEOUT(pDlg->findChild<QLabel*>("staticState")->text().startsWith(Text(25, 26)), 2000);
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
    }

    void aControllerUnpluggedWhileOpenIsSaidInWordsAndTheDialogCloses() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        PtyController pty(&PtyController::Ok);
        PtyController::Firmware fw;
        pty.SetFirmware(fw);
        // Written before the command opens the dialog. COM1 stays on the simulator, and choosing
        // COM2 in the dialog then opens the pseudo-terminal. The one-second timeouts replace the
        // program's own for this run.
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=" + pty.SlavePath() +
                                        "\n[Machine]\nConnectTimeoutMs=1000\nAnswerTimeoutMs=1000\n");
        // Stays at -1 unless the steps get as far as closing the dialog, so the check for a value
        // of at least 0 tells "never closed" apart from "closed in under a millisecond".
        qint64 closedInMs = -1;
        WhenShown([&](CMachineDlg* pDlg) {
            auto* pPort = pDlg->findChild<QComboBox*>("combo1235");
            pPort->setCurrentIndex(1);
            emit pPort->activated(1);
            auto* pState = pDlg->findChild<QLabel*>("staticState");
            QTRY_COMPARE_WITH_TIMEOUT(pState->text(), Text(25, 16), 5000);  // Idle
            pty.Disconnect();
            QElapsedTimer t;
            t.start();
            QTRY_VERIFY_WITH_TIMEOUT(pState->text().startsWith(Text(25, 26)), 2000);
            QVERIFY(t.elapsed() < 2000);
            // The first measurement covers how long the loss takes to be shown; restarting makes
            // the second cover the closing click alone. A handler that waited for an answer from
            // the vanished device would show up in that figure.
            t.restart();
            pDlg->findChild<QPushButton*>("button2")->click();
            closedInMs = t.elapsed();
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
        QVERIFY(closedInMs >= 0);
        QVERIFY2(closedInMs < 2000, qPrintable(QString::number(closedInMs)));
    }

    void homingThatFailsShowsTheAlarmInWordsAndUnlockClearsIt() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        // The controller's script: the homing command gets an alarm and a message but no "ok", and
        // any other line gets a plain "ok". The line is compared without its line ending.
        PtyController pty([](const std::string& line, int) {
            return line == "$H" ? std::string("ALARM:9\r\n[MSG:Reset to continue]\r\n") : std::string("ok\r\n");
        });
        pty.SetFirmware(PtyController::Firmware());
        std::string settings = PtyController::kStockSettings;
        // $22 is GRBL's homing setting, and the Home button is expected to be enabled with it at
        // 1. If the stock settings no longer held "$22=0", find would give npos and replace would
        // throw std::out_of_range, so the test cannot run on with homing silently off.
        settings.replace(settings.find("$22=0"), 5, "$22=1");
        pty.SetSettings(settings);
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=" + pty.SlavePath() +
                                        "\n[Machine]\nConnectTimeoutMs=1000\nAnswerTimeoutMs=1000\n");
        WhenShown([&](CMachineDlg* pDlg) {
            auto* pPort = pDlg->findChild<QComboBox*>("combo1235");
            pPort->setCurrentIndex(1);
            emit pPort->activated(1);
            auto* pState = pDlg->findChild<QLabel*>("staticState");
            QTRY_COMPARE_WITH_TIMEOUT(pState->text(), Text(25, 16), 5000);  // Idle
            auto* pHome = pDlg->findChild<QPushButton*>("buttonHome");
            QVERIFY(pHome->isEnabled());
            pHome->click();
            const QString strAlarm = QString::fromStdString(AlarmInWords(9));
            // Pins the wording itself: the code, a dash, then the explanation. The state label is
            // expected to put its own word and another dash in front of this, while the note only
            // has to contain the code.
            QCOMPARE(strAlarm, QStringLiteral("ALARM:9 \u2014 ") + Text(25, 43));
            QTRY_COMPARE_WITH_TIMEOUT(pState->text(), Text(25, 20) + QStringLiteral(" \u2014 ") + strAlarm, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(pDlg->findChild<QLabel*>("staticNote")->text().contains("ALARM:9"), 5000);
            // The alarm has to be shown before it is unlocked. Only then does the return to the
            // idle text prove that the button cleared it.
            pDlg->findChild<QPushButton*>("buttonUnlock")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pState->text(), Text(25, 16), 5000);
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
    }

    void withoutTheLibraryTheDialogSaysSoAndStaysOpen() {
        TempDataDir data;
        auto pLink = std::make_unique<RecordingLink>();
        pLink->m_bLoadable = false;
        // Ownership of the link moves into the dialog on the next line, so a plain pointer is kept
        // for reading the recorded calls. It is used only while dlg still exists.
        RecordingLink* pCalls = pLink.get();
        CMachineDlg dlg(nullptr, std::move(pLink));
        // The box runs its own loop: it is read and answered from a timer.
        QString strText, strTitle;
        QTimer answer;
        // The timer repeats every 20 ms and does nothing until a message box is the active modal
        // widget. It is started before show(), so the box is answered even if it opens within that
        // call; otherwise its loop would hold the test for good.
        connect(&answer, &QTimer::timeout, [&] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                strText = pBox->text();
                strTitle = pBox->windowTitle();
                pBox->accept();
            }
        });
        answer.start(20);
        dlg.show();
        QTRY_COMPARE(strText, QStringLiteral("Load Dll error"));
        QCOMPARE(strTitle, QStringLiteral("Message"));
        answer.stop();
        QVERIFY(dlg.isVisible());
        dlg.findChild<QLineEdit*>("edit1223")->setText("5");
        dlg.findChild<QPushButton*>("button1210")->click();
        dlg.findChild<QPushButton*>("buttonFrame")->click();
        // The distance 5 is a valid number, so it is not the input that stops the move. With the
        // library not loaded neither the move nor the frame may reach the link.
        QVERIFY(pCalls->m_calls.empty());
        dlg.reject();
    }

    void theCloseBoxAlsoHandsTheAnchorOver() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        WhenShown([](CMachineDlg* pDlg) {
            // Uses a different button from the first test, giving 1 where button1200 gives 5, and
            // leaves through close() instead of button2. Both ways out must hand over the anchor.
            pDlg->findChild<QPushButton*>("button1196")->click();
            pDlg->close();
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
        QCOMPARE(s->pChild->Doc().m_nAnchor, uint8_t{1});
    }

    // A held jog against a controller on a pseudo-terminal whose head runs its jogs
    // down in time: each way the operator can let go ends it at once, with no step
    // after the cancel and no motion after it.
    void everyWayOfLettingGoEndsTheJogAtOnce() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        PtyController pty(&PtyController::Ok);
        pty.SetJogMotion(500);
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=" + pty.SlavePath() +
                                        "\n[Machine]\nConnectTimeoutMs=1000\nAnswerTimeoutMs=1000\n");
        QStringList report;
        WhenShown([&](CMachineDlg* pDlg) {
            auto* pPort = pDlg->findChild<QComboBox*>("combo1235");
            pPort->setCurrentIndex(1);
            emit pPort->activated(1);
            pDlg->findChild<QLineEdit*>("edit1214")->setText("0.3");  // m/min: 5 mm/s
            auto* pJog = pDlg->findChild<QPushButton*>("buttonJogXPlus");
            auto* pEdit = pDlg->findChild<QLineEdit*>("edit1223");
            auto* pOther = pDlg->findChild<QPushButton*>("buttonUnlock");
            // A separate window that exists only to take the activation away from the dialog. It
            // is hidden at the end of each round so that the dialog can become active again for
            // the next.
            QWidget other;
            struct Way {
                const char* name;
                bool bButton;  // held with the pointer, else with the key
                std::function<void()> letGo;
            };
            const Way ways[] = {
                {"focus moved to a text field, released there", false,
                 [&] {
                     // The release goes to the text field, so the jog button never sees it. The
                     // jog must end through the loss of focus; one that waited for the button's
                     // own key release would run on.
                     pEdit->setFocus();
                     QTest::keyRelease(pEdit, Qt::Key_Right);
                 }},
                {"focus changed while held", false, [&] { pOther->setFocus(); }},
                {"pointer left the held button", true,
                 [&] {
                     const QPointF out(-40, -40);
                     // Built by hand so that the event says the left button is still down while
                     // the point lies outside the jog button. sendEvent delivers it before
                     // returning, which lets the caller check Jogging() right after letGo().
                     QMouseEvent move(QEvent::MouseMove, out, pJog->mapToGlobal(out), Qt::NoButton, Qt::LeftButton,
                                      Qt::NoModifier);
                     QApplication::sendEvent(pJog, &move);
                     QEvent leave(QEvent::Leave);
                     QApplication::sendEvent(pJog, &leave);
                     // Back onto the button with its button still down: nothing starts.
                     const QPointF in(5, 5);
                     QMouseEvent back(QEvent::MouseMove, in, pJog->mapToGlobal(in), Qt::NoButton, Qt::LeftButton,
                                      Qt::NoModifier);
                     QApplication::sendEvent(pJog, &back);
                 }},
                {"dialog deactivated", false,
                 [&] {
                     other.show();
                     QApplication::setActiveWindow(&other);
                 }},
            };
            QTest::qWait(500);  // the main window's activation at start-up comes late offscreen
            for (const Way& w : ways) {
                pDlg->activateWindow();
                QTRY_VERIFY(pDlg->isActiveWindow());
                pJog->setFocus();
                QTest::qWait(200);  // the activation's own events come first
                QVERIFY(pDlg->isActiveWindow());
                // One pseudo-terminal serves all the rounds, so earlier cancels are still in its
                // list. The count taken now is the index of this round's first one: with one
                // cancel already recorded, before is 1 and entry [1] is the new one. 0x85 is
                // GRBL's jog cancel byte.
                const size_t before = pty.ArrivalsMs('\x85').size();
                // Despite its name this is a length: the number of characters received so far. The
                // search for "$J=" starts there, so jog lines of earlier rounds cannot end the
                // wait.
                const int steps = static_cast<int>(pty.ReceivedLines().size());
                if (w.bButton) QTest::mousePress(pJog, Qt::LeftButton);
                else QTest::keyPress(pJog, Qt::Key_Right);
                QVERIFY2(pDlg->Ops().Jogging(), w.name);
                QVERIFY(pty.WaitForLines(
                    [steps](const std::string& l) { return l.size() > static_cast<size_t>(steps) && l.find("$J=", steps) != std::string::npos; },
                    5000));
                QTest::qWait(400);
                const long long letGo = SteadyMs();
                w.letGo();
                QVERIFY2(!pDlg->Ops().Jogging(), w.name);
                QTRY_VERIFY_WITH_TIMEOUT(pty.ArrivalsMs('\x85').size() > before, 2000);
                const long long cancel = pty.ArrivalsMs('\x85')[before];
                // Quiet time before measuring: a step or a motion that wrongly followed the cancel
                // gets 300 ms to arrive and be counted in the two times read next.
                QTest::qWait(300);
                const long long lastStep = pty.LastLineMs("$J=");
                const long long lastMotion = pty.LastMotionMs();
                report << QStringLiteral("%1: cancel +%2 ms, last step %3 ms, last motion +%4 ms")
                              .arg(QString::fromLatin1(w.name))
                              .arg(cancel - letGo)
                              .arg(lastStep - letGo)
                              .arg(lastMotion - letGo);
                // With letGo at 1000 the cancel may arrive from 998 to 1099. The 2 ms below absorb
                // rounding between two separately taken times; an earlier cancel would mean the
                // jog had ended before the operator let go.
                QVERIFY2(cancel >= letGo - 2 && cancel - letGo < 100, w.name);  // after letting go, at once
                QVERIFY2(lastStep <= cancel, w.name);
                // Motion gets 5 ms of tolerance after the cancel, while jog lines get none: a line
                // must not come later than the cancel.
                QVERIFY2(lastMotion <= cancel + 5, w.name);
                QVERIFY2(!pDlg->Ops().Jogging(), w.name);
                // Comes after the checks, so the jog is known to have ended without the jog
                // button's own release. It also leaves nothing held down for the next round.
                if (w.bButton) QTest::mouseRelease(pJog, Qt::LeftButton);
                else QTest::keyRelease(pJog, Qt::Key_Right);
                other.hide();
            }
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
        for (const QString& line : report) qInfo("%s", qPrintable(line));
        // A failed check ends the queued steps but not this function. Four report lines show that
        // each of the four ways got as far as its measurements.
        QCOMPARE(report.size(), 4);
    }

    // Close, Escape and the close box during a frame and during a move: the controller
    // gets the stop sequence (feed hold, then soft reset) and no motion line after it.
    void everyWayOutStopsAFrameAndAMove() {
        struct Exit {
            const char* name;
            std::function<void(CMachineDlg*)> leave;
        };
        const Exit exits[] = {
            {"Close", [](CMachineDlg* p) { p->findChild<QPushButton*>("button2")->click(); }},
            {"Escape", [](CMachineDlg* p) { QTest::keyClick(p, Qt::Key_Escape); }},
            {"close box", [](CMachineDlg* p) { p->close(); }},
        };
        QStringList report;
        // Two kinds of motion times three ways out make six runs. Each starts its own app and its
        // own pseudo-terminal, so the first feed hold and the first reset found below belong to
        // that run.
        for (const bool bFrame : {true, false}) {
            for (const Exit& e : exits) {
                auto s = Start();
                QVERIFY(s && s->pChild);
                // Each line answered after 300 ms: a frame or a move runs for seconds.
                PtyController pty(&PtyController::Ok, 300);
                pty.SetFirmware(PtyController::Firmware());
                std::string settings = PtyController::kStockSettings;
                settings.replace(settings.find("$32=0"), 5, "$32=1");
                pty.SetSettings(settings);
                // The answer timeout is 3000 ms here, well above the 300 ms the controller takes
                // per line. The slow answers then keep the motion going without being taken for a
                // dead controller.
                s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=" + pty.SlavePath() +
                                                "\n[Machine]\nConnectTimeoutMs=1000\nAnswerTimeoutMs=3000\n");
                long long left = 0;
                WhenShown([&](CMachineDlg* pDlg) {
                    auto* pPort = pDlg->findChild<QComboBox*>("combo1235");
                    pPort->setCurrentIndex(1);
                    emit pPort->activated(1);
                    if (bFrame) {
                        pDlg->findChild<QPushButton*>("buttonFrame")->click();
                    } else {
                        pDlg->findChild<QCheckBox*>("check1215")->setChecked(true);  // the light on: G1 moves
                        pDlg->findChild<QLineEdit*>("edit1223")->setText("20");
                        pDlg->findChild<QLineEdit*>("edit1214")->setText("0.6");
                        pDlg->findChild<QPushButton*>("button1210")->click();
                    }
                    // Leaving before a motion line had been sent would prove nothing, so the steps
                    // wait for the first G1. The time is taken immediately before the exit, as the
                    // limits below are measured from it.
                    QVERIFY(pty.WaitForLines([](const std::string& l) { return l.find("G1") != std::string::npos; }, 5000));
                    left = SteadyMs();
                    e.leave(pDlg);
                });
                s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
                QVERIFY(left > 0);
                const QString name = QString::fromLatin1(e.name) + (bFrame ? " during a frame" : " during a move");
                QVERIFY2(pty.GotFeedHold(), qPrintable(name));
                QVERIFY2(pty.GotReset(), qPrintable(name));
                const long long hold = pty.FirstArrivalMs('!');
                const long long reset = pty.FirstArrivalMs('\x18');
                // The later of the last G and the last M line, so that one of either kind sent
                // after the hold fails the check.
                const long long lastLine = std::max(pty.LastLineMs("G"), pty.LastLineMs("M"));
                report << QStringLiteral("%1: hold +%2 ms, reset +%3 ms, last line %4 ms").arg(name).arg(hold - left).arg(reset - left).arg(lastLine - left);
                // The three checks fix the sequence: last line, then '!', then 0x18. With left at
                // 5000 the hold must arrive before 5200, and the reset no earlier than the hold.
                QVERIFY2(hold - left < 200, qPrintable(name));
                QVERIFY2(reset >= hold, qPrintable(name));
                QVERIFY2(lastLine <= hold, qPrintable(name));
            }
        }
        for (const QString& line : report) qInfo("%s", qPrintable(line));
    }

    // The program's exit ends the dialog's loop and destroys it: a frame it started is
    // stopped then (feed hold, soft reset), not left to the library's unload.
    void destroyingTheDialogStopsItsFrame() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        PtyController pty(&PtyController::Ok, 300);
        pty.SetFirmware(PtyController::Firmware());
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=" + pty.SlavePath() +
                                        "\n[Machine]\nConnectTimeoutMs=1000\nAnswerTimeoutMs=3000\n");
        // Built directly and on the heap, so that delete alone ends it. No document is open in
        // this dialog, so the callback supplies the box to frame: a square from -10 to 10 both
        // ways, returned as valid.
        auto* pDlg = new CMachineDlg(nullptr, nullptr, [](int, FrameBox& box) {
            box = FrameBox{-10, -10, 10, 10};
            return true;
        });
        pDlg->show();
        auto* pPort = pDlg->findChild<QComboBox*>("combo1235");
        pPort->setCurrentIndex(1);
        emit pPort->activated(1);
        pDlg->findChild<QPushButton*>("buttonFrame")->click();
        QVERIFY(pty.WaitForLines([](const std::string& l) { return l.find("G1") != std::string::npos; }, 5000));
        const long long left = SteadyMs();
        // Neither close() nor reject() is called first, so the stop sequence has to come from the
        // destruction itself. The limits are those of the other exits: the hold within 200 ms and
        // no G or M line after it.
        delete pDlg;
        QVERIFY(pty.GotFeedHold());
        QVERIFY(pty.GotReset());
        QVERIFY(pty.FirstArrivalMs('!') - left < 200);
        QVERIFY(std::max(pty.LastLineMs("G"), pty.LastLineMs("M")) <= pty.FirstArrivalMs('!'));
    }

    // The port list shows the adapter present (a pseudo-terminal behind a fake stable
    // name) beside the COM entries; choosing it writes it into the first COM entry whose
    // device is missing, and that port number then reaches the controller.
    void aDevicePresentIsListedAndChoosingItMakesItAPort() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        PtyController pty(&PtyController::Ok);
        pty.SetFirmware(PtyController::Firmware());
        // COM1 is taken by the simulator and COM2 names a device that does not exist, which makes
        // COM2 the first entry free to be overwritten.
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=/nonexistent/ttyUSB0\n[Machine]\nConnectTimeoutMs=1000\n");
        TempDir dev;
        QVERIFY(QDir().mkpath(QString::fromStdString(dev.File("serial/by-id"))));
        // A link under the name udev would give the adapter, leading to the pseudo-terminal. The
        // list is expected to turn it into "FTDI FT232R USB UART A50285BI": the "usb-" in front
        // and the interface part behind go, and underscores become spaces.
        const std::string name = dev.File("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        QVERIFY(QFile::link(QString::fromStdString(pty.SlavePath()), QString::fromStdString(name)));
        ::setenv("CORVEXA_DEV_DIR", dev.Path().substr(0, dev.Path().size() - 1).c_str(), 1);
        bool bRan = false;
        WhenShown([&](CMachineDlg* pDlg) {
            auto* pPort = pDlg->findChild<QComboBox*>("combo1235");
            QVERIFY(pPort->count() >= 9);
            // The adapter comes after the COM entries. Once chosen it is shown under COM2 and no
            // longer separately, so the list gets one shorter: from 9 entries, last is 8, and
            // afterwards count() is 8.
            const int last = pPort->count() - 1;
            QVERIFY2(pPort->itemText(last).contains("FTDI FT232R USB UART A50285BI"), qPrintable(pPort->itemText(last)));
            QVERIFY(pPort->itemText(0).startsWith("COM1"));
            pPort->setCurrentIndex(last);
            emit pPort->activated(last);
            QCOMPARE(pPort->currentIndex(), 1);  // COM2 opens it now
            QVERIFY2(pPort->currentText().contains("FTDI FT232R"), qPrintable(pPort->currentText()));
            QCOMPARE(pPort->count(), last);  // listed once, as COM2
            QVERIFY(pDlg->findChild<QLabel*>("staticNote")->text().contains("COM2"));
            auto* pState = pDlg->findChild<QLabel*>("staticState");
            QTRY_COMPARE_WITH_TIMEOUT(pState->text(), Text(25, 16), 5000);  // Idle: COM2 reaches the adapter
            // What the controller said about itself: GRBL 1.1h with its 128 bytes.
            auto* pController = pDlg->findChild<QLabel*>("staticController");
            QTRY_VERIFY_WITH_TIMEOUT(pController->text().startsWith("GRBL 1.1h.20190825"), 3000);
            QVERIFY2(pController->text().contains("128"), qPrintable(pController->text()));
            // An adapter plugged in while the dialog is open joins the list.
            const int before = pPort->count();
            QVERIFY(QFile::link(QStringLiteral("/dev/null"),
                                QString::fromStdString(dev.File("serial/by-id/usb-1a86_USB_Serial-if00-port0"))));
            QTRY_COMPARE_WITH_TIMEOUT(pPort->count(), before + 1, 5000);
            QVERIFY(pPort->itemText(before).contains("1a86 USB Serial"));
            QCOMPARE(pPort->currentIndex(), 1);
            bRan = true;
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
        ::unsetenv("CORVEXA_DEV_DIR");
        // The variable is cleared before any check here can return from the function; the
        // environment belongs to the whole process, and the later tests would otherwise list this
        // directory's devices.
        QVERIFY(bRan);
        // What is stored is the stable link name, not the pseudo-terminal's path behind it, which
        // can change from one connection to the next. The rest of the file must survive the
        // rewrite, hence the check on the timeout.
        QVERIFY(s->dir.Read("machine.ini").find("COM2=" + name + "\n") != std::string::npos);
        QVERIFY(s->dir.Read("machine.ini").find("ConnectTimeoutMs=1000") != std::string::npos);
    }

    // The machine list: the default machine and each named machine of machine.ini.
    // Choosing one (by the keyboard) makes its port the dialog's, kept in the program's
    // profile, and a move with the laser on runs with that machine's MaxPower (255 here,
    // matching its controller's $30). The default machine goes back to a port of its own.
    void aMachineChosenRunsTheMovesWithItsSettings() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        PtyController pty(&PtyController::Ok);
        pty.SetFirmware(PtyController::Firmware());
        std::string settings = PtyController::kStockSettings;
        settings.replace(settings.find("$32=0"), 5, "$32=1");
        // The replaced text "$30=1000" is 8 characters and the new one 7; the length given is that
        // of the old text. $30 is GRBL's maximum spindle speed and is set to agree with the
        // machine's MaxPower.
        settings.replace(settings.find("$30=1000"), 8, "$30=255");
        pty.SetSettings(settings);
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=" + pty.SlavePath() +
                                        "\n[Machine]\nConnectTimeoutMs=1000\n[Machine:Diode]\nPort=2\nMaxPower=255\n");
        bool bRan = false;
        WhenShown([&](CMachineDlg* pDlg) {
            auto* pMachine = pDlg->findChild<QComboBox*>("comboMachine");
            auto* pPort = pDlg->findChild<QComboBox*>("combo1235");
            QVERIFY(pMachine != nullptr);
            QCOMPARE(pMachine->count(), 2);
            QCOMPARE(pMachine->currentIndex(), 0);
            QCOMPARE(pMachine->itemText(0), QString::fromStdString(PText(PortText::DefaultMachine)));
            QVERIFY2(pMachine->itemText(1).startsWith(QStringLiteral("Diode")), qPrintable(pMachine->itemText(1)));
            QCOMPARE(pMachine->accessibleName(), QString::fromStdString(PText(PortText::MachineLabel)));
            // With the list in focus its arrow keys choose (they jog the machine elsewhere).
            pMachine->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(pMachine->hasFocus());
            // A real key press, so the combo box emits activated by itself and nothing needs to be
            // emitted by hand. Choosing Diode, whose Port is 2, must move the port list to index 1
            // and put 2 in the profile.
            QTest::keyClick(pMachine, Qt::Key_Down);
            QCOMPARE(pMachine->currentIndex(), 1);
            QCOMPARE(pPort->currentIndex(), 1);
            QCOMPARE(AppProfile().value(QStringLiteral("Com/value")).toInt(), 2);
            pDlg->findChild<QCheckBox*>("check1215")->setChecked(true);  // the light on
            pDlg->findChild<QLineEdit*>("edit1213")->setText("50");
            pDlg->findChild<QLineEdit*>("edit1223")->setText("20");
            pDlg->findChild<QLineEdit*>("edit1214")->setText("6");
            pDlg->findChild<QPushButton*>("button1210")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pDlg->findChild<QLabel*>("static1219")->text(), Text(20, 21), 10000);
            // 50 percent of MaxPower 255 is 127.5, sent rounded as S128. A move still using the
            // default machine's settings would send a different S word unless its maximum were
            // also about 255.
            QVERIFY2(pty.ReceivedLines().find(" S128\n") != std::string::npos, pty.ReceivedLines().c_str());  // half of 255
            pDlg->activateWindow();  // the move's end may have left the main window active
            QTRY_VERIFY(pDlg->isActiveWindow());
            pMachine->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(pMachine->hasFocus());
            QTest::keyClick(pMachine, Qt::Key_Up);
            QCOMPARE(pMachine->currentIndex(), 0);
            QCOMPARE(pPort->currentIndex(), 0);  // COM2 is the Diode's: the default machine takes COM1
            QCOMPARE(AppProfile().value(QStringLiteral("Com/value")).toInt(), 1);
            bRan = true;
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
        QVERIFY(bRan);
    }

    void everyVisibleControlHasAName() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        WhenShown([](CMachineDlg* pDlg) {
            for (QWidget* w : pDlg->findChildren<QWidget*>()) {
                // Only controls that can take the focus are checked. isVisibleTo asks whether a
                // control would show along with the dialog, so children hidden on purpose are
                // skipped.
                if (!w->isVisibleTo(pDlg) || qobject_cast<QGroupBox*>(w) != nullptr || w->focusPolicy() == Qt::NoFocus)
                    continue;
                if (qobject_cast<QLabel*>(w) != nullptr) continue;
                // The accessible name comes first, the control's own text second. A widget class
                // without a text property yields an empty string here, so a combo box, for
                // example, passes only with an accessible name.
                const QString strName = w->accessibleName().isEmpty() ? w->property("text").toString() : w->accessibleName();
                QVERIFY2(!strName.isEmpty(), qPrintable(w->objectName()));
                // A focus policy such as click-only does not contain the Tab flag, so this also
                // requires that each checked control can be reached from the keyboard.
                QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(w->objectName()));
            }
            pDlg->reject();
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
    }
};

QTEST_MAIN(MachineDlgTest)
#include "machine_dlg_test.moc"
