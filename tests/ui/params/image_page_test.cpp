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

// Answers the save dialog with a fixed path.
class TestPrompts : public QuietPrompts {
public:
    bool AskSavePath(const std::string&, std::string& strPath, int& nFilterIndex) override {
        strPath = m_strPath;
        nFilterIndex = 0;
        return true;
    }
    std::string m_strPath;
};

struct Started {
    TempDir dir;
    TempDir profile;
    TestPrompts prompts;
    std::unique_ptr<CCorvexaApp> app;
    CMainFrame* Frame() const { return app->MainFrame(); }
};

std::unique_ptr<Started> Start() {
    auto s = std::make_unique<Started>();
    s->app = StartApp(s->dir.Path(), s->profile.Path(), &s->prompts);
    if (!s->app) return nullptr;
    return s;
}

// The page nPage of the modal sheet, made current as a click on its tab would.
QWidget* Page(QWidget* pSheet, int nPage) {
    auto* pTabs = pSheet->findChild<QTabWidget*>(QStringLiteral("tabs"));
    pTabs->setCurrentIndex(nPage);
    return pTabs->widget(nPage);
}

template <typename T>
T* Child(QWidget* pParent, const char* pszName) {
    T* p = pParent->findChild<T*>(QLatin1String(pszName));
    if (p == nullptr) qWarning("no control %s", pszName);
    return p;
}

// Replaces the text of an edit as typing would.
void Type(QLineEdit* pEdit, const QString& strText) {
    pEdit->setFocus();
    pEdit->selectAll();
    QTest::keyClicks(pEdit, strText);
}

// Chooses entry nEntry of a closed drop-down list with the keyboard.
void Choose(QComboBox* pCombo, int nEntry) {
    pCombo->setFocus();
    QTest::keyClick(pCombo, Qt::Key_Home);
    for (int i = 0; i < nEntry; ++i) QTest::keyClick(pCombo, Qt::Key_Down);
}

// Runs command nId of the frame on pChild's view; fn acts on the modal sheet, then presses OK (bOk) or Cancel.
// False when no sheet opened. The sheet is looked for until it is modal: showing a
// window may run queued timers before the dialog becomes the modal one.
bool RunSheet(CMainFrame* pFrame, CChildFrame* pChild, int nId, bool bOk, std::function<void(QWidget*)> fn, QString* pTitle = nullptr) {
    bool bShown = false;
    int nTries = 0;
    std::function<void()> look = [&] {
        QWidget* pSheet = QApplication::activeModalWidget();
        if (pSheet == nullptr) {
            if (++nTries < 500) QTimer::singleShot(10, look);
            return;
        }
        bShown = true;
        if (pTitle != nullptr) *pTitle = pSheet->windowTitle();
        fn(pSheet);
        Child<QAbstractButton>(pSheet, bOk ? "buttonOk" : "buttonCancel")->click();
    };
    QTimer::singleShot(0, look);
    // The document's window is the active one, as after a click on it (the start-up
    // document is there too).
    pChild->mdiArea()->setActiveSubWindow(pChild);
    if (pFrame->ActiveChild() != pChild) return false;
    pFrame->OnCommand(nId);
    // A command that opened nothing leaves the lookup waiting: let it give up.
    // The wait's own result says no more than bShown does.
    static_cast<void>(QTest::qWaitFor([&] { return bShown || nTries >= 500; }, 20000));
    return bShown;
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
