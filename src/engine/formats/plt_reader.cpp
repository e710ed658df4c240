#include "engine/formats/plt_reader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/formats/path_cleanup.h"
#include "engine/formats/pen_walk.h"
#include "engine/model/pen_list.h"
#include "engine/util/cores.h"
#include "engine/util/file_io.h"
#include "layout/number_text.h"

namespace {

constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

inline uint64_t LittleEndian(uint64_t x) {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(x);
    return x;
}

// The value of eight decimal digit values (0..9), one per byte, the first digit in
// the lowest byte: pairs of digits joined into bytes (×10), pairs of those into
// 16-bit halves (×100) and the halves into the result (×10000) by two multiplies,
// the eight-digits-per-word conversion of simdjson and fast_float.
inline uint32_t EightDigits(uint64_t v) {
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * (100 + (uint64_t{1000000} << 32))) +
         (((v >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t{10000} << 32)))) >> 32;
    return static_cast<uint32_t>(v);
}

// Converts the run [p, pEnd) of digits and '.' the way the standard decimal conversion
// (strtod, from_chars) does: the digits up to the second '.' count, correctly rounded.
// Up to 15 significant digits and 22 after the point the mantissa and the power of ten
// are both exact doubles, so one division rounds as the standard conversion does
// (Clinger's fast path, "How to Read Floating Point Numbers Accurately", 1990);
// anything longer goes to from_chars itself.
double ConvertRun(const char* p, const char* pEnd) {
    uint64_t nMant = 0;
    int nDigits = 0, nFrac = 0;
    bool bDot = false;
    const char* q = p;
    for (; q < pEnd; ++q) {
        if (*q == '.') {
            if (bDot) break;
            bDot = true;
            continue;
        }
        if (nMant != 0 || *q != '0') ++nDigits;
        nMant = nMant * 10 + static_cast<uint64_t>(*q - '0');
        if (bDot) ++nFrac;
        if (nDigits > 15 || nFrac > 22) break;
    }
    if (q == pEnd || *q == '.') {
        const double d = static_cast<double>(nMant);
        return nFrac == 0 ? d : d / kPow10[nFrac];
    }
    // Long numbers: the general conversion, which stops at the second '.' by itself.
    double d = 0.0;
    const auto res = std::from_chars(p, pEnd, d, std::chars_format::fixed);
    if (res.ec == std::errc::result_out_of_range) {
        bool bLarge = false;
        for (const char* r = p; r < pEnd && *r != '.'; ++r) bLarge |= *r != '0';
        d = bLarge ? HUGE_VAL : 0.0;
    }
    return d;
}

enum class PenState { Unset, Up, Down };

// One scan of the plot bytes; builds the pen list as it goes.
class PltScan {
public:
    explicit PltScan(std::string_view bytes)
        : m_p(reinterpret_cast<const uint8_t*>(bytes.data())), m_n(bytes.size()) {}
    ~PltScan() { FreePenList(&m_pHead); }

    // Runs the scan; returns the pen list (owned by the caller) or null.
    PenNode* Run();

private:
    uint8_t At(size_t i) const { return i < m_n ? m_p[i] : 0; }
    // Reads the number at i (an optional '-', then digits and '.') into the current
    // path; returns the position of the byte that ended it. Every way through gives the
    // value ConvertRun gives for the run, negated after a '-': the tests hold it to
    // strtod on numbers of every length.
    size_t ReadNumber(size_t i);
    void SelectPen(int nPen);
    void StartPath();
    void ClosePath();
    void Place(double v);

    const uint8_t* m_p;
    size_t m_n;
    PenNode* m_pHead = nullptr;
    PenNode* m_pPen = nullptr;    // current pen
    PathNode* m_pPath = nullptr;  // current path
    uint32_t m_nCoord = 0;        // index of the next number within the current path
    std::array<PenNode*, 1000> m_aPens{};  // pens by number (SP takes at most three digits)
};

void PltScan::SelectPen(int nPen) {
    ClosePath();
    PenNode*& pSlot = m_aPens[static_cast<size_t>(nPen)];
    if (pSlot == nullptr) pSlot = FindOrInsertPen(&m_pHead, static_cast<uint16_t>(nPen));
    m_pPen = pSlot;
}

