#include <cmath>
#include <cstring>
#include <vector>

#include "engine/job/raster.h"
#include "engine/model/pen_list.h"

namespace {

// Lines per pixel are capped: a precision beyond this many times the picture's
// resolution repeats every pixel line that many times and no more.
constexpr double kMinStep = 1.0 / 64.0;

// Collects the runs of one line: pixels v[0..n-1] at positions p0 + i * dir.
struct RunWriter {
    SegNode** ppRing;
    bool bShaded;
    bool bRows;       // runs along a row (y fixed) or a column (x fixed)
    double dLine;     // the line's coordinate
    size_t nRuns = 0;

    void Emit(long a, int va, long b, int vb) {
        SegNode* s = new SegNode;
        s->nType = bShaded ? 1 : 0;
        s->wWord2 = static_cast<uint16_t>(va);
        s->wWord3 = static_cast<uint16_t>(vb);
        if (bRows) {
            s->x1 = static_cast<double>(a);
            s->x2 = static_cast<double>(b);
            s->y1 = s->y2 = dLine;
        } else {
            s->y1 = static_cast<double>(a);
            s->y2 = static_cast<double>(b);
            s->x1 = s->x2 = dLine;
        }
        RingAppend(ppRing, s);
        ++nRuns;
    }
};

// Scans n pixels read by get(i); coordinate of pixel i is base + i * step (step +-1).
template <typename Get>
void ScanLine(size_t n, Get get, long base, long step, RunWriter& out) {
    bool bIn = false, bGrad = false;
    long startPos = 0;
    int startVal = 0, prevVal = 0, grad = 0;
    for (size_t i = 0; i < n; ++i) {
        const int v = get(i);
        const long pos = base + static_cast<long>(i) * step;
        if (!bIn) {
            if (v != 0) {
                bIn = true;
                bGrad = false;
                startPos = pos;
                startVal = v;
                prevVal = v;
            }
            continue;
        }
        if (v == 0) {
            out.Emit(startPos, startVal, pos - step, bGrad ? prevVal : startVal);
            bIn = false;
            continue;
        }
        const int g = v - prevVal;
        if (!bGrad) {
            grad = g;
            bGrad = true;
        } else if (g != grad) {
            out.Emit(startPos, startVal, pos - step, prevVal);
            startPos = pos - step;
            startVal = prevVal;
            grad = g;
        }
        prevVal = v;
    }
    if (bIn) out.Emit(startPos, startVal, base + static_cast<long>(n - 1) * step, prevVal);
}

}  // namespace

bool SweepPicture(const Picture& pic, SegNode** ppRing, double x0, double y0, int nPrecision, int nSweep, bool bShaded,
                  int nAnchor, StopFlag pStop) {
    if (pic.Empty() || ppRing == nullptr) return true;
    const double dpi = std::trunc(static_cast<double>(pic.nPpmY) * 0.0254 + 0.5);
    double step = dpi / static_cast<double>(nPrecision);
    if (!(step > 0.0) || !std::isfinite(step)) return true;  // no resolution or no precision: no lines
    if (step < kMinStep) step = kMinStep;

    bool bTop = true, bLeft = true;
    switch (nAnchor) {
        case 1: case 2: case 4: case 5: break;
        case 3: case 6: bLeft = false; break;
        case 9: bTop = false; bLeft = false; break;
        default: bTop = false; break;  // 7, 8 and anything else: bottom left
    }
    const bool bRows = nSweep == 0 || nSweep == 1;
    const bool bSerpentine = nSweep == 1 || nSweep == 3;
    const int32_t w = pic.nWidth, h = pic.nHeight;
    const long bx = static_cast<long>(std::trunc(x0));
    const long by = static_cast<long>(std::trunc(y0));
    const uint8_t* px = pic.pixels.data();
    const size_t stride = static_cast<size_t>(w);

    RunWriter out{ppRing, bShaded, bRows, 0.0};
    bool bForward = bRows ? bLeft : bTop;  // scan direction along the line
    const double dLines = bRows ? h : w;
    if (bRows) {
        long nLine = 0;
        for (double t = 0.0; t < dLines; t = static_cast<double>(++nLine) * step) {
            if ((nLine & 63) == 0 && IsStopped(pStop)) return false;
            const long idx = static_cast<long>(t);  // line index from the start edge
            const size_t before = out.nRuns;
            const long row = bTop ? idx : h - 1 - idx;
            out.dLine = bTop ? y0 + t : y0 + h - 1 - t;
            const uint8_t* pRow = px + static_cast<size_t>(row) * stride;
            if (bForward)
                ScanLine(static_cast<size_t>(w), [&](size_t i) { return static_cast<int>(pRow[i]); }, bx, 1, out);
            else
                ScanLine(static_cast<size_t>(w), [&](size_t i) { return static_cast<int>(pRow[static_cast<size_t>(w) - 1 - i]); },
                         bx + w - 1, -1, out);
            if (bSerpentine && out.nRuns != before) bForward = !bForward;
        }
        return true;
    }
    // Columns: a batch of lines is first gathered row by row into a buffer (row-major,
    // one byte per line of the batch), so that the picture is read along its rows.
    constexpr size_t kBatch = 64;
    const size_t nh = static_cast<size_t>(h);
    std::vector<uint8_t> buf(kBatch * nh);
    std::vector<double> ts;
    std::vector<long> cols;
    long nLine = 0;
    double t = 0.0;
    while (t < dLines) {
        if (IsStopped(pStop)) return false;
        ts.clear();
        cols.clear();
        for (; t < dLines && ts.size() < kBatch; t = static_cast<double>(++nLine) * step) {
            const long idx = static_cast<long>(t);
            ts.push_back(t);
            cols.push_back(bLeft ? idx : w - 1 - idx);
        }
        const size_t nb = cols.size();
        const bool bRun = cols.back() - cols.front() == static_cast<long>(nb) - 1;    // consecutive columns, rightwards
        const bool bBack = cols.front() - cols.back() == static_cast<long>(nb) - 1;  // consecutive, leftwards
        for (size_t y = 0; y < nh; ++y) {
            const uint8_t* pRow = px + y * stride;
            uint8_t* pOut = &buf[y * kBatch];
            if (bRun && nb > 1) {
                std::memcpy(pOut, pRow + cols.front(), nb);
            } else if (bBack && nb > 1) {
                const uint8_t* pSrc = pRow + cols.back();
                for (size_t b = 0; b < nb; ++b) pOut[b] = pSrc[nb - 1 - b];
            } else {
                for (size_t b = 0; b < nb; ++b) pOut[b] = pRow[cols[b]];
            }
        }
        for (size_t b = 0; b < ts.size(); ++b) {
            const size_t before = out.nRuns;
            out.dLine = bLeft ? x0 + ts[b] : x0 + w - 1 - ts[b];
            const uint8_t* pCol = &buf[b];
            if (bForward)
                ScanLine(nh, [&](size_t i) { return static_cast<int>(pCol[i * kBatch]); }, by, 1, out);
            else
                ScanLine(nh, [&](size_t i) { return static_cast<int>(pCol[(nh - 1 - i) * kBatch]); }, by + h - 1, -1, out);
            if (bSerpentine && out.nRuns != before) bForward = !bForward;
        }
    }
    return true;
}
