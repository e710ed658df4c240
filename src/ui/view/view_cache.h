// The painted drawing of a view, kept in a backing image larger than the client
// area at the current zoom. A paint copies the visible part out of it; a pan moves
// it and paints only the strips that come into view; a zoom step shows it scaled at
// once until a sharp image replaces it; an edit of a drawing repaints the boxes of
// the paths it touched; a large drawing is first painted in parts. Rendering splits
// the area into bands that worker threads paint at the same time while the caller
// waits, so the model is never read while it changes.
#pragma once

#include <QImage>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/view/path_index.h"
#include "engine/view/view_model.h"

// What a composed frame shows.
enum class CacheFrame {
    Sharp,   // the drawing at the model's zoom, from the backing image
    Scaled,  // the backing image of an earlier zoom, scaled: a sharp render is due
    Partial, // a large drawing, partly painted: Continue paints the rest
};

class CViewCache {
public:
    // Pixels kept beyond each side of the client area.
    static constexpr int kMargin = 512;
    // Worker threads at most.
    static constexpr int kMaxThreads = 8;

    // Writes the drawing of client area vp into image (client size, RGB32).
    CacheFrame Compose(const CViewModel& model, const ViewPort& vp, QImage& image);
    // Paints the backing image anew at the model's zoom around vp.
    void RenderSharp(const CViewModel& model, const ViewPort& vp);
    // Paints the next part of a drawing painted in parts; true when more is left.
    bool Continue(const CViewModel& model);
    // Every path of the drawing is in the backing image.
    bool Complete() const { return m_nPainted >= m_index.Paths(); }
    // The drawing changed: the next frame repaints what the change touched (a
    // drawing's paths that were added, removed, moved or recoloured), or everything.
    void Invalidate() {
        m_bValid = false;
        m_bIndexed = false;
    }
    // The paths of the model's drawing as it is now, measured elsewhere (the first
    // update's measure), so that the next frame need not measure them again.
    void AdoptMeasure(const CViewModel& model, CPathIndex&& index);
    // Pixels of the backing image painted by the last frame.
    size_t PaintedPixels() const { return m_nFramePixels; }
    bool Valid() const { return m_bValid; }

    // Bytes held by the backing images.
    size_t MemoryBytes() const;
    // The backing image's place in scroll coordinates.
    QRect Area() const { return {m_ax, m_ay, m_backing.width(), m_backing.height()}; }

    // The threads rendering uses (1..kMaxThreads); the default is the machine's cores.
    static void SetThreads(int nThreads);
    // A drawing of nFromSegments segments or more is first painted in parts of about
    // nPartSegments segments, one part per turn of the event loop, so that the window
    // shows it and answers while it fills (defaults: 2,000,000 and 500,000).
    static void SetPaintInParts(size_t nFromSegments, size_t nPartSegments);

    // A key of everything that the drawing's look depends on apart from the zoom, the
    // pen coordinates and the picture's pixels (those are told by Invalidate).
    static uint64_t DrawingKey(const CViewModel& model);

private:
    // Paints paths [nFrom, nTo) of rect r (backing pixels) of the backing image in
    // bands; from path 0 with the background and the picture, else over what is there.
    void RenderRect(const CViewModel& model, const QRect& r, size_t nFrom, size_t nTo);
    void RenderRect(const CViewModel& model, const QRect& r) { RenderRect(model, r, 0, m_index.Paths()); }
    // Paints the next part of the paths over the whole backing image.
    void PaintPart(const CViewModel& model);
    // The end of the part that starts at path nFrom (never inside a pen that fills).
    size_t PartEnd(size_t nFrom) const;
    // Paints what is left of a drawing painted in parts.
    void Finish(const CViewModel& model);
    // Moves the backing image to cover vp; the strips that come into view are painted.
    void Shift(const CViewModel& model, const ViewPort& vp);
    void Reset(const CViewModel& model, const ViewPort& vp, bool bInParts);
    // Measures the drawing's paths and its pens' looks.
    void BuildIndex(const CViewModel& model);
    // Notes the pens' fillings and looks of the drawing m_index measures.
    void TakeLooks(const CViewModel& model);
    // Repaints only what changed since the backing image was painted; false when it
    // cannot tell (then nothing was painted).
    bool Patch(const CViewModel& model, const ViewPort& vp);
    bool Matches(const CViewModel& model) const;
    void ScaleInto(const CViewModel& model, const ViewPort& vp, QImage& image) const;

    QImage m_backing;        // the drawing around the client area
    QImage m_spare;          // the previous backing image, reused by a shift
    int m_ax = 0, m_ay = 0;  // scroll position of the backing image's top-left pixel
    float m_fZoom = 0.0f;    // zoom it was painted at
    ImageRect m_rcImage;     // the picture's rectangle it was painted with
    uint64_t m_nKey = 0;     // DrawingKey it was painted with
    bool m_bValid = false;   // it shows the drawing as the model holds it
    CPathIndex m_index;      // the paths' boxes, for painting only those a band reaches
    bool m_bIndexed = false;  // m_index measures the drawing with key m_nIndexKey as it is now
    bool m_bPatchable = false;  // m_index measures the drawing the backing image shows (a vector drawing)
    std::vector<uint64_t> m_penLooks;  // per pen: its colour and whether it fills
    size_t m_nFramePixels = 0;         // pixels painted by the last frame
    uint64_t m_nIndexKey = 0;
    std::vector<uint8_t> m_penFills;  // per pen: it fills its closed paths
    size_t m_nPainted = 0;            // paths in the backing image, in painting order
};
