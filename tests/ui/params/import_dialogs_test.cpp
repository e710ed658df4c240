// The import-precision and DXF output dialogs, run offscreen.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/util/file_io.h"
#include "support/temp_dir.h"
#include "ui/params/dxf_output_dlg.h"
#include "ui/params/precision_dlg.h"

namespace {

void SetWord(InterfaceWord w, uint32_t v) {
    UpdateInterfaceMsg(g_strInterfaceMsgPath, [w, v](InterfaceMsgRecord& r) { r.Set(w, v); });
}

uint32_t Word(InterfaceWord w) {
    InterfaceMsgRecord rec;
    ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
    return rec.Get(w);
}

// Runs fn on the modal dialog as soon as it shows.
template <typename Fn>
void WhenModal(Fn fn) {
    QTimer::singleShot(0, [fn] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w != nullptr);
        fn(w);
    });
}

}  // namespace

class ImportDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void PrecisionOpensOnTheStoredWord_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<bool>("editEnabled");
        QTest::addColumn<QString>("editText");
        QTest::newRow("1000") << 1000 << "radio1168" << false << "1000";
        QTest::newRow("1016") << 1016 << "radio1001" << false << "1016";
        QTest::newRow("300") << 300 << "radio1002" << true << "300";
    }
    void PrecisionOpensOnTheStoredWord() {
        QFETCH(int, stored);
        QFETCH(QString, checked);
        QFETCH(bool, editEnabled);
        QFETCH(QString, editText);
        TempDataDir data;
        SetWord(InterfaceWord::PltPrecision, static_cast<uint32_t>(stored));
        CPrecisionDlg dlg;
        QVERIFY(dlg.findChild<QRadioButton*>(checked)->isChecked());
        QCOMPARE(dlg.findChild<QLineEdit*>("edit1169")->isEnabled(), editEnabled);
        QCOMPARE(dlg.findChild<QLineEdit*>("edit1169")->text(), editText);
        QVERIFY(dlg.windowTitle().isEmpty());
    }

    void PrecisionRadiosSwitchTheEdit() {
        TempDataDir data;
        CPrecisionDlg dlg;
        auto* pEdit = dlg.findChild<QLineEdit*>("edit1169");
        dlg.findChild<QRadioButton*>("radio1002")->click();
        QVERIFY(pEdit->isEnabled());
        dlg.findChild<QRadioButton*>("radio1168")->click();
        QVERIFY(!pEdit->isEnabled());
    }

    void PrecisionOkStoresLimitedValue_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("stored");
        QTest::newRow("5000") << "5000" << 5000 << 2000;
        QTest::newRow("0") << "0" << 0 << 1;
        QTest::newRow("text") << "abc" << 0 << 1;
        QTest::newRow("750") << "750" << 750 << 750;
    }
    void PrecisionOkStoresLimitedValue() {
        QFETCH(QString, typed);
        QFETCH(int, units);
        QFETCH(int, stored);
        TempDataDir data;
        WhenModal([typed](QWidget* w) {
            w->findChild<QRadioButton*>("radio1002")->click();
            w->findChild<QLineEdit*>("edit1169")->setText(typed);
            w->findChild<QPushButton*>("buttonOk")->click();
        });
        QCOMPARE(CPrecisionDlg::Ask(nullptr, 1016), units);
        QCOMPARE(Word(InterfaceWord::PltPrecision), static_cast<uint32_t>(stored));
    }

    void PrecisionEscapeKeepsTheStoredValue() {
        TempDataDir data;
        SetWord(InterfaceWord::PltPrecision, 1016);
        WhenModal([](QWidget* w) {
            w->findChild<QRadioButton*>("radio1168")->click();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QCOMPARE(CPrecisionDlg::Ask(nullptr, 1016), 1016);
        QCOMPARE(Word(InterfaceWord::PltPrecision), 1016u);
        WhenModal([](QWidget* w) { w->findChild<QPushButton*>("buttonOk")->click(); });
        QCOMPARE(CPrecisionDlg::Ask(nullptr, 1016), 1016);
    }

    void DxfOutputReadsAndWritesItsWords() {
        TempDataDir data;
        SetWord(InterfaceWord::DxfAnnotations, 1);
        {
            CDxfOutputDlg dlg;
            QVERIFY(dlg.findChild<QCheckBox*>("check1160")->isChecked());
            QVERIFY(!dlg.findChild<QCheckBox*>("check1161")->isChecked());
        }
        // Escape and Cancel: the answer is no, the switches as they came, nothing written.
        for (bool bButton : {false, true}) {
            WhenModal([bButton](QWidget* w) {
                w->findChild<QCheckBox*>("check1161")->setChecked(true);
                if (bButton) w->findChild<QPushButton*>("buttonCancel")->click();
                else QTest::keyClick(w, Qt::Key_Escape);
            });
            bool bAnnotations = false, bText = true;
            QVERIFY(!CDxfOutputDlg::Ask(nullptr, bAnnotations, bText));
            QVERIFY(!bAnnotations && bText);
            QCOMPARE(Word(InterfaceWord::DxfText), 0u);
        }
        bool bAnnotations = false, bText = true;
        // OK: the checked states, written back.
        WhenModal([](QWidget* w) {
            w->findChild<QCheckBox*>("check1160")->setChecked(false);
            w->findChild<QCheckBox*>("check1161")->setChecked(true);
            w->findChild<QPushButton*>("buttonOk")->click();
        });
        QVERIFY(CDxfOutputDlg::Ask(nullptr, bAnnotations, bText));
        QVERIFY(!bAnnotations && bText);
        QCOMPARE(Word(InterfaceWord::DxfAnnotations), 0u);
        QCOMPARE(Word(InterfaceWord::DxfText), 1u);
    }

    void DxfOutputShortSettingsFileGivesDefaults() {
        TempDataDir data;
        WriteWholeFile(g_strInterfaceMsgPath, std::string(20, '\x01'));
        CDxfOutputDlg dlg;
        QVERIFY(!dlg.findChild<QCheckBox*>("check1160")->isChecked());
        QVERIFY(!dlg.findChild<QCheckBox*>("check1161")->isChecked());
    }
};

QTEST_MAIN(ImportDialogsTest)
#include "import_dialogs_test.moc"
