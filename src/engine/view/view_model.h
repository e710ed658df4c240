// The view of one document without its window: zoom, extents, the image rectangle,
// scroll sizes, the coordinate rules, the zoom click and the restore command, and
// the state the mouse tools share with the painting. The window feeds it client
// points, the scroll position and the client size, and paints through a Canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/geometry.h"
#include "engine/model/param_record.h"
#include "engine/model/pen_color.h"
#include "engine/model/pen_list.h"
#include "engine/params/record_extras.h"
#include "engine/view/canvas.h"
#include "engine/view/polygon_region.h"

class CCorvexaDoc;
class Prompts;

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

// Handle codes of a rectangle drag: which edges follow the pointer.
enum HandleCode : int {
    kHandleNone = 0,
    kHandleTopLeft = 1,
    kHandleTop = 2,
    kHandleTopRight = 3,
    kHandleLeft = 4,
    kHandleRight = 5,
    kHandleBottomLeft = 6,
    kHandleBottom = 7,
    kHandleBottomRight = 8,
    kHandleMove = 9,  // the whole object
};

// The pointer shapes the view shows.
enum class ViewCursor {
    Arrow,       // the standard arrow
    ZoomIn,      // magnifier with a plus
    ZoomOut,     // magnifier with a minus
    Line,        // polygon and lasso drawing
    Rectangle,   // rectangle drawing
    AdjustRect,  // adjust rectangle, over nothing
    AdjustLine,  // adjust line, over nothing
    SizeVer,     // top or bottom edge
    SizeFDiag,   // top-left or bottom-right corner
    SizeBDiag,   // top-right or bottom-left corner
    SizeHor,     // left or right edge
    Move,        // the whole object
    Pivot,       // the rotation pivot
    Rotate,      // a rotation-box corner
    Place,       // placing an imported plot
};

// What a handler asks of the window after it ran.
struct ViewEffects {
    bool bRepaint = false;         // repaint the client area
    bool bErase = false;           // erase the background first
    bool bScrollSizes = false;     // the scroll sizes changed
    bool bScrollTo = false;        // scroll to (nScrollX, nScrollY)
    int nScrollX = 0;              // pixels
    int nScrollY = 0;              // pixels
    bool bStartTimer = false;      // start the 10 ms auto-scroll timer
    bool bStopTimer = false;       // stop it
    bool bCapture = false;         // capture the mouse
    bool bReleaseCapture = false;  // release the capture
    bool bContextMenu = false;     // open the context menu at the right press
};

