// The main window as a user meets it: document windows that stay as arranged, the
// Window menu's list, Save As, View > Language, Fit to Window and the wheel zoom,
// printing states, message boxes and the start-up precision question. Offscreen.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>
#include <QtTest>
#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/document/corvexa_doc.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_welcome.h"
#include "engine/text/texts_window.h"
#include "support/locale_env.h"
#include "support/start_app.h"
#include "support/temp_dir.h"
#include "ui/app/child_frame.h"
#include "ui/app/commands.h"
#include "ui/app/corvexa_app.h"
#include "ui/app/main_frame.h"
#include "ui/app/ui_prompts.h"
#include "ui/app/window_list_dlg.h"
#include "ui/params/precision_dlg.h"
#include "ui/view/corvexa_view.h"
#include "ui/view/view_ruler.h"

namespace {

// Fixed answers; the save dialog is answered with a chosen path and filter entry and
// records the path it was opened with.
class WindowPrompts : public QuietPrompts {
public:
    // Records the offered path before overwriting it, since strPath carries both the suggestion in
    // and the answer out. A cancel returns false and leaves strPath and nFilterIndex alone.
    bool AskSavePath(const std::string& strFilter, std::string& strPath, int& nFilterIndex) override {
        m_strFilterSeen = strFilter;
        m_strStartSeen = strPath;
        if (m_strAnswer.empty()) return false;
        strPath = m_strAnswer;
        nFilterIndex = m_nFilter;
        return true;
    }
    std::string m_strAnswer;  // "" cancels
    // Counted from 0: in these tests 0 stands for the .carve type and 1 for .plt.
    int m_nFilter = 0;
    std::string m_strFilterSeen;
    std::string m_strStartSeen;
};

QString WinText(int nEntry) { return QString::fromStdString(IText(kWindowSegment, nEntry)); }

// Runs fn on the next modal dialog once it shows.
void OnNextModal(std::function<void(QWidget*)> fn) {
    // Polls from the event loop, so it has to be armed before the blocking call that opens the
    // dialog. fn must close the dialog, or that call does not return.
    auto* pTimer = new QTimer(qApp);
    pTimer->setInterval(20);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, fn] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            // Stopped before fn runs, so that fn is called once even if it runs an event loop of
            // its own.
            pTimer->stop();
            pTimer->deleteLater();
            fn(pModal);
        }
    });
    pTimer->start();
}

// A closed rectangle of 4000 x 3000 units drawn with pen 1. At 1016 units per inch that is 4000 /
// 1016 x 25.4 = 100 mm by 75 mm.
const char* const kSquare = "IN;SP1;PU0,0;PD4000,0,4000,3000,0,3000,0,0;SP0;";

}  // namespace

// Each test starts a program of its own through Start and ends it when the Started goes out of
// scope. What they share is the global interface text, which the language test puts back at its
// end.
class WindowTest : public QObject {
    Q_OBJECT

    struct Started {
        TempDir dir;
        TempDir profile;
        TempDir files;
        WindowPrompts prompts;
        // Declared last and so destroyed first: the program goes while the folders and the prompts
        // it was given still exist.
        std::unique_ptr<CCorvexaApp> app;
        CMainFrame* Frame() const { return app->MainFrame(); }
    };

    // The program started on args in a fresh data directory (pPrompts null: the real
    // dialogs and message boxes).
    static std::unique_ptr<Started> Start(const QStringList& args = {}, bool bRealPrompts = false,
                                          const std::string& strDataDir = std::string()) {
        // On the heap, because the program keeps working with the address of prompts after this
        // function has returned.
        auto s = std::make_unique<Started>();
        // A data directory passed in takes the place of the fresh one, which lets two starts share
        // it; the profile is new for each Started.
        s->app = StartApp(strDataDir.empty() ? s->dir.Path() : strDataDir, s->profile.Path(),
                          bRealPrompts ? nullptr : &s->prompts, args);
        // Callers get null for a program that did not start, since Frame() needs one.
        if (!s->app) return nullptr;
        s->Frame()->resize(1000, 700);
        return s;
    }

    // CORVEXA_FIXTURES has to be a string literal, as it is joined to the next one by the
    // compiler.
    static QString Fixture(const char* name) { return QStringLiteral(CORVEXA_FIXTURES "/bmp/") + QLatin1String(name); }

