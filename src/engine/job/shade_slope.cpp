// Slope shading in a fixed number of scans: the level of a pixel is the number of
// 8-neighbour steps to the nearest ink (a breadth-first spread by levels), which is
// what spreading one level per pass over the whole picture gives.
#include <unordered_set>

#include "engine/job/raster.h"

namespace {

constexpr int kDx8[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int kDy8[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

struct Lifter {
    const std::vector<uint8_t>& S;  // the shaded picture before lifting
    Picture& pic;
    int32_t w, h;
    // Sub-walks already run for this ridge pixel: the same pixel at the same depth
    // writes the same values again, so it runs once.
    std::unordered_set<uint64_t> done;

    uint8_t s(int32_t x, int32_t y) const { return S[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }

    bool NoNeighbourAbove(int32_t x, int32_t y, int v) const {
        for (int i = 0; i < 8; ++i) {
            const int32_t nx = x + kDx8[i], ny = y + kDy8[i];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            if (s(nx, ny) > v) return false;
        }
        return true;
    }

    void Lift(int32_t x, int32_t y, int k, int f, int v, int d) {
        const int wv = v == 255 ? k * d : v - d;
        if (k >= 1 && f >= 1) {
            const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(y) * static_cast<uint64_t>(w) + static_cast<uint32_t>(x)) << 4) |
                                 static_cast<uint64_t>(f & 15);
            if (!done.insert(key).second) {
                pic.At(x, y) = static_cast<uint8_t>(wv < 0 ? 0 : wv > 255 ? 255 : wv);
                return;
            }
            // The row after this one in a bottom-up buffer (the row above on screen),
            // then this row's left and right, then the row below.
            static constexpr int kOrderDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
            static constexpr int kOrderDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
            const int sq = s(x, y);
            for (int i = 0; i < 8; ++i) {
                const int32_t rx = x + kOrderDx[i], ry = y + kOrderDy[i];
                if (rx < 0 || ry < 0 || rx >= w || ry >= h) continue;
                if (s(rx, ry) < sq && NoNeighbourAbove(rx, ry, sq)) Lift(rx, ry, k - 1, f - 1, wv, d);
            }
            pic.At(x, y) = static_cast<uint8_t>(wv < 0 ? 0 : wv > 255 ? 255 : wv);
        }
    }
};

}  // namespace

bool ShadeLevels(Picture& pic, int n, StopFlag pStop) {
    if (n <= 0 || n >= 255 || pic.Empty()) return true;
    if (static_cast<uint64_t>(pic.nWidth) * static_cast<uint64_t>(pic.nHeight) > 0xFFFFFFFFull) return true;
    const int L = 255 / n;
    const int32_t w = pic.nWidth, h = pic.nHeight;
    // Sources: pixels at level k * L (k < n) with a 255 neighbour, by level.
    std::vector<std::vector<uint32_t>> buckets(static_cast<size_t>(n));
    std::vector<int> levelOf(256, -1);
    for (int k = 0; k < n; ++k) levelOf[static_cast<size_t>(k * L)] = k;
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
        std::vector<uint32_t>& nextBucket = buckets[static_cast<size_t>(k + 1)];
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
    const std::vector<uint8_t> S = pic.pixels;
    Lifter lifter{S, pic, w, h, {}};
    for (int32_t y = 0; y < h; ++y) {
        if ((y & 63) == 0 && IsStopped(pStop)) return false;
        for (int32_t x = 0; x < w; ++x) {
            const int v = lifter.s(x, y);
            if (v <= 0 || v >= 150) continue;
            if (!lifter.NoNeighbourAbove(x, y, v)) continue;
            const int k = v / L;
            const int T = v + (255 - v) / 3;
            if (k == 0) continue;  // d would divide by zero; nothing is lifted at level 0
            const int d = T / k;
            lifter.done.clear();
            lifter.Lift(x, y, k, 8, T + d, d);
        }
    }
    return true;
}

bool ShadeSlope(Picture& pic, int n, StopFlag pStop) {
    return ShadeLevels(pic, n, pStop) && LiftRidges(pic, n, pStop);
}

void CompensateRaster(Picture& pic, int nDistance, int nMethod, StopFlag pStop) {
    if (nDistance == 0 || pic.Empty()) return;
    const bool bInvert = (nMethod == 5 && nDistance < 0) || (nMethod == 4 && nDistance > 0);
    if (bInvert) InvertPicture(pic);
    ShadeSlope(pic, nDistance < 0 ? -nDistance : nDistance, pStop);
    for (uint8_t& v : pic.pixels)
        if (v != 0 && v != 255) v = 0;
    if (bInvert) InvertPicture(pic);
}
