#include "engine/output/path_edit_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/model/pen_list.h"
#include "engine/output/output_model.h"
#include "layout/number_text.h"

namespace {

int Trunc(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -1073741824.0, 1073741824.0));
}

PathNode* PathAt(PenNode* pPen, int nSteps) {
    PathNode* p = pPen != nullptr ? pPen->pFirstPath : nullptr;
    for (int i = 0; p != nullptr && i < nSteps; ++i) p = p->pNext;
    return p;
}

void SwapEnds(SegNode* s) {
    std::swap(s->x1, s->x2);
    std::swap(s->y1, s->y2);
    std::swap(s->z1, s->z2);
    std::swap(s->wWord2, s->wWord3);
}

}  // namespace

bool IsClosedFigure(const PathNode* pPath) {
    const SegNode* first = pPath != nullptr ? pPath->pFirstSeg : nullptr;
    if (first == nullptr) return false;
    const SegNode* last = first->pPrev;
    return first->x1 == last->x2 && first->y1 == last->y2;
}

void ReverseFigure(PathNode* pPath) {
    SegNode* first = pPath != nullptr ? pPath->pFirstSeg : nullptr;
    if (first == nullptr) return;
    if (first->pNext == first) {
        SwapEnds(first);
        return;
    }
    SegNode* start = IsClosedFigure(pPath) ? first : first->pPrev;
    SegNode* s = start;
    do {
        SegNode* next = s->pPrev;
        SwapEnds(s);
        std::swap(s->pPrev, s->pNext);
        s = next;
    } while (s != start);
    pPath->pFirstSeg = start;
}

void AdvanceFigureStart(PathNode* pPath, int nSteps) {
    if (!IsClosedFigure(pPath)) return;
    SegNode* s = pPath->pFirstSeg;
    for (int i = 0; i < nSteps; ++i) s = s->pNext;
    pPath->pFirstSeg = s;
}

void ExchangeFigures(PathNode* a, PathNode* b) {
    std::swap(a->bClosed, b->bClosed);
    std::swap(a->bHitPoint, b->bHitPoint);
    std::swap(a->dMinX, b->dMinX);
    std::swap(a->dMinY, b->dMinY);
    std::swap(a->dMinZ, b->dMinZ);
    std::swap(a->dMaxX, b->dMaxX);
    std::swap(a->dMaxY, b->dMaxY);
    std::swap(a->dMaxZ, b->dMaxZ);
    std::swap(a->pFirstSeg, b->pFirstSeg);
}

StartDirection GetStartDirection(const PathNode* pPath) {
    const SegNode* first = pPath != nullptr ? pPath->pFirstSeg : nullptr;
    if (first == nullptr) return StartDirection::None;
    const double sx = first->x1, sy = first->y1;
    const SegNode* s = first;
    do {
        const double ax = std::fabs(s->x2 - sx), ay = std::fabs(s->y2 - sy);
        if (ax + ay > 10.0) {
            if (ax > ay) return s->x2 > sx ? StartDirection::PlusX : StartDirection::MinusX;
            return s->y2 > sy ? StartDirection::PlusY : StartDirection::MinusY;
        }
        s = s->pNext;
    } while (s != first);
    return StartDirection::None;
}

void GetArrowWings(StartDirection nDir, double x1, double y1, double x2, double y2, int* pA, int* pB) {
    const bool bX = nDir == StartDirection::PlusX || nDir == StartDirection::MinusX;
    const double along = bX ? std::fabs(x2 - x1) : std::fabs(y2 - y1);
    const double across = bX ? std::fabs(y2 - y1) : std::fabs(x2 - x1);
    if (along / across > 2.0) {  // across 0: a straight run (NaN for a point is not)
        *pA = *pB = 8;
        return;
    }
    const bool bGreater = bX ? y2 > y1 : x2 > x1;
    *pA = bGreater ? 11 : 5;
    *pB = bGreater ? 5 : 11;
}

