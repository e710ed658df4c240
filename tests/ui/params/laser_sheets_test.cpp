// The laser fields of the three parameter sheets, opened from the view's commands on
// real documents, offscreen: a power typed into the real sheet reaches the document
// on OK and comes back after closing and reopening the drawing; Cancel changes
// nothing; every new control has a label with a key and an accessible name.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "engine/document/corvexa_doc.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_laser.h"
#include "support/sheet_driver.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/view/corvexa_view.h"

namespace {

const QString kPlot = QStringLiteral(CORVEXA_FIXTURES "/plt/inkscape-pens.plt");
const QString kPicture = QStringLiteral(CORVEXA_FIXTURES "/bmp/rgb24.bmp");

using Started = StartedWith<SavePathPrompts>;
std::unique_ptr<Started> Start() { return StartWith<SavePathPrompts>(); }

// The laser controls of a page: each edit has a label with a key (&) that names it,
// each check box its own text; all of them take the focus from the keyboard.
void CheckLaserControls(QWidget* pPage) {
    for (const char* pszEdit : {"editPower", "editMinPower", "editPasses", "editPassDepth"}) {
        auto* pEdit = Child<QLineEdit>(pPage, pszEdit);
        QVERIFY(pEdit != nullptr);
        QVERIFY2(!pEdit->accessibleName().isEmpty(), pszEdit);
        QVERIFY(pEdit->focusPolicy() & Qt::TabFocus);
        bool bLabelled = false;
        for (QLabel* pLabel : pPage->findChildren<QLabel*>())
            if (pLabel->buddy() == pEdit && pLabel->text().contains(QLatin1Char('&'))) bLabelled = true;
        QVERIFY2(bLabelled, pszEdit);
        QVERIFY2(!pEdit->toolTip().isEmpty(), pszEdit);  // the limits
    }
    for (const char* pszCheck : {"checkAirAssist", "checkConstantPower"}) {
        auto* pCheck = Child<QCheckBox>(pPage, pszCheck);
        QVERIFY(pCheck != nullptr);
        QVERIFY2(!pCheck->accessibleName().isEmpty(), pszCheck);
        QVERIFY(pCheck->focusPolicy() & Qt::TabFocus);
    }
}

}  // namespace

