// How a document's drawing lies on the window: the zoom, the drawing's extents, the
// picture's rectangle, the scroll sizes, and the rules that turn client pixels into
// view-model points and back. It knows nothing of tools or selections; the view
// model moves the selections when a zoom changes.
#pragma once

#include <cstdint>

#include "engine/document/doc_kind.h"
#include "engine/model/geometry.h"
#include "engine/view/canvas.h"

// Scroll position and client size of the window, pixels.
struct ViewPort {
    int sx = 0;  // horizontal scroll position
    int sy = 0;  // vertical scroll position
    int cw = 0;  // client width
    int ch = 0;  // client height
};

// Scroll sizes in pixels: the whole scrollable area, one page and one line.
struct ScrollSizes {
    int nTotalW = 0, nTotalH = 0;
    int nPageW = 0, nPageH = 0;
    int nLineW = 0, nLineH = 0;
    bool operator==(const ScrollSizes&) const = default;
};

// Left, top, right, bottom in logical pixels.
struct ImageRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ImageRect&) const = default;
};

// What a zoom click asks of the window.
struct ZoomResult {
    bool bChanged = false;  // the zoom changed (repaint)
    bool bScroll = false;   // scroll to (nScrollX, nScrollY)
    int nScrollX = 0;       // pixels
    int nScrollY = 0;       // pixels
    bool bErase = false;    // erase the background before repainting
};

inline constexpr double kDefaultExtentW = 850.0;  // extents before the first update
inline constexpr double kDefaultExtentH = 600.0;
inline constexpr int kPenMargin = 20;             // pixels between the window's corner and pen (0, 0)
inline constexpr int kScrollMargin = 40;          // pixels added to the zoomed extents
inline constexpr int kRestoreScrollMargin = 20;   // the restore command's margin
inline constexpr float kMinZoom = 1.0f / 16777216.0f;  // 2^-24, the smallest zoom

// Pixel values are kept within +-2^30 so that adding a scroll position or an offset
// cannot leave the int range.
inline constexpr int kPixelLimit = 1 << 30;

// Conversion of a floating-point pixel value: truncation towards zero, limited to
// +-kPixelLimit (NaN gives 0).
int TruncPixel(double v);

class ViewGeometry {
public:
    float Zoom() const { return m_fZoom; }  // logical pixels per model unit (vector) or image pixel (bitmap)
    void SetZoom(float fZoom) { m_fZoom = fZoom; }
    float FitZoom() const { return m_fFitZoom; }  // zoom chosen at the first update of a vector document
    void SetFitZoom(float fZoom) { m_fFitZoom = fZoom; }
    double ExtentW() const { return m_dWidthExt; }   // drawing width, model units (vector) or pixels (bitmap)
    double ExtentH() const { return m_dHeightExt; }  // drawing height, likewise
    const ImageRect& Image() const { return m_rcImage; }  // the bitmap in logical pixels
    double ScaledW() const { return m_dScaledW; }    // bitmap width times the zoom, pixels
    double ScaledH() const { return m_dScaledH; }    // bitmap height times the zoom, pixels
    const ScrollSizes& Sizes() const { return m_sizes; }

    // The first update: a vector drawing reaching to (dMaxX, dMaxY) is fitted by
    // halving the zoom until it and its margins fit 850 x 600; a picture of nW x nH
    // pixels is shown at the zoom it has.
    void FitVector(double dMaxX, double dMaxY);
    void StartBitmap(int32_t nW, int32_t nH);
    // Back to the extents before the first update.
    void ResetExtents();

    // Sets the scroll sizes from the zoomed extents plus nMargin pixels.
    void SetScrollSizesFromZoom(int nMargin = kScrollMargin);
    // Grows the extents to the right and bottom edges (view-model); true when one grew,
    // and then the scroll sizes are the zoomed extents without a margin.
    bool GrowExtents(double dRight, double dBottom);
    // Sets the extents without touching the scroll sizes.
    void SetExtents(double dW, double dH) {
        m_dWidthExt = dW;
        m_dHeightExt = dH;
    }
    // An imported plot reaching to (dMaxX, dMaxY): the scrollable area grows to hold
    // it with the pen margin, and the extents follow the area.
    void GrowForImport(double dMaxX, double dMaxY);

    // Pixel of a pen point in logical coordinates: (trunc(zoom x) + 20, trunc(zoom y) + 20).
    CanvasPoint PenPointToLogical(double x, double y) const;
    // Pixel of a view-model point (blocks, selections) on the client area.
    CanvasPoint ModelToClient(double x, double y, const ViewPort& vp) const;
    // View-model point of a client point: (client + scroll) / zoom.
    CDPoint ClientToModel(CanvasPoint pt, const ViewPort& vp) const;
    // Logical pixel of a client point: client + scroll.
    static CanvasPoint Logical(CanvasPoint pt, const ViewPort& vp) { return CanvasPoint{pt.x + vp.sx, pt.y + vp.sy}; }

    // The zoom tools' step: doubles (bIn) or halves the zoom, with the picture's
    // rectangle; false when the zoom would leave its limits and stays.
    bool ZoomStep(bool bIn, DocKind nKind);
    // Where a zoom step about client point pt scrolls to; false when the window
    // holds the whole area and does not scroll.
    bool StepScroll(bool bIn, DocKind nKind, CanvasPoint pt, const ViewPort& vp, int& nX, int& nY) const;
    // The zoom limited like the zoom tools (NaN gives the smallest).
    float LimitZoom(float fZoom) const;
    // Sets any zoom, with the picture's rectangle for a bitmap document.
    void SetZoomTo(float fZoom, DocKind nKind);
    // Restore picture: zoom 1 and the whole picture of nW x nH (bitmap) or the
    // fitted zoom (vector), with the restore command's scroll margin.
    void Restore(DocKind nKind, int32_t nW, int32_t nH);

private:
    float m_fZoom = 1.0f;
    float m_fFitZoom = 1.0f;
    double m_dWidthExt = kDefaultExtentW;
    double m_dHeightExt = kDefaultExtentH;
    ImageRect m_rcImage;
    double m_dScaledW = 0.0;
    double m_dScaledH = 0.0;
    ScrollSizes m_sizes;
};
