// The view's tool and plot commands, its context menu and its pointer shapes.
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>

#include "engine/document/corvexa_doc.h"
#include "engine/text/interface_text.h"
#include "engine/view/view_commands.h"
#include "ui/app/commands.h"
#include "ui/view/corvexa_view.h"

// The cursor images are compiled into the program's static library.
static void InitCursorResources() { Q_INIT_RESOURCE(cursors); }

namespace {

// A cursor drawn from its SVG image at 32 x 32 pixels, hot spot (x, y).
QCursor SvgCursor(const char* pszName, int x, int y) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/cursors/%1.svg").arg(QLatin1String(pszName)));
    QPainter p(&pm);
    svg.render(&p);
    p.end();
    return QCursor(pm, x, y);
}

const QCursor& CursorOf(ViewCursor c) {
    static const struct Cursors {
        QCursor zoomIn, zoomOut, line, rect, adjustRect, adjustLine, move, pivot, rotate, place;
        Cursors()
            : zoomIn((InitCursorResources(), SvgCursor("zoom_in", 11, 11))),
              zoomOut(SvgCursor("zoom_out", 11, 11)),
              line(SvgCursor("line", 15, 15)),
              rect(SvgCursor("rectangle", 15, 15)),
              adjustRect(SvgCursor("adjust_rect", 1, 1)),
              adjustLine(SvgCursor("adjust_line", 1, 1)),
              move(SvgCursor("move", 15, 15)),
              pivot(SvgCursor("pivot", 15, 15)),
              rotate(SvgCursor("rotate", 15, 15)),
              place(SvgCursor("place", 15, 15)) {}
    } cursors;
    static const QCursor arrow(Qt::ArrowCursor), sizeVer(Qt::SizeVerCursor), sizeHor(Qt::SizeHorCursor),
        sizeF(Qt::SizeFDiagCursor), sizeB(Qt::SizeBDiagCursor);
    switch (c) {
    case ViewCursor::ZoomIn: return cursors.zoomIn;
    case ViewCursor::ZoomOut: return cursors.zoomOut;
    case ViewCursor::Line: return cursors.line;
    case ViewCursor::Rectangle: return cursors.rect;
    case ViewCursor::AdjustRect: return cursors.adjustRect;
    case ViewCursor::AdjustLine: return cursors.adjustLine;
    case ViewCursor::SizeVer: return sizeVer;
    case ViewCursor::SizeFDiag: return sizeF;
    case ViewCursor::SizeBDiag: return sizeB;
    case ViewCursor::SizeHor: return sizeHor;
    case ViewCursor::Move: return cursors.move;
    case ViewCursor::Pivot: return cursors.pivot;
    case ViewCursor::Rotate: return cursors.rotate;
    case ViewCursor::Place: return cursors.place;
    case ViewCursor::Arrow: break;
    }
    return arrow;
}

}  // namespace

void CCorvexaView::UpdateCursor(bool bInside) {
    const QCursor& cursor = CursorOf(m_model.GetCursor(bInside));
    if (viewport()->cursor().shape() != cursor.shape() || cursor.shape() == Qt::BitmapCursor)
        viewport()->setCursor(cursor);
}

bool CCorvexaView::OnToolCommand(int nId) {
    auto tool = [&](ViewTool nTool) {
        ApplyEffects(m_model.SelectTool(nTool));
        return true;
    };
    switch (nId) {
    case ID_ARROW_POINTER: return tool(ViewTool::Arrow);
    case ID_ZOOM_IN: return tool(ViewTool::ZoomIn);
    case ID_ZOOM_OUT: return tool(ViewTool::ZoomOut);
    case ID_RECT_TOOL: return tool(ViewTool::Rectangle);
    case ID_LINE_TOOL: return tool(ViewTool::Line);
    case ID_ADJUST_SELECTION: return tool(ViewTool::AdjustRect);
    case ID_ADJUST_LINE: return tool(ViewTool::AdjustLine);
    case ID_RESTORE_PICTURE:
        m_model.RestorePicture();
        SyncScrollBars();
        viewport()->update();
        return true;
    case ID_REMOVE_BLOCK: {
        if (m_bInContextMenu) {
            ApplyEffects(m_model.RemoveBlock());
            return true;
        }
        // From its key: at the pointer, or the middle of the view when it is elsewhere.
        QPoint pt = viewport()->mapFromGlobal(QCursor::pos());
        if (!viewport()->rect().contains(pt)) pt = viewport()->rect().center();
        ApplyEffects(m_model.RemoveBlockAt(CanvasPoint{pt.x(), pt.y()}, CurrentViewPort()));
        return true;
    }
    case ID_ADD_PEN: ApplyEffects(m_model.AddPen()); return true;
    case ID_DELETE_PLOT: ApplyEffects(m_model.DeletePlt()); return true;
    case ID_UNDO_PLOT:
    case ID_EDIT_UNDO: ApplyEffects(m_model.UndoPlt()); return true;  // Edit > Undo is Undo PLT
    case ID_IMPORT_PLOT: ApplyEffects(m_model.ImportPlot()); return true;
    case ID_MACHINE_SETTING: return true;  // an empty handler
    default: return false;
    }
}

bool CCorvexaView::UpdateToolCommand(int nId, bool& bEnabled, bool& bChecked) const {
    switch (nId) {
    case ID_EDIT_UNDO:
        // Edit > Undo offers what Undo PLT would take back, only while there is some.
        bEnabled = Doc().m_nDocKind == DocKind::Vector && m_model.RemovedPens() != nullptr;
        bChecked = false;
        return true;
    case ID_ARROW_POINTER:
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_RECT_TOOL:
    case ID_LINE_TOOL:
    case ID_ADJUST_SELECTION:
    case ID_ADJUST_LINE:
    case ID_RESTORE_PICTURE:
    case ID_REMOVE_BLOCK:
    case ID_ADD_PEN:
    case ID_DELETE_PLOT:
    case ID_UNDO_PLOT:
    case ID_IMPORT_PLOT:
    case ID_MACHINE_SETTING: {
        CommandState state;
        ViewCommandState(m_model, nId, state);
        bEnabled = state.bEnabled;
        bChecked = state.bChecked;
        return true;
    }
    default: return false;
    }
}

void CCorvexaView::ShowContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("contextMenu136"));
    for (const ContextMenuItem& item : ContextMenuItems(m_model)) {
        const QString strText = QString::fromStdString(IText(item.nSegment, item.nEntry));
        QAction* pAction = menu.addAction(strText);
        pAction->setObjectName(QStringLiteral("contextAction%1").arg(item.nId));
        pAction->setData(item.nId);
        // A command whose handler has not been built yet stays grey.
        bool bEnabled = false, bChecked = false;
        pAction->setEnabled(item.bEnabled && UpdateCommand(item.nId, bEnabled, bChecked));
        const int nId = item.nId;
        connect(pAction, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
    }
    m_bInContextMenu = true;
    menu.exec(globalPos);
    m_bInContextMenu = false;
}
