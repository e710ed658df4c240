// Slope shading in a fixed number of scans: the level of a pixel is the number of
// 8-neighbour steps to the nearest ink, which is what spreading one level per pass
// over the whole picture gives.
#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <vector>

#include "engine/job/raster.h"
#include "layout/work_method.h"

namespace {

constexpr int kDx8[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int kDy8[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

// The shaded picture before lifting (S) and the largest 8-neighbour of each of its
// pixels (M), kept for a band of rows around the row being lifted: a lift reaches at
// most eight rows away, and rows ahead are copied before any lift writes them.
class Band {
public:
    static constexpr int32_t kRows = 32;  // power of two, more than the 21 rows in use

    // S carries a frame of 255 (one column each side, the rows above and below the
    // picture), which never lies below a pixel being lifted, so walks need no bounds.
    Band(const Picture& pic) : m_pic(pic), m_w(pic.nWidth), m_h(pic.nHeight), m_w2(pic.nWidth + 2),
        m_S(static_cast<size_t>(kRows) * static_cast<size_t>(m_w2), 255), m_M(m_S.size(), 0), m_R(m_S.size(), 0),
        m_zero(static_cast<size_t>(m_w2), 0) {}

    uint8_t S(int32_t x, int32_t y) const { return m_S[Index(x, y)]; }
    const uint8_t* RowS(int32_t y) const { return &m_S[Index(0, y)]; }
    const uint8_t* RowM(int32_t y) const { return &m_M[Index(0, y)]; }
    uint8_t M(int32_t x, int32_t y) const { return m_M[Index(x, y)]; }

    // Makes rows up to y + 10 of S (and the frame row below the picture) and up to
    // y + 9 of M available.
    void Advance(int32_t y) {
        for (; m_nLoadedS <= y + 10 && m_nLoadedS <= m_h; ++m_nLoadedS) LoadS(m_nLoadedS);
        for (; m_nLoadedM <= y + 9 && m_nLoadedM < m_h; ++m_nLoadedM) LoadM(m_nLoadedM);
    }

    // The same for a walk from the last row up: rows down to y - 10 of S (and the
    // frame row above the picture) and down to y - 9 of M.
    void Retreat(int32_t y) {
        if (m_nLowS > m_h) {  // first call: the frame row below the picture
            LoadS(m_h);
            m_nLowS = m_h;
            m_nLowM = m_h;
        }
        for (; m_nLowS > -1 && m_nLowS - 1 >= y - 10; ) LoadS(--m_nLowS);
        for (; m_nLowM > 0 && m_nLowM - 1 >= y - 9; ) LoadM(--m_nLowM);
    }

    // The largest lift budget any walk has reached (x, y) with so far, 0 for none;
    // cleared when its row enters the band.
    uint8_t& Reached(int32_t x, int32_t y) { return m_R[Index(x, y)]; }

private:
    void LoadS(int32_t yy) {
        uint8_t* pRow = &m_S[Index(-1, yy)];
        std::fill_n(&m_R[Index(-1, yy)], m_w2, uint8_t{0});
        if (yy < 0 || yy == m_h) {
            std::fill_n(pRow, m_w2, uint8_t{255});
        } else {
            pRow[0] = pRow[m_w2 - 1] = 255;
            std::copy_n(&m_pic.pixels[static_cast<size_t>(yy) * static_cast<size_t>(m_w)], m_w, pRow + 1);
        }
    }

    // Largest of the eight neighbours inside the picture: the three above, the three
    // below, left, right. A missing row counts as 0, which never wins.
    void LoadM(int32_t yy) {
        const int32_t w = m_w;
        const uint8_t* pA = yy > 0 ? &m_S[Index(0, yy - 1)] : m_zero.data() + 1;
        const uint8_t* pB = yy + 1 < m_h ? &m_S[Index(0, yy + 1)] : m_zero.data() + 1;
        const uint8_t* pS = &m_S[Index(0, yy)];
        uint8_t* pM = &m_M[Index(0, yy)];
        auto at = [w](const uint8_t* row, int32_t x) -> uint8_t { return x >= 0 && x < w ? row[x] : 0; };
        auto edge = [&](int32_t x) {
            uint8_t m = std::max({at(pA, x - 1), at(pA, x), at(pA, x + 1), at(pB, x - 1), at(pB, x), at(pB, x + 1)});
            pM[x] = std::max({m, at(pS, x - 1), at(pS, x + 1)});
        };
        edge(0);
        for (int32_t x = 1; x + 1 < w; ++x) {
            const uint8_t a = std::max(std::max(pA[x - 1], pA[x]), pA[x + 1]);
            const uint8_t c = std::max(std::max(pB[x - 1], pB[x]), pB[x + 1]);
            pM[x] = std::max(std::max(a, c), std::max(pS[x - 1], pS[x + 1]));
        }
        if (w > 1) edge(w - 1);
    }

    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>((y + 1) & (kRows - 1)) * static_cast<size_t>(m_w2) + static_cast<size_t>(x + 1);
    }

    const Picture& m_pic;
    int32_t m_w, m_h, m_w2;
    std::vector<uint8_t> m_S, m_M, m_R;
    std::vector<uint8_t> m_zero;
    int32_t m_nLoadedS = -1, m_nLoadedM = 0;
    int32_t m_nLowS = INT32_MAX, m_nLowM = INT32_MAX;
};

struct Lifter {
    const Band& band;
    Picture& pic;
    int32_t w, h;
    // Sub-walks already run for the current ridge pixel: the same pixel at the same
    // depth writes the same values again, so it runs once. A walk stays within eight
    // pixels of its ridge pixel; entries are stamped with the ridge pixel's number.
    int32_t rootX = 0, rootY = 0;
    uint32_t nStamp = 0;
    std::vector<uint32_t> done = std::vector<uint32_t>(17 * 17 * 16, 0);

    void StartRoot(int32_t x, int32_t y) {
        rootX = x;
        rootY = y;
        ++nStamp;
    }
    // Marks (x, y) at f as walked; false when it was walked already.
    bool FirstVisit(int32_t x, int32_t y, int f) {
        const size_t i = (static_cast<size_t>(y - rootY + 8) * 17 + static_cast<size_t>(x - rootX + 8)) * 16 + static_cast<size_t>(f & 15);
        if (done[i] == nStamp) return false;
        done[i] = nStamp;
        return true;
    }

    void Lift(int32_t x, int32_t y, int k, int f, int v, int d) {
        if (k < 1 || f < 1) return;
        const int wv = v == 255 ? k * d : v - d;
        const uint8_t out = static_cast<uint8_t>(wv < 0 ? 0 : wv > 255 ? 255 : wv);
        if (FirstVisit(x, y, f)) {
            // The row after this one in a bottom-up buffer (the row above on screen),
            // then this row's left and right, then the row below.
            static constexpr int kOrderDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
            static constexpr int kOrderDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
            // A child at level 0 or depth 0 would do nothing: its checks are skipped.
            if (k > 1 && f > 1) {
                const int sq = band.S(x, y);
                for (int i = 0; i < 8; ++i) {  // the band's frame stops the walk at the edges
                    const int32_t rx = x + kOrderDx[i], ry = y + kOrderDy[i];
                    if (band.S(rx, ry) < sq && band.M(rx, ry) <= sq) Lift(rx, ry, k - 1, f - 1, wv, d);
                }
            }
        }
        pic.At(x, y) = out;
    }
};

// When every step a walk can take (to a lower neighbour, from a pixel below 150) goes
// down by exactly one level step L, as in levels spread from black-and-white ink, a
// pixel lies at one depth below any ridge pixel whose walk reaches it, so each ridge
// pixel writes one value into it, and the picture keeps the value of the last such
// ridge pixel in row order.
bool StepsAreWholeLevels(const Picture& pic, int L) {
    const int32_t w = pic.nWidth, h = pic.nHeight;
    const uint8_t nStep = static_cast<uint8_t>(L);
    // Byte arithmetic only, so that the loops run on vector registers.
    auto bad = [nStep](uint8_t a, uint8_t b) -> uint8_t {
        const uint8_t lo = a < b ? a : b, hi = a < b ? b : a;
        return static_cast<uint8_t>((hi < 150) & (lo < hi) & (static_cast<uint8_t>(hi - lo) != nStep));
    };
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* r = &pic.pixels[static_cast<size_t>(y) * static_cast<size_t>(w)];
        const uint8_t* b = r + w;
        uint8_t nBad = 0;
        for (int32_t x = 0; x + 1 < w; ++x) nBad |= bad(r[x], r[x + 1]);
        if (y + 1 < h) {
            for (int32_t x = 0; x < w; ++x) nBad |= bad(r[x], b[x]);
            for (int32_t x = 0; x + 1 < w; ++x) nBad |= static_cast<uint8_t>(bad(r[x], b[x + 1]) | bad(r[x + 1], b[x]));
        }
        if (nBad != 0) return false;
    }
    return true;
}

// Ridge lifting for such pictures, from the last ridge pixel back to the first: the
// first walk to reach a pixel writes its final value, and later walks only pass
// through it. What a walk reaches from a pixel depends only on the pixel and the
// depth still allowed (the smaller of k and f), so a walk arriving with no more depth
// than an earlier one had there would reach nothing new and stops.
struct BackwardLifter {
    Band& band;
    Picture& pic;