inline constexpr int kAutoScrollTimer = 1;      // identifier of the auto-scroll timer
inline constexpr int kAutoScrollMs = 10;        // its period, milliseconds
inline constexpr int kAutoScrollStep = 5;       // pixels per tick
inline constexpr int kMinBlockSize = 10;        // pixels: smaller rectangles are not made
inline constexpr int kPivotHalf = 7;            // pixels: half the pivot square
inline constexpr int kFirstExtractPen = 257;    // pen numbers made by extractions start here
inline constexpr int kLastPenNumber = 456;      // the last record of the parameter table
inline constexpr int kVectorImportBase = 356;   // pen number of vector import n: 356 + n
inline constexpr int kBitmapImportBase = 256;   // pen number of bitmap import n: 256 + n
inline constexpr int kImportUnitsPerInch = 1016;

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

    // Paints the whole client area (the caller's canvas is the off-screen buffer):
    // the drawing (picture and pens), then what the tools show over it.
    void Paint(Canvas& canvas, const ViewPort& vp) const;
    // pVisible (null: all) flags the paths to draw, in painting order (CPathIndex).
    void PaintDrawing(Canvas& canvas, const ViewPort& vp, const std::vector<uint8_t>* pVisible = nullptr) const;
    void PaintOverlay(Canvas& canvas, const ViewPort& vp) const;
    // True while a drag runs that leaves the pens alone until its release, so that a
    // window may keep the painted drawing and repaint only the overlay.
    bool DrawingUnchangedByDrag() const;
    // Number of left presses so far (a drag's identity).
    uint64_t PressCount() const { return m_nPressCount; }

    // The drawing operations; (ox, oy) is added to every client pixel position.
    void DrawPens(Canvas& canvas, const ViewPort& vp, int ox, int oy,
                  const std::vector<uint8_t>* pVisible = nullptr) const;
    // True when pen number nIndex of the ring (pen) fills its closed paths, all of
    // them together with the even-odd rule.
    bool PenFills(size_t nIndex, const PenNode& pen) const;
    void DrawBlockRects(Canvas& canvas, const ViewPort& vp, int ox, int oy) const;
    void DrawBlockPolygons(Canvas& canvas, const ViewPort& vp, int ox, int oy) const;
    void DrawRubberBand(Canvas& canvas, int ox, int oy) const;
    void DrawPreviewPens(Canvas& canvas, const ViewPort& vp, int ox, int oy) const;
    void DrawRotationMarks(Canvas& canvas, const ViewPort& vp) const;
    void DrawBitmap(Canvas& canvas, const ViewPort& vp) const;

    // Who is asked and told things by the tools and commands (null: nobody).
    void SetPrompts(Prompts* pPrompts) { m_pPrompts = pPrompts; }

    // Mouse events in client pixels (view_tools.cpp). A press or release outside
    // the client area is still given in client coordinates.
    ViewEffects OnLButtonDown(CanvasPoint pt, const ViewPort& vp);
    ViewEffects OnMouseMove(CanvasPoint pt, const ViewPort& vp);
    ViewEffects OnLButtonUp(CanvasPoint pt, const ViewPort& vp);
    ViewEffects OnRButtonDown(CanvasPoint pt, const ViewPort& vp);
    ViewEffects OnRButtonUp(CanvasPoint pt, const ViewPort& vp);
    // A tick of the auto-scroll timer.
    ViewEffects OnTimer(const ViewPort& vp);
    // The pointer shape for a pointer inside (bInside) or outside the client area.
    ViewCursor GetCursor(bool bInside) const;

    // The tool commands: choose nTool (the arrow command also turns a selection
    // rectangle into a lasso).
    ViewEffects SelectTool(ViewTool nTool);
    // Remove Block: removes the blocks under the context point and renumbers the
    // group assignments.
    ViewEffects RemoveBlock();
    // Remove Block from its key (Shift+D): the context point becomes the client point
    // pt (the pointer), then as above.
    ViewEffects RemoveBlockAt(CanvasPoint pt, const ViewPort& vp);
    // Group settings, before its sheet opens: drops the import frame's rectangle,
    // collects the blocks under the context point into m_arrGroupList (rectangles by
    // their zoomed box, index + 1; polygons by their zoomed outline, alternate rule,
    // rectangles + index + 1) and resets the context point to (0, 0). True when the
    // view must repaint.
    bool PrepareGroupSelection();

    // Plot commands (plot_commands.cpp).
    ViewEffects AddPen();
    ViewEffects DeletePlt();
    ViewEffects UndoPlt();
    // Import plot: asks for the file; on OK the import waits for its placement click.
    ViewEffects ImportPlot();
    // Pen number the next import would get.
    int NextImportPen() const;

    // Selection edits (selection_edits.cpp); polygons are integer view-model points.
    void CollectPathsInPolygon(const IntPoint* pPoints, size_t nCount);
    int ExtractPathsToNewPen(const IntPoint* pPoints, size_t nCount);
    static void TranslatePens(PenNode* pFirst, int64_t dx, int64_t dy);
    static void FitPensToRect(PenNode* pFirst, double x1, double y1, double x2, double y2);
    static void RotatePens(CDPoint c, CDPoint p, CDPoint q, PenNode* pFirst, IntPoint* pPoints, size_t nCount);
    // The release's edits: a move of the lasso's (bLasso) or the rectangle's paths,
    // and a rotation of the lasso's paths about the pivot from press p to release q.
    void ApplyMove(bool bLasso);
    void ApplyRotation(IntPoint p, IntPoint q);

    // True when every segment start point of the path, moved by dOffset and truncated,
    // lies in the region; a path without segments is inside, as no point of it is out.
    // Every selection test (previews, extraction, Delete PLT's whole drawing) uses it.
    static bool PathInside(const PathNode* pPath, const CPolygonRegion& region, double dOffset);
    // The truncated corners of a rectangle, in order around it.
    static std::vector<IntPoint> RectCorners(const CDRect& rc);
    // Truncated copies of view-model points.
    static std::vector<IntPoint> TruncPoints(const CDPoint* pPoints, size_t nCount);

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
    RecordExtrasTable m_arrExtras = MakeRecordExtrasTable();  // working copy of their extra fields
    std::vector<PenColor> m_arrPenColors;    // one entry per pen, in ring order
    std::vector<BlockGroupPair> m_arrPairs;  // committed block-to-group assignments
    std::vector<int32_t> m_arrGroupList;     // integer list of the group sheet

    // Tool state shared with the painting.
    ViewTool m_nTool = ViewTool::Arrow;      // current tool
    int m_nHitIndex = -1;                    // rectangle or polygon dragged, -1 none
    int m_nHandle = kHandleNone;             // HandleCode of the press, or of the hover for the cursor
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
    CDRect m_rcStart;                        // the hit rectangle at the press (resize arithmetic)
    CDRect m_rcSaved;                        // bitmap: the hit rectangle at the press, for the revert
    bool m_bHasSavedRect = false;            // m_rcSaved holds a rectangle
    std::vector<CDPoint> m_arrSavedPolygon;  // bitmap: the hit polygon at the press, for the revert
    CDRect m_rcFirstCopy;                    // vector: rectangle 0 at the press
    bool m_bLassoClosed = false;             // vector: the lasso was closed with the right button
    bool m_bDraggingPivot = false;           // the pivot follows the pointer
    int m_nBoxHover = 0;                     // pointer over the pivot (1) or a box corner (2), 0 neither
    bool m_bImportFrame = false;             // the last rectangle frames the last pen, an imported plot
    bool m_bPointerInside = true;            // the pointer stayed inside during the drag
    CanvasPoint m_ptExit;                    // client point where the pointer last left
    bool m_bAutoScroll = false;              // the lasso is being auto-scrolled
    bool m_bTimerRunning = false;            // the auto-scroll timer runs
    CanvasPoint m_ptContext;                 // logical point of the right press of the context menu
    PenNode* m_pRemovedPens = nullptr;       // ring of pens taken out by extractions, newest last, owned
    std::string m_strImportPath;             // the plot file chosen for an import
    bool m_bImportPending = false;           // an import waits for its placement click
    int32_t m_nImportCount = 0;              // imports placed in this view