size_t PltScan::ReadNumber(size_t i) {
    const bool bNeg = m_p[i] == '-';
    if (bNeg) ++i;
    const size_t nStart = i;
    // The common case: a whole number of at most seven digits, converted eight bytes
    // at a time (exact: below 2^53).
    if (nStart + 8 <= m_n) {
        uint64_t x;
        std::memcpy(&x, m_p + nStart, 8);
        x = LittleEndian(x);
        const uint64_t t = x - 0x3030303030303030u;
        // The high bit of each byte that is no digit (below '0' borrows, above '9'
        // carries into bit 7: the byte-range test of "Bit Twiddling Hacks"); borrows
        // and carries only reach bytes after the first such byte.
        const uint64_t nOther = (t | (t + 0x7676767676767676u)) & 0x8080808080808080u;
        if (nOther != 0) {
            const int nLen = std::countr_zero(nOther) >> 3;  // at least 1: the caller saw a digit
            if (m_p[nStart + nLen] != '.') {
                const double v = static_cast<double>(EightDigits(t << (64 - 8 * nLen)));
                Place(bNeg ? -v : v);
                return nStart + nLen;
            }
        }
    }
    // A whole number of at most 15 digits, exact as it stands (below 2^53).
    {
        uint64_t n = 0;
        const size_t nEnd = std::min(m_n, nStart + 15);
        size_t j = nStart;
        for (; j < nEnd && IsDigit(m_p[j]); ++j) n = n * 10 + (m_p[j] - '0');
        if (j == m_n || (j < nEnd && m_p[j] != '.')) {
            const double v = static_cast<double>(n);
            Place(bNeg ? -v : v);
            return j;
        }
    }
    // Anything else: digits up to the second '.' make the value; the rest of the run
    // is passed over.
    while (i < m_n && (IsDigit(m_p[i]) || m_p[i] == '.')) ++i;
    const char* pRun = reinterpret_cast<const char*>(m_p);
    const double v = ConvertRun(pRun + nStart, pRun + i);
    Place(bNeg ? -v : v);
    return i;
}

void PltScan::ClosePath() {
    // A path that never got a segment is dropped, except as its pen's first path: that
    // one stays and takes the pen away at the end of the scan.
    if (m_pPath != nullptr && m_pPath->pFirstSeg == nullptr && m_pPen->pFirstPath != m_pPath) {
        RingUnlink(&m_pPen->pFirstPath, m_pPath);
        delete m_pPath;
    }
    m_pPath = nullptr;
}

void PltScan::StartPath() {
    if (m_pPen == nullptr) return;
    ClosePath();
    m_pPath = AppendPath(m_pPen);
    m_nCoord = 0;
}

// Widen [lo, hi] to take v; written so that it compiles to min and max instructions.
inline void Widen(double& lo, double& hi, double v) {
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
}

void PltScan::Place(double v) {
    PathNode* p = m_pPath;
    const uint32_t n = m_nCoord++;
    if (n == 0) {
        AppendSeg(p, v, 0.0, v, 0.0);
        p->dMinX = p->dMaxX = v;
        return;
    }
    SegNode* pLast = p->pFirstSeg->pPrev;
    if (n == 1) {
        pLast->y1 = pLast->y2 = v;
        p->dMinY = p->dMaxY = v;
        return;
    }
    if ((n & 1) == 0) {
        if (n >= 4) {
            // The new segment repeats the Y before it until its own Y arrives.
            AppendSeg(p, pLast->x2, pLast->y2, v, pLast->y2);
        } else {
            pLast->x2 = v;
        }
        Widen(p->dMinX, p->dMaxX, v);
    } else {
        pLast->y2 = v;
        Widen(p->dMinY, p->dMaxY, v);
    }
}

PenNode* PltScan::Run() {
    PenState state = PenState::Unset;
    size_t i = 0;
    while (i + 3 < m_n) {
        // Bytes that start no command: a coordinate, or skipped.
        const uint8_t c = m_p[i];
        if (c != 'S' && c != 'P' && c != 'L') {
            if (m_pPath != nullptr && (IsDigit(c) || (c == '-' && IsDigit(m_p[i + 1]))))
                i = ReadNumber(i);
            else
                ++i;
            continue;
        }
        bool bMoved = false;
        // Pen selection.
        if (m_p[i] == 'S' && m_p[i + 1] == 'P') {
            if (m_p[i + 2] == '0') break;
            const char aText[4] = {static_cast<char>(At(i + 2)), static_cast<char>(At(i + 3)),
                                   static_cast<char>(At(i + 4)), 0};
            const int nPen = ParseNumber<int>(aText);
            if (nPen > 0) {
                SelectPen(nPen);
                i += 3 + (nPen > 9 ? 1 : 0) + (nPen > 99 ? 1 : 0);
                bMoved = true;
            }
        }
        // Pen down; absolute plot after a pen up.
        if (At(i) == 'P' && At(i + 1) == 'D') {
            state = PenState::Down;
        } else if (At(i) == 'P' && At(i + 1) == 'A' && state == PenState::Up) {
            i += 2;
            bMoved = true;
            if (IsDigit(At(i)) || At(i) == '-') StartPath();
        }
        // Pen up.
        if (At(i) == 'P' && At(i + 1) == 'U') {
            state = PenState::Up;
            i += 2;
            bMoved = true;
            if (IsDigit(At(i)) || At(i) == '-') StartPath();
        }
        // Line type: only a path break.
        if (At(i) == 'L' && At(i + 1) == 'T') ClosePath();
        // A coordinate of the current path.
        if (m_pPath != nullptr && (IsDigit(At(i)) || (At(i) == '-' && IsDigit(At(i + 1))))) {
            i = ReadNumber(i);
            bMoved = true;
        }
        if (!bMoved) ++i;
    }
    if (m_pPen != nullptr) ClosePath();

    // Pens without geometry leave the ring.
    PrunePens(&m_pHead);
    PenNode* pResult = m_pHead;
    m_pHead = nullptr;
    return pResult;
}

}  // namespace