    void Lift(int32_t x, int32_t y, int k, int f, int v, int d) {
        if (k < 1 || f < 1) return;
        const int nBudget = std::min(k, f);
        uint8_t& reached = band.Reached(x, y);
        if (reached >= nBudget) return;
        const int wv = v == 255 ? k * d : v - d;
        if (reached == 0) pic.At(x, y) = static_cast<uint8_t>(wv < 0 ? 0 : wv > 255 ? 255 : wv);
        reached = static_cast<uint8_t>(nBudget);
        if (nBudget < 2) return;
        const int sq = band.S(x, y);
        for (int i = 0; i < 8; ++i) {
            const int32_t rx = x + kDx8[i], ry = y + kDy8[i];
            if (band.S(rx, ry) < sq && band.M(rx, ry) <= sq) Lift(rx, ry, k - 1, f - 1, wv, d);
        }
    }
};

// Levels of a picture holding only 0 and 255: the 8-neighbour distance to the nearest
// ink by one forward and one backward scan (exact for unit steps), then one scan
// turning distances into levels.
void ChebyshevLevels(Picture& pic, int n, int L) {
    const int32_t w = pic.nWidth, h = pic.nHeight;
    const uint8_t nFar = 255;  // n or more steps away
    // One step further; far stays far.
    uint8_t step[256];
    for (int v = 0; v < 256; ++v) step[v] = static_cast<uint8_t>(v >= n - 1 ? nFar : v + 1);
    std::vector<uint8_t> prevStep(static_cast<size_t>(w) + 2, nFar);  // step of the row before, framed
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = &pic.pixels[static_cast<size_t>(y) * static_cast<size_t>(w)];
        uint8_t left = nFar;  // step of the pixel to the left
        for (int32_t x = 0; x < w; ++x) {
            if (row[x] != 0) {
                uint8_t m = std::min(std::min(left, prevStep[static_cast<size_t>(x)]),
                                     std::min(prevStep[static_cast<size_t>(x) + 1], prevStep[static_cast<size_t>(x) + 2]));
                row[x] = m;
            }
            left = step[row[x]];
        }
        for (int32_t x = 0; x < w; ++x) prevStep[static_cast<size_t>(x) + 1] = step[row[x]];
    }
    std::fill(prevStep.begin(), prevStep.end(), nFar);
    for (int32_t y = h - 1; y >= 0; --y) {
        uint8_t* row = &pic.pixels[static_cast<size_t>(y) * static_cast<size_t>(w)];
        uint8_t right = nFar;
        for (int32_t x = w - 1; x >= 0; --x) {
            if (row[x] != 0) {
                const uint8_t m = std::min(std::min(right, prevStep[static_cast<size_t>(x)]),
                                           std::min(prevStep[static_cast<size_t>(x) + 1], prevStep[static_cast<size_t>(x) + 2]));
                row[x] = std::min(row[x], m);
            }
            right = step[row[x]];
        }
        for (int32_t x = 0; x < w; ++x) prevStep[static_cast<size_t>(x) + 1] = step[row[x]];
    }
    uint8_t level[256];
    for (int v = 0; v < 256; ++v) level[v] = static_cast<uint8_t>(v == 0 || v == nFar ? v : v * L);
    for (uint8_t& v : pic.pixels) v = level[v];
}

}  // namespace

