// Layouts of path ends that defeat a nearest-path search by fixed cells: the ordering
// test checks them against the plain rule, the benchmark times them. Every path is a
// single segment from its start to its end.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/model/pen_list.h"

struct SegmentEnds {
    double sx, sy, ex, ey;
};

enum class OrderLayout {
    Spread,            // short paths scattered evenly (the ordinary case)
    OneSpot,           // every end at one point
    HalfInOneSpot,     // half the paths at one point, the rest scattered
    FarOutliers,       // a square of 1000 units and four paths 10^12 away
    HugeAndTiny,       // half within 10^-3 units, half within 10^9
    Diagonal,          // ends on one slanted line
    Exponential,       // ends along a line at exponentially growing distances
    Clusters,          // 64 spots far apart, each holding many equal ends
    Lattice,           // ends on a small whole-number lattice: many equal distances
    LinkedSpots,       // paths between four spots (what the slow DXF files hold)
    Count,
};

inline const char* OrderLayoutName(OrderLayout l) {
    static const char* const kNames[] = {"Spread",   "OneSpot",     "HalfInOneSpot", "FarOutliers", "HugeAndTiny",
                                         "Diagonal", "Exponential", "Clusters",      "Lattice",     "LinkedSpots"};
    return kNames[static_cast<int>(l)];
}

inline std::vector<SegmentEnds> MakeOrderLayout(OrderLayout layout, size_t n, uint32_t nSeed = 1) {
    std::mt19937 rng(nSeed);
    auto uni = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    std::vector<SegmentEnds> v;
    v.reserve(n);
    const double dSide = std::sqrt(static_cast<double>(n));
    for (size_t i = 0; i < n; ++i) {
        double x = 0, y = 0, dx = uni(-3, 3), dy = uni(-3, 3);
        switch (layout) {
            case OrderLayout::Spread: x = uni(0, 400000), y = uni(0, 400000); break;
            case OrderLayout::OneSpot: x = y = 7, dx = dy = 0; break;
            case OrderLayout::HalfInOneSpot:
                if (i % 2 == 0) x = y = 7, dx = dy = 0;
                else x = uni(0, 400000), y = uni(0, 400000);
                break;
            case OrderLayout::FarOutliers:
                if (i % (n / 4 + 1) == 1) x = (i % 2 ? 1e12 : -1e12), y = 1e12;
                else x = uni(0, 1000), y = uni(0, 1000), dx *= 0.01, dy *= 0.01;
                break;
            case OrderLayout::HugeAndTiny:
                if (i % 2 == 0) x = uni(0, 1e-3), y = uni(0, 1e-3), dx *= 1e-6, dy *= 1e-6;
                else x = uni(0, 1e9), y = uni(0, 1e9);
                break;
            case OrderLayout::Diagonal: x = y = uni(0, 1e6), dx = dy = uni(0, 2); break;
            case OrderLayout::Exponential: x = y = std::exp(uni(0, 40)), dx = dy = 0.5; break;
            case OrderLayout::Clusters: {
                const size_t c = i % 64;
                x = static_cast<double>(c % 8) * 1e7, y = static_cast<double>(c / 8) * 1e7, dx = dy = 0;
                break;
            }
            case OrderLayout::Lattice:
                x = std::floor(uni(0, dSide)), y = std::floor(uni(0, dSide)), dx = std::floor(uni(-1, 2)), dy = 1;
                break;
            case OrderLayout::LinkedSpots: {
                static const double kSpots[4][2] = {{1200, 2400}, {1200, 2000}, {2000, 2000}, {2000, 2005}};
                const size_t a = rng() % 4, b = (a + 1 + rng() % 3) % 4;
                x = kSpots[a][0], y = kSpots[a][1], dx = kSpots[b][0] - x, dy = kSpots[b][1] - y;
                break;
            }
            case OrderLayout::Count: break;
        }
        v.push_back({x, y, x + dx, y + dy});
    }
    return v;
}

// A pen numbered 1 holding one single-segment path per entry, in order.
inline PenListHandle PenOfSegmentEnds(const std::vector<SegmentEnds>& ends) {
    PenListHandle list;
    PenNode* pen = AppendPen(list.Address(), 1);
    for (const SegmentEnds& e : ends) {
        PathNode* p = AppendPath(pen);
        AppendSeg(p, e.sx, e.sy, e.ex, e.ey);
        GetSegRingBounds(p->pFirstSeg, &p->dMinX, &p->dMinY, &p->dMaxX, &p->dMaxY);
    }
    return list;
}
