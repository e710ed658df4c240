// The three parameter sheets opened from the view's commands on real documents, run
// offscreen: a value changed through its widget reaches the document on OK, Cancel
// leaves the document as it was, and the results survive closing and saving.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "engine/document/corvexa_doc.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_welcome.h"
#include "support/sheet_driver.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/params/plt_sheet.h"
#include "ui/view/corvexa_view.h"

namespace {

const QString kPlot = QStringLiteral(CORVEXA_FIXTURES "/plt/inkscape-pens.plt");
const QString kPicture = QStringLiteral(CORVEXA_FIXTURES "/bmp/rgb24.bmp");

using Started = StartedWith<SavePathPrompts>;
std::unique_ptr<Started> Start() { return StartWith<SavePathPrompts>(); }

bool Same(const ParamRecord* a, const ParamRecord* b) { return std::memcmp(a, b, kParamBlockBytes) == 0; }

std::unique_ptr<ParamRecord[]> Copy(const ParamRecord* p) {
    std::unique_ptr<ParamRecord[]> c(new ParamRecord[kParamRecordCount]);
    std::memcpy(c.get(), p, kParamBlockBytes);
    return c;
}

// Every control of the sheet that takes the focus has an accessible name.
void CheckNamed(QWidget* pSheet) {
    for (QWidget* w : pSheet->findChildren<QWidget*>()) {
        const bool bControl = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                              qobject_cast<QAbstractButton*>(w) || qobject_cast<QTreeWidget*>(w);
        if (!bControl || w->focusPolicy() == Qt::NoFocus || qobject_cast<QTabBar*>(w->parentWidget())) continue;
        if (qobject_cast<QAbstractButton*>(w) && !static_cast<QAbstractButton*>(w)->text().isEmpty()) continue;
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }
}

// The "params" record of pen nPen printed by corvexa-cli open --params.
QJsonObject CliParams(const std::string& strDataDir, const QString& strFile, int nRecord) {
    QProcess cli;
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/corvexa-cli"),
              {QStringLiteral("open"), strFile, QStringLiteral("--params"), QStringLiteral("--data-dir"),
               QString::fromStdString(strDataDir)});
    if (!cli.waitForFinished(60000)) return {};
    const QJsonObject doc = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    return doc.value(QStringLiteral("params")).toArray().at(nRecord).toObject();
}

}  // namespace

