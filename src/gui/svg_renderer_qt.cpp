#include "gui/svg_renderer_qt.h"

#include <QByteArray>
#include <QGradient>
#include <QLoggingCategory>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/model/pen_color.h"
#include "gui/gui_support.h"

namespace {

// Most pieces one curve or ellipse is cut into.
constexpr int kMaxCurvePieces = 4096;
constexpr int kMaxEllipsePieces = 65536;

uint32_t ColorOf(const QColor& c) {
    return MakeColor(static_cast<uint32_t>(c.red()), static_cast<uint32_t>(c.green()),
                     static_cast<uint32_t>(c.blue()));
}

uint32_t BrushColor(const QBrush& brush) {
    if (const QGradient* g = brush.gradient(); g != nullptr && !g->stops().isEmpty())
        return ColorOf(g->stops().first().second);
    return ColorOf(brush.color());
}

// The colour of a pen's brush, copied only when it is not a plain colour.
uint32_t StrokeColor(const QPen& pen) { return pen.isSolid() ? ColorOf(pen.color()) : BrushColor(pen.brush()); }

// One drawing call: a path, a polygon or an ellipse, in user units.
struct Shape {
    enum class Kind { Path, Polygon, Ellipse } kind = Kind::Path;
    QPainterPath path;
    QPolygonF poly;
    bool bPolyClosed = false;
    QRectF rect;
    // Taken at the time of the draw call, because a waiting fill is emitted after the painter may
    // have moved on to another transform.
    QTransform t;

    // The comparison includes the transform, so the same path drawn at another place counts as
    // another shape.
    bool SameGeometry(const Shape& o) const {
        if (kind != o.kind || t != o.t) return false;
        switch (kind) {
            case Kind::Path: return path == o.path;
            case Kind::Polygon: return poly == o.poly;
            case Kind::Ellipse: return rect == o.rect;
        }
        return false;
    }
};

// Records every outline the painter draws. The library draws a filled and stroked
// shape twice, the fill without a pen and then the stroke without a brush: a fill
// waits until the next call shows whether the same shape is stroked as well, so that
// each shape is taken once, by its stroke colour when it has one.
class CaptureEngine : public QPaintEngine {
public:
    // Claiming all features makes QPainter pass shapes on as they are instead of emulating what an
    // engine lacks.
    CaptureEngine(double dTolerance, SvgCapture& out)
        : QPaintEngine(QPaintEngine::AllFeatures), m_dTol(dTolerance), m_out(out) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override {
        Flush();
        return true;
    }
    // Nothing is tracked here because Take reads pen, brush and transform from the painter itself.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawPath(const QPainterPath& path) override {
        Shape s;
        s.path = path;
        Take(std::move(s));
    }
    void drawPolygon(const QPointF* pts, int n, PolygonDrawMode mode) override {
        Shape s;
        s.kind = Shape::Kind::Polygon;
        s.poly = QPolygonF(QList<QPointF>(pts, pts + std::max(n, 0)));
        s.bPolyClosed = mode != PolylineMode;
        Take(std::move(s));
    }
    void drawEllipse(const QRectF& r) override {
        Shape s;
        s.kind = Shape::Kind::Ellipse;
        s.rect = r;
        Take(std::move(s));
    }
    // Pixmaps and images have no outline to record, so they are skipped.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}

private:
    void Take(Shape s) {
        // References, not copies: the library's pens and brushes without a style share
        // one instance in the whole process, whose reference count every copy would
        // change under the other drawing threads.
        const QPainter* p = painter();
        const QPen& pen = p->pen();
        const QBrush& brush = p->brush();
        const bool bStroke = pen.style() != Qt::NoPen && (pen.isSolid() || pen.brush().style() != Qt::NoBrush);
        const bool bFill = brush.style() != Qt::NoBrush;
        s.t = p->combinedTransform();
        if (m_bPending) {
            if (bStroke && !bFill && m_pending.SameGeometry(s)) {
                m_bPending = false;
                Emit(m_pending, StrokeColor(pen), false);
                return;
            }
            Flush();
        }
        if (bStroke) {
            Emit(s, StrokeColor(pen), false);
        } else if (bFill) {
            m_pending = std::move(s);
            m_crPending = BrushColor(brush);
            m_bPending = true;
        }
    }

