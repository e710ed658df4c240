// The program's start-up, its frames, menus and bars, run offscreen.
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "engine/document/corvexa_doc.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_window.h"
#include "engine/version.h"
#include "support/locale_env.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/about_dlg.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/view/corvexa_view.h"

// Fixed answers, with the save dialog answered by a chosen path.
class TestPrompts : public QuietPrompts {
public:
    bool AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) override {
        m_strFilterSeen = strFilter;
        if (m_strSavePath.empty()) return false;
        strPath = m_strSavePath;
        nFilterIndex = 0;
        return true;
    }
    std::string m_strSavePath;   // "" cancels
    std::string m_strFilterSeen;
};

class StartupTest : public QObject {
    Q_OBJECT

    // One started program in a fresh data directory and a fresh profile.
    struct Started {
        TempDir dir;
        TempDir profile;
        TestPrompts prompts;
        std::unique_ptr<CCorvexaApp> app;
    };

    // Files written into the data directory before start-up, then the program started.
    static std::unique_ptr<Started> Start(const QStringList& args = {},
                                          const std::vector<std::pair<const char*, std::string>>& files = {}) {
        auto s = std::make_unique<Started>();
        for (const auto& [name, bytes] : files) s->dir.Write(name, bytes);
        s->app = StartApp(s->dir.Path(), s->profile.Path(), &s->prompts, args);
        if (!s->app) return nullptr;
        return s;
    }

    static int WindowCount(const Started& s) { return static_cast<int>(s.app->MainFrame()->MdiArea()->subWindowList().size()); }

    // A language file whose File popup title is strTitle.
    static std::string LanguageFileWithFileTitle(const char* pszTitle) {
        CInterfaceText texts;
        texts.FillBuiltInTexts();
        texts.SetText(22, 0, pszTitle);
        return texts.FormatLanguageFile();
    }

private slots:
    void startsWithOneEmptyMaximizedDocument() {
        auto s = Start();
        QVERIFY(s);
        CMainFrame* pFrame = s->app->MainFrame();
        QCOMPARE(WindowCount(*s), 1);
        QVERIFY(pFrame->isMaximized() || pFrame->windowState().testFlag(Qt::WindowMaximized));
        CChildFrame* pChild = pFrame->Children().front();
        QCOMPARE(pChild->Doc().m_nDocKind, DocKind::None);
        QCOMPARE(pChild->DocTitle(), QString::fromStdString(IText(14, 26) + "1"));
        QTRY_VERIFY_WITH_TIMEOUT(pChild->isMaximized(), 2000);
        QCOMPARE(pFrame->windowTitle(), QString::fromStdString(IText(22, 27) + " - [" + IText(14, 26) + "1]"));
        // The four language files were made beside the settings files, the three
        // translated ones from the translations shipped with the program.
        for (const char* name : {"che1.txt", "che2.txt", "jan.txt", "eng.txt", "InterfaceMsg", "RegMsg"})
            QVERIFY2(!s->dir.Read(name).empty(), name);
        for (const char* name : {"che2.txt", "jan.txt", "eng.txt"}) QVERIFY2(s->dir.Read(name) != s->dir.Read("che1.txt"), name);
        QVERIFY(s->dir.Read("eng.txt").find("No0;[&File];") != std::string::npos);
    }

