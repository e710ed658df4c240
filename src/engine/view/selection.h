// What the view has chosen on the drawing beside the document's block lists: the
// view's copy of the lasso and its box, the polygon being drawn, the preview pens a
// drag shows, the rotation box with its pivot, and whether the last rectangle frames
// an imported plot. The blocks themselves (rectangles and polygons) stay in the
// document, which saves them.
#pragma once

#include <vector>

#include "engine/model/geometry.h"
#include "engine/model/pen_list.h"

// What the pointer is over while the rotation box shows.
enum class BoxHover {
    None,
    Pivot,   // the pivot square
    Corner,  // a corner square
};

class Selection {
public:
    // The view's copy of the lasso, view-model units; moves and rotations take the
    // paths inside it.
    const std::vector<CDPoint>& LassoCopy() const { return m_arrLassoCopy; }
    std::vector<CDPoint>& LassoCopy() { return m_arrLassoCopy; }
    // Box of the lasso while it is dragged, view-model units (empty otherwise).
    const CDRect& LassoBox() const { return m_rcLassoBox; }
    void SetLassoBox(const CDRect& rc) { m_rcLassoBox = rc; }
    void ShiftLassoBox(double dx, double dy) {
        m_rcLassoBox = CDRect(m_rcLassoBox.x1 + dx, m_rcLassoBox.y1 + dy, m_rcLassoBox.x2 + dx, m_rcLassoBox.y2 + dy);
    }

    // Points of the polygon being drawn with the Line tool, 0 when none is.
    int PolyPoints() const { return m_nPolyPoints; }
    void SetPolyPoints(int n) { m_nPolyPoints = n; }
    // Vector drawings: the lasso was closed with the right button.
    bool LassoClosed() const { return m_bLassoClosed; }
    void SetLassoClosed(bool b) { m_bLassoClosed = b; }

    // The selection rectangle as it was at the press; a move takes the paths inside it.
    const CDRect& FirstRectAtPress() const { return m_rcFirstCopy; }
    void SetFirstRectAtPress(const CDRect& rc) { m_rcFirstCopy = rc; }
    // The last rectangle frames the last pen, an imported plot.
    bool ImportFrame() const { return m_bImportFrame; }
    void SetImportFrame(bool b) { m_bImportFrame = b; }

    // Pens shown while dragging, and the pens a rotation starts from.
    PenNode* PreviewPens() const { return m_preview.Get(); }
    PenNode** PreviewAddress() { return m_preview.Address(); }
    PenNode* RotateBase() const { return m_rotateBase.Get(); }
    PenNode** RotateBaseAddress() { return m_rotateBase.Address(); }
    void DropPreview() {
        m_preview.Reset();
        m_rotateBase.Reset();
    }
    // Moves every segment end point of the preview pens by (dx, dy) view-model units.
    void MovePreview(double dx, double dy);
    // Sets the preview to the rotation base's coordinates (a copy of the base when
    // their rings differ), ready to be turned again.
    void ResetPreviewToBase();

    // The rotation box, view-model units, its pivot, and the drags on them.
    bool RotateBoxShown() const { return m_bRotateBoxShown; }
    void SetRotateBoxShown(bool b) { m_bRotateBoxShown = b; }
    // Hides the box; true when it was shown.
    bool HideRotateBox() {
        const bool bWas = m_bRotateBoxShown;
        m_bRotateBoxShown = false;
        return bWas;
    }
    const CDRect& RotateBox() const { return m_rcRotateBox; }
    void SetRotateBox(const CDRect& rc) { m_rcRotateBox = rc; }
    const CDPoint& Pivot() const { return m_ptPivot; }
    void SetPivot(const CDPoint& pt) { m_ptPivot = pt; }
    bool Rotating() const { return m_bRotating; }
    void SetRotating(bool b) { m_bRotating = b; }
    bool DraggingPivot() const { return m_bDraggingPivot; }
    void SetDraggingPivot(bool b) { m_bDraggingPivot = b; }
    BoxHover Hover() const { return m_nHover; }
    void SetHover(BoxHover n) { m_nHover = n; }

private:
    std::vector<CDPoint> m_arrLassoCopy;
    CDRect m_rcLassoBox;
    int m_nPolyPoints = 0;
    bool m_bLassoClosed = false;
    CDRect m_rcFirstCopy;
    bool m_bImportFrame = false;
    PenListHandle m_preview;
    PenListHandle m_rotateBase;
    bool m_bRotateBoxShown = false;
    CDRect m_rcRotateBox;
    CDPoint m_ptPivot;
    bool m_bRotating = false;
    bool m_bDraggingPivot = false;
    BoxHover m_nHover = BoxHover::None;
};