    // Three pictures open, each window past its first maximize.
    static std::unique_ptr<Started> StartWithThree() {
        // The order matters to the tests: Children() follows it, and the last one, bw1.bmp, ends
        // up active.
        auto s = Start({Fixture("rgb24.bmp"), Fixture("pal8.bmp"), Fixture("bw1.bmp")});
        if (s) QTest::qWait(3 * kMaximizeDelayMs);
        return s;
    }

private slots:
    void windowsStayAsTheyAreWithoutInput() {
        auto s = StartWithThree();
        QVERIFY(s);
        CMainFrame* pFrame = s->Frame();
        QCOMPARE(static_cast<int>(pFrame->Children().size()), 3);
        // A maximize still pending would change the windows during the idle second measured below.
        for (CChildFrame* pChild : pFrame->Children()) QVERIFY(!pChild->MaximizePending());
        CChildFrame* pActive = pFrame->ActiveChild();
        QVERIFY(pActive != nullptr && pActive->isMaximized());
        // Counted from here on, after the windows have settled, so that the activations of the
        // opening itself stay out. One idle second then has to bring none.
        int nActivations = 0;
        connect(pFrame->MdiArea(), &QMdiArea::subWindowActivated, this, [&nActivations] { ++nActivations; });
        QTest::qWait(1000);
        QCOMPARE(pFrame->ActiveChild(), pActive);
        QCOMPARE(nActivations, 0);
        // A maximized window has its name in square brackets in the title; the tiled check further
        // down expects the name without them.
        QCOMPARE(pFrame->windowTitle(), QString::fromStdString(IText(22, 27)) + QStringLiteral(" - [bw1.bmp]"));

        // Tile leaves them tiled, side by side, with the title still naming the active one.
        pFrame->OnCommand(ID_WINDOW_TILE_HORZ);
        QTest::qWait(1000);
        QList<QRect> rects;
        for (CChildFrame* pChild : pFrame->Children()) {
            QVERIFY(!pChild->isMaximized());
            rects << pChild->geometry();
        }
        // Each pair is looked at once, as j starts after i: three windows make three pairs.
        for (int i = 0; i < rects.size(); ++i)
            for (int j = i + 1; j < rects.size(); ++j) QVERIFY(!rects[i].intersects(rects[j]));
        QCOMPARE(pFrame->windowTitle(),
                 QString::fromStdString(IText(22, 27)) + QStringLiteral(" - ") + pFrame->ActiveChild()->DocTitle());
        // Activating another window keeps the arrangement.
        pFrame->MdiArea()->setActiveSubWindow(pFrame->Children().front());
        QTest::qWait(300);
        for (CChildFrame* pChild : pFrame->Children()) QVERIFY(!pChild->isMaximized());
        QVERIFY(pFrame->windowTitle().endsWith(QStringLiteral("rgb24.bmp")));

        pFrame->OnCommand(ID_WINDOW_CASCADE);
        QTest::qWait(300);
        for (CChildFrame* pChild : pFrame->Children()) QVERIFY(!pChild->isMaximized());
    }

