// The mouse tools in the real view: synthesized mouse events, the context menu and
// the plot import, checked in the document and on the screen.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_presets.h"
#include "engine/view/view_fixtures.h"
#include "support/temp_dir.h"
#include "ui/app/commands.h"
#include "ui/view/corvexa_view.h"
#include "ui/view/qt_canvas.h"

namespace {

// Answers the open dialog with a fixed path.
class FixedPrompts : public QuietPrompts {
public:
    bool AskOpenPath(const std::string&, std::string& strPath) override {
        strPath = m_strPath;
        return !m_strPath.empty();
    }
    std::string m_strPath;
};

void Send(QWidget* pTarget, QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pt), QPointF(pTarget->mapToGlobal(pt)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &e);
}

// A left drag from a to b in nSteps moves.
void Drag(QWidget* pTarget, QPoint a, QPoint b, int nSteps = 5) {
    Send(pTarget, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= nSteps; ++i)
        Send(pTarget, QEvent::MouseMove, a + (b - a) * i / nSteps, Qt::NoButton, Qt::LeftButton);
    Send(pTarget, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

// Chooses command nId in the context menu as soon as it shows.
void ChooseInContextMenu(int nId, bool* pFound) {
    QTimer::singleShot(0, [nId, pFound] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr) return;
        auto* pAction = pMenu->findChild<QAction*>(QStringLiteral("contextAction%1").arg(nId));
        if (pAction == nullptr) {
            for (QAction* a : pMenu->actions())
                if (a->data().toInt() == nId) pAction = a;
        }
        *pFound = pAction != nullptr && pAction->isEnabled();
        pMenu->close();
        if (*pFound) pAction->trigger();
    });
}

}  // namespace

class ViewToolsWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void rectangleDragMoveAndRemoveOverAPicture() {
        CCorvexaDoc doc;
        MakeBitmapDoc(doc, 300, 200);
        CCorvexaView view(doc);
        view.resize(400, 300);
        view.show();
        view.OnInitialUpdate();
        QWidget* vp = view.viewport();
        QVERIFY(view.OnCommand(ID_RECT_TOOL));
        QCOMPARE(vp->cursor().shape(), Qt::BitmapCursor);  // the rectangle cursor image
        Drag(vp, QPoint(40, 30), QPoint(140, 110));
        QCOMPARE(doc.m_arrGroupRects.size(), size_t{1});
        QCOMPARE(doc.m_arrGroupRects[0], CDRect(40, 30, 140, 110));
        // Green handles are painted at the corners.
        QImage img = view.RenderClient();
        QCOMPARE(img.pixel(45, 35), qRgb(0, 255, 0));

        // Moved by its interior with the adjust-rectangle tool.
        bool bEnabled = false, bChecked = false;
        QVERIFY(view.UpdateCommand(ID_ADJUST_SELECTION, bEnabled, bChecked) && bEnabled);
        QVERIFY(view.OnCommand(ID_ADJUST_SELECTION));
        Send(vp, QEvent::MouseMove, QPoint(90, 70), Qt::NoButton, Qt::NoButton);
        QCOMPARE(view.Model().GetCursor(true), ViewCursor::Move);
        Drag(vp, QPoint(90, 70), QPoint(120, 90));
        QCOMPARE(doc.m_arrGroupRects[0], CDRect(70, 50, 170, 130));
        img = view.RenderClient();
        QCOMPARE(img.pixel(75, 55), qRgb(0, 255, 0));
        QVERIFY(img.pixel(45, 35) != qRgb(0, 255, 0));

