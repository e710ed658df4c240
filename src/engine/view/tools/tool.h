// The mouse tools of the view. Each tool is a class of its own file: it owns the
// state of its drag and answers the left button's press, moves and release, the
// auto-scroll timer's ticks, the pointer shape and what it paints over the drawing.
// The view model keeps one of each and hands every event to the current one, with a
// ToolContext that reaches the document, the geometry and the selection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/model/geometry.h"
#include "engine/view/canvas.h"
#include "engine/view/polygon_region.h"
#include "engine/view/selection.h"
#include "engine/view/view_geometry.h"

class CCorvexaDoc;
class CViewModel;
struct BlockGroupPair;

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
inline constexpr size_t kViewToolCount = 7;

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

inline constexpr int kAutoScrollMs = 10;   // period of the auto-scroll timer, milliseconds
inline constexpr int kAutoScrollStep = 5;  // pixels per tick
inline constexpr int kMinBlockSize = 10;   // pixels: smaller rectangles are not made
inline constexpr int kPivotHalf = 7;       // pixels: half the pivot square
inline constexpr int kHandleSize = 10;     // pixels of a rectangle handle

// The edit a release makes of the paths the selection holds.
enum class ReleaseEdit {
    None,
    MoveLasso,  // the lasso's paths follow the dragged lasso
    MoveRect,   // the rectangle's paths follow the dragged rectangle
};

// What a tool reaches of its view while it handles an event.
class ToolContext {
public:
    explicit ToolContext(CViewModel& view) : m_view(view) {}

    CCorvexaDoc& Doc() const;
    DocKind Kind() const;
    ViewGeometry& Geometry() const;
    Selection& Sel() const;
    CanvasPoint PressPoint() const;  // client point of the left press
    CanvasPoint LastPoint() const;   // client point of the pointer before this event
    bool ButtonDown() const;         // the left button is held since a press in the client area
    ViewEffects& Effects() const;    // what the running handler asks of the window
    std::vector<BlockGroupPair>& Pairs() const;

    void Repaint(bool bErase = false) const;
    void StartAutoScroll() const;
    void StopAutoScroll() const;
    // Grows the extents to the right and bottom edges (view-model) and tells the
    // window of new scroll sizes when one grew.
    void GrowExtents(double dRight, double dBottom) const;
    // Replaces rectangle nIndex; refits the import's pen when it is the frame.
    void SetRect(size_t nIndex, const CDRect& rc) const;
    void CollectPathsInPolygon(const std::vector<IntPoint>& polygon) const;
    // The preview of a lasso move or rotation: the paths inside the view's copy of
    // the lasso, and for a rotation the pens it starts from; nothing while the import
    // frame is up, a preview exists or the pivot is dragged.
    void CollectLassoPreview() const;
    // The end of a drag on a vector drawing: the preview goes, and the release's edit
    // (or the rotation, when one runs) is made on the drawing.
    void FinishVectorDrag(CanvasPoint pt, const ViewPort& vp, bool bWasDown, ReleaseEdit nEdit) const;
    // The zoom tools' click at client point pt.
    void ZoomClick(bool bIn, CanvasPoint pt, const ViewPort& vp) const;

private:
    CViewModel& m_view;
};

class Tool {
public:
    Tool() = default;
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;
    virtual ~Tool() = default;

    virtual ViewTool Kind() const = 0;
    // The left button's press, a move of the pointer (pressed or not) and the
    // release; bWasDown tells whether the press was in the client area.
    virtual void Press(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) = 0;
    virtual void Move(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) = 0;
    virtual void Release(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp, bool bWasDown) = 0;
    // A tick of the auto-scroll timer.
    virtual void Tick(ToolContext& /*ctx*/, const ViewPort& /*vp*/) {}
    // The pointer shape inside the client area.
    virtual ViewCursor Cursor(const CViewModel& view) const = 0;
    // What the tool paints over the drawing; (ox, oy) is added to every pixel.
    virtual void PaintOverlay(Canvas& /*canvas*/, const CViewModel& /*view*/, int /*ox*/, int /*oy*/) const {}
    // The tool's command, before the tool becomes current.
    virtual void Chosen(ToolContext& ctx);
    // The right button: whether its press opens the context menu, and its release.
    virtual bool OpensContextMenu(const CViewModel& /*view*/) const { return true; }
    virtual void RightRelease(ToolContext& /*ctx*/) {}

    // Every left press, whichever tool takes it, ends what a drag held before (a
    // drag left by choosing another tool included).
    virtual void ForgetHold() {}
    // The object the drag holds (-1 none), the handle of the press or the hover, and
    // whether the timer moves the held object.
    virtual int HitIndex() const { return -1; }
    virtual int Handle() const { return kHandleNone; }
    virtual bool AutoScrolling() const { return false; }
};

std::unique_ptr<Tool> MakeArrowTool();
std::unique_ptr<Tool> MakeZoomTool(bool bIn);
std::unique_ptr<Tool> MakeLineTool();
std::unique_ptr<Tool> MakeRectangleTool();
std::unique_ptr<Tool> MakeAdjustRectTool();
std::unique_ptr<Tool> MakeAdjustLineTool();