    void windowMenuListsTheDocuments() {
        auto s = StartWithThree();
        CMainFrame* pFrame = s->Frame();
        QMenu* pWindow = pFrame->DocumentPopups()[kWindowPopup];
        // The signal that refills the list is sent by hand, so the menu need not be opened.
        emit pWindow->aboutToShow();
        // A reference to the frame's own list, which the next aboutToShow fills again. Entries are
        // therefore read anew after each one.
        const std::vector<QAction*>& list = pFrame->WindowListActions();
        QCOMPARE(static_cast<int>(list.size()), 4);  // a separator and three windows
        QVERIFY(list[0]->isSeparator());
        QCOMPARE(list[1]->text(), QStringLiteral("&1 rgb24.bmp"));
        QCOMPARE(list[2]->text(), QStringLiteral("&2 pal8.bmp"));
        QCOMPARE(list[3]->text(), QStringLiteral("&3 bw1.bmp"));
        QVERIFY(list[3]->isChecked() && !list[1]->isChecked());
        for (QAction* a : list) QVERIFY(pWindow->actions().contains(a));
        // Entry 1 is the first window, entry 0 being the separator. The check mark follows when
        // the list is filled again.
        list[1]->trigger();
        QCOMPARE(pFrame->ActiveChild(), pFrame->Children().front());
        emit pWindow->aboutToShow();
        QVERIFY(pFrame->WindowListActions()[1]->isChecked());

        // Beyond nine: nine numbered entries and "More Windows...", which lists them all.
        for (int i = 0; i < 8; ++i) s->app->OnFileNew();
        emit pWindow->aboutToShow();
        const std::vector<QAction*>& more = pFrame->WindowListActions();
        // A separator, nine windows and the last entry make 11. The dialog's 11 rows below are
        // something else: the 3 + 8 documents.
        QCOMPARE(static_cast<int>(more.size()), 11);
        QVERIFY(more[9]->text().startsWith(QStringLiteral("&9 ")));
        QCOMPARE(more[10]->text(), WinText(kTextMoreWindows));
        OnNextModal([](QWidget* pModal) {
            auto* pDlg = qobject_cast<CWindowListDlg*>(pModal);
            QVERIFY(pDlg != nullptr);
            QCOMPARE(pDlg->List()->count(), 11);
            // Rows count from 0 in the order of Children(), so row 1 has to bring Children()[1]
            // forward.
            pDlg->List()->setCurrentRow(1);
            pDlg->accept();
        });
        // Returns after the dialog has been accepted, so the newly active window can be checked at
        // once.
        more[10]->trigger();
        QCOMPARE(pFrame->ActiveChild(), pFrame->Children()[1]);
    }

    void saveAsStartsAtTheDocumentAndTakesTheNewName() {
        auto s = Start();
        const std::string strPlt = s->files.Write("plate.plt", kSquare);
        CChildFrame* pChild = s->app->OpenDocumentFile(QString::fromStdString(strPlt));
        QVERIFY(pChild);
        CMainFrame* pFrame = s->Frame();

        // A name without an extension gets the chosen type's.
        s->prompts.m_strAnswer = s->files.File("copy");
        pFrame->OnCommand(ID_FILE_SAVE_AS);
        // The document came from plate.plt, yet the dialog is offered the name with .carve, the
        // extension of type 0.
        QCOMPARE(s->prompts.m_strStartSeen, s->files.File("plate.carve"));
        // rfind with position 0 looks at the start alone, so the test is that the file begins with
        // IN; as the plot does.
        QVERIFY(s->files.Read("copy.carve").rfind("IN;", 0) == 0);
        // The bare name must not have been written as well.
        QVERIFY(s->files.Read("copy").empty());
        QCOMPARE(pChild->DocTitle(), QStringLiteral("copy.carve"));
        QCOMPARE(pChild->Doc().m_strPathName, s->files.File("copy.carve"));
        QVERIFY(pFrame->windowTitle().contains(QStringLiteral("copy.carve")));

        // The next Save As starts from the new name; the plot type gives ".plt" and
        // the title rule applies to the new name.
        s->prompts.m_strAnswer = s->files.File("CORVEX12");
        s->prompts.m_nFilter = 1;
        pFrame->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(s->prompts.m_strStartSeen, s->files.File("copy.carve"));
        QVERIFY(s->files.Read("CORVEX12.plt").rfind("IN;", 0) == 0);
        // The title shows a text from the interface in place of the leading CORVEX, so
        // CORVEX12.plt becomes that text followed by 12.plt. The file on disk keeps its name.
        QCOMPARE(pChild->DocTitle(), QString::fromStdString(IText(14, 26) + "12.plt"));

        // A folder as the target: a message naming it and why; nothing changes.
        const std::string strBefore = s->files.Read("copy.carve");
        s->prompts.m_strAnswer = s->files.Path() + "folder.carve";
        // A folder now has the very name the save is given, so no file can be written there.
        QVERIFY(QDir().mkdir(QString::fromStdString(s->prompts.m_strAnswer)));
        s->prompts.m_nFilter = 0;
        pFrame->OnCommand(ID_FILE_SAVE_AS);
        // The message comes in three parts, each recorded by the prompts: the text, the file's
        // name without its folder, and the reason.
        QCOMPARE(s->prompts.m_strLastMessage, IText(3, 8));
        QCOMPARE(s->prompts.m_strLastFile, std::string("folder.carve"));
        QCOMPARE(s->prompts.m_strLastReason, IText(kWindowSegment, kTextReasonFolder));
        // A failed save must leave the document under its former name.
        QCOMPARE(pChild->DocTitle(), QString::fromStdString(IText(14, 26) + "12.plt"));

        // A folder that does not exist: the reason says so.
        s->prompts.m_strAnswer = s->files.File("no/such/name.carve");
        pFrame->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(s->prompts.m_strLastFile, std::string("name.carve"));
        QCOMPARE(s->prompts.m_strLastReason, IText(kWindowSegment, kTextReasonNoFolder));
        QCOMPARE(s->files.Read("copy.carve"), strBefore);
    }

