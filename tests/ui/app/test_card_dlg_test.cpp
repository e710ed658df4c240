// File > Material test card... in the program, run offscreen: the dialog's values
// make a new document whose pens carry the grid, bad values keep the dialog open
// with a message and build nothing.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "engine/document/corvexa_doc.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/app/test_card_dlg.h"
#include "ui/view/corvexa_view.h"

namespace {

// Counts messages as they come, so the test can read the count from inside the open dialog and
// tell a refusal from an accepted entry. It still hands each message to the base class, which
// keeps its own record working.
class CountingPrompts : public QuietPrompts {
public:
    void ShowMessage(const std::string& strText) override {
        QuietPrompts::ShowMessage(strText);
        ++m_nMessages;
    }
    int m_nMessages = 0;
};

// Selects the whole text first, so that the typed keys replace what the dialog filled in instead
// of adding to it. The text arrives as key events, the way a user enters it, not through setText.
void Type(QLineEdit* pEdit, const QString& strText) {
    pEdit->setFocus();
    pEdit->selectAll();
    QTest::keyClicks(pEdit, strText);
}

// Has to be called before the command that opens the dialog, because that command does not return
// until the dialog is closed; the timer then fires in the dialog's own event loop. It looks again
// every 10 ms and passes over other modal widgets. With nTries at 500 it gives up after about five
// seconds, without calling fn.
void WhenModal(std::function<void(CTestCardDlg*)> fn, int nTries = 500) {
    QTimer::singleShot(10, [fn, nTries] {
        if (auto* p = qobject_cast<CTestCardDlg*>(QApplication::activeModalWidget())) {
            fn(p);
            return;
        }
        if (nTries > 0) WhenModal(fn, nTries - 1);
    });
}

}  // namespace

class TestCardDlgTest : public QObject {
    Q_OBJECT

private slots:
    void theCardBecomesANewDocument() {
        TempDir dir, profile;
        CountingPrompts prompts;
        auto app = StartApp(dir.Path(), profile.Path(), &prompts);
        QVERIFY(app);
        CMainFrame* pFrame = app->MainFrame();
        const size_t nBefore = pFrame->Children().size();
        // Stays -1 if the callback does not run, which the check for 1 tells apart from a dialog
        // that showed no message.
        int nRefused = -1;
        WhenModal([&](CTestCardDlg* pDlg) {
            // A range is typed as first:last:step, so a step of 0 would never get from 20 to 60.
            Type(pDlg->findChild<QLineEdit*>(QStringLiteral("cardPowers")), QStringLiteral("20:60:0"));
            pDlg->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();  // refused: the dialog stays
            // Read before the good values go in, so that it covers the first click alone.
            nRefused = prompts.m_nMessages;
            Type(pDlg->findChild<QLineEdit*>(QStringLiteral("cardPowers")), QStringLiteral("20:60:20"));
            Type(pDlg->findChild<QLineEdit*>(QStringLiteral("cardSpeeds")), QStringLiteral("10:30:10"));
            Type(pDlg->findChild<QLineEdit*>(QStringLiteral("cardSize")), QStringLiteral("4"));
            pDlg->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();
        });
        pFrame->OnCommand(ID_MATERIAL_TEST);
        QCOMPARE(nRefused, 1);
        QCOMPARE(pFrame->Children().size(), nBefore + 1);
        CChildFrame* pCard = pFrame->Children().back();
        const CCorvexaDoc& doc = pCard->Doc();
        QCOMPARE(doc.m_nDocKind, DocKind::Vector);
        // Powers 20, 40, 60 and speeds 10, 20, 30 give 3 x 3 = 9 squares, and the labels have one
        // more pen.
        QCOMPARE(pCard->View()->Model().PenColors().size(), size_t{10});  // labels and 9 squares
        // The last square to run: the most powerful, slowest.
        QCOMPARE(doc.m_arrExtras[10].laser.power, std::optional<double>(60.0));
        // The slowest speed typed, 10, is stored as 0.6, a factor of 0.06. Index 10 is the tenth
        // pen, the pens here being counted from 1.
        QCOMPARE(doc.m_pParams[10].fCarveSpeed, 0.6f);
        QCOMPARE(int(doc.m_pParams[10].nMethod), 9);
        QVERIFY(!pCard->IsModified());
        QVERIFY(!pFrame->Action(ID_MATERIAL_TEST)->text().isEmpty());
    }
};

QTEST_MAIN(TestCardDlgTest)
#include "test_card_dlg_test.moc"
