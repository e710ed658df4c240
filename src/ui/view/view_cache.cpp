#include "ui/view/view_cache.h"

#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <utility>

#include "engine/document/corvexa_doc.h"
#include "ui/view/qt_canvas.h"

namespace {

constexpr int kBandRows = 64;  // a band is never thinner than this, pixels
constexpr int kSeamRows = 4;   // pixels painted beyond each side of a band and dropped
constexpr uint32_t kWindowColor = MakeColor(255, 255, 255);
constexpr uint32_t kPictureSurround = MakeColor(128, 128, 128);

std::atomic<int> g_nThreads{0};  // 0: the machine's cores, at most kMaxThreads
std::atomic<size_t> g_nPartsFrom{2000000};  // segments from which a drawing is painted in parts
std::atomic<size_t> g_nPartSegments{500000};

QThreadPool& Pool() {
    static QThreadPool pool;
    return pool;
}

int Threads() {
    const int n = g_nThreads.load();
    return n > 0 ? n : std::clamp(QThread::idealThreadCount(), 1, CViewCache::kMaxThreads);
}

// Runs f(0) .. f(n - 1) at the same time, f(0) on the calling thread, and returns
// when all have finished.
template <typename F>
void ForkJoin(int n, const F& f) {
    if (n <= 1) return f(0);
    std::latch done(n - 1);
    QThreadPool& pool = Pool();
    pool.setMaxThreadCount(CViewCache::kMaxThreads);
    for (int i = 1; i < n; ++i)
        pool.start([&f, &done, i] {
            f(i);
            done.count_down();
        });
    f(0);
    done.wait();
}

// FNV-1a over raw bytes.
void Mix(uint64_t& h, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 1099511628211ULL;
    }
}

template <typename T>
void MixValue(uint64_t& h, const T& v) {
    Mix(h, &v, sizeof(T));
}

// A buffer's or a node's address (its identity, not what it holds).
void MixAddress(uint64_t& h, const void* p) { MixValue(h, reinterpret_cast<uintptr_t>(p)); }

// Scroll pixels between the model origin and the drawing's pixel 0.
int DrawingMargin(const CViewModel& model) {
    return model.Doc().m_nDocKind == DocKind::Bitmap ? 0 : kPenMargin;
}

}  // namespace

void CViewCache::SetThreads(int nThreads) { g_nThreads = std::clamp(nThreads, 1, kMaxThreads); }

void CViewCache::SetPaintInParts(size_t nFromSegments, size_t nPartSegments) {
    g_nPartsFrom = nFromSegments;
    g_nPartSegments = std::max<size_t>(1, nPartSegments);
}

uint64_t CViewCache::DrawingKey(const CViewModel& model) {
    const CCorvexaDoc& doc = model.Doc();
    uint64_t h = 14695981039346656037ULL;
    MixValue(h, doc.m_nDocKind);
    MixAddress(h, model.PenList());
    for (const PenColor& pc : model.PenColors()) {
        MixValue(h, pc.crColor);
        MixValue(h, pc.nPen);
    }
    if (const ParamRecord* pParams = doc.m_pParams.get())
        for (int i = 0; i < kParamRecordCount; ++i) MixValue(h, pParams[i].nMethod);
    MixAddress(h, doc.m_pBits.get());
    if (const BmpInfo* pInfo = doc.m_pBmpInfo.get()) {
        MixValue(h, pInfo->nWidth);
        MixValue(h, pInfo->nHeight);
        MixValue(h, pInfo->nBytesPerRow);
    }
    if (doc.m_pPalette) Mix(h, doc.m_pPalette.get(), 1024);
    MixAddress(h, doc.m_arrShown.data());
    MixValue(h, doc.m_arrShown.size());
    MixValue(h, doc.m_nShownWidth);
    MixValue(h, doc.m_nShownHeight);
    return h;
}

size_t CViewCache::MemoryBytes() const {
    return static_cast<size_t>(m_backing.sizeInBytes()) + static_cast<size_t>(m_spare.sizeInBytes());
}

bool CViewCache::Matches(const CViewModel& model) const {
    return m_bValid && m_fZoom == model.Geometry().Zoom() && m_rcImage == model.Geometry().Image() && m_nKey == DrawingKey(model);
}

