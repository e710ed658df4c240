// The view of one document without its window: zoom, extents, the image rectangle,
// scroll sizes, the coordinate rules, the zoom click and the restore command, and
// the state the mouse tools share with the painting. The window feeds it client
// points, the scroll position and the client size, and paints through a Canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/model/geometry.h"
#include "engine/model/param_record.h"
#include "engine/model/pen_color.h"
#include "engine/model/pen_list.h"
#include "engine/view/canvas.h"

class CCorvexaDoc;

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

// The mouse tools of the view.
enum class ViewTool {
    Arrow,
    ZoomIn,
    ZoomOut,
    Line,
    Rectangle,
    AdjustRect,
    AdjustLine,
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
inline constexpr int kHandleSize = 10;            // pixels of a rectangle handle
inline constexpr float kMinZoom = 1.0f / 16777216.0f;  // 2^-24, the smallest zoom

// Pixel values are kept within +-2^30 so that adding a scroll position or an offset
// cannot leave the int range.
inline constexpr int kPixelLimit = 1 << 30;

// Conversion of a floating-point pixel value: truncation towards zero, limited to
// +-kPixelLimit (NaN gives 0).
int TruncPixel(double v);

class CViewModel {
public:
    explicit CViewModel(CCorvexaDoc& doc);
    CViewModel(const CViewModel&) = delete;
    CViewModel& operator=(const CViewModel&) = delete;
    ~CViewModel();

    CCorvexaDoc& Doc() const { return *m_pDoc; }

    // The first update: takes the drawing over from the document, fits it and sets
    // the scroll sizes.
    void OnInitialUpdate();

    // Sets the scroll sizes from the zoomed extents plus nMargin pixels.
    void SetScrollSizesFromZoom(int nMargin = kScrollMargin);
    const ScrollSizes& GetScrollSizes() const { return m_sizes; }

    // Pixel of a pen point in logical coordinates: (trunc(zoom x) + 20, trunc(zoom y) + 20).
    CanvasPoint PenPointToLogical(double x, double y) const;
    // Pixel of a view-model point (blocks, selections) on the client area.
    CanvasPoint ModelToClient(double x, double y, const ViewPort& vp) const;
    // View-model point of a client point: (client + scroll) / zoom.
    CDPoint ClientToModel(CanvasPoint pt, const ViewPort& vp) const;

    // The release of the Zoom in (bIn) or Zoom out tool at client point pt.
    ZoomResult ZoomClick(bool bIn, CanvasPoint pt, const ViewPort& vp);

    // Restore picture: back to zoom 1 (bitmap) or the fitted zoom (vector).
    void RestorePicture();

    // Fit to Window: the zoom that shows the whole drawing and its margins in the
    // client area; the view scrolls to its top left (view_zoom.cpp).
    ZoomResult FitToWindow(const ViewPort& vp);
    // Any zoom about client point pt: the drawing point under pt stays under it.
    // Limited like the zoom tools; bChanged is false when the zoom stays.
    ZoomResult ZoomAbout(float fNewZoom, CanvasPoint pt, const ViewPort& vp);

    // Paints the whole client area (the caller's canvas is the off-screen buffer).
    void Paint(Canvas& canvas, const ViewPort& vp) const;

    // The drawing operations; (ox, oy) is added to every client pixel position.
    void DrawPens(Canvas& canvas, const ViewPort& vp, int ox, int oy) const;
    void DrawBlockRects(Canvas& canvas, const ViewPort& vp, int ox, int oy) const;
    void DrawBlockPolygons(Canvas& canvas, const ViewPort& vp, int ox, int oy) const;
    void DrawRubberBand(Canvas& canvas, int ox, int oy) const;
    void DrawPreviewPens(Canvas& canvas, const ViewPort& vp, int ox, int oy) const;
    void DrawRotationMarks(Canvas& canvas, const ViewPort& vp) const;
    void DrawBitmap(Canvas& canvas, const ViewPort& vp) const;

    // View state.
    float m_fZoom = 1.0f;                    // logical pixels per model unit (vector) or image pixel (bitmap)
    float m_fFitZoom = 1.0f;                 // zoom chosen at the first update of a vector document
    double m_dWidthExt = kDefaultExtentW;    // drawing width, model units (vector) or pixels (bitmap)
    double m_dHeightExt = kDefaultExtentH;   // drawing height, likewise
    ImageRect m_rcImage;                     // the bitmap in logical pixels
    double m_dScaledW = 0.0;                 // bitmap width times the zoom, pixels
    double m_dScaledH = 0.0;                 // bitmap height times the zoom, pixels
    PenNode* m_pPenList = nullptr;           // the drawing, owned from the first update on
    std::unique_ptr<ParamRecord[]> m_pParams;  // working copy of the 457 records
    std::vector<PenColor> m_arrPenColors;    // one entry per pen, in ring order
    std::vector<BlockGroupPair> m_arrPairs;  // committed block-to-group assignments
    std::vector<int32_t> m_arrGroupList;     // integer list of the group sheet

    // Tool state shared with the painting.
    ViewTool m_nTool = ViewTool::Arrow;      // current tool
    int m_nHitIndex = -1;                    // rectangle or handle hit by the press, -1 none
    bool m_bButtonDown = false;              // left button held since a press in the client area
    CanvasPoint m_ptPress;                   // client point of the left press
    CanvasPoint m_ptLast;                    // last client point of the pointer
    int m_nPolyPoints = 0;                   // points of the polygon being drawn with the Line tool
    bool m_bRotateBoxShown = false;          // the rotation box is shown
    bool m_bRotating = false;                // a rotation drag is in progress
    CDRect m_rcRotateBox;                    // rotation box, view-model units
    CDPoint m_ptPivot;                       // rotation pivot, view-model units
    CDRect m_rcLassoBox;                     // box of the lasso, view-model units
    std::vector<CDPoint> m_arrLassoCopy;     // the view's copy of the lasso, view-model units
    PenNode* m_pPreviewPens = nullptr;       // pens shown while dragging, owned
    PenNode* m_pRotateBase = nullptr;        // pens a rotation starts from, owned

private:
    CCorvexaDoc* m_pDoc;
    ScrollSizes m_sizes;
};