bool CPltReader::ReadPltBytes(std::string_view bytes, PenNode** ppHead) {
    PltScan scan(bytes);
    PenNode* pHead = scan.Run();
    if (pHead == nullptr) return false;
    *ppHead = pHead;
    return true;
}

bool CPltReader::ReadPlt(const std::string& strPath, PenNode** ppHead) {
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes, kMaxPlotFileBytes)) return false;
    return ReadPltBytes(bytes, ppHead);
}

namespace {

struct Move {
    double minX, maxY, dOffsetX, dOffsetY;

    // Moves the path; with bCheck, returns whether every moved value is finite.
    template <bool bCheck>
    bool Path(PathNode* p) const {
        bool bFinite = true;
        auto check = [&bFinite](double a, double b, double c, double d) {
            if constexpr (bCheck)
                bFinite = bFinite && std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
        };
        ForEachSeg(p, [&](SegNode* s) {
            s->x1 = s->x1 - minX + dOffsetX;
            s->x2 = s->x2 - minX + dOffsetX;
            s->y1 = maxY - s->y1 + dOffsetY;
            s->y2 = maxY - s->y2 + dOffsetY;
            check(s->x1, s->y1, s->x2, s->y2);
        });
        const double oMinY = p->dMinY;
        p->dMinX = p->dMinX - minX + dOffsetX;
        p->dMaxX = p->dMaxX - minX + dOffsetX;
        p->dMinY = maxY - p->dMaxY + dOffsetY;
        p->dMaxY = maxY - oMinY + dOffsetY;
        check(p->dMinX, p->dMinY, p->dMaxX, p->dMaxY);
        return bFinite;
    }
};

}  // namespace

void NormalizePenList(PenNode* pHead, double dOffsetX, double dOffsetY, double* pWidth, double* pHeight,
                      bool bClearHitPoints, bool* pFinite) {
    bool bFirst = true;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<PathNode*> aPaths;
    ForEachPath(pHead, [&](PenNode*, PathNode* p) {
        if (bClearHitPoints) p->bHitPoint = 0;
        if (bFirst) {
            minX = p->dMinX, minY = p->dMinY, maxX = p->dMaxX, maxY = p->dMaxY;
            bFirst = false;
        } else {
            minX = std::fmin(minX, p->dMinX);
            minY = std::fmin(minY, p->dMinY);
            maxX = std::fmax(maxX, p->dMaxX);
            maxY = std::fmax(maxY, p->dMaxY);
        }
        aPaths.push_back(p);
    });
    *pWidth = maxX - minX;
    *pHeight = maxY - minY;
    const Move move{minX, maxY, dOffsetX, dOffsetY};
    std::atomic<bool> bAllFinite{true};
    auto moveRange = [&](size_t nBegin, size_t nEnd) {
        bool bFinite = true;
        for (size_t i = nBegin; i < nEnd; ++i) {
            if (pFinite != nullptr) bFinite = move.Path<true>(aPaths[i]) && bFinite;
            else move.Path<false>(aPaths[i]);
        }
        if (!bFinite) bAllFinite.store(false, std::memory_order_relaxed);
    };
    // Every node is moved on its own, so the split changes nothing in the result.
    RunInShares(aPaths.size(), SharesFor(aPaths.size(), kParallelPaths, kMaxWalkThreads), moveRange);
    if (pFinite != nullptr) *pFinite = bAllFinite.load();
}

void CPltReader::Normalize(PenNode* pHead, int, double* pWidth, double* pHeight) const {
    NormalizePenList(pHead, m_dOffsetX, m_dOffsetY, pWidth, pHeight);
}