CacheFrame CViewCache::Compose(const CViewModel& model, const ViewPort& vp, QImage& image) {
    const uint64_t nKey = DrawingKey(model);
    const bool bSameDrawing = m_bValid && nKey == m_nKey && !m_backing.isNull();
    const bool bSameZoom = m_fZoom == model.Geometry().Zoom() && m_rcImage == model.Geometry().Image();
    // A drawing still painted in parts is painted afresh at the new zoom instead (its
    // parts can only be painted at the zoom of the model).
    if (bSameDrawing && !bSameZoom && Complete()) {
        ScaleInto(model, vp, image);
        return CacheFrame::Scaled;
    }
    const QRect client(vp.sx, vp.sy, vp.cw, vp.ch);
    m_nFramePixels = 0;
    if (!bSameDrawing || !bSameZoom) {
        if (bSameZoom && !Patch(model, vp)) Reset(model, vp, true);
        if (!bSameZoom) Reset(model, vp, true);
    } else if (!Area().contains(client)) {
        Finish(model);
        Shift(model, vp);
    }
    const int nCols = std::min(vp.cw, image.width()), nRows = std::min(vp.ch, image.height());
    const int dx = vp.sx - m_ax, dy = vp.sy - m_ay;
    for (int y = 0; y < nRows; ++y)
        std::memcpy(image.scanLine(y), m_backing.constScanLine(dy + y) + static_cast<ptrdiff_t>(dx) * 4,
                    static_cast<size_t>(nCols) * 4);
    return Complete() ? CacheFrame::Sharp : CacheFrame::Partial;
}

void CViewCache::RenderSharp(const CViewModel& model, const ViewPort& vp) {
    if (!Matches(model)) return Reset(model, vp, false);
    Finish(model);
}

bool CViewCache::Continue(const CViewModel& model) {
    if (!Matches(model) || Complete()) return false;
    PaintPart(model);
    return !Complete();
}

void CViewCache::Finish(const CViewModel& model) {
    if (!Matches(model)) return;
    while (!Complete()) PaintPart(model);
}

void CViewCache::PaintPart(const CViewModel& model) {
    const size_t nTo = PartEnd(m_nPainted);
    RenderRect(model, QRect(QPoint(0, 0), m_backing.size()), m_nPainted, nTo);
    m_nPainted = nTo;
}

size_t CViewCache::PartEnd(size_t nFrom) const {
    // The first part is a quarter of the others, so that the drawing shows at once.
    const size_t nPaths = m_index.Paths(), nPart = g_nPartSegments.load();
    const size_t nBudget = nFrom == 0 ? std::max<size_t>(1, nPart / 4) : nPart;
    size_t n = nFrom, nSegs = 0;
    while (n < nPaths && nSegs < nBudget) nSegs += m_index.PathSegments(n++);
    if (n >= nPaths || n == 0) return nPaths;
    // The pen of the last path taken: one that fills is painted whole, as its closed
    // paths fill together.
    size_t k = 0;
    while (k + 1 < m_index.Pens() && m_index.PenFirstPath(k + 1) < n) ++k;
    if (k < m_penFills.size() && m_penFills[k] != 0) n = m_index.PenFirstPath(k + 1);
    return n;
}

void CViewCache::Reset(const CViewModel& model, const ViewPort& vp, bool bInParts) {
    const QSize size(vp.cw + 2 * kMargin, vp.ch + 2 * kMargin);
    if (m_backing.size() != size) m_backing = QImage(size, QImage::Format_RGB32);
    if (m_spare.size() != size) m_spare = QImage();
    m_ax = vp.sx - kMargin;
    m_ay = vp.sy - kMargin;
    m_fZoom = model.Geometry().Zoom();
    m_rcImage = model.Geometry().Image();
    m_nKey = DrawingKey(model);
    if (!m_bIndexed || m_nIndexKey != m_nKey) BuildIndex(model);
    m_bPatchable = model.Doc().m_nDocKind == DocKind::Vector;
    m_bValid = true;
    m_nPainted = 0;
    if (bInParts && m_index.Segments() >= g_nPartsFrom.load()) return PaintPart(model);
    RenderRect(model, QRect(QPoint(0, 0), size));
    m_nPainted = m_index.Paths();
}