void CPathEditModel::Open(PenNode* pPens, const std::vector<PenColor>* pColors) {
    m_pPens = pPens;
    m_pColors = pColors;
    m_arrLayers.clear();
    m_arrFigures.clear();
    m_nLayer = m_nFigure = -1;
    m_pPen = nullptr;
    m_pPath = nullptr;
    if (pPens == nullptr) return;
    const PenNode* p = pPens;
    do {
        m_arrLayers.push_back(std::to_string(p->nPen));
        p = p->pNext;
    } while (p != pPens);
    m_nLayer = 0;
    m_pPen = pPens;
    m_pPath = pPens->pFirstPath;
    RefillFigures();
    m_strStep = m_strPosition = "1";
    m_nFigureNumber = 1;
}

void CPathEditModel::RefillFigures() {
    const size_t n = m_pPen != nullptr ? RingCount(m_pPen->pFirstPath) : 0;
    if (m_arrFigures.size() > n) m_arrFigures.resize(n);
    for (size_t i = m_arrFigures.size(); i < n; ++i) m_arrFigures.push_back(std::to_string(i + 1));
    m_nFigure = m_arrFigures.empty() ? -1 : 0;
}

PenNode* CPathEditModel::ShownPen() const {
    if (m_pPens == nullptr) return nullptr;
    const long long want = m_nLayer >= 0 && static_cast<size_t>(m_nLayer) < m_arrLayers.size()
                               ? ParseNumber<long long>(m_arrLayers[static_cast<size_t>(m_nLayer)])
                               : -1;
    PenNode* p = m_pPens;
    do {
        if (p->nPen == want) return p;
        p = p->pNext;
    } while (p != m_pPens);
    return m_pPens;
}

void CPathEditModel::SelectLayer(int nIndex) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_arrLayers.size()) return;
    m_nLayer = nIndex;
    m_pPen = ShownPen();
    m_pPath = m_pPen != nullptr ? m_pPen->pFirstPath : nullptr;
    RefillFigures();
    m_nFigureNumber = 1;
    m_strPosition = "1";
}

void CPathEditModel::SelectFigure(int nIndex) {
    if (m_pPen == nullptr || nIndex < 0 || static_cast<size_t>(nIndex) >= m_arrFigures.size()) return;
    m_nFigure = nIndex;
    m_pPath = PathAt(m_pPen, nIndex);
    m_nFigureNumber = nIndex + 1;
    m_strPosition = std::to_string(m_nFigureNumber);
}

void CPathEditModel::Reverse() {
    if (m_pPath != nullptr) ReverseFigure(m_pPath);
}

void CPathEditModel::StartPosition() {
    const int k = static_cast<int>(std::clamp(ParseNumber<long long>(m_strStep), 1LL, 500LL));
    m_strStep = std::to_string(k);
    if (m_pPath != nullptr) AdvanceFigureStart(m_pPath, k);
}

void CPathEditModel::MoveFigure() {
    if (m_pPen == nullptr || m_pPath == nullptr) return;
    const long long count = static_cast<long long>(m_arrFigures.size());
    const long long t = ParseNumber<long long>(m_strPosition);
    if (t < 1 || t > count) {
        m_strPosition = std::to_string(m_nFigureNumber);
        return;
    }
    if (t == m_nFigureNumber || m_pPen->pFirstPath->pNext == m_pPen->pFirstPath) return;
    m_nFigureNumber = static_cast<int>(t);
    PathNode* target = PathAt(m_pPen, static_cast<int>(t - 1));
    if (target == m_pPath) return;
    ExchangeFigures(m_pPath, target);
    SelectFigure(static_cast<int>(t - 1));
}

uint32_t CPathEditModel::LayerColor() const {
    if (m_pColors == nullptr || m_nLayer < 0 || static_cast<size_t>(m_nLayer) >= m_pColors->size()) return 0;
    return (*m_pColors)[static_cast<size_t>(m_nLayer)].crColor;
}

