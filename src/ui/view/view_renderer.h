// Paints a view model into the window's off-screen image: the drawing comes from a
// cache kept at the current zoom (view_cache.h), and what the tools show over it is
// painted live on every frame. While the pens change under the pointer (an import
// being placed or fitted, a drag over a picture) or a dialog may change the document,
// the drawing is painted directly and the cache forgotten.
#pragma once

#include <QImage>
#include <utility>

#include "engine/view/view_model.h"
#include "ui/view/view_cache.h"

class CViewRenderer {
public:
    // Paints the client area described by vp into image (client size, RGB32); with
    // bCache false the drawing is painted directly.
    CacheFrame Render(const CViewModel& model, const ViewPort& vp, QImage& image, bool bCache = true);
    // Replaces a scaled frame's drawing with a sharp one at the model's zoom.
    void RenderSharp(const CViewModel& model, const ViewPort& vp) { m_cache.RenderSharp(model, vp); }
    // Paints the next part of a drawing shown in parts; true when more is left.
    bool Continue(const CViewModel& model) { return m_cache.Continue(model); }
    // The pens, the colours or the picture changed: the cache is painted anew.
    void Invalidate() { m_cache.Invalidate(); }
    // The model has just had its first update: the cache is painted anew and takes
    // the paths as that update measured them.
    void StartDrawing(CViewModel& model) {
        m_cache.Invalidate();
        CPathIndex index;
        if (model.TakeMeasuredPaths(index)) m_cache.AdoptMeasure(model, std::move(index));
    }
    const CViewCache& Cache() const { return m_cache; }

    // True when the model's drawing may be taken from the cache now.
    static bool Cacheable(const CViewModel& model);

private:
    CViewCache m_cache;
};