bool ShadeLevels(Picture& pic, int n, StopFlag pStop) {
    if (n <= 0 || n >= 255 || pic.Empty()) return true;
    if (static_cast<uint64_t>(pic.nWidth) * static_cast<uint64_t>(pic.nHeight) > 0xFFFFFFFFull) return true;
    const int L = 255 / n;
    const int32_t w = pic.nWidth, h = pic.nHeight;
    if (std::all_of(pic.pixels.begin(), pic.pixels.end(), [](uint8_t v) { return v == 0 || v == 255; })) {
        if (IsStopped(pStop)) return false;
        ChebyshevLevels(pic, n, L);
        return true;
    }
    // Other values: a breadth-first spread by levels. Sources: pixels at level k * L (k < n) with a 255 neighbour, by level.
    std::vector<std::vector<uint32_t>> buckets(static_cast<size_t>(n));
    std::vector<int> levelOf(256, -1);
    for (int k = 0, at = 0; k < n; ++k, at += L) levelOf[static_cast<size_t>(at)] = k;
    for (int32_t y = 0; y < h; ++y) {
        if ((y & 63) == 0 && IsStopped(pStop)) return false;
        const uint8_t* pRow = &pic.pixels[static_cast<size_t>(y) * static_cast<size_t>(w)];
        for (int32_t x = 0; x < w; ++x) {
            const int k = levelOf[pRow[x]];
            if (k < 0 || k >= n - 1) continue;  // the last level spreads nothing
            bool bNext = false;
            for (int i = 0; i < 8 && !bNext; ++i) {
                const int32_t nx = x + kDx8[i], ny = y + kDy8[i];
                bNext = nx >= 0 && ny >= 0 && nx < w && ny < h && pic.At(nx, ny) == 255;
            }
            if (bNext) buckets[static_cast<size_t>(k)].push_back(static_cast<uint32_t>(y) * static_cast<uint32_t>(w) + static_cast<uint32_t>(x));
        }
    }
    for (int k = 0; k + 1 < n; ++k) {
        if (IsStopped(pStop)) return false;
        std::vector<uint32_t> cur = std::move(buckets[static_cast<size_t>(k)]);
        std::vector<uint32_t>& nextBucket = buckets[static_cast<size_t>(k) + 1];
        const uint8_t v = static_cast<uint8_t>((k + 1) * L);
        for (uint32_t idx : cur) {
            const int32_t x = static_cast<int32_t>(idx % static_cast<uint32_t>(w));
            const int32_t y = static_cast<int32_t>(idx / static_cast<uint32_t>(w));
            for (int i = 0; i < 8; ++i) {
                const int32_t nx = x + kDx8[i], ny = y + kDy8[i];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                uint8_t& r = pic.At(nx, ny);
                if (r != 255) continue;
                r = v;
                if (k + 2 < n) nextBucket.push_back(static_cast<uint32_t>(ny) * static_cast<uint32_t>(w) + static_cast<uint32_t>(nx));
            }
        }
    }
    return true;
}