bool CPathEditModel::SwatchColor(uint32_t* pColor) const {
    if (m_nLayer < 0 || static_cast<size_t>(m_nLayer) >= m_arrLayers.size()) return false;
    const long long n = ParseNumber<long long>(m_arrLayers[static_cast<size_t>(m_nLayer)]);
    if (n < 1 || n > 257) return false;
    *pColor = LayerColor();
    return true;
}

PathPreview CPathEditModel::MakePreview(bool bAll, int nW, int nH) const {
    PathPreview out;
    out.crLayer = LayerColor();
    PenNode* pen = ShownPen();
    if (pen == nullptr || pen->pFirstPath == nullptr) return out;
    auto counts = [&](const PathNode* p) { return bAll || p == m_pPath; };
    double minX = 200000000, minY = 200000000, maxX = -200000000, maxY = -200000000;
    const PathNode* first = pen->pFirstPath;
    const PathNode* p = first;
    do {
        if (counts(p)) {
            minX = std::min(minX, std::trunc(p->dMinX));
            minY = std::min(minY, std::trunc(p->dMinY));
            maxX = std::max(maxX, std::trunc(p->dMaxX));
            maxY = std::max(maxY, std::trunc(p->dMaxY));
        }
        p = p->pNext;
    } while (p != first);
    if (minX > maxX) return out;  // nothing counts
    const double dx = maxX - minX, dy = maxY - minY;
    float s;
    if (dx <= 0 && dy <= 0) s = 1.0f;  // a point: one pixel per unit
    else if (dy <= 0) s = static_cast<float>(nW / dx);
    else if (dx <= 0) s = static_cast<float>(nH / dy);
    else s = static_cast<float>(static_cast<double>(nW) / nH <= dx / dy ? nW / dx : nH / dy);
    if (!(s > 0) || !std::isfinite(s)) s = 1.0f;
    const double ox = std::trunc(minX - 20 / s), oy = std::trunc(minY - 25 / s);
    auto px = [&](double x, double y) { return CanvasPoint{Trunc((x - ox) * s), Trunc((y - oy) * s)}; };
    int n = 0;
    p = first;
    do {
        ++n;
        if (counts(p) && p->pFirstSeg != nullptr) {
            PathPreview::Figure f;
            f.nNumber = n;
            f.bHighlight = bAll && p == m_pPath;
            const SegNode* s0 = p->pFirstSeg;
            f.arrPoints.push_back(px(s0->x1, s0->y1));
            const SegNode* sg = s0;
            do {
                f.arrPoints.push_back(px(sg->x2, sg->y2));
                sg = sg->pNext;
            } while (sg != s0);
            f.ptLabel = f.arrPoints.front();
            out.arrFigures.push_back(std::move(f));
            if (!bAll) {
                const StartDirection dir = GetStartDirection(p);
                if (dir != StartDirection::None) {
                    int a = 0, b = 0;
                    GetArrowWings(dir, s0->x1, s0->y1, s0->x2, s0->y2, &a, &b);
                    const double u = (s0->x1 - ox) * s, v = (s0->y1 - oy) * s;
                    out.bArrow = true;
                    out.ptTip = {Trunc(u), Trunc(v)};
                    switch (dir) {
                    case StartDirection::PlusX: out.ptWing1 = {Trunc(u - 10), Trunc(v - a)}, out.ptWing2 = {Trunc(u - 10), Trunc(v + b)}; break;
                    case StartDirection::MinusX: out.ptWing1 = {Trunc(u + 10), Trunc(v - a)}, out.ptWing2 = {Trunc(u + 10), Trunc(v + b)}; break;
                    case StartDirection::PlusY: out.ptWing1 = {Trunc(u + b), Trunc(v - 10)}, out.ptWing2 = {Trunc(u - a), Trunc(v - 10)}; break;
                    default: out.ptWing1 = {Trunc(u + b), Trunc(v + 10)}, out.ptWing2 = {Trunc(u - a), Trunc(v + 10)}; break;
                    }
                }
            }
        }
        p = p->pNext;
    } while (p != first);
    return out;
}
