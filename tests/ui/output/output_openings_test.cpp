// The output dialog across its openings from the view's cut/engrave command, run
// offscreen: closing keeps what the controls hold, the view's one dialog keeps its
// include-groups switch, the enables follow the document, and the contour editor
// keeps a typed start step.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "engine/document/corvexa_doc.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/output/output_dlg.h"
#include "ui/output/path_edit_dlg.h"
#include "ui/view/corvexa_view.h"

namespace {

const QString kPlot = QStringLiteral(CORVEXA_FIXTURES "/plt/inkscape-pens.plt");  // pens 1 and 2
const QString kPicture = QStringLiteral(CORVEXA_FIXTURES "/bmp/rgb24.bmp");

struct Started {
    TempDir dir;
    TempDir profile;
    QuietPrompts prompts;
    std::unique_ptr<CCorvexaApp> app;
};

std::unique_ptr<Started> Start() {
    auto s = std::make_unique<Started>();
    s->app = StartApp(s->dir.Path(), s->profile.Path(), &s->prompts);
    if (!s->app) return nullptr;
    return s;
}

template <typename T>
T* Child(QWidget* w, const char* name) {
    T* p = w->findChild<T*>(QLatin1String(name));
    if (p == nullptr) qWarning("no control %s", name);
    return p;
}

// Runs fn on the next modal dialog of type T as soon as it shows; then presses its
// Cancel (or rejects it) whatever fn found.
template <typename T>
void WhenModal(std::function<void(T*)> fn) {
    QTimer::singleShot(0, [fn] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        QVERIFY(w != nullptr);
        fn(w);
        if (!w->isVisible()) return;
        if (auto* pCancel = w->template findChild<QPushButton*>(QStringLiteral("buttonCancel"))) pCancel->click();
        else w->reject();
    });
}

// Chooses entry nEntry of a closed drop-down list with the keyboard.
void Choose(QComboBox* pCombo, int nEntry) {
    pCombo->setFocus();
    QTest::keyClick(pCombo, Qt::Key_Home);
    for (int i = 0; i < nEntry; ++i) QTest::keyClick(pCombo, Qt::Key_Down);
}

uint32_t Word(InterfaceWord w) {
    InterfaceMsgRecord rec;
    ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
    return rec.Get(w);
}

void CarveOut(Started& s, CChildFrame* pChild) {
    pChild->mdiArea()->setActiveSubWindow(pChild);
    s.app->MainFrame()->OnCommand(ID_CARVE_OUT);
}

}  // namespace

class OutputOpeningsTest : public QObject {
    Q_OBJECT

private slots:
    // Cancel right after choosing COM5 and ticking Mirror: words 2 and 0 of the
    // settings record take them.
    void cancelStoresWhatTheControlsHold() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        QCOMPARE(Word(InterfaceWord::Port), 1u);
        bool bDone = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            Choose(Child<QComboBox>(dlg, "combo1058"), 4);
            QVERIFY(Child<QComboBox>(dlg, "combo1058")->currentText().startsWith(QStringLiteral("COM5  ")));  // COM5 and its device
            Child<QCheckBox>(dlg, "check1052")->click();
            bDone = true;
        });
        CarveOut(*s, pChild);
        QVERIFY(bDone);
        QCOMPARE(Word(InterfaceWord::Port), 5u);
        QCOMPARE(Word(InterfaceWord::Mirror), 1u);
        // The next opening starts from them.
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            QVERIFY(Child<QComboBox>(dlg, "combo1058")->currentText().startsWith(QStringLiteral("COM5  ")));  // COM5 and its device
            QVERIFY(Child<QCheckBox>(dlg, "check1052")->isChecked());
        });
        CarveOut(*s, pChild);
    }

    // The view keeps one dialog: the include-groups switch cleared at one opening is
    // still cleared at the next.
    void theViewsOneDialogKeepsTheIncludeGroupSwitch() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPicture);
        QVERIFY(pChild);
        pChild->Doc().m_pParams[4].nBlockCount = 1;  // group 4 has a block: the list has entries
        QVERIFY(pChild->View()->OutputDialog() == nullptr);
        COutputDlg* pFirst = nullptr;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            pFirst = dlg;
            auto* pInclude = Child<QCheckBox>(dlg, "check1054");
            QVERIFY(pInclude->isEnabled() && pInclude->isChecked());
            pInclude->click();
        });
        CarveOut(*s, pChild);
        QVERIFY(pFirst != nullptr);
        QCOMPARE(pChild->View()->OutputDialog(), pFirst);
        bool bChecked = true, bShown = false;
        COutputDlg* pSecond = nullptr;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            pSecond = dlg;
            bShown = true;
            bChecked = Child<QCheckBox>(dlg, "check1054")->isChecked();
            QVERIFY(dlg->LinkLoaded());  // the second opening loads the library again
        });
        CarveOut(*s, pChild);
        QVERIFY(bShown);
        QCOMPARE(pSecond, pFirst);
        QVERIFY(!bChecked);
    }

    // A drawing with pens: Include Group takes clicks in everything mode, the entry
    // list in one-entry mode.
    void aDrawingsChoiceEnablesFollowTheOneRule() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        bool bDone = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            auto* pInclude = Child<QCheckBox>(dlg, "check1054");
            auto* pList = Child<QComboBox>(dlg, "combo1055");
            QVERIFY(pInclude->isEnabled());
            QVERIFY(!pList->isEnabled());
            QVERIFY(Child<QRadioButton>(dlg, "radio1061")->isEnabled());
            Child<QRadioButton>(dlg, "radio1061")->click();
            QVERIFY(!pInclude->isEnabled());
            QVERIFY(pList->isEnabled());
            Child<QRadioButton>(dlg, "radio1053")->click();
            QVERIFY(pInclude->isEnabled());
            QVERIFY(!pList->isEnabled());
            bDone = true;
        });
        CarveOut(*s, pChild);
        QVERIFY(bDone);
    }

    // A start step typed into the contour editor stays through layer and figure choices.
    void theContourEditorKeepsATypedStartStep() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        QStringList shown;
        bool bDone = false;
        WhenModal<COutputDlg>([&](COutputDlg* dlg) {
            WhenModal<CPathEditDlg>([&](CPathEditDlg* ed) {
                auto* pStep = Child<QLineEdit>(ed, "edit1298");
                pStep->setFocus();
                pStep->selectAll();
                QTest::keyClicks(pStep, QStringLiteral("7"));
                Choose(Child<QComboBox>(ed, "combo1289"), 1);  // the second layer
                shown << pStep->text();
                Choose(Child<QComboBox>(ed, "combo1291"), 0);  // its first figure
                shown << pStep->text();
                Choose(Child<QComboBox>(ed, "combo1289"), 0);
                shown << pStep->text();
                bDone = true;
                ed->accept();
            });
            Child<QPushButton>(dlg, "button1300")->click();
        });
        CarveOut(*s, pChild);
        QVERIFY(bDone);
        QCOMPARE(shown, QStringList({QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")}));
    }
};

QTEST_MAIN(OutputOpeningsTest)
#include "output_openings_test.moc"