    void languageChoiceIsWrittenForTheNextStart() {
        // With no choice stored in the fresh data folder, the system's locale decides, and this
        // one gives choice 0. Fixing it makes the start the same on every machine.
        const ScopedSystemLocale locale("zh_CN.UTF-8");
        // Declared outside the block, so the folder outlives the first program and is there for
        // the second.
        TempDir data;
        {
            auto s = Start({}, false, data.Path());
            CMainFrame* pFrame = s->Frame();
            const std::vector<QAction*>& choices = pFrame->LanguageActions();
            QCOMPARE(static_cast<int>(choices.size()), 4);
            QVERIFY(choices[0]->isChecked());
            const QString strFileTitle = pFrame->DocumentPopups()[0]->title();
            // Cleared so that a message found later can come from the language change alone.
            s->prompts.m_strLastMessage.clear();
            choices[2]->trigger();
            // The choice is stored as four bytes, lowest first: 2, 0, 0, 0. The length is passed
            // because the string would otherwise end at its first zero byte.
            QCOMPARE(data.Read("language"), std::string("\x02\0\0\0", 4));
            QVERIFY(s->prompts.m_strLastMessage.empty());  // nothing to wait for, nothing to say
            QVERIFY(choices[2]->isChecked() && !choices[0]->isChecked());
            // At once: the menu bar, both menus, the tooltips and the language menu itself.
            QVERIFY(strFileTitle != QStringLiteral("&File"));
            QCOMPARE(pFrame->DocumentPopups()[0]->title(), QStringLiteral("&File"));
            QCOMPARE(pFrame->menuBar()->actions()[0]->text(), QStringLiteral("&File"));
            QCOMPARE(pFrame->FramePopups()[0]->title(), QStringLiteral("&File"));
            QCOMPARE(pFrame->Action(ID_FILE_OPEN)->toolTip(), QStringLiteral("Open... (Ctrl+O)"));
            QCOMPARE(choices[2]->text(), QStringLiteral("English"));
            // And back to Japanese.
            choices[3]->trigger();
            QCOMPARE(pFrame->DocumentPopups()[0]->title(), QStringLiteral("ファイル(&F)"));
            // English again, so that the file holds 2 for the second start.
            choices[2]->trigger();
            // Both View popups carry the choice.
            for (QMenu* pView : {pFrame->DocumentPopups()[kDocViewPopup], pFrame->FramePopups()[kFrameViewPopup]}) {
                // A popup carries the choice if one of its submenus contains the Japanese entry,
                // whatever that submenu's place.
                bool bFound = false;
                for (QAction* a : pView->actions())
                    if (a->menu() != nullptr && a->menu()->actions().contains(choices[3])) bFound = true;
                QVERIFY(bFound);
            }
        }
        // The same data folder but a new profile, so the language has to come from the stored
        // file. The locale is still the Chinese one and would give choice 0.
        auto again = Start({}, false, data.Path());
        QCOMPARE(again->Frame()->DocumentPopups()[0]->title(), QStringLiteral("&File"));
        QVERIFY(again->Frame()->LanguageActions()[2]->isChecked());
        // The interface text is global and was left in English; the built-in texts are put back
        // for the tests that follow in this process.
        theInterfaceText.FillBuiltInTexts();
    }