    void Flush() {
        if (!m_bPending) return;
        m_bPending = false;
        // A fill covers an area even when its path was left open, so its outlines are closed.
        Emit(m_pending, m_crPending, true);
    }

    // Starts an outline; points follow with Point, Close ends it.
    void Begin() { m_nFirst = m_out.aXY.size() / 2; }
    // Adds a point unless it repeats the previous one. A coordinate that is not finite marks the
    // whole outline for Close to discard, and reaching nMaxPoints sets bOverflow and drops the
    // point.
    void Point(QPointF q) {
        if (!std::isfinite(q.x()) || !std::isfinite(q.y())) {
            m_bBad = true;
            return;
        }
        const size_t n = m_out.aXY.size();
        // The first test limits the comparison to the current outline, so a start that touches the
        // end of the previous outline is kept. It also guards the indexes when the array is empty.
        if (n / 2 > m_nFirst && m_out.aXY[n - 2] == q.x() && m_out.aXY[n - 1] == q.y()) return;
        if (n / 2 >= m_out.nMaxPoints) {
            m_out.bOverflow = true;
            return;
        }
        m_out.aXY.push_back(q.x());
        m_out.aXY.push_back(q.y());
    }
    // Ends the outline begun last. With fewer than two points, or after a bad one, the array is
    // cut back to where the outline started, so that no stray points remain.
    void Close(uint32_t crColor, bool bClose) {
        const size_t nPoints = m_out.aXY.size() / 2 - m_nFirst;
        if (nPoints < 2 || m_bBad) {
            m_out.aXY.resize(2 * m_nFirst);
            m_bBad = false;
            return;
        }
        const double* f = &m_out.aXY[2 * m_nFirst];
        const double* l = &m_out.aXY[m_out.aXY.size() - 2];
        // Worked out before Point is called, because adding to aXY may move the array and leave f
        // and l dangling.
        bool bClosed = f[0] == l[0] && f[1] == l[1];
        if (bClose && !bClosed) {
            Point(QPointF(f[0], f[1]));
            bClosed = true;
        }
        // The count is taken afresh, as closing may have added a point.
        m_out.aOutlines.push_back({crColor, bClosed, m_nFirst, m_out.aXY.size() / 2 - m_nFirst});
    }