void CViewCache::BuildIndex(const CViewModel& model) {
    m_index.Build(model.PenList(), Threads(), [](const auto& measure) { ForkJoin(Threads(), measure); });
    TakeLooks(model);
}

void CViewCache::AdoptMeasure(const CViewModel& model, CPathIndex&& index) {
    m_index = std::move(index);
    TakeLooks(model);
}

void CViewCache::TakeLooks(const CViewModel& model) {
    m_bIndexed = true;
    m_nIndexKey = DrawingKey(model);
    m_penFills.clear();
    m_penLooks.clear();
    if (const PenNode* pPen = model.PenList()) {
        do {
            const size_t k = m_penFills.size();
            const bool bFills = model.PenFills(k, *pPen);
            const uint32_t crColor = k < model.PenColors().size() ? model.PenColors()[k].crColor : 0;
            m_penFills.push_back(bFills ? 1 : 0);
            m_penLooks.push_back(uint64_t{crColor} | (bFills ? uint64_t{1} << 32 : 0));
            pPen = pPen->pNext;
        } while (pPen != model.PenList());
    }
}

bool CViewCache::Patch(const CViewModel& model, const ViewPort& vp) {
    // Only a vector drawing's look is its paths alone (a picture's pixels are not
    // measured), and only a backing image painted whole at this zoom can be patched.
    if (!m_bPatchable || m_backing.isNull() || !Complete() || model.Doc().m_nDocKind != DocKind::Vector ||
        !Area().contains(QRect(vp.sx, vp.sy, vp.cw, vp.ch)))
        return false;
    CPathIndex before = std::move(m_index);
    const std::vector<uint64_t> looksBefore = std::move(m_penLooks);
    BuildIndex(model);
    std::vector<CPathIndex::Box> changed;
    m_bPatchable = false;
    if (!CPathIndex::ChangedBoxes(before, looksBefore, m_index, m_penLooks, changed)) return false;
    // The changed boxes in backing pixels, with the slack a path may reach past its box.
    const double z = model.Geometry().Zoom();
    const int s = kPathBoxSlack + kSeamRows;
    const QRect whole(QPoint(0, 0), m_backing.size());
    std::vector<QRect> rects;
    QRect all;
    for (const CPathIndex::Box& b : changed) {
        const QRect r = QRect(QPoint(TruncPixel(z * b.x1) - m_ax + kPenMargin - s, TruncPixel(z * b.y1) - m_ay + kPenMargin - s),
                              QPoint(TruncPixel(z * b.x2) - m_ax + kPenMargin + s, TruncPixel(z * b.y2) - m_ay + kPenMargin + s))
                            .intersected(whole);
        if (r.isEmpty()) continue;
        rects.push_back(r);
        all = all.united(r);
    }
    if (rects.size() > 64) rects = {all};
    int64_t nArea = 0;
    for (const QRect& r : rects) nArea += int64_t{r.width()} * r.height();
    if (nArea * 5 > int64_t{whole.width()} * whole.height() * 3) return false;  // most of it: paint it all
    m_nKey = DrawingKey(model);
    m_bValid = true;
    m_bPatchable = true;
    m_nPainted = m_index.Paths();
    for (const QRect& r : rects) RenderRect(model, r);
    return true;
}

void CViewCache::Shift(const CViewModel& model, const ViewPort& vp) {
    const QSize size(vp.cw + 2 * kMargin, vp.ch + 2 * kMargin);
    const QRect now(vp.sx - kMargin, vp.sy - kMargin, size.width(), size.height());
    const QRect overlap = now.intersected(Area());
    if (m_backing.size() != size || overlap.isEmpty()) return Reset(model, vp, false);
    if (m_spare.size() != size) m_spare = QImage(size, QImage::Format_RGB32);
    std::swap(m_backing, m_spare);
    const QRect from = overlap.translated(-m_ax, -m_ay);
    const QRect to = overlap.translated(-now.left(), -now.top());
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(m_backing.scanLine(to.top() + y) + static_cast<ptrdiff_t>(to.left()) * 4,
                    m_spare.constScanLine(from.top() + y) + static_cast<ptrdiff_t>(from.left()) * 4,
                    static_cast<size_t>(from.width()) * 4);
    m_ax = now.left();
    m_ay = now.top();
    // What came into view: full-width bands above and below the kept part, and the
    // strips beside it.
    RenderRect(model, QRect(0, 0, size.width(), to.top()));
    RenderRect(model, QRect(0, to.bottom() + 1, size.width(), size.height() - to.bottom() - 1));
    RenderRect(model, QRect(0, to.top(), to.left(), to.height()));
    RenderRect(model, QRect(to.right() + 1, to.top(), size.width() - to.right() - 1, to.height()));
}

