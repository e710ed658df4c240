// The view's Fit to Window and Actual Size commands, Ctrl+wheel zoom about the pointer,
// and the rulers beside the client area.
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_rulers.h"
#include "ui/app/commands.h"
#include "ui/view/corvexa_view.h"
#include "ui/view/view_ruler.h"

namespace {

constexpr float kWheelStep = 1.25f;  // zoom factor of one wheel notch

}  // namespace

bool CCorvexaView::OnZoomCommand(int nId) {
    if (nId == ID_VIEW_ACTUAL_SIZE) {
        // Real size about the middle of the window.
        const double dZoom = RealSizeZoom(Doc().m_dUnitsPerInch, ScreenPixelsPerInch());
        if (Doc().m_nDocKind == DocKind::None || !(dZoom > 0.0)) return true;
        const QPoint mid = viewport()->rect().center();
        ApplyZoom(m_model.ZoomAbout(static_cast<float>(dZoom), CanvasPoint{mid.x(), mid.y()}, CurrentViewPort()));
        return true;
    }
    if (nId != ID_VIEW_FIT_WINDOW) return false;
    ApplyZoom(m_model.FitToWindow(CurrentViewPort()));
    return true;
}

bool CCorvexaView::UpdateZoomCommand(int nId, bool& bEnabled) const {
    if (nId == ID_VIEW_ACTUAL_SIZE) {
        bEnabled = Doc().m_nDocKind != DocKind::None && Doc().m_dUnitsPerInch > 0.0;
        return true;
    }
    if (nId != ID_VIEW_FIT_WINDOW) return false;
    bEnabled = Doc().m_nDocKind != DocKind::None;
    return true;
}

double CCorvexaView::ScreenPixelsPerInch() const {
    const QScreen* pScreen = screen();
    if (pScreen == nullptr) return ::ScreenPixelsPerInch(0.0, 1.0, 0.0);
    return ::ScreenPixelsPerInch(pScreen->physicalDotsPerInch(), pScreen->devicePixelRatio(),
                                 pScreen->logicalDotsPerInch());
}

double CCorvexaView::RealSizeZoomPercent() const {
    return RealSizePercent(m_model.Geometry().Zoom(), Doc().m_dUnitsPerInch, ScreenPixelsPerInch());
}

void CCorvexaView::SetRulersShown(bool bShown) {
    if (bShown && m_pRulerTop == nullptr) {
        m_pRulerTop = new CViewRuler(*this, Qt::Horizontal);
        m_pRulerLeft = new CViewRuler(*this, Qt::Vertical);
        m_pRulerCorner = new QWidget(this);
        m_pRulerCorner->setAutoFillBackground(true);
        QPalette pal = m_pRulerCorner->palette();
        pal.setColor(QPalette::Window, QColor(240, 240, 240));
        m_pRulerCorner->setPalette(pal);
    }
    m_bRulers = bShown;
    const int nThick = bShown ? CViewRuler::Thickness(*this) : 0;
    setViewportMargins(nThick, nThick, 0, 0);
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pRulerTop), static_cast<QWidget*>(m_pRulerLeft), m_pRulerCorner})
        if (pWidget != nullptr) pWidget->setVisible(bShown);
    PlaceRulers();
    SyncScrollBars();
}

CViewRuler* CCorvexaView::Ruler(Qt::Orientation orientation) const {
    if (!m_bRulers) return nullptr;
    return orientation == Qt::Horizontal ? m_pRulerTop : m_pRulerLeft;
}

void CCorvexaView::PlaceRulers() {
    if (!m_bRulers) return;
    const QRect client = viewport()->geometry();
    const int nThick = CViewRuler::Thickness(*this);
    m_pRulerTop->setGeometry(client.left(), client.top() - nThick, client.width(), nThick);
    m_pRulerLeft->setGeometry(client.left() - nThick, client.top(), nThick, client.height());
    m_pRulerCorner->setGeometry(client.left() - nThick, client.top() - nThick, nThick, nThick);
}

void CCorvexaView::FitOpenedDocument() {
    if (!m_bFitOnResize || viewport()->width() <= kScrollMargin || viewport()->height() <= kScrollMargin) return;
    const ZoomResult r = m_model.FitToWindow(CurrentViewPort());
    if (Doc().m_nDocKind == DocKind::Vector) m_model.Geometry().SetFitZoom(m_model.Geometry().Zoom());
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
    m_bFitOnResize = false;  // the operator's zoom stays
    ApplyZoom(m_model.ZoomAbout(m_model.Geometry().Zoom() * fFactor, CanvasPoint{pt.x(), pt.y()}, CurrentViewPort()));
}

void CCorvexaView::wheelEvent(QWheelEvent* pEvent) {
    m_bFitOnResize = false;
    if (!(pEvent->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(pEvent);
    // One notch is 120; touch pads send parts of a notch.
    const int nDelta = pEvent->angleDelta().y();
    if (nDelta != 0) ZoomAbout(std::pow(kWheelStep, static_cast<float>(nDelta) / 120.0f), pEvent->position().toPoint());
    pEvent->accept();
}