class LaserSheetsTest : public QObject {
    Q_OBJECT

private slots:
    void penSheetPowerComesBackAfterReopening() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        CViewModel& view = pChild->View()->Model();
        QVERIFY(view.PenColors().size() >= 2);
        const int nPen = static_cast<int>(view.PenColors()[1].nPen);
        const int nOther = static_cast<int>(view.PenColors()[0].nPen);
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, true, [&](QWidget* pSheet) {
            QWidget* p2 = Page(pSheet, 1);
            CheckLaserControls(p2);
            Choose(Child<QComboBox>(p2, "combo1036"), 1);  // the second pen
            auto* pPower = Child<QLineEdit>(p2, "editPower");
            QCOMPARE(pPower->text(), QStringLiteral("100.00"));
            Type(pPower, QStringLiteral("45"));
            Child<QCheckBox>(p2, "checkAirAssist")->click();
        }));
        CCorvexaDoc& doc = pChild->Doc();
        QCOMPARE(doc.m_arrExtras[nPen].laser.power, std::optional<double>(45.0));
        QCOMPARE(doc.m_arrExtras[nPen].laser.airAssist, std::optional<bool>(true));
        QVERIFY(!doc.m_arrExtras[nOther].AnySet());
        QVERIFY(!doc.m_arrExtras[nPen].laser.passes.has_value());  // untouched fields stay unset

        // Cancel: nothing changes, in the document or the sheet's working copy.
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, false, [&](QWidget* pSheet) {
            QWidget* p2 = Page(pSheet, 1);
            Choose(Child<QComboBox>(p2, "combo1036"), 1);
            Type(Child<QLineEdit>(p2, "editPower"), QStringLiteral("60"));
            Type(Child<QLineEdit>(Page(pSheet, 1), "editPasses"), QStringLiteral("3"));
        }));
        QCOMPARE(doc.m_arrExtras[nPen].laser.power, std::optional<double>(45.0));
        QVERIFY(!doc.m_arrExtras[nPen].laser.passes.has_value());
        QCOMPARE(view.Extras()[nPen], doc.m_arrExtras[nPen]);

        // Close and reopen: the store brings 45 back, and the sheet shows it.
        pChild->close();
        CChildFrame* pAgain = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pAgain);
        QCOMPARE(pAgain->Doc().m_arrExtras[nPen].laser.power, std::optional<double>(45.0));
        QString strShown;
        QVERIFY(RunSheet(s->Frame(), pAgain, ID_WHOLE_SETTINGS, false, [&](QWidget* pSheet) {
            QWidget* p2 = Page(pSheet, 1);
            Choose(Child<QComboBox>(p2, "combo1036"), 1);
            strShown = Child<QLineEdit>(p2, "editPower")->text();
        }));
        QCOMPARE(strShown, QStringLiteral("45.00"));
    }

    void pictureSheetsKeepPowerAndPassesInTheProject() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPicture);
        QVERIFY(pChild);
        CCorvexaDoc& doc = pChild->Doc();
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, true, [&](QWidget* pSheet) {
            QWidget* p2 = Page(pSheet, 1);
            CheckLaserControls(p2);
            Type(Child<QLineEdit>(p2, "editPower"), QStringLiteral("150"));  // limited to 100
            Type(Child<QLineEdit>(p2, "editPower"), QStringLiteral("60"));
            Type(Child<QLineEdit>(p2, "editMinPower"), QStringLiteral("80"));  // above the power: 60 on OK
            Child<QCheckBox>(p2, "checkConstantPower")->click();
        }));
        QCOMPARE(doc.m_arrExtras[0].laser.power, std::optional<double>(60.0));
        QCOMPARE(doc.m_arrExtras[0].laser.minPower, std::optional<double>(60.0));
        QCOMPARE(doc.m_arrExtras[0].laser.powerMode, std::optional<PowerMode>(PowerMode::kConstant));
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, false, [&](QWidget* pSheet) {
            Type(Child<QLineEdit>(Page(pSheet, 1), "editPower"), QStringLiteral("5"));
        }));
        QCOMPARE(doc.m_arrExtras[0].laser.power, std::optional<double>(60.0));

        // A group: passes on page 3, beside its speed.
        doc.m_arrGroupRects = {CDRect(2, 2, 6, 6)};
        QVERIFY(RunSheet(s->Frame(), pChild, ID_GROUP_SETTINGS, true, [&](QWidget* pSheet) {
            QWidget* p1 = Page(pSheet, 0);
            Choose(Child<QComboBox>(p1, "combo1036"), 1);   // block 1
            Choose(Child<QComboBox>(p1, "combo1095"), 1);   // group 1
            QWidget* p3 = Page(pSheet, 2);
            CheckLaserControls(p3);
            QVERIFY(!Child<QLineEdit>(p3, "editPasses")->isEnabled());  // no group chosen yet
            Choose(Child<QComboBox>(p3, "combo1036"), 1);
            Type(Child<QLineEdit>(p3, "editPasses"), QStringLiteral("2"));
        }));
        QCOMPARE(doc.m_arrExtras[1].laser.passes, std::optional<int>(2));
        QVERIFY(RunSheet(s->Frame(), pChild, ID_GROUP_SETTINGS, false, [&](QWidget* pSheet) {
            QWidget* p3 = Page(pSheet, 2);
            Choose(Child<QComboBox>(p3, "combo1036"), 1);
            Type(Child<QLineEdit>(p3, "editPasses"), QStringLiteral("9"));
        }));
        QCOMPARE(doc.m_arrExtras[1].laser.passes, std::optional<int>(2));

        // Saved and reopened, the project keeps them.
        s->prompts.m_strPath = s->dir.File("laser.carve");
        pChild->mdiArea()->setActiveSubWindow(pChild);
        s->Frame()->OnCommand(ID_FILE_SAVE);
        QVERIFY(QFile::exists(QString::fromStdString(s->prompts.m_strPath)));
        CChildFrame* pAgain = s->app->OpenDocumentFile(QString::fromStdString(s->prompts.m_strPath));
        QVERIFY(pAgain);
        QCOMPARE(pAgain->Doc().m_arrExtras[0].laser.power, std::optional<double>(60.0));
        QCOMPARE(pAgain->Doc().m_arrExtras[1].laser.passes, std::optional<int>(2));
    }

    void unreadableKeptFieldsAreSaidOnOpening() {
        auto s = Start();
        QVERIFY(s);
        s->dir.Write("RegMsgExtra.json", "{not json");
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        QCOMPARE(s->prompts.m_strLastMessage, IText(kLaserSegment, kTextLaserFieldsNotRead));
        QVERIFY(!pChild->Doc().m_arrExtras[1].AnySet());
        QVERIFY(QFile::exists(QString::fromStdString(s->dir.File("RegMsgExtra.json.damaged"))));
    }
};

QTEST_MAIN(LaserSheetsTest)
#include "laser_sheets_test.moc"