    void fitToWindowAndWheelZoomAboutThePointer() {
        auto s = Start();
        const std::string strPlt = s->files.Write("square.plt", kSquare);
        CChildFrame* pChild = s->app->OpenDocumentFile(QString::fromStdString(strPlt));
        QVERIFY(pChild);
        CMainFrame* pFrame = s->Frame();
        // The view needs a real client size before a fit can be measured, so the frame is shown
        // and the first maximize waited for.
        pFrame->show();
        QTest::qWait(3 * kMaximizeDelayMs);
        CCorvexaView* pView = pChild->View();
        // A drawing opens fitted to its window, as Fit to Window fits it.
        const float fFirst = pView->Model().Geometry().Zoom();
        // A reference, so fitsTheWindow sees the sizes after each later zoom; client is a copy
        // taken once.
        const ScrollSizes& sizes = pView->Model().GetScrollSizes();
        const QSize client = pView->viewport()->size();
        // Fitted means that neither side is larger than the client area and at least one comes
        // within a pixel of filling it. In a client 800 wide, a total of 799 or 800 fills it and
        // 790 does not, unless the height does.
        auto fitsTheWindow = [&] {
            return sizes.nTotalW <= client.width() && sizes.nTotalH <= client.height() &&
                   (sizes.nTotalW >= client.width() - 1 || sizes.nTotalH >= client.height() - 1);
        };
        QVERIFY(fitsTheWindow());
        // The status bar gives the drawing's size and the pointer's place in millimetres:
        // the rectangle is 4000 x 3000 units at 1016 units per inch.
        auto mmText = [](int nEntry, const char* a, const char* b) {
            return QString::fromStdString(IText(kWelcomeSegment, nEntry)).arg(QString::fromLatin1(a), QString::fromLatin1(b));
        };
        QCOMPARE(pFrame->SizePane()->text(), mmText(kTextDrawingSize, "100.0", "75.0"));
        // The zoom pane gives the zoom as a share of the real size on this screen.
        auto realPercent = [pView] { return pView->Model().Geometry().Zoom() * 1016.0 / pView->ScreenPixelsPerInch() * 100.0; };
        const double z = pView->Model().Geometry().Zoom();
        // The pixel of the rectangle's far corner: the margin, plus the units times the zoom cut
        // to a whole pixel, less what is scrolled away.
        const QPoint corner(kPenMargin + static_cast<int>(4000 * z) - pView->horizontalScrollBar()->value(),
                            kPenMargin + static_cast<int>(3000 * z) - pView->verticalScrollBar()->value());
        QMouseEvent move(QEvent::MouseMove, QPointF(corner), pView->viewport()->mapToGlobal(QPointF(corner)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // Delivered before sendEvent returns, so the position pane can be read right after.
        QApplication::sendEvent(pView->viewport(), &move);
        // The corner's pixel is truncated, so its place is the truncated pixel's.
        auto mmOf = [z](int nUnits) {
            // Goes from units to the whole pixel and back, then to millimetres at 25.4 / 1016 =
            // 0.025 a unit. At a zoom of 0.2123, 3000 units are 636.9 pixels, cut to 636; that is
            // 2995.8 units again, or 74.9 mm instead of 75.0.
            return QString::number(static_cast<int>(nUnits * z) / static_cast<double>(z) * 25.4 / 1016.0, 'f', 1);
        };
        QCOMPARE(pFrame->PositionPane()->text(), QString::fromStdString(IText(kWelcomeSegment, kTextPointerPosition))
                                                     .arg(mmOf(4000), mmOf(3000)));
        // Checks the expectation itself: cutting to a pixel may cost less than half a millimetre.
        QVERIFY(std::abs(mmOf(3000).toDouble() - 75.0) < 0.5 && std::abs(mmOf(4000).toDouble() - 100.0) < 0.5);
        QVERIFY(pFrame->PositionPane()->isVisibleTo(pFrame));
        // Moves the zoom away from the fit, so that Ctrl+0 has something to undo.
        pView->ZoomAbout(0.5f, QPoint(0, 0));
        QVERIFY(pFrame->OnAccelerator(QKeyCombination(Qt::ControlModifier, Qt::Key_0)));
        QVERIFY(fitsTheWindow());
        QCOMPARE(pView->Model().Geometry().Zoom(), fFirst);
        QCOMPARE(pFrame->ZoomPane()->text(),
                 WinText(kTextZoomStatus).arg(QString::number(realPercent(), 'f', 0)));
        // Ctrl+1: real size on this screen, which the pane calls 100 %: a drawing of 1016
        // units per inch at the screen's pixels per inch over 1016.
        QVERIFY(pFrame->OnAccelerator(QKeyCombination(Qt::ControlModifier, Qt::Key_1)));
        // On a screen of 96 pixels per inch the zoom would be 96 / 1016, about 0.0945, and
        // realPercent turns that back into 100.
        QCOMPARE(pView->Model().Geometry().Zoom(), static_cast<float>(pView->ScreenPixelsPerInch() / 1016.0));
        QCOMPARE(pFrame->ZoomPane()->text(), WinText(kTextZoomStatus).arg(QStringLiteral("100")));
        QVERIFY(pFrame->OnAccelerator(QKeyCombination(Qt::ControlModifier, Qt::Key_0)));
        // Restore still goes back to the first fit.
        pFrame->OnCommand(ID_RESTORE_PICTURE);
        QCOMPARE(pView->Model().Geometry().Zoom(), fFirst);

        // Ctrl+wheel: the drawing point under the pointer stays under it.
        pFrame->OnCommand(ID_VIEW_FIT_WINDOW);
        // Off the middle by different amounts each way, so that a zoom about the centre or a
        // corner would not pass.
        const QPoint pt(client.width() / 2 + 37, client.height() / 2 - 21);
        // The reverse of the corner calculation above: the pixel plus the scroll less the margin,
        // divided by the zoom, gives drawing units.
        auto drawingPoint = [&] {
            const double z = pView->Model().Geometry().Zoom();
            return QPointF((pt.x() + pView->horizontalScrollBar()->value() - kPenMargin) / z,
                           (pt.y() + pView->verticalScrollBar()->value() - kPenMargin) / z);
        };
        // A delta of 120 is one notch of a common wheel; positive turns away from the user.
        auto wheelAt = [&](QPoint at, int nDelta, Qt::KeyboardModifiers mods) {
            QWheelEvent wheel(QPointF(at), pView->viewport()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, nDelta),
                              Qt::NoButton, mods, Qt::NoScrollPhase, false);
            QApplication::sendEvent(pView->viewport(), &wheel);
        };
        const float fFit = pView->Model().Geometry().Zoom();
        // The first notch may have to keep the top left where the drawing fitted.
        wheelAt(pt, 120, Qt::ControlModifier);
        // Taken after the first notch, from where the view can scroll enough to hold the point.
        const QPointF before = drawingPoint();
        wheelAt(pt, 120, Qt::ControlModifier);
        wheelAt(pt, 120, Qt::ControlModifier);
        // Three notches have to nearly double the zoom: 1.25 a notch, for example, would give
        // 1.95.
        QVERIFY(pView->Model().Geometry().Zoom() > fFit * 1.9f);
        // Both bars have to be off zero, which shows that the point was held by scrolling in both
        // directions.
        QVERIFY(pView->horizontalScrollBar()->value() > 0 && pView->verticalScrollBar()->value() > 0);
        const QPointF after = drawingPoint();
        // The shift in drawing units times the zoom is the shift in screen pixels. Up to 2 are
        // allowed, as the scroll bars hold whole pixels.
        const double dPixels = (std::abs(after.x() - before.x()) + std::abs(after.y() - before.y())) * pView->Model().Geometry().Zoom();
        QVERIFY2(dPixels <= 2.0, qPrintable(QString::number(dPixels)));
        QVERIFY(pFrame->ZoomPane()->text().contains(QString::number(realPercent(), 'f', 0)));
        // Without Ctrl the wheel scrolls and the zoom stays.
        const float fNow = pView->Model().Geometry().Zoom();
        wheelAt(pt, -120, Qt::NoModifier);
        QCOMPARE(pView->Model().Geometry().Zoom(), fNow);
    }

    void rulersFollowTheViewAndAreRemembered() {
        auto s = Start();
        const std::string strPlt = s->files.Write("square.plt", kSquare);
        CChildFrame* pChild = s->app->OpenDocumentFile(QString::fromStdString(strPlt));
        QVERIFY(pChild);
        CMainFrame* pFrame = s->Frame();
        pFrame->show();
        QTest::qWait(3 * kMaximizeDelayMs);
        CCorvexaView* pView = pChild->View();
        // Shown at first, along the top and the left of the client area, and checked in View.
        QVERIFY(pFrame->RulersShown() && pView->RulersShown());
        QVERIFY(pFrame->Action(ID_VIEW_RULERS)->isChecked());
        QWidget* pTop = pView->Ruler(Qt::Horizontal);
        QWidget* pLeft = pView->Ruler(Qt::Vertical);
        QVERIFY(pTop && pLeft && pTop->isVisible() && pLeft->isVisible());
        const QRect client = pView->viewport()->geometry();
        // QRect::bottom() is the last row inside the rectangle, so one more is the first row below
        // it: the ruler touches the client area with no gap or overlap. right() works the same
        // way.
        QCOMPARE(pTop->geometry().bottom() + 1, client.top());
        QCOMPARE(pTop->width(), client.width());
        QCOMPARE(pLeft->geometry().right() + 1, client.left());
        QCOMPARE(pLeft->height(), client.height());
        // The ticks move with the scroll, pixel for pixel.
        pView->ZoomAbout(4.0f, QPoint(0, 0));
        // Leaves room for the scroll by 37 below; a bar with less range would cut the value short.
        QVERIFY(pView->horizontalScrollBar()->maximum() > 100);
        pView->horizontalScrollBar()->setValue(0);
        const QImage before = pTop->grab().toImage();
        pView->horizontalScrollBar()->setValue(37);
        QTest::qWait(10);
        const QImage after = pTop->grab().toImage();
        // A ruler that did not follow, or one without ticks, would give equal images.
        QVERIFY(before != after);
        const int nWidth = before.width() - 37;
        // Column x after the scroll has to equal column x + 37 before it. The last 37 columns have
        // just come into view and have nothing to be compared with.
        QCOMPARE(after.copy(0, 0, nWidth, after.height()), before.copy(37, 0, nWidth, before.height()));
        // Something is drawn: ink on the ruler's face.
        int nInk = 0;
        // Counts dark pixels, those with a grey value below 128, over the whole ruler.
        for (int x = 0; x < after.width(); ++x)
            for (int y = 0; y < after.height(); ++y) nInk += qGray(after.pixel(x, y)) < 128 ? 1 : 0;
        QVERIFY(nInk > 20);

        // View > Rulers hides them, the client area takes their place, the profile keeps it.
        pFrame->OnCommand(ID_VIEW_RULERS);
        pFrame->UpdateCommandUI();
        // Ruler() gives null once the rulers are off, while the widget still exists at this point
        // and can be asked whether it is visible.
        QVERIFY(!pView->RulersShown() && pView->Ruler(Qt::Horizontal) == nullptr && !pTop->isVisible());
        QVERIFY(!pFrame->Action(ID_VIEW_RULERS)->isChecked());
        QCOMPARE(pView->viewport()->geometry().topLeft(), QPoint(0, 0));
        // The first program is ended before the second starts on the same profile, so the choice
        // has to be read back from there.
        s->app.reset();
        s->app = StartApp(s->dir.Path(), s->profile.Path(), &s->prompts, {QString::fromStdString(strPlt)});
        QVERIFY(s->app);
        QVERIFY(!s->Frame()->RulersShown());
        QCOMPARE(static_cast<int>(s->Frame()->Children().size()), 1);
        QVERIFY(!s->Frame()->Children().front()->View()->RulersShown());
        s->Frame()->OnCommand(ID_VIEW_RULERS);
        // Switching them on also reaches the window that is already open.
        QVERIFY(s->Frame()->Children().front()->View()->RulersShown());
    }

    void barsAndPrintingShowTheirStates() {
        auto s = Start();
        CMainFrame* pFrame = s->Frame();
        // Brings the check marks and the enabled states up to date now, without waiting for the
        // program to do it.
        pFrame->UpdateCommandUI();
        QVERIFY(pFrame->Action(ID_VIEW_TOOLBAR)->isCheckable() && pFrame->Action(ID_VIEW_TOOLBAR)->isChecked());
        QVERIFY(pFrame->Action(ID_VIEW_STATUS_BAR)->isChecked());
        pFrame->Action(ID_VIEW_TOOLBAR)->trigger();
        QVERIFY(pFrame->MainToolBar()->isHidden() && !pFrame->Action(ID_VIEW_TOOLBAR)->isChecked());
        pFrame->Action(ID_VIEW_STATUS_BAR)->trigger();
        QVERIFY(pFrame->statusBar()->isHidden() && !pFrame->Action(ID_VIEW_STATUS_BAR)->isChecked());
        // The print button, the menu's Print and Ctrl+P are one command, enabled together.
        QVERIFY(pFrame->Action(ID_MENU_PRINT)->isEnabled());
        QVERIFY(pFrame->MainToolBar()->actions().contains(pFrame->Action(ID_MENU_PRINT)));
        QVERIFY(pFrame->Action(ID_MENU_PRINT_PREVIEW)->isEnabled());
        QVERIFY(pFrame->Action(ID_MENU_PRINT_SETUP)->isEnabled());
        // Print Preview shows what printing produces.
        bool bShown = false;
        OnNextModal([&bShown](QWidget* pModal) {
            bShown = qobject_cast<QPrintPreviewDialog*>(pModal) != nullptr;
            pModal->close();
        });
        // Returns once the callback has closed the dialog. bShown then tells whether a dialog came
        // and whether it was the preview.
        pFrame->Action(ID_MENU_PRINT_PREVIEW)->trigger();
        QVERIFY(bShown);
        pFrame->Children().front()->close();
        // The window leaves the list through the event loop, not within close(), so the check is
        // repeated until it holds or times out.
        QTRY_VERIFY(pFrame->Children().empty());
        pFrame->UpdateCommandUI();
        // With no document left there is nothing to print, so both commands have to be off.
        QVERIFY(!pFrame->Action(ID_MENU_PRINT)->isEnabled());
        QVERIFY(!pFrame->Action(ID_MENU_PRINT_PREVIEW)->isEnabled());
    }

    void messagesNameTheFileAndFitTheirCaption() {
        // The real message boxes, since their texts and width are what is measured.
        auto s = Start({}, true);
        QString strInformative;
        int nWidth = 0, nCaption = 0;
        OnNextModal([&](QWidget* pModal) {
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            QVERIFY(pBox != nullptr);
            strInformative = pBox->informativeText();
            // Measured while the box is open; the comparison after the call works on these copies,
            // as the box may be gone by then.
            nWidth = pBox->width();
            nCaption = pBox->fontMetrics().horizontalAdvance(pBox->windowTitle());
            QCOMPARE(pBox->windowTitle(), QStringLiteral("Message"));
            QCOMPARE(pBox->text(), QString::fromStdString(IText(3, 0)));
            pBox->accept();
        });
        s->app->OpenDocumentFile(QString::fromStdString(s->files.File("gone.plt")));
        // The box gives the name alone, without the folder the program was asked to open it from.
        QCOMPARE(strInformative, WinText(kTextFileLine).arg(QStringLiteral("gone.plt")));
        // A folder gets its reason.
        OnNextModal([&](QWidget* pModal) {
            strInformative = qobject_cast<QMessageBox*>(pModal)->informativeText();
            qobject_cast<QMessageBox*>(pModal)->accept();
        });
        s->app->OpenDocumentFile(QString::fromStdString(s->files.Path()));
        // The reason stands in brackets after the file line.
        QVERIFY(strInformative.endsWith(QStringLiteral(" (") + WinText(kTextReasonFolder) + QLatin1Char(')')));
        // Both figures are from the first box; the second callback sets only the text.
        QVERIFY(nWidth >= nCaption + 150);
        QVERIFY(s->Frame()->Children().size() == 1);  // the start-up document only
    }

    void precisionQuestionAtStartUpIsCentred() {
        // Separate from the folder in Started, because the plot has to exist before Start is
        // called.
        TempDir files;
        const std::string strPlt = files.Write("first.plt", kSquare);
        QPoint centre, screenCentre;
        bool bParentless = false;
        // Armed before Start, as the question is asked while the program is still starting.
        OnNextModal([&](QWidget* pModal) {
            auto* pDlg = qobject_cast<CPrecisionDlg*>(pModal);
            QVERIFY(pDlg != nullptr);
            // Without a parent the dialog cannot take its place from the main window, so it is
            // compared with the screen.
            bParentless = pDlg->parentWidget() == nullptr;
            centre = pDlg->frameGeometry().center();
            screenCentre = pDlg->screen()->availableGeometry().center();
            pDlg->accept();
        });
        auto s = Start({QString::fromStdString(strPlt)}, true);
        QVERIFY(s);
        QVERIFY(bParentless);
        // The horizontal and vertical distances are added, and 40 pixels in all are allowed for
        // the frame and rounding. On failure both points are printed.
        QVERIFY2((centre - screenCentre).manhattanLength() <= 40,
                 qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(centre.x()).arg(centre.y()).arg(screenCentre.x()).arg(screenCentre.y())));
        QCOMPARE(static_cast<int>(s->Frame()->Children().size()), 1);
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
