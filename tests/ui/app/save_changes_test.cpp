// Unsaved work in the program, run offscreen: the "*" of a changed document and the
// question its Close, the frame's close and Exit ask, answered through the real box.
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "engine/document/corvexa_doc.h"
#include "engine/formats/bmp_builder.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_presets.h"
#include "engine/util/file_io.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/app/ui_prompts.h"
#include "ui/view/corvexa_view.h"

namespace {

// The real question box; the save dialog answered with a fixed file.
class BoxPrompts : public QuietPrompts {
public:
    SaveChoice AskSaveChanges(const std::string& strQuestion) override {
        ++m_nAsked;
        m_strQuestion = strQuestion;
        return m_ui.AskSaveChanges(strQuestion);
    }
    bool AskSavePath(const std::string&, std::string& strPath, int& nFilterIndex) override {
        strPath = m_strPath;
        nFilterIndex = 0;
        return !m_strPath.empty();
    }
    UiPrompts m_ui;
    int m_nAsked = 0;
    std::string m_strQuestion;
    std::string m_strPath;
};

void Send(QWidget* pTarget, QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pt), QPointF(pTarget->mapToGlobal(pt)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &e);
}

// A block drawn with the rectangle tool.
void DrawBlock(CChildFrame* pChild) {
    QWidget* vp = pChild->View()->viewport();
    QVERIFY(pChild->View()->OnCommand(ID_RECT_TOOL));
    Send(vp, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) Send(vp, QEvent::MouseMove, QPoint(20 + 15 * i, 20 + 10 * i), Qt::NoButton, Qt::LeftButton);
    Send(vp, QEvent::MouseButtonRelease, QPoint(80, 60), Qt::LeftButton, Qt::NoButton);
}

// Presses the button named strButton of the question box as soon as it shows; the
// texts of its three buttons go into *pTexts.
void AnswerBox(const QString& strButton, QStringList* pTexts, int nTries = 200) {
    QTimer::singleShot(10, [strButton, pTexts, nTries] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (pBox == nullptr || pBox->objectName() != QLatin1String("saveChangesBox")) {
            if (nTries > 0) AnswerBox(strButton, pTexts, nTries - 1);
            return;
        }
        for (const char* name : {"saveButton", "discardButton", "cancelButton"})
            if (auto* p = pBox->findChild<QPushButton*>(QLatin1String(name))) pTexts->append(p->text());
        if (auto* p = pBox->findChild<QPushButton*>(strButton)) p->click();
    });
}

enum class Trigger { kClose, kFrameClose, kExit };

// A 300 x 200 picture, white with a black bar, in dir; its path.
QString MakePicture(const TempDir& dir, const char* pszName) {
    BmpSpec bmp;
    bmp.nWidth = 300;
    bmp.nHeight = 200;
    bmp.pixel = [](int x, int) { return x > 100 && x < 200 ? 0u : 0xFFFFFFu; };
    return QString::fromStdString(dir.Write(pszName, MakeBmpBytes(bmp)));
}

}  // namespace

class SaveChangesTest : public QObject {
    Q_OBJECT

    struct Started {
        TempDir dir;
        TempDir profile;
        BoxPrompts prompts;
        std::unique_ptr<CCorvexaApp> app;
    };