private:
    // Tool steps (view_tools.cpp).
    void PressAdjustLine(CanvasPoint pt, const ViewPort& vp);
    void PressAdjustRect(CanvasPoint pt, const ViewPort& vp);
    void PressBitmapLine(CanvasPoint pt, const ViewPort& vp);
    void PressVectorLine(CanvasPoint pt, const ViewPort& vp);
    void PressArrow(CanvasPoint pt, const ViewPort& vp);
    void HoverAdjustRect(CanvasPoint p);
    void HoverAdjustLine(CanvasPoint p);
    void HoverRotationBox(CanvasPoint p);
    void DragAdjustRect(CanvasPoint pt, const ViewPort& vp);
    void DragAdjustLine(CanvasPoint pt, const ViewPort& vp);
    // Pointer exit and return during a drag; false while the pointer is outside.
    bool TrackPointer(CanvasPoint pt, const ViewPort& vp, int& dx, int& dy);
    void ReleaseRevert();
    void CreateRectangle(CanvasPoint pt, const ViewPort& vp);
    void PlaceImport(CDPoint pt);
    void UpdateRotationPreview(const ViewPort& vp);
    void StartAutoScroll();
    void StopAutoScroll();
    void ClearImportFrame();
    // Moves every segment end point of the preview pens by (dx, dy) view-model units.
    void MovePreview(double dx, double dy);
    // Grows the extents to the right and bottom edges (view-model) and sets the
    // scroll sizes when one grew.
    void GrowExtents(double dRight, double dBottom);
    // Sets the scroll sizes to total (zoom x extents) without a margin.
    void SetScrollSizesExact();
    // Replaces rectangle nIndex; refits the import's pen when it is the frame.
    void SetRect(size_t nIndex, const CDRect& rc);
    void RefitImport(const CDRect& rc);
    // The rotation box's pivot square and corner squares, logical pixels.
    bool InPivotSquare(CanvasPoint p) const;
    bool InBoxCorner(CanvasPoint p) const;
    // Resets the record of a pen an extraction emptied, in both tables (its extra
    // fields unset).
    void ResetEmptiedPenRecord(uint16_t nPen);
    void Repaint(bool bErase = false) {
        m_fx.bRepaint = true;
        m_fx.bErase = m_fx.bErase || bErase;
    }
    Prompts& Ask();
    ViewEffects TakeEffects();

    CCorvexaDoc* m_pDoc;
    ScrollSizes m_sizes;
    Prompts* m_pPrompts = nullptr;  // not owned
    ViewEffects m_fx;               // effects of the handler that runs
    uint64_t m_nPressCount = 0;     // left presses so far
};
