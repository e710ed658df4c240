#include "engine/output/job_preview.h"

#include <algorithm>
#include <cmath>

#include "engine/model/pen_list.h"
#include "layout/work_method.h"

namespace {

class Builder {
public:
    Builder(JobPreview& out, int nAnchor) : m_out(out) {
        m_sx = (nAnchor % 3 == 0) ? -1.0 : 1.0;
        m_sy = (nAnchor <= 3) ? 1.0 : -1.0;  // screen y = -(machine Y)
    }

    void Path(const PathNode* pPath, uint32_t crColor) {
        const SegNode* pFirst = pPath->pFirstSeg;
        if (pFirst == nullptr) return;
        const SegNode* s = pFirst;
        bool bOpen = false;
        do {
            const float x1 = X(s->x1), y1 = Y(s->y1), x2 = X(s->x2), y2 = Y(s->y2);
            if (!bOpen || x1 != m_x || y1 != m_y) {
                if (x1 != m_x || y1 != m_y) Travel(x1, y1);
                m_out.arrStarts.push_back(static_cast<uint32_t>(m_out.arrPoints.size() / 2));
                m_out.arrColors.push_back(crColor);
                Point(x1, y1);
                bOpen = true;
            }
            Point(x2, y2);
            ++m_out.nSegments;
            s = s->pNext;
        } while (s != nullptr && s != pFirst);
    }

    // A photo pen's stretch: its burned runs as photo runs of line width dWidth (mm).
    void PhotoPath(const PathNode* pPath, float fWidth) {
        const SegNode* pFirst = pPath->pFirstSeg;
        if (pFirst == nullptr) return;
        const SegNode* s = pFirst;
        do {
            const float x1 = X(s->x1), y1 = Y(s->y1), x2 = X(s->x2), y2 = Y(s->y2);
            // The box holds the line's width across the run.
            const bool bRow = std::fabs(y2 - y1) <= std::fabs(x2 - x1);
            const float hx = bRow ? 0.0f : fWidth / 2, hy = bRow ? fWidth / 2 : 0.0f;
            Widen(x1 - hx, y1 - hy);
            Widen(x2 + hx, y2 + hy);
            if (s->wWord2 != 0)
                m_out.arrPhotoRuns.insert(m_out.arrPhotoRuns.end(),
                                          {x1, y1, x2, y2, std::min<float>(s->wWord2, 255) / 255.0f, fWidth});
            m_x = x2;
            m_y = y2;
            ++m_out.nSegments;
            s = s->pNext;
        } while (s != nullptr && s != pFirst);
    }

    void Home() {
        if (m_x != 0.0f || m_y != 0.0f) Travel(0.0f, 0.0f);
    }

private:
    float X(double x) const { return static_cast<float>(m_sx * x); }
    float Y(double y) const { return static_cast<float>(m_sy * y); }
    void Point(float x, float y) {
        m_out.arrPoints.push_back(x);
        m_out.arrPoints.push_back(y);
        m_x = x;
        m_y = y;
        Widen(x, y);
    }
    void Travel(float x, float y) {
        m_out.arrTravel.insert(m_out.arrTravel.end(), {m_x, m_y, x, y});
        m_x = x;
        m_y = y;
        Widen(x, y);
    }
    void Widen(double x, double y) {
        m_out.dMinX = std::min(m_out.dMinX, x);
        m_out.dMinY = std::min(m_out.dMinY, y);
        m_out.dMaxX = std::max(m_out.dMaxX, x);
        m_out.dMaxY = std::max(m_out.dMaxY, y);
    }

    JobPreview& m_out;
    double m_sx = 1, m_sy = 1;
    float m_x = 0, m_y = 0;
};

// The distance between a photo pen's lines (millimetres): the least step between the
// distinct cross coordinates of its stretches; 0.1 with a single line.
float PhotoLineWidth(const PenNode* pen) {
    std::vector<double> cross;
    const PathNode* p = pen->pFirstPath;
    do {
        if (const SegNode* s = p->pFirstSeg) cross.push_back(std::fabs(s->y2 - s->y1) < 1e-9 ? s->y1 : s->x1);
        p = p->pNext;
    } while (p != nullptr && p != pen->pFirstPath);
    std::sort(cross.begin(), cross.end());
    double step = 0.0;
    for (size_t i = 1; i < cross.size(); ++i) {
        const double d = cross[i] - cross[i - 1];
        if (d > 1e-6 && (step == 0.0 || d < step)) step = d;
    }
    return static_cast<float>(step > 0.0 ? step : 0.1);
}

}  // namespace

