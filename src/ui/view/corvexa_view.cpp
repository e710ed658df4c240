#include "ui/view/corvexa_view.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/document/save_document.h"
#include "ui/app/commands.h"
#include "ui/params/group_sheet.h"
#include "ui/params/plt_sheet.h"
#include "ui/params/whole_sheet.h"
#include "ui/view/qt_canvas.h"

namespace {

// A magnifier cursor with a plus (zoom in) or a minus (zoom out); hot spot at the lens centre.
QCursor MagnifierCursor(bool bPlus) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(QRectF(2, 2, 18, 18));
    p.drawLine(QPointF(18, 18), QPointF(29, 29));
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QRectF(2, 2, 18, 18));
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 18), QPointF(28, 28));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(7, 11), QPointF(15, 11));
    if (bPlus) p.drawLine(QPointF(11, 7), QPointF(11, 15));
    p.end();
    return QCursor(pm, 11, 11);
}

}  // namespace

CCorvexaView::~CCorvexaView() = default;

CCorvexaView::CCorvexaView(CCorvexaDoc& doc, QWidget* pParent) : QAbstractScrollArea(pParent), m_model(doc) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}


void CCorvexaView::OnInitialUpdate() {
    m_model.OnInitialUpdate();
    SyncScrollBars();
    viewport()->update();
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
    {
        QtCanvas canvas(m_buffer);
        m_model.Paint(canvas, CurrentViewPort());
    }
    return m_buffer;
}

void CCorvexaView::paintEvent(QPaintEvent*) {
    if (viewport()->width() <= 0 || viewport()->height() <= 0) return;
    RenderClient();
    QPainter p(viewport());
    p.drawImage(0, 0, m_buffer);
}

void CCorvexaView::resizeEvent(QResizeEvent* pEvent) {
    QAbstractScrollArea::resizeEvent(pEvent);
    SyncScrollBars();
}

void CCorvexaView::scrollContentsBy(int, int) { viewport()->update(); }

void CCorvexaView::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(pEvent);
    const QPoint pt = pEvent->position().toPoint();
    m_model.m_bButtonDown = true;
    m_model.m_ptPress = m_model.m_ptLast = CanvasPoint{pt.x(), pt.y()};
}

void CCorvexaView::mouseMoveEvent(QMouseEvent* pEvent) {
    const QPoint pt = pEvent->position().toPoint();
    m_model.m_ptLast = CanvasPoint{pt.x(), pt.y()};
    if (m_model.m_bButtonDown && m_model.m_nTool != ViewTool::Arrow) viewport()->update();
}

void CCorvexaView::mouseReleaseEvent(QMouseEvent* pEvent) {
    if (pEvent->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(pEvent);
    const QPoint pt = pEvent->position().toPoint();
    const bool bWasDown = m_model.m_bButtonDown;
    m_model.m_bButtonDown = false;
    m_model.m_nHitIndex = -1;
    const ViewTool nTool = m_model.m_nTool;
    if (nTool != ViewTool::ZoomIn && nTool != ViewTool::ZoomOut) {
        viewport()->update();
        return;
    }
    if (!bWasDown) return;
    const ZoomResult r = m_model.ZoomClick(nTool == ViewTool::ZoomIn, CanvasPoint{pt.x(), pt.y()}, CurrentViewPort());
    if (!r.bChanged) return;
    SyncScrollBars();
    if (r.bScroll) {
        horizontalScrollBar()->setValue(r.nScrollX);
        verticalScrollBar()->setValue(r.nScrollY);
    }
    viewport()->update();
}

void CCorvexaView::SelectTool(ViewTool nTool) {
    m_model.m_nTool = nTool;
    UpdateCursor();
    viewport()->update();
}

void CCorvexaView::UpdateCursor() {
    switch (m_model.m_nTool) {
    case ViewTool::ZoomIn: viewport()->setCursor(MagnifierCursor(true)); break;
    case ViewTool::ZoomOut: viewport()->setCursor(MagnifierCursor(false)); break;
    case ViewTool::Line:
    case ViewTool::Rectangle: viewport()->setCursor(Qt::CrossCursor); break;
    default: viewport()->setCursor(Qt::ArrowCursor); break;
    }
}

bool CCorvexaView::OnCommand(int nId) {
    if (OnSheetCommand(nId)) return true;
    switch (nId) {
    case ID_ARROW_POINTER: SelectTool(ViewTool::Arrow); return true;
    case ID_ZOOM_IN: SelectTool(ViewTool::ZoomIn); return true;
    case ID_ZOOM_OUT: SelectTool(ViewTool::ZoomOut); return true;
    case ID_RESTORE_PICTURE:
        m_model.RestorePicture();
        SyncScrollBars();
        viewport()->update();
        return true;
    case ID_FILE_PRINT: OnFilePrint(); return true;
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS: OnFileSave(); return true;
    default: return false;
    }
}

bool CCorvexaView::UpdateCommand(int nId, bool& bEnabled, bool& bChecked) const {
    bChecked = false;
    bEnabled = true;
    if (UpdateSheetCommand(nId, bEnabled)) return true;
    switch (nId) {
    case ID_ARROW_POINTER: bChecked = m_model.m_nTool == ViewTool::Arrow; return true;
    case ID_ZOOM_IN: bChecked = m_model.m_nTool == ViewTool::ZoomIn; return true;
    case ID_ZOOM_OUT: bChecked = m_model.m_nTool == ViewTool::ZoomOut; return true;
    case ID_RESTORE_PICTURE:
    case ID_FILE_PRINT:
    case ID_FILE_SAVE_AS: return true;
    case ID_FILE_SAVE: bEnabled = CanSave(Doc()); return true;
    default: return false;
    }
}

void CCorvexaView::OnFileSave() {
    QuietPrompts quiet;
    Prompts& prompts = m_pPrompts != nullptr ? *m_pPrompts : quiet;
    SaveSource src;
    src.pPenList = m_model.m_pPenList;
    src.pPenColors = &m_model.m_arrPenColors;
    src.pPairs = &m_model.m_arrPairs;
    ::OnFileSave(Doc(), src, prompts);
}

void CCorvexaView::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintDocument(printer);
}

void CCorvexaView::PrintDocument(QPrinter& printer) {
    // The page is started and ended without drawing anything on it.
    QPainter painter;
    if (painter.begin(&printer)) painter.end();
}