    // Appends the curve without p0, which the outline already holds. The longer second difference
    // dL sets the number of chords: dL 30 with tolerance 0.1 gives sqrt(0.75 * 30 / 0.1) = 15. A
    // dL of 0 gives one straight piece.
    void Cubic(QPointF p0, QPointF p1, QPointF p2, QPointF p3) {
        const QPointF d1 = p0 - 2 * p1 + p2, d2 = p1 - 2 * p2 + p3;
        const double dL = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
        // Chords of n equal steps stay within 3 L / (4 n^2) of the curve.
        double dN = std::ceil(std::sqrt(0.75 * dL / m_dTol));
        if (!std::isfinite(dN) || dN < 1) dN = 1;
        const int n = static_cast<int>(std::min<double>(dN, kMaxCurvePieces));
        for (int k = 1; k <= n; ++k) {
            const double t = static_cast<double>(k) / n, u = 1 - t;
            Point(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        }
    }

    void Emit(const Shape& s, uint32_t crColor, bool bFillOnly) {
        switch (s.kind) {
            case Shape::Kind::Path: {
                const int n = s.path.elementCount();
                bool bOpen = false;
                QPointF last;
                for (int i = 0; i < n; ++i) {
                    const QPainterPath::Element e = s.path.elementAt(i);
                    // Points are mapped before flattening, so the tolerance applies in output
                    // units whatever the scale of the drawing.
                    const QPointF q = s.t.map(QPointF(e.x, e.y));
                    if (e.type == QPainterPath::MoveToElement) {
                        // A move starts a new subpath, so one path can yield several outlines.
                        if (bOpen) Close(crColor, bFillOnly);
                        Begin();
                        Point(q);
                        bOpen = true;
                    } else if (e.type == QPainterPath::LineToElement) {
                        Point(q);
                    } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
                        // Qt stores a cubic as three elements: this one is the first control
                        // point, and the next two are the second control point and the end.
                        const QPainterPath::Element c2 = s.path.elementAt(i + 1), c3 = s.path.elementAt(i + 2);
                        Cubic(last, q, s.t.map(QPointF(c2.x, c2.y)), s.t.map(QPointF(c3.x, c3.y)));
                        i += 2;
                        last = s.t.map(QPointF(c3.x, c3.y));
                        // Skips the assignment below, which would set last to a control point
                        // instead of the end of the curve.
                        continue;
                    }
                    last = q;
                }
                if (bOpen) Close(crColor, bFillOnly);
                break;
            }
            case Shape::Kind::Polygon:
                Begin();
                for (const QPointF& q : s.poly) Point(s.t.map(q));
                Close(crColor, bFillOnly || s.bPolyClosed);
                break;
            case Shape::Kind::Ellipse: {
                const QPointF c = s.rect.center();
                const double rx = s.rect.width() / 2, ry = s.rect.height() / 2;
                // The largest radius the transform gives the ellipse bounds the pieces.
                const QTransform& t = s.t;
                // This is an upper bound, not the exact radius: a circle of radius 10 under the
                // identity gives sqrt(200), about 14.1, so the pieces come out finer than needed.
                const double dR = std::sqrt(rx * rx * (t.m11() * t.m11() + t.m12() * t.m12()) +
                                            ry * ry * (t.m21() * t.m21() + t.m22() * t.m22()));
                double dN = 8;
                // A chord over angle 2 pi / n strays from a circle by R (1 - cos(pi / n)). Radius
                // 100 with tolerance 0.5 gives pi / acos(0.995) = 31.4, so 32 pieces. Tiny
                // ellipses keep 8.
                if (dR > m_dTol) dN = std::ceil(std::numbers::pi / std::acos(1 - m_dTol / dR));
                if (!std::isfinite(dN) || dN < 8) dN = 8;
                const int n = static_cast<int>(std::min<double>(dN, kMaxEllipsePieces));
                Begin();
                for (int k = 0; k <= n; ++k) {
                    // The last step reuses angle 0, so that the end matches the start exactly; the
                    // sine of 2 pi is not exactly 0 in floating point.
                    const double a = 2 * std::numbers::pi * (k == n ? 0 : k) / n;
                    Point(t.map(QPointF(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a))));
                }
                Close(crColor, true);
                break;
            }
        }
    }

    const double m_dTol;
    SvgCapture& m_out;
    Shape m_pending;
    uint32_t m_crPending = 0;
    bool m_bPending = false;
    // Counted in points, so the matching place in aXY is twice this.
    size_t m_nFirst = 0;
    bool m_bBad = false;
};

// A paint device of no size whose engine is the capture.
class CaptureDevice : public QPaintDevice {
public:
    explicit CaptureDevice(CaptureEngine& engine) : m_engine(engine) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // At 72 dots per inch one point equals one pixel, so sizes given in points are not rescaled.
    // Width and height fall to the default of 0.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 72;
            case PdmDepth: return 32;
            case PdmNumColors: return INT_MAX;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
            default: return 0;
        }
    }

private:
    CaptureEngine& m_engine;
};

}  // namespace

void QtSvgRenderer::Prepare() {
    EnsureGuiApplication();
    // The library's warnings about parts it skips would only clutter standard error.
    static const bool bQuiet = [] {
        // Filter rules hold for the whole process, and the static initialiser sets them just once.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.svg*=false"));
        return true;
    }();
    (void)bQuiet;
}

bool QtSvgRenderer::Render(std::string_view xml, const SvgViewport& vp, double dTolerance, SvgCapture& out) {
    QSvgRenderer renderer;
    // fromRawData does not copy the text, so xml has to stay alive while load parses it.
    if (!renderer.load(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size()))) ||
        !renderer.isValid())
        return false;
    // Engine and device are declared before the painter, so they are destroyed after it.
    CaptureEngine engine(dTolerance, out);
    CaptureDevice device(engine);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The library maps its own view box onto itself; the world transform takes user
    // units to plotter units.
    painter.setWorldTransform(QTransform(vp.dA, 0, 0, vp.dD, vp.dE, vp.dF));
    renderer.render(&painter, renderer.viewBoxF());
    // Calls the engine's end, which emits a fill still waiting; without it a drawing that ends in
    // a plain fill would lose that shape.
    painter.end();
    return true;
}

void InstallSvgRenderer() {
    static QtSvgRenderer renderer;
    SetSvgRenderer(&renderer);
}