JobPreview BuildJobPreview(const PenNode* pJob, int nAnchor, const std::vector<PenColor>* pColors) {
    JobPreview out;
    if (pJob == nullptr) return out;
    Builder b(out, nAnchor >= 1 && nAnchor <= 9 ? nAnchor : 3);
    const PenNode* pen = pJob;
    do {
        uint32_t cr = 0;
        const bool bPhoto = KindOf(pen->nKind) == PenKind::kPhoto;
        const bool bRaster = KindOf(pen->nKind) == PenKind::kRaster || bPhoto;
        if (pColors != nullptr && !bRaster) {
            for (const PenColor& c : *pColors)
                if (c.nPen == pen->nPen) { cr = c.crColor; break; }
        }
        if (bRaster) cr = MakeColor(64, 64, 64);
        if (const PathNode* pFirst = pen->pFirstPath) {
            const float fWidth = bPhoto ? PhotoLineWidth(pen) : 0.0f;
            const PathNode* p = pFirst;
            do {
                if (bPhoto) b.PhotoPath(p, fWidth);
                else b.Path(p, cr);
                p = p->pNext;
            } while (p != nullptr && p != pFirst);
        }
        pen = pen->pNext;
    } while (pen != nullptr && pen != pJob);
    b.Home();
    return out;
}

CanvasPoint PreviewPixel(const JobPreview& preview, int nWidth, int nHeight, int nMargin, double dX, double dY) {
    const double w = std::max(1, nWidth - 2 * nMargin), h = std::max(1, nHeight - 2 * nMargin);
    const double dx = std::max(preview.dMaxX - preview.dMinX, 1e-6), dy = std::max(preview.dMaxY - preview.dMinY, 1e-6);
    const double k = std::min(w / dx, h / dy);
    const double ox = nMargin + (w - dx * k) / 2 - preview.dMinX * k;
    const double oy = nMargin + (h - dy * k) / 2 - preview.dMinY * k;
    auto clampInt = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1.0e6, 1.0e6))); };
    return CanvasPoint{clampInt(dX * k + ox), clampInt(dY * k + oy)};
}

