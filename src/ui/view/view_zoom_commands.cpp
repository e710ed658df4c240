// The view's Fit to Window command and Ctrl+wheel zoom about the pointer.
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "ui/app/commands.h"
#include "ui/view/corvexa_view.h"

namespace {

constexpr float kWheelStep = 1.25f;  // zoom factor of one wheel notch

}  // namespace

bool CCorvexaView::OnZoomCommand(int nId) {
    if (nId != ID_VIEW_FIT_WINDOW) return false;
    ApplyZoom(m_model.FitToWindow(CurrentViewPort()));
    return true;
}

bool CCorvexaView::UpdateZoomCommand(int nId, bool& bEnabled) const {
    if (nId != ID_VIEW_FIT_WINDOW) return false;
    bEnabled = Doc().m_nDocKind != DocKind::None;
    return true;
}

void CCorvexaView::FitOpenedDocument() {
    if (!m_bFitOnResize || viewport()->width() <= kScrollMargin || viewport()->height() <= kScrollMargin) return;
    const ZoomResult r = m_model.FitToWindow(CurrentViewPort());
    if (Doc().m_nDocKind == DocKind::Vector) m_model.m_fFitZoom = m_model.m_fZoom;
    ApplyZoom(r);
}

void CCorvexaView::ApplyZoom(const ZoomResult& r) {
    if (!r.bChanged && !r.bScroll) return;
    SyncScrollBars();
    if (r.bScroll) {
        horizontalScrollBar()->setValue(r.nScrollX);
        verticalScrollBar()->setValue(r.nScrollY);
    }
    viewport()->update();
    if (r.bChanged) emit zoomChanged();
}

void CCorvexaView::ZoomAbout(float fFactor, QPoint pt) {
    if (Doc().m_nDocKind == DocKind::None) return;
    ApplyZoom(m_model.ZoomAbout(m_model.m_fZoom * fFactor, CanvasPoint{pt.x(), pt.y()}, CurrentViewPort()));
}

void CCorvexaView::wheelEvent(QWheelEvent* pEvent) {
    m_bFitOnResize = false;
    if (!(pEvent->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(pEvent);
    // One notch is 120; touch pads send parts of a notch.
    const int nDelta = pEvent->angleDelta().y();
    if (nDelta != 0) ZoomAbout(std::pow(kWheelStep, static_cast<float>(nDelta) / 120.0f), pEvent->position().toPoint());
    pEvent->accept();
}
