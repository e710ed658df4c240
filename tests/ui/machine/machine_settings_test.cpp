// The machine dialog opened from the program's command without a settings record,
// run offscreen: the fields show the dialog's own first values.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <memory>

#include "engine/settings/data_dir.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/machine/machine_dlg.h"

class MachineSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void aMissingRecordLeavesTheFieldsAtZero() {
        TempDir dir, profile;
        QuietPrompts prompts;
        auto app = StartApp(dir.Path(), profile.Path(), &prompts);
        QVERIFY(app);
        QVERIFY(app->OpenDocumentFile(QStringLiteral(CORVEXA_FIXTURES "/plt/inkscape-shapes.plt")));
        QCOMPARE(std::remove(g_strInterfaceMsgPath.c_str()), 0);
        QString strPower, strSpeed;
        bool bRan = false;
        QTimer::singleShot(0, [&] {
            auto* pDlg = qobject_cast<CMachineDlg*>(QApplication::activeModalWidget());
            QVERIFY(pDlg != nullptr);
            strPower = pDlg->findChild<QLineEdit*>("edit1213")->text();
            strSpeed = pDlg->findChild<QLineEdit*>("edit1214")->text();
            bRan = true;
            pDlg->reject();
        });
        app->MainFrame()->OnCommand(ID_MACHINE_OPERATION);
        QVERIFY(bRan);
        QCOMPARE(strPower, QStringLiteral("0"));
        QCOMPARE(strSpeed, QStringLiteral("0"));
    }
};

QTEST_MAIN(MachineSettingsTest)
#include "machine_settings_test.moc"
