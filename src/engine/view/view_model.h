// The view of one document without its window. It holds the view's working copy of
// the drawing (the pens, the parameter records and their extra fields, the pen
// colours, the block-to-group pairs), the geometry (ViewGeometry: zoom, extents,
// scroll sizes, coordinates), the selection (Selection) and one object of each mouse
// tool (tools/tool.h), and hands the window's events to the current tool. The window
// feeds it client points, the scroll position and the client size, and paints
// through a Canvas.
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
#include "engine/view/path_index.h"
#include "engine/view/polygon_region.h"
#include "engine/view/selection.h"
#include "engine/view/tools/tool.h"
#include "engine/view/view_geometry.h"

class CCorvexaDoc;
class Prompts;

inline constexpr int kFirstExtractPen = 257;    // pen numbers made by extractions start here
inline constexpr int kLastPenNumber = 456;      // the last record of the parameter table
inline constexpr int kVectorImportBase = 356;   // pen number of vector import n: 356 + n
inline constexpr int kBitmapImportBase = 256;   // pen number of bitmap import n: 256 + n
inline constexpr int kImportUnitsPerInch = 1016;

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
    // The paths as the first update measured them (for a vector drawing), moved into
    // index once; false when there is no such measure. Only valid until the drawing
    // is changed: taken right after OnInitialUpdate.
    bool TakeMeasuredPaths(CPathIndex& index);

    // The geometry: zoom, extents, the picture's rectangle, scroll sizes, coordinates.
    const ViewGeometry& Geometry() const { return m_geo; }
    ViewGeometry& Geometry() { return m_geo; }
    // Sets the scroll sizes from the zoomed extents plus nMargin pixels.
    void SetScrollSizesFromZoom(int nMargin = kScrollMargin) { m_geo.SetScrollSizesFromZoom(nMargin); }
    const ScrollSizes& GetScrollSizes() const { return m_geo.Sizes(); }
    CanvasPoint PenPointToLogical(double x, double y) const { return m_geo.PenPointToLogical(x, y); }
    CanvasPoint ModelToClient(double x, double y, const ViewPort& vp) const { return m_geo.ModelToClient(x, y, vp); }
    CDPoint ClientToModel(CanvasPoint pt, const ViewPort& vp) const { return m_geo.ClientToModel(pt, vp); }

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

    // The view's working copy of the drawing: the pens (owned from the first update
    // on), the 457 parameter records and their extra fields, one colour entry per
    // pen in ring order, the committed block-to-group assignments and the integer
    // list of the group sheet.
    PenNode* PenList() const { return m_pens.Get(); }
    PenNode** PenListAddress() { return m_pens.Address(); }
    ParamRecord* Params() { return m_pParams.get(); }
    const ParamRecord* Params() const { return m_pParams.get(); }
    RecordExtrasTable& Extras() { return m_arrExtras; }
    const RecordExtrasTable& Extras() const { return m_arrExtras; }
    std::vector<PenColor>& PenColors() { return m_arrPenColors; }
    const std::vector<PenColor>& PenColors() const { return m_arrPenColors; }
    std::vector<BlockGroupPair>& Pairs() { return m_arrPairs; }
    const std::vector<BlockGroupPair>& Pairs() const { return m_arrPairs; }
    std::vector<int32_t>& GroupList() { return m_arrGroupList; }
    const std::vector<int32_t>& GroupList() const { return m_arrGroupList; }
    // Ring of pens taken out by extractions, newest last (Undo PLT puts them back).
    PenNode* RemovedPens() const { return m_removed.Get(); }

    // The selection beside the document's blocks: lasso copy, preview pens, rotation box.
    const Selection& GetSelection() const { return m_sel; }
    Selection& GetSelection() { return m_sel; }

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
    // What the current tool paints over the drawing (the rubber band of a drag).
    void DrawToolOverlay(Canvas& canvas, int ox, int oy) const;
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

    // The pointer as the tools see it: the client point of the left press, the last
    // client point, and whether the left button is held since a press in the client area.
    CanvasPoint PressPoint() const { return m_ptPress; }
    CanvasPoint LastPoint() const { return m_ptLast; }
    bool ButtonDown() const { return m_bButtonDown; }
    // Sets the pointer state as a press at ptPress and moves to ptLast leave it,
    // without running a tool (the painting of a drag is shown from it).
    void SetPointer(CanvasPoint ptPress, CanvasPoint ptLast, bool bDown) {
        m_ptPress = ptPress;
        m_ptLast = ptLast;
        m_bButtonDown = bDown;
    }
    // The current tool, what its drag holds, and whether the timer moves it.
    ViewTool CurrentTool() const { return m_pTool->Kind(); }
    int HitIndex() const { return m_pTool->HitIndex(); }
    int HitHandle() const { return m_pTool->Handle(); }
    bool AutoScrolling() const { return m_pTool->AutoScrolling(); }
    // Makes nTool current without its command's edits of the selection.
    void SetCurrentTool(ViewTool nTool);

    // The tool commands: choose nTool (the arrow command also turns a selection
    // rectangle into a lasso).
    ViewEffects SelectTool(ViewTool nTool);
    // The logical point of the right press of the context menu.
    CanvasPoint ContextPoint() const { return m_ptContext; }
    void SetContextPoint(CanvasPoint pt) { m_ptContext = pt; }
    // Remove Block: removes the blocks under the context point and renumbers the
    // group assignments.
    ViewEffects RemoveBlock();
    // Remove Block from its key (Shift+D): the context point becomes the client point
    // pt (the pointer), then as above.
    ViewEffects RemoveBlockAt(CanvasPoint pt, const ViewPort& vp);
    // Group settings, before its sheet opens: drops the import frame's rectangle,
    // collects the blocks under the context point into the group list (rectangles by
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
    // An import waits for its placement click; imports placed in this view.
    bool ImportPending() const { return m_bImportPending; }
    void CancelImport() { m_bImportPending = false; }
    int32_t ImportCount() const { return m_nImportCount; }
    void SetImportCount(int32_t n) { m_nImportCount = n; }
    // The pens with something drawn in the selection under the context point (the
    // rectangle or the lasso that holds it, found as Add Pen finds it; a path counts
    // when it has a segment and lies inside, as extraction takes it), as their pen
    // numbers in ring order; empty when the point is in no selection or the selection
    // holds no such path. Changes nothing.
    std::vector<uint32_t> PensInContextSelection() const;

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