bool LiftRidges(Picture& pic, int n, StopFlag pStop) {
    if (n <= 0 || n >= 255 || pic.Empty()) return true;
    const int L = 255 / n;
    const int32_t w = pic.nWidth, h = pic.nHeight;
    // Local maxima below 150 are lifted with their slopes.
    auto lift = [&](Band& band, int32_t x, int32_t y, auto&& run) {
        const int v = band.S(x, y);
        const int k = v / L;
        const int T = v + (255 - v) / 3;
        if (k == 0) return;  // d would divide by zero; nothing is lifted at level 0
        const int d = T / k;
        run(x, y, k, T + d, d);
    };
    // The ridge pixels of a row are marked in one pass; the backward walk then skips
    // eight unmarked pixels at a time.
    std::vector<uint8_t> candidates(static_cast<size_t>(w) + 8);
    auto markRow = [&](const Band& band, int32_t y) {
        const uint8_t* pS = band.RowS(y);
        const uint8_t* pM = band.RowM(y);
        uint8_t* pC = candidates.data();
        for (int32_t x = 0; x < w; ++x) pC[x] = static_cast<uint8_t>((pS[x] > 0) & (pS[x] < 150) & (pM[x] <= pS[x]));
    };
    auto any8 = [&](int32_t x) {
        uint64_t u;
        std::memcpy(&u, candidates.data() + x, 8);
        return u != 0;
    };
    Band band(pic);
    if (StepsAreWholeLevels(pic, L)) {
        BackwardLifter lifter{band, pic};
        for (int32_t y = h - 1; y >= 0; --y) {
            if ((y & 63) == 0 && IsStopped(pStop)) return false;
            band.Retreat(y);
            markRow(band, y);
            for (int32_t x = w - 1; x >= 0; --x) {
                if ((x & 7) == 7 && !any8(x - 7)) {
                    x -= 7;
                    continue;
                }
                if (candidates[static_cast<size_t>(x)] == 0) continue;
                lift(band, x, y, [&](int32_t rx, int32_t ry, int k, int v, int d) { lifter.Lift(rx, ry, k, 8, v, d); });
            }
        }
        return true;
    }
    Lifter lifter{band, pic, w, h};
    for (int32_t y = 0; y < h; ++y) {
        if ((y & 63) == 0 && IsStopped(pStop)) return false;
        band.Advance(y);
        markRow(band, y);
        for (int32_t x = 0; x < w; ++x) {
            if (candidates[static_cast<size_t>(x)] == 0) continue;
            lift(band, x, y, [&](int32_t rx, int32_t ry, int k, int v, int d) {
                lifter.StartRoot(rx, ry);
                lifter.Lift(rx, ry, k, 8, v, d);
            });
        }
    }
    return true;
}

bool ShadeSlope(Picture& pic, int n, StopFlag pStop) {
    return ShadeLevels(pic, n, pStop) && LiftRidges(pic, n, pStop);
}

void CompensateRaster(Picture& pic, int nDistance, int nMethod, StopFlag pStop) {
    if (nDistance == 0 || pic.Empty()) return;
    const WorkMethod method = MethodOf(nMethod);
    const bool bInvert = (method == WorkMethod::kPictureFemaleCarve && nDistance < 0) ||
                         (method == WorkMethod::kPictureMaleCarve && nDistance > 0);
    if (bInvert) InvertPicture(pic);
    ShadeSlope(pic, nDistance < 0 ? -nDistance : nDistance, pStop);
    for (uint8_t& v : pic.pixels)
        if (v != 0 && v != 255) v = 0;
    if (bInvert) InvertPicture(pic);
}
