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

}  // namespace

JobPreview BuildJobPreview(const PenNode* pJob, int nAnchor, const std::vector<PenColor>* pColors) {
    JobPreview out;
    if (pJob == nullptr) return out;
    Builder b(out, nAnchor >= 1 && nAnchor <= 9 ? nAnchor : 3);
    const PenNode* pen = pJob;
    do {
        uint32_t cr = 0;
        const bool bRaster = KindOf(pen->nKind) == PenKind::kRaster;
        if (pColors != nullptr && !bRaster) {
            for (const PenColor& c : *pColors)
                if (c.nPen == pen->nPen) { cr = c.crColor; break; }
        }
        if (bRaster) cr = MakeColor(64, 64, 64);
        if (const PathNode* pFirst = pen->pFirstPath) {
            const PathNode* p = pFirst;
            do {
                b.Path(p, cr);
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
    for (size_t i = 0; i + 3 < preview.arrTravel.size(); i += 4) {
        const CanvasPoint a = px(preview.arrTravel[i], preview.arrTravel[i + 1]);
        const CanvasPoint b = px(preview.arrTravel[i + 2], preview.arrTravel[i + 3]);
        if (std::abs(a.x - b.x) < 3 && std::abs(a.y - b.y) < 3) continue;  // a hop too short to see
        out.arrTravel.push_back(a);
        out.arrTravel.push_back(b);
    }
}
