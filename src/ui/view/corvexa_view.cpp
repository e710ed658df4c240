#include "ui/view/corvexa_view.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/view/view_measure.h"
#include "ui/app/commands.h"
#include "ui/output/output_dlg.h"
#include "ui/params/group_sheet.h"
#include "ui/params/plt_sheet.h"
#include "ui/params/whole_sheet.h"
#include "ui/view/qt_canvas.h"
#include "ui/view/view_ruler.h"

namespace {

// Milliseconds a zoom shows the scaled drawing before the sharp one is painted, so
// that a quick run of wheel notches paints it once.
constexpr int kSharpDelayMs = 30;

}  // namespace

CCorvexaView::~CCorvexaView() = default;

CCorvexaView::CCorvexaView(CCorvexaDoc& doc, QWidget* pParent) : QAbstractScrollArea(pParent), m_model(doc) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_autoScroll.setInterval(kAutoScrollMs);
    connect(&m_autoScroll, &QTimer::timeout, this, [this] { ApplyEffects(m_model.OnTimer(CurrentViewPort())); });
    m_sharpTimer.setSingleShot(true);
    m_sharpTimer.setInterval(kSharpDelayMs);
    connect(&m_sharpTimer, &QTimer::timeout, this, &CCorvexaView::FinishZoom);
    m_partTimer.setSingleShot(true);
    m_partTimer.setInterval(0);
    connect(&m_partTimer, &QTimer::timeout, this, [this] {
        m_renderer.Continue(m_model);
        viewport()->update();
    });
    for (QScrollBar* pBar : {horizontalScrollBar(), verticalScrollBar()})
        connect(pBar, &QScrollBar::actionTriggered, this, [this] { m_bFitOnResize = false; });
}

void CCorvexaView::SetPrompts(Prompts* pPrompts) {
    m_pPrompts = pPrompts;
    m_model.SetPrompts(pPrompts);
}


void CCorvexaView::OnInitialUpdate() {
    m_model.OnInitialUpdate();
    m_renderer.StartDrawing(m_model);
    SyncScrollBars();
    viewport()->update();
}

void CCorvexaView::FitWhenShown() {
    m_bFitOnResize = Doc().m_nDocKind != DocKind::None;
    FitOpenedDocument();
}

ViewPort CCorvexaView::CurrentViewPort() const {
    return ViewPort{horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                    viewport()->height()};
}

void CCorvexaView::SyncScrollBars() {
    const ScrollSizes& s = m_model.GetScrollSizes();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, s.nTotalW - viewport()->width()));
    v->setRange(0, std::max(0, s.nTotalH - viewport()->height()));
    h->setPageStep(std::max(1, std::min(s.nPageW, viewport()->width())));
    v->setPageStep(std::max(1, std::min(s.nPageH, viewport()->height())));
    h->setSingleStep(std::max(1, s.nLineW));
    v->setSingleStep(std::max(1, s.nLineH));
}

QImage CCorvexaView::RenderClient() {
    const QSize size = viewport()->size();
    if (m_buffer.size() != size) m_buffer = QImage(size, QImage::Format_RGB32);
    // A modal dialog may change the document under the view: the drawing is painted
    // directly until it closes.
    const bool bCache = QApplication::activeModalWidget() == nullptr;
    const CacheFrame frame = m_renderer.Render(m_model, CurrentViewPort(), m_buffer, bCache);
    if (frame == CacheFrame::Scaled) m_sharpTimer.start();
    if (frame == CacheFrame::Partial) m_partTimer.start();
    return m_buffer;
}

void CCorvexaView::InvalidateDrawing() {
    m_renderer.Invalidate();
    viewport()->update();
}

void CCorvexaView::FinishZoom() {
    m_sharpTimer.stop();
    if (viewport()->width() <= 0 || viewport()->height() <= 0) return;
    m_renderer.RenderSharp(m_model, CurrentViewPort());
    viewport()->update();
}

void CCorvexaView::paintEvent(QPaintEvent*) {
    if (viewport()->width() <= 0 || viewport()->height() <= 0) return;
    RenderClient();
    QPainter p(viewport());
    p.drawImage(0, 0, m_buffer);
    // Whatever moved the drawing (scroll, zoom, a resize) moves the rulers' ticks.
    if (m_bRulers) {
        m_pRulerTop->update();
        m_pRulerLeft->update();
    }
}

void CCorvexaView::resizeEvent(QResizeEvent* pEvent) {
    QAbstractScrollArea::resizeEvent(pEvent);
    PlaceRulers();
    SyncScrollBars();
    FitOpenedDocument();
}

void CCorvexaView::scrollContentsBy(int, int) { viewport()->update(); }

void CCorvexaView::mousePressEvent(QMouseEvent* pEvent) {
    m_bFitOnResize = false;
    const QPoint pt = pEvent->position().toPoint();
    const CanvasPoint cp{pt.x(), pt.y()};
    if (pEvent->button() == Qt::LeftButton) return ApplyEffects(m_model.OnLButtonDown(cp, CurrentViewPort()));
    if (pEvent->button() != Qt::RightButton) return QAbstractScrollArea::mousePressEvent(pEvent);
    m_renderer.Invalidate();
    const ViewEffects fx = m_model.OnRButtonDown(cp, CurrentViewPort());
    ApplyEffects(fx);
    if (fx.bContextMenu) ShowContextMenu(pEvent->globalPosition().toPoint());
}

