// What the two adjust tools share: the object a press took hold of and its handle,
// the hover before a press and the drag after it, the pointer's exit and return,
// and the auto-scroll tick's step.
#pragma once

#include "engine/view/tools/tool_hits.h"

class AdjustTool : public Tool {
public:
    int HitIndex() const override { return m_nHitIndex; }
    int Handle() const override { return m_nHandle; }
    void ForgetHold() override {
        m_nHandle = kHandleNone;
        m_nHitIndex = -1;
    }

    void Move(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) final {
        if (ctx.ButtonDown()) ctx.Repaint();
        if (!ctx.ButtonDown()) Hover(ctx, ViewGeometry::Logical(pt, vp));
        else if (m_nHitIndex >= 0) Drag(ctx, pt, vp);
    }

protected:
    // The pointer over the blocks with the button up (sets the handle for the
    // cursor), and with the button held on the object of the press.
    virtual void Hover(ToolContext& ctx, CanvasPoint p) = 0;
    virtual void Drag(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) = 0;

    // A new press holds nothing yet.
    void StartPress() {
        ForgetHold();
        m_track.Reset();
    }
    // The tick's step for an object from (X1, Y1) to (X2, Y2), logical pixels: false
    // when it sticks out nowhere; otherwise the window scrolls with it and repaints.
    static bool ScrollStep(ToolContext& ctx, const ViewPort& vp, double X1, double Y1, double X2, double Y2,
                           double& stepX, double& stepY) {
        int nsx = 0, nsy = 0;
        view_hits::AutoScrollAxis(vp.sx, vp.cw, X1, X2, stepX, nsx);
        view_hits::AutoScrollAxis(vp.sy, vp.ch, Y1, Y2, stepY, nsy);
        if (stepX == 0.0 && stepY == 0.0) return false;
        ViewEffects& fx = ctx.Effects();
        fx.bScrollTo = true;
        fx.nScrollX = nsx;
        fx.nScrollY = nsy;
        ctx.Repaint();
        return true;
    }

    int m_nHitIndex = -1;         // the object held, -1 none
    int m_nHandle = kHandleNone;  // HandleCode of the press, or of the hover for the cursor
    view_hits::PointerTrack m_track;
};