        // Removed through the context menu.
        bool bFound = false;
        ChooseInContextMenu(ID_REMOVE_BLOCK, &bFound);
        Send(vp, QEvent::MouseButtonPress, QPoint(100, 80), Qt::RightButton, Qt::RightButton);
        Send(vp, QEvent::MouseButtonRelease, QPoint(100, 80), Qt::RightButton, Qt::NoButton);
        QVERIFY(bFound);
        QVERIFY(doc.m_arrGroupRects.empty());
        QCOMPARE(view.Model().CurrentTool(), ViewTool::Arrow);
    }

    void aDragRepaintsLikeAFullPaint() {
        CCorvexaDoc doc;
        MakeVectorDoc(doc, {{{50, 50}, {150, 50}, {150, 120}}, {{300, 200}, {380, 260}}});
        CCorvexaView view(doc);
        view.resize(500, 400);
        view.show();
        view.OnInitialUpdate();
        doc.m_arrGroupPoints = {{40, 40}, {200, 40}, {200, 160}, {40, 160}};
        doc.m_arrGroupPointCounts = {4};
        QVERIFY(view.OnCommand(ID_ADJUST_LINE));
        QWidget* vp = view.viewport();
        Send(vp, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 3; ++i) {
            Send(vp, QEvent::MouseMove, QPoint(100 + 20 * i, 100 + 10 * i), Qt::NoButton, Qt::LeftButton);
            const QImage kept = view.RenderClient();
            QImage full(kept.size(), QImage::Format_RGB32);
            {
                QtCanvas canvas(full);
                view.Model().Paint(canvas, view.CurrentViewPort());
            }
            QCOMPARE(kept, full);
        }
        // The preview is drawn in its colour where the path will land.
        QCOMPARE(view.RenderClient().pixel(70 + 60 + 10, 70 + 30), qRgb(0, 0, 200));
        Send(vp, QEvent::MouseButtonRelease, QPoint(160, 130), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(view.Model().PenList()->pPrev->nPen, uint16_t{257});
    }

    void contextMenuCarriesTheTextsAndStates() {
        CCorvexaDoc doc;
        MakeBitmapDoc(doc, 100, 100);
        CCorvexaView view(doc);
        view.resize(200, 200);
        view.show();
        view.OnInitialUpdate();
        QStringList texts;
        QList<bool> states;
        QTimer::singleShot(0, [&] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (pMenu == nullptr) return;
            for (QAction* a : pMenu->actions()) {
                texts << a->text();
                states << a->isEnabled();
            }
            pMenu->close();
        });
        // The menu key opens it as the right button does.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(50, 50), view.viewport()->mapToGlobal(QPoint(50, 50)));
        QApplication::sendEvent(view.viewport(), &key);
        QCOMPARE(texts.size(), 17);  // menu 136, then Apply material preset
        QCOMPARE(texts.front(), QString::fromStdString(IText(17, 0)));
        QCOMPARE(texts[15], QString::fromStdString(IText(20, 0)));
        QCOMPARE(texts.back(), QString::fromStdString(IText(kPresetSegment, kTextPresetApplyMenu)));
        QVERIFY(states.back());
        QVERIFY(states[0]);    // Remove Block
        QVERIFY(!states[6]);   // Adjust Rectangle: no rectangle yet
        QVERIFY(!states[11]);  // Add Pen: not a vector document
    }

    void importPlotPlacesTheFileWhereTheOperatorClicks() {
        TempDir dir;
        FixedPrompts prompts;
        prompts.m_strPath = dir.Write("part.plt", "IN;SP1;PU0,0;PD100,0,100,50,0,50,0,0;");
        CCorvexaDoc doc;
        MakeVectorDoc(doc, {{{10, 10}, {200, 100}}});
        CCorvexaView view(doc);
        view.SetPrompts(&prompts);
        view.resize(500, 400);
        view.show();
        view.OnInitialUpdate();
        QVERIFY(view.OnCommand(ID_IMPORT_PLOT));
        QVERIFY(view.Model().ImportPending());
        QCOMPARE(view.Model().GetCursor(true), ViewCursor::Place);
        QWidget* vp = view.viewport();
        Send(vp, QEvent::MouseButtonPress, QPoint(300, 200), Qt::LeftButton, Qt::LeftButton);
        Send(vp, QEvent::MouseButtonRelease, QPoint(300, 200), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!view.Model().ImportPending());
        QCOMPARE(view.Model().PenList()->pPrev->nPen, uint16_t{357});
        QCOMPARE(view.Model().CurrentTool(), ViewTool::AdjustRect);
        // The imported outline is painted in blue 20 pixels right of and below the click.
        const QImage img = view.RenderClient();
        QCOMPARE(img.pixel(330, 220), qRgb(0, 0, 255));

        // Edit > Undo is Undo PLT: grey while there is nothing to take back, then it
        // takes back an Add Pen of the imported outline, and is grey again.
        bool bEnabled = true, bChecked = false;
        QVERIFY(view.UpdateCommand(ID_EDIT_UNDO, bEnabled, bChecked));
        QVERIFY(!bEnabled);
        QVERIFY(view.OnCommand(ID_RECT_TOOL));
        Drag(vp, QPoint(260, 160), QPoint(460, 320));
        view.Model().OnRButtonDown(CanvasPoint{360, 240}, view.CurrentViewPort());
        view.Model().OnRButtonUp(CanvasPoint{360, 240}, view.CurrentViewPort());
        auto pens = [&] {
            int n = 0;
            const PenNode* p = view.Model().PenList();
            do {
                ++n;
                p = p->pNext;
            } while (p != view.Model().PenList());
            return n;
        };
        const int nPensBefore = pens();
        QVERIFY(view.OnCommand(ID_ADD_PEN));
        QVERIFY2(prompts.m_strLastMessage == IText(3, 4), prompts.m_strLastMessage.c_str());
        QVERIFY(view.UpdateCommand(ID_EDIT_UNDO, bEnabled, bChecked));
        QVERIFY(bEnabled);
        QVERIFY(view.OnCommand(ID_EDIT_UNDO));
        QCOMPARE(pens(), nPensBefore);
        QCOMPARE(view.Model().PenList()->pPrev->nPen, uint16_t{357});
        QVERIFY(view.UpdateCommand(ID_EDIT_UNDO, bEnabled, bChecked));
        QVERIFY(!bEnabled);
    }
};

QTEST_MAIN(ViewToolsWidgetTest)
#include "view_tools_widget_test.moc"