void ProjectJobPreview(const JobPreview& preview, int nWidth, int nHeight, int nMargin, ProjectedPreview& out) {
    out.arrPoints.clear();
    out.arrCounts.clear();
    out.arrColors.clear();
    out.arrTravel.clear();
    const double w = std::max(1, nWidth - 2 * nMargin), h = std::max(1, nHeight - 2 * nMargin);
    const double dx = std::max(preview.dMaxX - preview.dMinX, 1e-6), dy = std::max(preview.dMaxY - preview.dMinY, 1e-6);
    const double k = std::min(w / dx, h / dy);
    out.dScale = k;
    // Centred in the frame.
    const double ox = nMargin + (w - dx * k) / 2 - preview.dMinX * k;
    const double oy = nMargin + (h - dy * k) / 2 - preview.dMinY * k;
    auto px = [&](float x, float y) {
        return CanvasPoint{static_cast<int>(std::lround(x * k + ox)), static_cast<int>(std::lround(y * k + oy))};
    };
    out.ptOrigin = px(0.0f, 0.0f);
    out.arrPoints.reserve(std::min<size_t>(preview.arrPoints.size() / 2, 1u << 22));
    const size_t nLines = preview.arrStarts.size();
    const size_t nPoints = preview.arrPoints.size() / 2;
    for (size_t i = 0; i < nLines; ++i) {
        const size_t b = preview.arrStarts[i];
        const size_t e = i + 1 < nLines ? preview.arrStarts[i + 1] : nPoints;
        const size_t first = out.arrPoints.size();
        CanvasPoint last = px(preview.arrPoints[2 * b], preview.arrPoints[2 * b + 1]);
        out.arrPoints.push_back(last);
        for (size_t j = b + 1; j < e; ++j) {
            const CanvasPoint p = px(preview.arrPoints[2 * j], preview.arrPoints[2 * j + 1]);
            if (p == last) continue;
            out.arrPoints.push_back(p);
            last = p;
        }
        if (out.arrPoints.size() - first == 1) out.arrPoints.push_back(last);  // a dot
        // A polyline that continues the previous one of the same colour joins it.
        const int n = static_cast<int>(out.arrPoints.size() - first);
        if (!out.arrCounts.empty() && out.arrColors.back() == preview.arrColors[i] && out.arrPoints[first - 1] == out.arrPoints[first]) {
            out.arrPoints.erase(out.arrPoints.begin() + static_cast<ptrdiff_t>(first));
            out.arrCounts.back() += n - 1;
        } else {
            out.arrCounts.push_back(n);
            out.arrColors.push_back(preview.arrColors[i]);
        }
    }
    // Photo runs: how dark each pixel of the frame burns, from the share of it each
    // run covers at its level.
    out.arrPhoto.clear();
    out.nPhotoWidth = out.nPhotoHeight = 0;
    if (!preview.arrPhotoRuns.empty() && nWidth > 0 && nHeight > 0) {
        std::vector<float> dark(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 0.0f);
        const auto cover = [&](double a0, double a1, double b0, double b1, double level, bool bRows) {
            // [a0, a1) along the run, [b0, b1) across it, in pixels.
            const int nA = bRows ? nWidth : nHeight, nB = bRows ? nHeight : nWidth;
            for (int bi = std::max(0, static_cast<int>(std::floor(b0))); bi < std::min(nB, static_cast<int>(std::ceil(b1))); ++bi) {
                const double vb = std::min<double>(b1, bi + 1) - std::max<double>(b0, bi);
                if (vb <= 0) continue;
                for (int ai = std::max(0, static_cast<int>(std::floor(a0))); ai < std::min(nA, static_cast<int>(std::ceil(a1))); ++ai) {
                    const double va = std::min<double>(a1, ai + 1) - std::max<double>(a0, ai);
                    if (va <= 0) continue;
                    const size_t at = bRows ? static_cast<size_t>(bi) * static_cast<size_t>(nWidth) + static_cast<size_t>(ai)
                                            : static_cast<size_t>(ai) * static_cast<size_t>(nWidth) + static_cast<size_t>(bi);
                    dark[at] += static_cast<float>(level * va * vb);
                }
            }
        };
        const std::vector<float>& r = preview.arrPhotoRuns;
        for (size_t i = 0; i + 5 < r.size(); i += 6) {
            const double x1 = r[i] * k + ox, y1 = r[i + 1] * k + oy, x2 = r[i + 2] * k + ox, y2 = r[i + 3] * k + oy;
            const double half = r[i + 5] * k / 2;
            if (std::fabs(y2 - y1) <= std::fabs(x2 - x1))
                cover(std::min(x1, x2), std::max(x1, x2), y1 - half, y1 + half, r[i + 4], true);
            else
                cover(std::min(y1, y2), std::max(y1, y2), x1 - half, x1 + half, r[i + 4], false);
        }
        out.arrPhoto.resize(dark.size());
        for (size_t i = 0; i < dark.size(); ++i)
            out.arrPhoto[i] = static_cast<uint8_t>(std::lround(255.0 * (1.0 - std::min(1.0f, dark[i]))));
        out.nPhotoWidth = nWidth;
        out.nPhotoHeight = nHeight;
    }
    for (size_t i = 0; i + 3 < preview.arrTravel.size(); i += 4) {
        const CanvasPoint a = px(preview.arrTravel[i], preview.arrTravel[i + 1]);
        const CanvasPoint b = px(preview.arrTravel[i + 2], preview.arrTravel[i + 3]);
        if (std::abs(a.x - b.x) < 3 && std::abs(a.y - b.y) < 3) continue;  // a hop too short to see
        out.arrTravel.push_back(a);
        out.arrTravel.push_back(b);
    }
}