    static std::unique_ptr<Started> Start() {
        auto s = std::make_unique<Started>();
        s->app = StartApp(s->dir.Path(), s->profile.Path(), &s->prompts);
        if (!s->app) return nullptr;
        s->app->MainFrame()->show();
        return s;
    }

private slots:
    void aBlockMarksThePictureAndItsCloseAsks_data() {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<QString>("button");
        for (const auto& [trigger, name] : {std::pair{Trigger::kClose, "Close"}, std::pair{Trigger::kFrameClose, "frame"},
                                            std::pair{Trigger::kExit, "Exit"}}) {
            for (const char* button : {"saveButton", "discardButton", "cancelButton"})
                QTest::newRow(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(button)).toUtf8().constData())
                    << static_cast<int>(trigger) << QString::fromLatin1(button);
        }
    }
    void aBlockMarksThePictureAndItsCloseAsks() {
        QFETCH(int, trigger);
        QFETCH(QString, button);
        auto s = Start();
        QVERIFY(s);
        CMainFrame* pFrame = s->app->MainFrame();
        CChildFrame* pChild = s->app->OpenDocumentFile(MakePicture(s->dir, "rgb24.bmp"));
        QVERIFY(pChild);
        QCOMPARE(pChild->windowTitle(), QStringLiteral("rgb24.bmp"));
        QVERIFY(!pChild->IsModified());
        DrawBlock(pChild);
        QCOMPARE(pChild->Doc().m_arrGroupRects.size(), size_t{1});
        QTRY_COMPARE(pChild->windowTitle(), QStringLiteral("rgb24.bmp*"));

        s->prompts.m_strPath = s->dir.File("picture.carve");
        QStringList texts;
        AnswerBox(button, &texts);
        QPointer<CChildFrame> pWatch(pChild);
        switch (static_cast<Trigger>(trigger)) {
            case Trigger::kClose: pFrame->OnCommand(ID_FILE_CLOSE); break;
            case Trigger::kFrameClose: pFrame->close(); break;
            case Trigger::kExit: pFrame->OnCommand(ID_APP_EXIT); break;
        }
        QCoreApplication::processEvents();
        QCOMPARE(s->prompts.m_nAsked, 1);
        QCOMPARE(QString::fromStdString(s->prompts.m_strQuestion),
                 QString::fromStdString(IText(kPresetSegment, kTextSaveChanges)).arg(QStringLiteral("rgb24.bmp")));
        QCOMPARE(texts, QStringList({QString::fromStdString(IText(kPresetSegment, kTextSaveButton)),
                                     QString::fromStdString(IText(kPresetSegment, kTextDiscardButton)),
                                     QString::fromStdString(IText(kPresetSegment, kTextCancelButton))}));
        const bool bFrame = static_cast<Trigger>(trigger) != Trigger::kClose;
        if (button == QLatin1String("cancelButton")) {
            QVERIFY(pWatch);
            QCOMPARE(pChild->Doc().m_arrGroupRects.size(), size_t{1});
            QVERIFY(pFrame->isVisible());
            QVERIFY(!PathExists(s->prompts.m_strPath));
            return;
        }
        QTRY_VERIFY(!pWatch);
        if (bFrame) QVERIFY(!pFrame->isVisible());
        if (button == QLatin1String("discardButton")) {
            QVERIFY(!PathExists(s->prompts.m_strPath));
            return;
        }
        // Saved through the question: the project reopens with its block.
        QVERIFY(PathExists(s->prompts.m_strPath));
        CChildFrame* pAgain = s->app->OpenDocumentFile(QString::fromStdString(s->prompts.m_strPath));
        QVERIFY(pAgain);
        QCOMPARE(pAgain->Doc().m_arrGroupRects.size(), size_t{1});
        QVERIFY(!pAgain->IsModified());
    }

    void anUnchangedDocumentClosesWithoutAQuestionAndSavingClearsTheMark() {
        auto s = Start();
        QVERIFY(s);
        CMainFrame* pFrame = s->app->MainFrame();
        CChildFrame* pChild = s->app->OpenDocumentFile(MakePicture(s->dir, "rgb24.bmp"));
        QVERIFY(pChild);
        DrawBlock(pChild);
        QTRY_COMPARE(pChild->windowTitle(), QStringLiteral("rgb24.bmp*"));
        s->prompts.m_strPath = s->dir.File("saved.carve");
        pFrame->OnCommand(ID_FILE_SAVE);
        QCOMPARE(pChild->windowTitle(), QStringLiteral("saved.carve"));
        QPointer<CChildFrame> pWatch(pChild);
        pFrame->OnCommand(ID_FILE_CLOSE);
        QTRY_VERIFY(!pWatch);
        QCOMPARE(s->prompts.m_nAsked, 0);
    }

    void cancelKeepsEveryDocumentOpen() {
        auto s = Start();
        QVERIFY(s);
        CMainFrame* pFrame = s->app->MainFrame();
        CChildFrame* pA = s->app->OpenDocumentFile(MakePicture(s->dir, "a.bmp"));
        CChildFrame* pB = s->app->OpenDocumentFile(MakePicture(s->dir, "b.bmp"));
        QVERIFY(pA && pB);
        DrawBlock(pA);
        DrawBlock(pB);
        QCOMPARE(pA->Doc().m_arrGroupRects.size(), size_t{1});
        QCOMPARE(pB->Doc().m_arrGroupRects.size(), size_t{1});
        const size_t nBefore = pFrame->Children().size();
        QStringList texts;
        AnswerBox(QStringLiteral("cancelButton"), &texts);
        pFrame->OnCommand(ID_APP_EXIT);
        QCoreApplication::processEvents();
        QCOMPARE(s->prompts.m_nAsked, 1);
        QCOMPARE(pFrame->Children().size(), nBefore);
        QVERIFY(pFrame->isVisible());
    }
};

QTEST_MAIN(SaveChangesTest)
#include "save_changes_test.moc"