void CCorvexaView::mouseMoveEvent(QMouseEvent* pEvent) {
    const QPoint pt = pEvent->position().toPoint();
    ApplyEffects(m_model.OnMouseMove(CanvasPoint{pt.x(), pt.y()}, CurrentViewPort()));
    UpdateCursor(viewport()->rect().contains(pt));
    m_ptPointer = viewport()->rect().contains(pt) ? std::optional<QPoint>(pt) : std::nullopt;
    if (m_bRulers) {
        m_pRulerTop->update();
        m_pRulerLeft->update();
    }
    emit pointerMoved();
}

void CCorvexaView::mouseReleaseEvent(QMouseEvent* pEvent) {
    const QPoint pt = pEvent->position().toPoint();
    const CanvasPoint cp{pt.x(), pt.y()};
    // A release moves, turns, extracts or places pens (a zoom click leaves them).
    if (m_model.CurrentTool() != ViewTool::ZoomIn && m_model.CurrentTool() != ViewTool::ZoomOut) m_renderer.Invalidate();
    if (pEvent->button() == Qt::LeftButton) return ApplyEffects(m_model.OnLButtonUp(cp, CurrentViewPort()));
    if (pEvent->button() == Qt::RightButton) return ApplyEffects(m_model.OnRButtonUp(cp, CurrentViewPort()));
    QAbstractScrollArea::mouseReleaseEvent(pEvent);
}

void CCorvexaView::contextMenuEvent(QContextMenuEvent* pEvent) {
    // The menu key and Shift+F10 open the menu at the pointer, or at the middle of
    // the view when the pointer is elsewhere; the mouse opens it at its press.
    if (pEvent->reason() != QContextMenuEvent::Keyboard) return;
    QPoint pt = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(pt)) pt = viewport()->rect().center();
    const ViewEffects fx = m_model.OnRButtonDown(CanvasPoint{pt.x(), pt.y()}, CurrentViewPort());
    ApplyEffects(fx);
    if (fx.bContextMenu) ShowContextMenu(viewport()->mapToGlobal(pt));
}

bool CCorvexaView::PointerMillimetres(CDPoint* pMm) const {
    return m_ptPointer && PointerInMillimetres(m_model, CanvasPoint{m_ptPointer->x(), m_ptPointer->y()},
                                               CurrentViewPort(), pMm);
}

void CCorvexaView::leaveEvent(QEvent* pEvent) {
    QAbstractScrollArea::leaveEvent(pEvent);
    UpdateCursor(false);
    m_ptPointer.reset();
    emit pointerMoved();
}

bool CCorvexaView::viewportEvent(QEvent* pEvent) {
    if (pEvent->type() == QEvent::Leave && m_ptPointer) {
        m_ptPointer.reset();
        if (m_bRulers) {
            m_pRulerTop->update();
            m_pRulerLeft->update();
        }
        emit pointerMoved();
    }
    return QAbstractScrollArea::viewportEvent(pEvent);
}

void CCorvexaView::ApplyEffects(const ViewEffects& fx) {
    if (fx.bScrollSizes) SyncScrollBars();
    if (fx.bScrollTo) {
        horizontalScrollBar()->setValue(fx.nScrollX);
        verticalScrollBar()->setValue(fx.nScrollY);
    }
    if (fx.bStartTimer) m_autoScroll.start();
    if (fx.bStopTimer) m_autoScroll.stop();
    // A plot import keeps the mouse until its placement click.
    if (fx.bCapture && m_model.ImportPending() && !m_bGrabbed) {
        viewport()->grabMouse();
        m_bGrabbed = true;
    }
    if (fx.bReleaseCapture && m_bGrabbed && !m_model.ImportPending()) {
        viewport()->releaseMouse();
        m_bGrabbed = false;
    }
    if (fx.bRepaint) viewport()->update();
    UpdateCursor();
}

bool CCorvexaView::OnCommand(int nId) {
    m_bFitOnResize = false;
    // Any command may change the pens, their colours or the picture, also while it
    // lets the window repaint.
    m_renderer.Invalidate();
    const bool bHandled = RunCommand(nId);
    m_renderer.Invalidate();
    return bHandled;
}

bool CCorvexaView::RunCommand(int nId) {
    if (OnToolCommand(nId)) return true;
    if (OnSheetCommand(nId)) return true;
    switch (nId) {
    case ID_CARVE_OUT: OnCarveOut(); return true;
    case ID_MACHINE_OPERATION: OnMachineOperation(); return true;
    default: return OnZoomCommand(nId);
    }
}

bool CCorvexaView::UpdateCommand(int nId, bool& bEnabled, bool& bChecked) const {
    bChecked = false;
    bEnabled = true;
    if (UpdateToolCommand(nId, bEnabled, bChecked)) return true;
    if (UpdateSheetCommand(nId, bEnabled)) return true;
    switch (nId) {
    case ID_CARVE_OUT:
    case ID_MACHINE_OPERATION: return true;
    default: return UpdateZoomCommand(nId, bEnabled);
    }
}