class SheetsTest : public QObject {
    Q_OBJECT

private slots:
    void penSheetOkReachesTheDocumentAndTheStore() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        CCorvexaDoc& doc = pChild->Doc();
        CViewModel& view = pChild->View()->Model();
        QVERIFY(!view.PenColors().empty());
        const int nPen = static_cast<int>(view.PenColors()[0].nPen);
        QString strTitle;
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, true, [&](QWidget* pSheet) {
            CheckNamed(pSheet);
            QWidget* p1 = Page(pSheet, 0);
            Type(Child<QLineEdit>(p1, "edit1120"), QStringLiteral("Outline cut"));
            QWidget* p2 = Page(pSheet, 1);
            auto* pOutline = Child<QCheckBox>(p2, "check1161");
            if (!pOutline->isEnabled()) Child<QCheckBox>(p2, "check1160")->click();
            if (!pOutline->isChecked()) pOutline->click();
            Type(Child<QLineEdit>(p2, "edit1163"), QStringLiteral("7.5"));
            Type(Child<QLineEdit>(p2, "edit1125"), QStringLiteral("3000"));
            QWidget* p3 = Page(pSheet, 2);
            Type(Child<QLineEdit>(p3, "edit1224"), QStringLiteral("-1"));
            QCOMPARE(view.Params()[nPen].fRepair, 0.0f);  // stored when the edit is left
        }, &strTitle));
        QCOMPARE(strTitle, QString::fromStdString(IText(0, 0)));
        const ParamRecord& r = doc.m_pParams[nPen];
        QCOMPARE(r.fOutlineSpeed, 7.5f);
        QCOMPARE(int(r.nPrecision), 2000);
        QCOMPARE(r.fRepair, -0.6f);
        QVERIFY(r.nMethod == 6 || r.nMethod == 12);
        QCOMPARE(view.PenColors()[0].strName, std::string("Outline cut"));

        // Cancel: the document keeps its records, the view its table.
        const auto before = Copy(doc.m_pParams.get());
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, false, [&](QWidget* pSheet) {
            Type(Child<QLineEdit>(Page(pSheet, 0), "edit1120"), QStringLiteral("other"));
            Type(Child<QLineEdit>(Page(pSheet, 1), "edit1163"), QStringLiteral("1"));
        }));
        QVERIFY(Same(doc.m_pParams.get(), before.get()));
        QCOMPARE(view.Params()[nPen].fOutlineSpeed, 7.5f);
        QCOMPARE(view.PenColors()[0].strName, std::string("Outline cut"));

        // Close and reopen: the parameter store brings them back; the CLI shows them.
        pChild->close();
        CChildFrame* pAgain = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pAgain);
        QCOMPARE(pAgain->Doc().m_pParams[nPen].fOutlineSpeed, 7.5f);
        QCOMPARE(pAgain->View()->Model().Params()[nPen].fOutlineSpeed, 7.5f);
        const QJsonObject cli = CliParams(s->dir.Path(), kPlot, nPen);
        QCOMPARE(cli.value(QStringLiteral("outlineSpeed")).toDouble(), 7.5);
        QCOMPARE(cli.value(QStringLiteral("precision")).toInt(), 2000);
    }

    void penSheetKeepsTheChosenPenAcrossPages() {
        // Pen 2 chosen on page 2 is the pen of page 3 and of page 1, whose fields show
        // its own name and order: what is typed there is pen 2's.
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        CViewModel& view = pChild->View()->Model();
        QCOMPARE(static_cast<int>(view.PenColors().size()), 2);
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, true, [&](QWidget* pSheet) {
            QWidget* p2 = Page(pSheet, 1);
            Choose(Child<QComboBox>(p2, "combo1036"), 1);
            QWidget* p3 = Page(pSheet, 2);
            QCOMPARE(Child<QComboBox>(p3, "combo1036")->currentIndex(), 1);
            QWidget* p1 = Page(pSheet, 0);
            auto* pList = Child<QTreeWidget>(p1, "list1117");
            QVERIFY(pList != nullptr && pList->currentItem() != nullptr);
            QCOMPARE(pList->indexOfTopLevelItem(pList->currentItem()), 1);
            QCOMPARE(Child<QLineEdit>(p1, "edit1120")->text(), QString::fromStdString(view.PenColors()[1].strName));
            QCOMPARE(Child<QLineEdit>(p1, "edit1144")->text(), QString::number(view.PenColors()[1].nOrder));
            Type(Child<QLineEdit>(p1, "edit1120"), QStringLiteral("Second"));
        }));
        QCOMPARE(view.PenColors()[1].strName, std::string("Second"));
        QVERIFY(view.PenColors()[0].strName != "Second");
    }

    void speedsShowMillimetresPerSecondBesideThem() {
        auto echo = [](QWidget* pPage, const char* pszEdit) {
            auto* pLabel = pPage->findChild<QLabel*>(QLatin1String(pszEdit) + QStringLiteral("MmPerS"));
            return pLabel != nullptr ? pLabel->text() : QStringLiteral("(none)");
        };
        auto mmps = [](const char* pszValue) {
            return QString::fromStdString(IText(kWelcomeSegment, kTextSpeedMmPerS)).arg(QLatin1String(pszValue));
        };
        auto s = Start();
        QVERIFY(s);
        // The pen sheet: both speeds, as typed and as shown when the sheet opens again.
        CChildFrame* pPlot = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pPlot);
        QVERIFY(RunSheet(s->Frame(), pPlot, ID_WHOLE_SETTINGS, true, [&](QWidget* pSheet) {
            QWidget* p2 = Page(pSheet, 1);
            Type(Child<QLineEdit>(p2, "edit1163"), QStringLiteral("1,5"));  // the field reads 1
            QCOMPARE(echo(p2, "edit1163"), mmps("16.7"));
            Type(Child<QLineEdit>(p2, "edit1163"), QStringLiteral("0.6"));
            QCOMPARE(echo(p2, "edit1163"), mmps("10.0"));
            auto* pCarve = Child<QLineEdit>(p2, "edit1128");
            QCOMPARE(echo(p2, "edit1128"),
                     mmps(QString::number(pCarve->text().toDouble() * 100.0 / 6.0, 'f', 1).toLatin1().constData()));
            QCOMPARE(p2->findChild<QLabel*>(QStringLiteral("edit1128MmPerS"))->isEnabled(), pCarve->isEnabled());
        }));
        QVERIFY(RunSheet(s->Frame(), pPlot, ID_WHOLE_SETTINGS, false, [&](QWidget* pSheet) {
            QWidget* p2 = Page(pSheet, 1);
            QCOMPARE(Child<QLineEdit>(p2, "edit1163")->text(), QStringLiteral("0.600"));
            QCOMPARE(echo(p2, "edit1163"), mmps("10.0"));
        }));
        // The picture's whole settings and group settings: the echo greys with its edit.
        CChildFrame* pPicture = s->app->OpenDocumentFile(kPicture);
        QVERIFY(pPicture);
        pPicture->Doc().m_arrGroupRects = {CDRect(2, 2, 6, 6)};
        for (int nId : {ID_WHOLE_SETTINGS, ID_GROUP_SETTINGS}) {
            QVERIFY(RunSheet(s->Frame(), pPicture, nId, false, [&](QWidget* pSheet) {
                QWidget* pPage = Page(pSheet, nId == ID_WHOLE_SETTINGS ? 1 : 2);
                auto* pEdit = Child<QLineEdit>(pPage, "edit1022");
                auto* pLabel = pPage->findChild<QLabel*>(QStringLiteral("edit1022MmPerS"));
                QVERIFY(pLabel != nullptr);
                if (nId == ID_GROUP_SETTINGS) {
                    // Block 1 into group 1, then group 1's speed.
                    QWidget* p1 = Page(pSheet, 0);
                    Choose(Child<QComboBox>(p1, "combo1036"), 1);
                    Choose(Child<QComboBox>(p1, "combo1095"), 1);
                    pPage = Page(pSheet, 2);
                    Choose(Child<QComboBox>(pPage, "combo1036"), 1);
                }
                Child<QRadioButton>(pPage, "radio1023")->click();
                QVERIFY(pEdit->isEnabled() && pLabel->isEnabled());
                Type(pEdit, QStringLiteral("12.5"));
                QCOMPARE(pLabel->text(), mmps("208.3"));
                Child<QRadioButton>(pPage, "radio1014")->click();
                QCOMPARE(pLabel->isEnabled(), pEdit->isEnabled());
            }));
        }
    }

    void pageOneColourGoesThroughTheColourChoice() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPlot);
        QVERIFY(pChild);
        CViewModel& view = pChild->View()->Model();
        CPltSheet& sheet = pChild->View()->PltSheet();
        sheet.Page1()->m_fnChooseColor = [](uint32_t& cr) {
            cr = MakeColor(1, 2, 3);
            return true;
        };
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, true, [&](QWidget* pSheet) {
            QWidget* p1 = Page(pSheet, 0);
            Child<QAbstractButton>(p1, "button1119")->click();
            auto* pList = Child<QTreeWidget>(p1, "list1117");
            QCOMPARE(pList->topLevelItem(0)->text(2), QStringLiteral("RGB(1,2,3)"));
        }));
        QCOMPARE(view.PenColors()[0].crColor, MakeColor(1, 2, 3));
    }

    void wholeSheetOfAPictureCommitsRecord0AndSavesIt() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPicture);
        QVERIFY(pChild);
        CCorvexaDoc& doc = pChild->Doc();
        QString strTitle;
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, true, [&](QWidget* pSheet) {
            CheckNamed(pSheet);
            QWidget* p1 = Page(pSheet, 0);
            Child<QRadioButton>(p1, "radio1092")->click();  // MaleCarve
            auto* pMale = Child<QComboBox>(p1, "combo1013");
            QVERIFY(pMale->isEnabled());
            Choose(pMale, pMale->findText(QString::fromStdString(IText(4, 3))));
            Type(Child<QLineEdit>(p1, "edit1010"), QStringLiteral("0"));
            QWidget* p2 = Page(pSheet, 1);
            Child<QRadioButton>(p2, "radio1023")->click();
            Type(Child<QLineEdit>(p2, "edit1022"), QStringLiteral("12.5"));
            Child<QRadioButton>(p2, "radio1003")->click();
            Type(Child<QLineEdit>(p2, "edit1016"), QStringLiteral("1.25"));
            Type(Child<QLineEdit>(p2, "edit1021"), QStringLiteral("7.5"));
            QWidget* p3 = Page(pSheet, 2);
            QVERIFY(Child<QLineEdit>(p3, "edit1177")->text().endsWith(QLatin1Char(')')));
        }, &strTitle));
        QCOMPARE(strTitle, QString::fromStdString(IText(1, 0)));
        const ParamRecord& r0 = doc.m_pParams[0];
        QCOMPARE(int(r0.nMethod), 4);
        QCOMPARE(int(r0.nSweep), 3);
        QCOMPARE(int(r0.nPrecision), 1);
        QCOMPARE(r0.fSpeed, 12.5f);
        QCOMPARE(int(r0.nDepthMost), 125);
        QCOMPARE(r0.fIncline, 4.0f);
        QCOMPARE(int(r0.nBlockCount), 1);

        const auto before = Copy(doc.m_pParams.get());
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, false, [&](QWidget* pSheet) {
            Type(Child<QLineEdit>(Page(pSheet, 0), "edit1010"), QStringLiteral("600"));
        }));
        QVERIFY(Same(doc.m_pParams.get(), before.get()));

        s->prompts.m_strPath = s->dir.File("picture.carve");
        pChild->mdiArea()->setActiveSubWindow(pChild);
        s->Frame()->OnCommand(ID_FILE_SAVE);
        QVERIFY2(QFile::exists(QString::fromStdString(s->prompts.m_strPath)), s->prompts.m_strLastMessage.c_str());
        CChildFrame* pAgain = s->app->OpenDocumentFile(QString::fromStdString(s->prompts.m_strPath));
        QVERIFY2(pAgain, s->prompts.m_strLastMessage.c_str());
        QCOMPARE(pAgain->Doc().m_pParams[0].fSpeed, 12.5f);
        QCOMPARE(int(pAgain->Doc().m_pParams[0].nMethod), 4);
    }

    void groupSheetAssignsBlocksAndSetsTheGroup() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPicture);
        QVERIFY(pChild);
        CCorvexaDoc& doc = pChild->Doc();
        CViewModel& view = pChild->View()->Model();
        doc.m_arrGroupRects = {CDRect(2, 2, 6, 6), CDRect(4, 1, 8, 5)};
        bool bEnabled = false, bChecked = false;
        QVERIFY(pChild->View()->UpdateCommand(ID_GROUP_SETTINGS, bEnabled, bChecked));
        QVERIFY(bEnabled);

        QString strTitle;
        QVERIFY(RunSheet(s->Frame(), pChild, ID_GROUP_SETTINGS, true, [&](QWidget* pSheet) {
            CheckNamed(pSheet);
            QWidget* p1 = Page(pSheet, 0);
            auto* pBlock = Child<QComboBox>(p1, "combo1036");
            QCOMPARE(pBlock->count(), 3);
            Choose(pBlock, 2);  // block 2
            Choose(Child<QComboBox>(p1, "combo1095"), 1);  // group 1
            QWidget* p3 = Page(pSheet, 2);
            auto* pGroups = Child<QComboBox>(p3, "combo1036");
            QCOMPARE(pGroups->count(), 2);
            Choose(pGroups, 1);
            Child<QRadioButton>(p3, "radio1023")->click();
            Type(Child<QLineEdit>(p3, "edit1022"), QStringLiteral("12.5"));
            Child<QRadioButton>(p3, "radio1096")->click();
            Type(Child<QLineEdit>(p3, "edit1016"), QStringLiteral("150"));
            QWidget* p2 = Page(pSheet, 1);
            Choose(Child<QComboBox>(p2, "combo1036"), 1);
            Child<QRadioButton>(p2, "radio1000")->click();  // Outline
        }, &strTitle));
        QCOMPARE(strTitle, QString::fromStdString(IText(2, 0)));
        QCOMPARE(doc.m_pParams[1].fSpeed, 12.5f);
        QCOMPARE(int(doc.m_pParams[1].nDepthMost), 10000);
        QCOMPARE(int(doc.m_pParams[1].nMethod), 1);
        QCOMPARE(int(doc.m_pParams[1].nBlockCount), 1);
        QCOMPARE(view.Pairs().size(), size_t{1});
        QCOMPARE(view.Pairs()[0].nBlock, 2);
        QVERIFY(view.GroupList().empty());

        const auto before = Copy(doc.m_pParams.get());
        QVERIFY(RunSheet(s->Frame(), pChild, ID_GROUP_SETTINGS, false, [&](QWidget* pSheet) {
            QWidget* p1 = Page(pSheet, 0);
            Choose(Child<QComboBox>(p1, "combo1036"), 1);
            Choose(Child<QComboBox>(p1, "combo1095"), 2);
            QWidget* p3 = Page(pSheet, 2);
            Choose(Child<QComboBox>(p3, "combo1036"), 1);
            Type(Child<QLineEdit>(p3, "edit1021"), QStringLiteral("2"));
        }));
        QVERIFY(Same(doc.m_pParams.get(), before.get()));
        QVERIFY(Same(view.Params(), before.get()) || view.Params()[2].fIncline == 0.0f);
        QCOMPARE(view.Pairs().size(), size_t{1});

        s->prompts.m_strPath = s->dir.File("groups.carve");
        pChild->mdiArea()->setActiveSubWindow(pChild);
        s->Frame()->OnCommand(ID_FILE_SAVE);
        QVERIFY2(QFile::exists(QString::fromStdString(s->prompts.m_strPath)), s->prompts.m_strLastMessage.c_str());
        CChildFrame* pAgain = s->app->OpenDocumentFile(QString::fromStdString(s->prompts.m_strPath));
        QVERIFY2(pAgain, s->prompts.m_strLastMessage.c_str());
        QCOMPARE(pAgain->Doc().m_pParams[1].fSpeed, 12.5f);
        QCOMPARE(pAgain->View()->Model().Pairs().size(), size_t{1});
        const QJsonObject cli = CliParams(s->dir.Path(), QString::fromStdString(s->prompts.m_strPath), 1);
        QCOMPARE(cli.value(QStringLiteral("speed")).toDouble(), 12.5);
    }

    void importSettingsEditPlotPensOfAPicture() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPicture);
        QVERIFY(pChild);
        CViewModel& view = pChild->View()->Model();
        bool bEnabled = true, bChecked = false;
        pChild->View()->UpdateCommand(ID_IMPORT_SETTINGS, bEnabled, bChecked);
        QVERIFY(!bEnabled);
        view.PenColors().push_back(PenColor{MakeColor(0, 0, 255), 257, 1, "NoNaming"});
        view.Params()[257].nMethod = 9;
        QVERIFY(RunSheet(s->Frame(), pChild, ID_IMPORT_SETTINGS, true, [&](QWidget* pSheet) {
            QWidget* p2 = Page(pSheet, 1);
            Type(Child<QLineEdit>(p2, "edit1128"), QStringLiteral("3.25"));
        }));
        QCOMPARE(pChild->Doc().m_pParams[257].fCarveSpeed, 3.25f);
    }
};

QTEST_MAIN(SheetsTest)
#include "sheets_test.moc"