    void barsAreDockedAndComplete() {
        auto s = Start();
        CMainFrame* pFrame = s->app->MainFrame();
        QCOMPARE(pFrame->toolBarArea(pFrame->MainToolBar()), Qt::TopToolBarArea);
        QCOMPARE(pFrame->toolBarArea(pFrame->ToolsToolBar()), Qt::LeftToolBarArea);
        QList<int> tools;
        for (QAction* a : pFrame->ToolsToolBar()->actions()) tools << a->data().toInt();
        QCOMPARE(tools, (QList<int>{32775, 32777, 32778, 32780, 32779, 32795, 32800}));
        int nButtons = 0, nSeparators = 0;
        for (QAction* a : pFrame->MainToolBar()->actions()) {
            if (a->isSeparator()) {
                ++nSeparators;
                continue;
            }
            ++nButtons;
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
            QVERIFY2(!a->toolTip().isEmpty(), qPrintable(a->objectName()));
        }
        QCOMPARE(nButtons, 15);
        QVERIFY(pFrame->Action(ID_ZOOM_IN)->toolTip().endsWith(QStringLiteral(" (Shift+F)")));
        QCOMPARE(nSeparators, 7);
        QCOMPARE(pFrame->statusBar()->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^LockPane"))).size(), 3);
    }

    void menusSpeakTheSelectedLanguage_data() {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("locale");
        QTest::newRow("index 2 eng") << QByteArray("\x02\0\0\0", 4) << QStringLiteral("ENG-FILE") << "zh_CN.UTF-8";
        QTest::newRow("index 7 che1") << QByteArray("\x07\0\0\0", 4) << QStringLiteral("CHE1-FILE") << "de_DE.UTF-8";
        QTest::newRow("index 0 on a Japanese desktop") << QByteArray("\0\0\0\0", 4) << QStringLiteral("CHE1-FILE")
                                                       << "ja_JP.UTF-8";
        QTest::newRow("no index, zh_CN: che1") << QByteArray() << QStringLiteral("CHE1-FILE") << "zh_CN.UTF-8";
        QTest::newRow("no index, de_DE: eng") << QByteArray() << QStringLiteral("ENG-FILE") << "de_DE.UTF-8";
    }
    void menusSpeakTheSelectedLanguage() {
        QFETCH(QByteArray, index);
        QFETCH(QString, title);
        QFETCH(QString, locale);
        const ScopedSystemLocale systemLocale(locale.toUtf8().constData());
        std::vector<std::pair<const char*, std::string>> files = {
            {"che1.txt", LanguageFileWithFileTitle("CHE1-FILE")},
            {"eng.txt", LanguageFileWithFileTitle("ENG-FILE")},
        };
        if (!index.isEmpty()) files.push_back({"language", index.toStdString()});
        auto s = Start({}, files);
        CMainFrame* pFrame = s->app->MainFrame();
        const QList<QAction*> bar = pFrame->menuBar()->actions();
        QCOMPARE(bar.size(), 6);
        QCOMPARE(bar[0]->text(), title);
        QCOMPARE(bar[3]->text(), QString::fromStdString(IText(18, 0)));
        QCOMPARE(pFrame->Action(ID_FILE_OPEN)->text(), QString::fromStdString(IText(22, 2)));
        QCOMPARE(pFrame->Action(ID_IMPORT_PLOT)->text(), QString::fromStdString(IText(22, 6)));
        QCOMPARE(pFrame->Action(ID_MACHINE_OPERATION)->text(), QString::fromStdString(IText(20, 0)));
        // The frame's own menu is rewritten too.
        QCOMPARE(pFrame->FramePopups()[0]->title(), title);
    }

    void newMakesAnEmptyDocument() {
        // File > New, its button and Ctrl+N each make one more empty document, as at start-up.
        auto s = Start();
        CMainFrame* pFrame = s->app->MainFrame();
        pFrame->activateWindow();
        QCOMPARE(WindowCount(*s), 1);
        pFrame->Action(ID_FILE_NEW)->trigger();
        QCOMPARE(WindowCount(*s), 2);
        QTest::keyClick(pFrame->Children().front()->View(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(WindowCount(*s), 3);
        QVERIFY(pFrame->OnAccelerator(QKeyCombination(Qt::ControlModifier, Qt::Key_N)));
        QCOMPARE(WindowCount(*s), 4);
        QVERIFY(pFrame->Action(ID_FILE_NEW)->isEnabled());
        for (CChildFrame* pChild : pFrame->Children()) QCOMPARE(pChild->Doc().m_nDocKind, DocKind::None);
        QCOMPARE(pFrame->ActiveChild()->DocTitle(), QString::fromStdString(IText(14, 26) + "4"));
    }

    void acceleratorsReachTheView() {
        auto s = Start();
        CMainFrame* pFrame = s->app->MainFrame();
        QWidget* pView = pFrame->Children().front()->View();
        QTest::keyClick(pView, Qt::Key_F, Qt::ShiftModifier);
        QVERIFY(pFrame->Action(ID_ZOOM_IN)->isChecked());
        QTest::keyClick(pView, Qt::Key_C, Qt::AltModifier);
        QVERIFY(pFrame->Action(ID_ARROW_POINTER)->isChecked());
        // Commands without a handler stay disabled; printing is there with a document.
        QVERIFY(!pFrame->Action(ID_EDIT_COPY)->isEnabled());
        QVERIFY(pFrame->Action(ID_MENU_PRINT)->isEnabled());
        QVERIFY(pFrame->Action(ID_MENU_PRINT_PREVIEW)->isEnabled());
    }

    void editionText_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << QByteArray() << QString::fromLatin1(kDefaultEdition);
        QTest::newRow("short") << QByteArray("Workshop edition") << QStringLiteral("Workshop edition");
        QTest::newRow("1000 bytes") << QByteArray(1000, 'e') << QString(255, QLatin1Char('e'));
        // 254 ASCII bytes and a two-byte character: the split character goes.
        QTest::newRow("split character") << QByteArray(254, 'a') + QByteArray("\xC3\xA9") << QString(254, QLatin1Char('a'));
    }
    void editionText() {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        std::vector<std::pair<const char*, std::string>> files;
        if (!file.isEmpty()) files.push_back({"edition", file.toStdString()});
        auto s = Start({}, files);
        CAboutDlg dlg(s->app->MainFrame());
        QLabel* pEdition = dlg.EditionControl();
        QCOMPARE(pEdition->property("controlId").toInt(), 1282);
        QCOMPARE(pEdition->text(), expected);
        dlg.show();
        QVERIFY(!pEdition->isVisible());
    }

    void badCommandLineFilesLeaveTheProgramRunning() {
        TempDir files;
        const std::string strGarbage = files.Write("garbage.plt", std::string(64, '\x01'));
        auto s = Start({QString::fromStdString(files.File("missing.plt"))});
        QVERIFY(s);
        QCOMPARE(WindowCount(*s), 0);
        QCOMPARE(s->prompts.m_strLastMessage, IText(3, 0));
        QCOMPARE(s->prompts.m_strLastFile, std::string("missing.plt"));
        QCOMPARE(s->prompts.m_strLastReason, std::string());  // the message says it already
        QVERIFY(s->app->MainFrame()->isVisible());
        s->prompts.m_strLastMessage.clear();
        s->app->OpenDocumentFile(QString::fromStdString(strGarbage));
        QVERIFY(!s->prompts.m_strLastMessage.empty());
        QCOMPARE(WindowCount(*s), 0);
    }

    void droppedFolderShowsTheMessage() {
        auto s = Start();
        TempDir folder;
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.Path()))});
        CMainFrame* pFrame = s->app->MainFrame();
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pFrame, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pFrame, &drop);
        QCOMPARE(s->prompts.m_strLastMessage, IText(3, 0));
        QCOMPARE(s->prompts.m_strLastReason, IText(kWindowSegment, kTextReasonFolder));
        QCOMPARE(WindowCount(*s), 1);
    }

    void recentFilesKeepFourMostRecentFirst() {
        auto s = Start();
        for (const char* p : {"/a.plt", "/b.plt", "/c.plt", "/d.plt", "/e.plt", "/c.plt"})
            s->app->AddToRecentFileList(QString::fromLatin1(p));
        const QStringList expected = {"/c.plt", "/e.plt", "/d.plt", "/b.plt"};
        QCOMPARE(s->app->RecentFiles(), expected);
        s->app->ExitInstance();
        QSettings profile(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KESTRAN LASER"), QStringLiteral("Corvexa"));
        QCOMPARE(profile.value(QStringLiteral("Recent File List/File1")).toString(), QStringLiteral("/c.plt"));
        CCorvexaApp again(&s->prompts);
        QVERIFY(again.InitInstance({}));
        QCOMPARE(again.RecentFiles(), expected);
    }

    void openFilterListsEveryKind() {
        const QString strFilter = CCorvexaApp::OpenFilter();
        for (const char* p : {"*.bmp", "*.plt", "*.dxf", "*.svg", "*.svgz", "*.dsb", "*.jpg", "*.gif", "*.carve", "*.dst", "*.pcx", "*.tif"})
            QVERIFY2(strFilter.contains(QLatin1String(p)), p);
        QVERIFY(strFilter.startsWith(QString::fromStdString(IText(19, 0))));
    }

    void commandLinePlotOpensAndSaves() {
        TempDir files;
        const std::string strPlt = files.Write("square.plt", "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;SP0;");
        auto s = Start({QString::fromStdString(strPlt)});
        CMainFrame* pFrame = s->app->MainFrame();
        QCOMPARE(WindowCount(*s), 1);
        CChildFrame* pChild = pFrame->Children().front();
        QCOMPARE(pChild->Doc().m_nDocKind, DocKind::Vector);
        QCOMPARE(pChild->DocTitle(), QStringLiteral("square.plt"));
        QVERIFY(pChild->View()->Model().PenList() != nullptr);
        QCOMPARE(s->app->RecentFiles().size(), 1);
        pFrame->UpdateCommandUI();
        QVERIFY(pFrame->Action(ID_FILE_SAVE)->isEnabled());
        s->prompts.m_strSavePath = files.File("copy.carve");
        pFrame->Action(ID_FILE_SAVE)->trigger();
        QVERIFY(s->prompts.m_strFilterSeen.find("CARVE") != std::string::npos);
        QVERIFY(files.Read("copy.carve").rfind("IN;", 0) == 0);
        // The document is now the saved file: opening that again shows its window
        // instead of a second one.
        QCOMPARE(pChild->DocTitle(), QStringLiteral("copy.carve"));
        s->app->OpenDocumentFile(QString::fromStdString(files.File("copy.carve")));
        QCOMPARE(WindowCount(*s), 1);
    }

    void closingAVectorDocumentStoresItsParameters() {
        TempDir files;
        const std::string strPlt = files.Write("line.plt", "IN;SP1;PU0,0;PD500,500;SP0;");
        auto s = Start({QString::fromStdString(strPlt)});
        CChildFrame* pChild = s->app->MainFrame()->Children().front();
        pChild->Doc().m_pParams[1].fCarveSpeed = 7.25f;
        pChild->View()->Model().PenColors()[0].crColor = MakeColor(10, 20, 30);
        pChild->close();
        QTRY_COMPARE(WindowCount(*s), 0);
        CCorvexaDoc reread;
        AppendPen(&reread.m_pPenList, 1);
        reread.ReadParamsFromStore();
        reread.ReadPenColorsFromStore();
        QCOMPARE(reread.m_pParams[1].fCarveSpeed, 7.25f);
        QCOMPARE(reread.m_arrPenColors.front().crColor, MakeColor(10, 20, 30));
    }

    void emptyDocumentCannotBeSaved() {
        auto s = Start();
        CMainFrame* pFrame = s->app->MainFrame();
        pFrame->UpdateCommandUI();
        QVERIFY(!pFrame->Action(ID_FILE_SAVE)->isEnabled());
        QVERIFY(pFrame->Action(ID_FILE_SAVE_AS)->isEnabled());
    }

    void closingTheWindowClosesTheDocument() {
        auto s = Start();
        CMainFrame* pFrame = s->app->MainFrame();
        pFrame->Children().front()->close();
        QTRY_COMPARE(WindowCount(*s), 0);
        QTRY_COMPARE(pFrame->menuBar()->actions().size(), 3);  // the frame's own menu
        QCOMPARE(pFrame->windowTitle(), QString::fromStdString(IText(22, 27)));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
