// File Save and Save As in the program, run offscreen.
#include <QAction>
#include <QSettings>
#include <QStringList>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "engine/document/corvexa_doc.h"
#include "engine/util/file_io.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"

class SaveCommandTest : public QObject {
    Q_OBJECT

    // Answers the save dialog with a fixed file.
    class SavePrompts : public QuietPrompts {
    public:
        bool AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) override {
            m_strFilter = strFilter;
            strPath = m_strPath;
            nFilterIndex = 0;
            return true;
        }
        int AskPrecision(int nStored) override {
            ++m_nPrecisionAsked;
            return nStored;
        }
        std::string m_strPath;
        std::string m_strFilter;
        int m_nPrecisionAsked = 0;
    };

    struct Started {
        TempDir dir;
        TempDir profile;
        SavePrompts prompts;
        std::unique_ptr<CCorvexaApp> app;
    };

    static std::unique_ptr<Started> Start() {
        auto s = std::make_unique<Started>();
        s->app = StartApp(s->dir.Path(), s->profile.Path(), &s->prompts);
        if (!s->app) return nullptr;
        return s;
    }

private slots:
    void saveAsOfTheEmptyDocumentWritesNothing() {
        auto s = Start();
        QVERIFY(s);
        s->prompts.m_strPath = s->dir.File("empty.carve");
        s->app->MainFrame()->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(s->prompts.m_strFilter, std::string());
        QVERIFY(!PathExists(s->prompts.m_strPath));
    }

    void theProgramOpensOtherPictureFormats() {
        auto s = Start();
        for (const char* name : {"/bmp/rgb.png", "/bmp/rgb.tif", "/bmp/pal.pcx"}) {
            CChildFrame* pChild = s->app->OpenDocumentFile(QStringLiteral(CORVEXA_FIXTURES) + QLatin1String(name));
            QVERIFY2(pChild, name);
            QCOMPARE(pChild->Doc().m_nDocKind, DocKind::Bitmap);
            QCOMPARE(pChild->Doc().m_dWidth, 9.0);
        }
    }

    void savingAPictureWritesAProjectThatReopens() {
        auto s = Start();
        CMainFrame* pFrame = s->app->MainFrame();
        QVERIFY(s->app->OpenDocumentFile(QStringLiteral(CORVEXA_FIXTURES "/bmp/rgb24.bmp")));
        s->prompts.m_strPath = s->dir.File("picture.carve");
        pFrame->OnCommand(ID_FILE_SAVE);
        QCOMPARE(s->prompts.m_strFilter, std::string("CARVE(*.carve)|*.carve||"));
        QCOMPARE(FileSize(s->prompts.m_strPath), int64_t{60 + 1078 + 27648});
        CChildFrame* pChild = s->app->OpenDocumentFile(QString::fromStdString(s->prompts.m_strPath));
        QVERIFY(pChild);
        QCOMPARE(pChild->Doc().m_nDocKind, DocKind::Bitmap);
    }

    // File > Close of the active document, until it is gone.
    static void CloseActive(CMainFrame* pFrame) {
        const size_t n = pFrame->Children().size();
        pFrame->OnCommand(ID_FILE_CLOSE);
        QTRY_COMPARE(pFrame->Children().size(), n - 1);
    }

    void aDrawingFromAnSvgSavedAsAProjectReopensWithoutThePrecisionQuestion() {
        auto s = Start();
        CMainFrame* pFrame = s->app->MainFrame();
        CChildFrame* pSvg = s->app->OpenDocumentFile(QStringLiteral(CORVEXA_FIXTURES "/svg/two_colors.svg"));
        QVERIFY(pSvg);
        const double dWidth = pSvg->Doc().m_dWidth;
        s->prompts.m_strPath = s->dir.File("logo.carve");
        pFrame->OnCommand(ID_FILE_SAVE);
        QVERIFY(PathExists(s->prompts.m_strPath));
        CloseActive(pFrame);
        CChildFrame* pProject = s->app->OpenDocumentFile(QString::fromStdString(s->prompts.m_strPath));
        QVERIFY(pProject);
        QCOMPARE(s->prompts.m_nPrecisionAsked, 0);
        QCOMPARE(pProject->Doc().m_dUnitsPerInch, 1016.0);
        QCOMPARE(pProject->Doc().m_dWidth, dWidth);
        CloseActive(pFrame);
        // A plot file and its project ask, as before.
        const std::string plt = s->dir.Write("a.plt", "IN;SP1;PU0,0;PD1016,0,1016,1016;SP0;");
        QVERIFY(s->app->OpenDocumentFile(QString::fromStdString(plt)));
        QCOMPARE(s->prompts.m_nPrecisionAsked, 1);
        s->prompts.m_strPath = s->dir.File("plot.carve");
        pFrame->OnCommand(ID_FILE_SAVE);
        QVERIFY(PathExists(s->prompts.m_strPath));
        CloseActive(pFrame);
        QVERIFY(s->app->OpenDocumentFile(QString::fromStdString(s->prompts.m_strPath)));
        QCOMPARE(s->prompts.m_nPrecisionAsked, 2);
    }
};

QTEST_MAIN(SaveCommandTest)
#include "save_command_test.moc"
