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
        std::string m_strPath;
        std::string m_strFilter;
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
};

QTEST_MAIN(SaveCommandTest)
#include "save_command_test.moc"
