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
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_presets.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/app/test_card_dlg.h"
#include "ui/view/corvexa_view.h"

namespace {

class CountingPrompts : public QuietPrompts {
public:
    void ShowMessage(const std::string& strText) override {
        QuietPrompts::ShowMessage(strText);
        ++m_nMessages;
        m_messages.push_back(strText);
    }
    int m_nMessages = 0;
    std::vector<std::string> m_messages;
};

// Built-in entry nEntry of the presets segment with %1, %2 replaced.
std::string BuiltIn(int nEntry, const std::vector<std::string>& args) {
    std::string s = PresetTexts()[static_cast<size_t>(nEntry)].pszBuiltIn;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string key = "%" + std::to_string(i + 1);
        s.replace(s.find(key), key.size(), args[i]);
    }
    return s;
}

void Type(QLineEdit* pEdit, const QString& strText) {
    pEdit->setFocus();
    pEdit->selectAll();
    QTest::keyClicks(pEdit, strText);
}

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
        int nRefused = -1;
        WhenModal([&](CTestCardDlg* pDlg) {
            Type(pDlg->findChild<QLineEdit*>(QStringLiteral("cardPowers")), QStringLiteral("20:60:0"));
            pDlg->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();  // refused: the dialog stays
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
        QCOMPARE(pCard->View()->Model().PenColors().size(), size_t{10});  // labels and 9 squares
        // The last square to run: the most powerful, slowest.
        QCOMPARE(doc.m_arrExtras[10].laser.power, std::optional<double>(60.0));
        QCOMPARE(doc.m_pParams[10].fCarveSpeed, 0.6f);
        QCOMPARE(int(doc.m_pParams[10].nMethod), 9);
        QVERIFY(!pCard->IsModified());
        QVERIFY(!pFrame->Action(ID_MATERIAL_TEST)->text().isEmpty());
    }

    void refusalsSpeakTheLanguageInUse() {
        TempDir dir, profile;
        dir.Write("language", std::string(4, '\0'));  // the built-in set
        CountingPrompts prompts;
        auto app = StartApp(dir.Path(), profile.Path(), &prompts);
        QVERIFY(app);
        CMainFrame* pFrame = app->MainFrame();
        const size_t nBefore = pFrame->Children().size();
        struct Case {
            const char* field;
            QString typed;
            std::string expected;
        };
        const std::vector<Case> cases = {
            {"cardPowers", QStringLiteral("20:60:0"), BuiltIn(kTextCardStepNotAbove0, {"20:60:0"})},
            {"cardPowers", QStringLiteral("50:150:50"), BuiltIn(kTextCardPowerRange, {"150"})},
            {"cardSpeeds", QStringLiteral("1:2"), BuiltIn(kTextCardNotRange, {"1:2"})},
            {"cardSize", QStringLiteral("0"), BuiltIn(kTextCardSizeRange, {})},
        };
        std::vector<std::string> shown;
        size_t nWhileRefused = 0;
        WhenModal([&](CTestCardDlg* pDlg) {
            for (const Case& c : cases) {
                auto* pEdit = pDlg->findChild<QLineEdit*>(QLatin1String(c.field));
                const QString before = pEdit->text();
                Type(pEdit, c.typed);
                prompts.m_messages.clear();
                pDlg->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();  // refused: the dialog stays
                shown.push_back(prompts.m_messages.empty() ? std::string() : prompts.m_messages.back());
                Type(pEdit, before);
            }
            nWhileRefused = pFrame->Children().size();
            pDlg->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();
        });
        pFrame->OnCommand(ID_MATERIAL_TEST);
        QCOMPARE(shown.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) QCOMPARE(shown[i], cases[i].expected);
        QCOMPARE(nWhileRefused, nBefore);  // nothing was built
        // The card built at last names its pen of labels in the same language.
        QCOMPARE(pFrame->Children().size(), nBefore + 1);
        const CChildFrame* pCard = pFrame->Children().back();
        QCOMPARE(pCard->View()->Model().PenColors().front().strName,
                 std::string(PresetTexts()[kTextCardLabelsPen].pszBuiltIn));
    }
};

QTEST_MAIN(TestCardDlgTest)
#include "test_card_dlg_test.moc"
