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
#include <cstdlib>
#include <memory>

#include "engine/document/corvexa_doc.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/interface_text.h"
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

class MachineDlgTest : public QObject {
    Q_OBJECT

    struct Started {
        TempDir dir;
        TempDir profile;
        QuietPrompts prompts;
        std::unique_ptr<CCorvexaApp> app;
        CChildFrame* pChild = nullptr;
    };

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
        QTimer::singleShot(0, [fn] {
            auto* pDlg = qobject_cast<CMachineDlg*>(QApplication::activeModalWidget());
            QVERIFY(pDlg != nullptr);
            fn(pDlg);
            if (pDlg->isVisible()) pDlg->reject();  // a failed check still ends the dialog
        });
    }

    static QString Text(int s, int e) { return QString::fromStdString(IText(s, e)); }

private slots:
    void movesSetsTheAnchorAndReadsThePointsBack() {
        auto s = Start();
        QVERIFY(s && s->pChild);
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
            pStatus->clear();
            pDlg->findChild<QPushButton*>("button1209")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pStatus->text(), Text(20, 21), 10000);
            auto* pAnchorCoord = pDlg->findChild<QLabel*>("static1258");
            auto* pHomeCoord = pDlg->findChild<QLabel*>("static1255");
            QVERIFY(!pDlg->findChild<QComboBox*>("combo1244")->isEnabled());
            pDlg->findChild<QPushButton*>("button1243")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pAnchorCoord->text(), QStringLiteral("10.000000"), 5000);
            QCOMPARE(pHomeCoord->text(), QStringLiteral("0.000000"));
            QVERIFY(pDlg->findChild<QComboBox*>("combo1244")->isEnabled());
            QVERIFY(!pDlg->findChild<QComboBox*>("combo1244")->isVisible());
            // The live status shows the head where the move left it, the anchor there.
            auto* pMachinePos = pDlg->findChild<QLabel*>("staticMachinePos");
            QTRY_VERIFY_WITH_TIMEOUT(pMachinePos->text().startsWith(QStringLiteral("X 10.000")), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(pDlg->findChild<QLabel*>("staticWorkPos")->text().startsWith(QStringLiteral("X 0.000")), 5000);
            QCOMPARE(pDlg->findChild<QLabel*>("staticState")->text(), Text(25, 16));  // Idle
            pDlg->findChild<QPushButton*>("button1200")->click();  // Center
            pDlg->findChild<QPushButton*>("button2")->click();
            bRan = true;
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
        QVERIFY(bRan);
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
            QTRY_VERIFY_WITH_TIMEOUT(pMachinePos->text().startsWith(QLatin1Char('X')), 5000);
            const double x0 = pMachinePos->text().section(QLatin1Char(' '), 1, 1).toDouble();
            auto* pJog = pDlg->findChild<QPushButton*>("buttonJogXPlus");
            pJog->setFocus();
            QTest::keyPress(pJog, Qt::Key_Right);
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
            const double x1 = pMachinePos->text().section(QLatin1Char(' '), 1, 1).toDouble();
            pRun->clear();
            pDlg->findChild<QPushButton*>("buttonJogXMinus")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pRun->text(), Text(20, 21), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(pMachinePos->text().section(QLatin1Char(' '), 1, 1).toDouble(), x1 - 2.5, 5000);
            // Framing the drawing about the anchor ends where it started. The bottom-left
            // anchor: the job placed in the work area runs from its front-left corner, so
            // the frame stays inside it whatever work offset an earlier test left.
            pDlg->findChild<QPushButton*>("button1202")->click();
            pRun->clear();
            pDlg->findChild<QPushButton*>("buttonFrame")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pRun->text(), Text(20, 21), 5000);
            QCOMPARE(pDlg->findChild<QLabel*>("staticNote")->text(), QString());
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
    }

    void badValuesAndAMissingControllerAreSaidInWords() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        WhenShown([](CMachineDlg* pDlg) {
            pDlg->findChild<QLineEdit*>("edit1223")->setText("ten");
            pDlg->findChild<QPushButton*>("button1210")->click();
            QCOMPARE(pDlg->findChild<QLabel*>("staticNote")->text(), Text(25, 27));
            // COM2 is a device that is not there: the status says so within two seconds.
            auto* pPort = pDlg->findChild<QComboBox*>("combo1235");
            pPort->setCurrentIndex(1);
            emit pPort->activated(1);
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
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=" + pty.SlavePath() +
                                        "\n[Machine]\nConnectTimeoutMs=1000\nAnswerTimeoutMs=1000\n");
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
        PtyController pty([](const std::string& line, int) {
            return line == "$H" ? std::string("ALARM:9\r\n[MSG:Reset to continue]\r\n") : std::string("ok\r\n");
        });
        pty.SetFirmware(PtyController::Firmware());
        std::string settings = PtyController::kStockSettings;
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
            QCOMPARE(strAlarm, QStringLiteral("ALARM:9 \u2014 ") + Text(25, 43));
            QTRY_COMPARE_WITH_TIMEOUT(pState->text(), Text(25, 20) + QStringLiteral(" \u2014 ") + strAlarm, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(pDlg->findChild<QLabel*>("staticNote")->text().contains("ALARM:9"), 5000);
            pDlg->findChild<QPushButton*>("buttonUnlock")->click();
            QTRY_COMPARE_WITH_TIMEOUT(pState->text(), Text(25, 16), 5000);
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
    }

    void withoutTheLibraryTheDialogSaysSoAndStaysOpen() {
        TempDataDir data;
        auto pLink = std::make_unique<RecordingLink>();
        pLink->m_bLoadable = false;
        RecordingLink* pCalls = pLink.get();
        CMachineDlg dlg(nullptr, std::move(pLink));
        // The box runs its own loop: it is read and answered from a timer.
        QString strText, strTitle;
        QTimer answer;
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
        QVERIFY(pCalls->m_calls.empty());
        dlg.reject();
    }

    void theCloseBoxAlsoHandsTheAnchorOver() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        WhenShown([](CMachineDlg* pDlg) {
            pDlg->findChild<QPushButton*>("button1196")->click();
            pDlg->close();
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
        QCOMPARE(s->pChild->Doc().m_nAnchor, uint8_t{1});
    }

    // The port list shows the adapter present (a pseudo-terminal behind a fake stable
    // name) beside the COM entries; choosing it writes it into the first COM entry whose
    // device is missing, and that port number then reaches the controller.
    void aDevicePresentIsListedAndChoosingItMakesItAPort() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        PtyController pty(&PtyController::Ok);
        pty.SetFirmware(PtyController::Firmware());
        s->dir.Write("machine.ini", "[Ports]\nCOM1=sim\nCOM2=/nonexistent/ttyUSB0\n[Machine]\nConnectTimeoutMs=1000\n");
        TempDir dev;
        QVERIFY(QDir().mkpath(QString::fromStdString(dev.File("serial/by-id"))));
        const std::string name = dev.File("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        QVERIFY(QFile::link(QString::fromStdString(pty.SlavePath()), QString::fromStdString(name)));
        ::setenv("CORVEXA_DEV_DIR", dev.Path().substr(0, dev.Path().size() - 1).c_str(), 1);
        bool bRan = false;
        WhenShown([&](CMachineDlg* pDlg) {
            auto* pPort = pDlg->findChild<QComboBox*>("combo1235");
            QVERIFY(pPort->count() >= 9);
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
        QVERIFY(bRan);
        QVERIFY(s->dir.Read("machine.ini").find("COM2=" + name + "\n") != std::string::npos);
        QVERIFY(s->dir.Read("machine.ini").find("ConnectTimeoutMs=1000") != std::string::npos);
    }

    void everyVisibleControlHasAName() {
        auto s = Start();
        QVERIFY(s && s->pChild);
        WhenShown([](CMachineDlg* pDlg) {
            for (QWidget* w : pDlg->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(pDlg) || qobject_cast<QGroupBox*>(w) != nullptr || w->focusPolicy() == Qt::NoFocus)
                    continue;
                if (qobject_cast<QLabel*>(w) != nullptr) continue;
                const QString strName = w->accessibleName().isEmpty() ? w->property("text").toString() : w->accessibleName();
                QVERIFY2(!strName.isEmpty(), qPrintable(w->objectName()));
                QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(w->objectName()));
            }
            pDlg->reject();
        });
        s->app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
    }
};

QTEST_MAIN(MachineDlgTest)
#include "machine_dlg_test.moc"
