// The image page of the general and group settings, opened from the view's commands
// on a real photo, run offscreen: what is chosen reaches the document on OK (and the
// view's processed picture), Cancel leaves it, refused texts are said and not stored,
// and the fields go with the project.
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
#include "engine/text/interface_text.h"
#include "support/sheet_driver.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/params/image_page.h"
#include "ui/view/corvexa_view.h"

namespace {

const QString kPhoto = QStringLiteral(CORVEXA_FIXTURES "/bmp/photo.png");

using Started = StartedWith<SavePathPrompts>;
std::unique_ptr<Started> Start() { return StartWith<SavePathPrompts>(); }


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

}  // namespace

class ImagePageTest : public QObject {
    Q_OBJECT

private slots:
    void wholeSheetImagePageReachesTheDocumentAndTheView() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPhoto);
        QVERIFY(pChild);
        CCorvexaDoc& doc = pChild->Doc();
        QVERIFY(doc.m_pGrey);
        QVERIFY(doc.m_arrShown.empty());
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, true, [&](QWidget* pSheet) {
            CheckNamed(pSheet);
            Child<QRadioButton>(Page(pSheet, 0), "radio1091")->click();  // the dark areas burned
            QWidget* pImage = Page(pSheet, 3);
            auto* pMode = Child<QComboBox>(pImage, "comboImageMode");
            QCOMPARE(pMode->count(), 10);
            Choose(pMode, 3);  // Floyd-Steinberg
            QVERIFY(!Child<QLineEdit>(pImage, "editThreshold")->isEnabled());
            QVERIFY(!Child<QLineEdit>(pImage, "editHalftoneCells")->isEnabled());
            Type(Child<QLineEdit>(pImage, "editLineInterval"), QStringLiteral("0.2"));
            Type(Child<QLineEdit>(pImage, "editOverscan"), QStringLiteral("2"));
            Type(Child<QLineEdit>(pImage, "editGamma"), QStringLiteral("0"));  // refused: said, not stored
            QVERIFY(!Child<QLabel>(pImage, "labelImageProblem")->text().isEmpty());
            Type(Child<QLineEdit>(pImage, "editGamma"), QStringLiteral("1.5"));
            QVERIFY(Child<QLabel>(pImage, "labelImageProblem")->text().isEmpty());
            QVERIFY(Child<QLabel>(pImage, "labelImageGrid")->text().contains(QStringLiteral("30")));
            static_cast<CImagePage*>(pImage)->UpdatePreview();
            QVERIFY(!Child<QLabel>(pImage, "labelProcessed")->pixmap().isNull());
            QVERIFY(!Child<QLabel>(pImage, "labelOriginal")->pixmap().isNull());
        }));
        const ImageFields& f = doc.m_arrExtras[0].image;
        QVERIFY(f.mode && *f.mode == ImageMode::kFloyd);
        QCOMPARE(f.lineInterval.value_or(0), 0.2);
        QCOMPARE(f.overscan.value_or(0), 2.0);
        QCOMPARE(f.gamma.value_or(0), 1.5);
        QCOMPARE(doc.m_nShownWidth, 30);  // the view shows the dots at the line interval
        QVERIFY(!doc.m_arrShown.empty());

        // Cancel changes nothing.
        const ImageFields before = f;
        QVERIFY(RunSheet(s->Frame(), pChild, ID_WHOLE_SETTINGS, false, [&](QWidget* pSheet) {
            QWidget* pImage = Page(pSheet, 3);
            Choose(Child<QComboBox>(pImage, "comboImageMode"), 2);
            Type(Child<QLineEdit>(pImage, "editOverscan"), QStringLiteral("5"));
        }));
        QVERIFY(doc.m_arrExtras[0].image == before);

        // The fields go with the project.
        s->prompts.m_strPath = s->dir.File("photo.carve");
        pChild->mdiArea()->setActiveSubWindow(pChild);
        s->Frame()->OnCommand(ID_FILE_SAVE);
        QVERIFY2(QFile::exists(QString::fromStdString(s->prompts.m_strPath)), s->prompts.m_strLastMessage.c_str());
        CChildFrame* pAgain = s->app->OpenDocumentFile(QString::fromStdString(s->prompts.m_strPath));
        QVERIFY2(pAgain, s->prompts.m_strLastMessage.c_str());
        QVERIFY(pAgain->Doc().m_arrExtras[0].image == before);
    }

    void outputRefusesSettingsThatCannotBeWorked() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPhoto);
        QVERIFY(pChild);
        CCorvexaDoc& doc = pChild->Doc();
        doc.m_pParams[0].nMethod = 5;
        doc.m_arrExtras[0].image.mode = ImageMode::kFloyd;
        doc.m_arrExtras[0].image.width = 9000.0;
        doc.m_arrExtras[0].image.lineInterval = 0.001;  // far beyond 2^31 pixels
        s->prompts.m_strLastMessage.clear();
        QVERIFY(RunSheet(s->Frame(), pChild, ID_CARVE_OUT, false, [&](QWidget* pDlg) {
            Child<QAbstractButton>(pDlg, "button1059")->click();  // Process
        }));
        QVERIFY2(!s->prompts.m_strLastMessage.empty(), "a sentence");
        QVERIFY(doc.m_pPenList == nullptr);
    }

    void groupSheetImagePageSetsAGroupsMode() {
        auto s = Start();
        QVERIFY(s);
        CChildFrame* pChild = s->app->OpenDocumentFile(kPhoto);
        QVERIFY(pChild);
        CCorvexaDoc& doc = pChild->Doc();
        doc.m_arrGroupRects = {CDRect(2, 2, 20, 20), CDRect(30, 5, 50, 30)};  // groups 0..2 to choose from
        QVERIFY(RunSheet(s->Frame(), pChild, ID_GROUP_SETTINGS, true, [&](QWidget* pSheet) {
            CheckNamed(pSheet);
            QWidget* p1 = Page(pSheet, 0);
            Choose(Child<QComboBox>(p1, "combo1036"), 1);  // block 1
            Choose(Child<QComboBox>(p1, "combo1095"), 2);  // into group 2
            QWidget* pImage = Page(pSheet, 3);
            Choose(Child<QComboBox>(pImage, "comboImageGroup"), 1);  // group 2
            Choose(Child<QComboBox>(pImage, "comboImageMode"), 4);   // Jarvis
            QVERIFY(!Child<QLineEdit>(pImage, "editImageWidth")->isEnabled());
            Type(Child<QLineEdit>(pImage, "editScanOffset"), QStringLiteral("0.1"));
        }));
        QCOMPARE(int(doc.m_pParams[2].nBlockCount), 1);
        QVERIFY(!doc.m_arrExtras[1].image.AnySet());
        QVERIFY(doc.m_arrExtras[2].image.mode && *doc.m_arrExtras[2].image.mode == ImageMode::kJarvis);
        QCOMPARE(doc.m_arrExtras[2].image.scanOffset.value_or(0), 0.1);
    }
};

QTEST_MAIN(ImagePageTest)
#include "image_page_test.moc"