void CViewCache::RenderRect(const CViewModel& model, const QRect& r, size_t nFrom, size_t nTo) {
    if (r.isEmpty()) return;
    m_nFramePixels += static_cast<size_t>(r.width()) * static_cast<size_t>(r.height());
    const int nBands = std::clamp(r.height() / kBandRows, 1, Threads());
    uchar* pBits = m_backing.bits();
    const qsizetype nStride = m_backing.bytesPerLine();
    const int ax = m_ax, ay = m_ay, m = DrawingMargin(model);
    const CPathIndex& index = m_index;
    auto band = [&model, &r, &index, pBits, nStride, nBands, ax, ay, m, nFrom, nTo](int i) {
        const int y0 = r.top() + r.height() * i / nBands, y1 = r.top() + r.height() * (i + 1) / nBands;
        // The band is painted with kSeamRows more on every side, which are dropped:
        // a line cut at the edge of the painted area may come out a pixel aside there,
        // and that edge is then away from what is kept.
        const ViewPort vp{ax + r.left() - kSeamRows, ay + y0 - kSeamRows, r.width() + 2 * kSeamRows,
                          y1 - y0 + 2 * kSeamRows};
        QImage part(vp.cw, vp.ch, QImage::Format_RGB32);
        std::vector<uint8_t> visible;
        index.Visible(model.Geometry().Zoom(), vp.sx, vp.sy, m, m, vp.cw, vp.ch, visible);
        for (size_t k = 0; k < visible.size(); ++k)
            if (k < nFrom || k >= nTo) visible[k] = 0;
        if (nFrom > 0) {
            // A later part goes over what the earlier ones painted.
            for (int y = y0; y < y1; ++y)
                std::memcpy(part.scanLine(y - y0 + kSeamRows) + static_cast<ptrdiff_t>(kSeamRows) * 4,
                            pBits + y * nStride + static_cast<qsizetype>(r.left()) * 4, static_cast<size_t>(r.width()) * 4);
        }
        {
            QtCanvas canvas(part);
            if (nFrom == 0) {
                model.PaintDrawing(canvas, vp, &visible);
            } else {
                model.DrawPens(canvas, vp, m, m, &visible);
            }
        }
        for (int y = y0; y < y1; ++y)
            std::memcpy(pBits + y * nStride + static_cast<qsizetype>(r.left()) * 4,
                        part.constScanLine(y - y0 + kSeamRows) + static_cast<ptrdiff_t>(kSeamRows) * 4,
                        static_cast<size_t>(r.width()) * 4);
    };
    ForkJoin(nBands, band);
}

void CViewCache::ScaleInto(const CViewModel& model, const ViewPort& vp, QImage& image) const {
    const bool bPicture = model.Doc().m_nDocKind == DocKind::Bitmap;
    image.fill(QtCanvas::ToQColor(bPicture ? kPictureSurround : kWindowColor));
    const double k = static_cast<double>(model.Geometry().Zoom()) / m_fZoom;
    if (!(k > 0.0)) return;
    const int m = DrawingMargin(model);
    // Client position of the backing image's top-left corner at the new zoom.
    const double tx = (m_ax - m) * k + m - vp.sx, ty = (m_ay - m) * k + m - vp.sy;
    // Only the part of the backing image that lands in the client area is drawn.
    const QRectF whole(0, 0, m_backing.width(), m_backing.height());
    const QRectF src = QRectF(-tx / k, -ty / k, vp.cw / k, vp.ch / k).intersected(whole);
    if (src.isEmpty()) return;
    const QRectF dst(tx + src.left() * k, ty + src.top() * k, src.width() * k, src.height() * k);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(dst, m_backing, src);
}