private:
    friend class ToolContext;

    void PlaceImport(CDPoint pt);
    void StartAutoScroll();
    void StopAutoScroll();
    void ClearImportFrame() { m_sel.SetImportFrame(false); }
    // Hides the rotation box, with a repaint when it was shown.
    void HideRotateBox() {
        if (m_sel.HideRotateBox()) Repaint();
    }
    void GrowExtents(double dRight, double dBottom);
    // Sets the scroll sizes to total (zoom x extents) without a margin.
    void SetScrollSizesExact();
    // Replaces rectangle nIndex; refits the import's pen when it is the frame.
    void SetRect(size_t nIndex, const CDRect& rc);
    void RefitImport(const CDRect& rc);
    void CollectLassoPreview();
    void FinishVectorDrag(CanvasPoint pt, const ViewPort& vp, bool bWasDown, ReleaseEdit nEdit);
    // Applies f to every coordinate of the selection rectangle and the lasso's points,
    // so that they keep their place on the pens at a new zoom (view_zoom.cpp).
    template <typename F>
    void RebaseSelection(F&& f);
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
    ViewGeometry m_geo;
    Selection m_sel;
    std::unique_ptr<Tool> m_arrTools[kViewToolCount];  // one of each, by ViewTool
    Tool* m_pTool = nullptr;                           // the current one

    // The working copy of the drawing.
    PenListHandle m_pens;
    CPathIndex m_measured;      // the paths as OnInitialUpdate measured them
    bool m_bMeasured = false;   // m_measured is there to be taken
    std::unique_ptr<ParamRecord[]> m_pParams;
    RecordExtrasTable m_arrExtras = MakeRecordExtrasTable();
    std::vector<PenColor> m_arrPenColors;
    std::vector<BlockGroupPair> m_arrPairs;
    std::vector<int32_t> m_arrGroupList;
    PenListHandle m_removed;

    // The pointer.
    bool m_bButtonDown = false;
    CanvasPoint m_ptPress;
    CanvasPoint m_ptLast;
    uint64_t m_nPressCount = 0;
    bool m_bTimerRunning = false;  // the auto-scroll timer runs
    CanvasPoint m_ptContext;

    // The import of a plot.
    std::string m_strImportPath;
    bool m_bImportPending = false;
    int32_t m_nImportCount = 0;

    Prompts* m_pPrompts = nullptr;  // not owned
    ViewEffects m_fx;               // effects of the handler that runs
};
