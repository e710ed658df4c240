#include "link/gcode_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "layout/nodes.h"
#include "layout/work_method.h"
#include "link/path_order.h"

namespace dravikon {

static void AppendInt(std::string& out, long long n) {
    char buf[24];
    out.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, n).ptr - buf));
}

namespace {

// The length of the program's text without the text: the writer runs over it to
// measure a program before writing it, and stops once it is longer than nEnough.
class ByteCount {
public:
    explicit ByteCount(uint64_t nEnough) : m_nEnough(nEnough) {}
    bool Enough() const { return m_n > m_nEnough; }
    ByteCount& operator+=(char c) {
        ++m_n;
        if (c == '\n') ++m_nLines;
        const char u = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (u >= 'A' && u <= 'Z') m_nLetters |= uint32_t{1} << (u - 'A');
        return *this;
    }
    ByteCount& operator+=(const char* psz) {
        for (; *psz != 0; ++psz) *this += *psz;
        return *this;
    }
    void Add(size_t n) { m_n += n; }  // a number: no line end
    uint64_t size() const { return m_n; }
    uint64_t Lines() const { return m_nLines; }
    // The axis letters among the words counted, in AxesUsed's order (every letter the
    // writer writes starts a word and is followed by its number).
    std::string Axes() const {
        std::string out;
        for (const char c : std::string_view("XYZABCUVW"))
            if ((m_nLetters >> (c - 'A') & 1U) != 0) out += c;
        return out;
    }

private:
    uint64_t m_n = 0;
    uint64_t m_nLines = 0;
    uint32_t m_nLetters = 0;  // bit n: the capital 'A' + n was counted
    uint64_t m_nEnough;
};

// The text handed on in blocks: a block goes to the sink at the first line end past
// nBlock bytes, so that every block ends with a whole line.
class BlockText {
public:
    BlockText(const TextSink& sink, size_t nBlock) : m_sink(sink), m_nBlock(std::max<size_t>(nBlock, 1)) {
        m_text.reserve(m_nBlock + 4096);
    }
    BlockText& operator+=(char c) {
        m_text += c;
        if (c == '\n' && m_text.size() >= m_nBlock) Flush();
        return *this;
    }
    BlockText& operator+=(const char* psz) {
        m_text += psz;
        if (m_text.size() >= m_nBlock && m_text.back() == '\n') Flush();
        return *this;
    }
    std::string& Text() { return m_text; }
    bool Stopped() const { return m_bStopped; }
    // Hands on what is gathered; false once the sink has stopped the writing.
    bool Flush() {
        if (!m_bStopped && !m_text.empty()) m_bStopped = !m_sink(m_text);
        m_text.clear();
        return !m_bStopped;
    }

private:
    const TextSink& m_sink;
    size_t m_nBlock;
    std::string m_text;
    bool m_bStopped = false;
};

// Writing stops once the count passes its limit or the sink stops taking blocks; the
// text held whole is always written whole.
bool Enough(const std::string&) { return false; }
bool Enough(const ByteCount& count) { return count.Enough(); }
bool Enough(const BlockText& text) { return text.Stopped(); }

size_t DigitCount(uint64_t n) {
    size_t d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

}  // namespace

static void AppendInt(ByteCount& out, long long n) {
    out.Add((n < 0 ? 1 : 0) + DigitCount(n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n)));
}

// The number r / 1000 with at most three decimals, r = std::round(v * 1000) of the
// number v written (which the emitter has at hand from comparing it).
static void AppendThousandths(std::string& out, double r) {
    if (r == 0.0 || !std::isfinite(r)) {
        out += '0';
        return;
    }
    char buf[320];  // the largest double has 309 digits before the point
    auto res = std::to_chars(buf, buf + sizeof buf, r / 1000.0, std::chars_format::fixed, 3);
    char* end = res.ptr;
    while (end > buf && end[-1] == '0') --end;
    if (end > buf && end[-1] == '.') --end;
    out.append(buf, static_cast<size_t>(end - buf));
}

// The length AppendThousandths writes for r.
static void AppendThousandths(ByteCount& out, double r) {
    // Below 10^15 thousandths the double r / 1000 lies far closer to r's three
    // decimals than half a thousandth, so those are its digits.
    if (r == 0.0 || !std::isfinite(r) || std::fabs(r) >= 1.0e15) {
        std::string text;
        AppendThousandths(text, r);
        out.Add(text.size());
        return;
    }
    const uint64_t a = static_cast<uint64_t>(std::fabs(r));
    uint64_t frac = a % 1000;
    size_t n = (r < 0 ? 1 : 0) + DigitCount(a / 1000);
    if (frac != 0) {
        n += 4;  // the point and three decimals, less their trailing zeros
        for (; frac % 10 == 0; frac /= 10) --n;
    }
    out.Add(n);
}

static void AppendInt(BlockText& out, long long n) { AppendInt(out.Text(), n); }

// The number r / 1000 as AppendThousandths writes it, without the 0 before the point
// of a number below one ("0.1" -> ".1", "-0.25" -> "-.25"), which GRBL reads alike.
static void AppendShortThousandths(std::string& out, double r) {
    const size_t at = out.size();
    AppendThousandths(out, r);
    const size_t zero = out.compare(at, 1, "-") == 0 ? at + 1 : at;
    if (out.size() > zero + 1 && out[zero] == '0' && out[zero + 1] == '.') out.erase(zero, 1);
}
static void AppendShortThousandths(BlockText& out, double r) { AppendShortThousandths(out.Text(), r); }
static void AppendShortThousandths(ByteCount& out, double r) {
    std::string text;
    AppendShortThousandths(text, r);
    out.Add(text.size());
}
static void AppendThousandths(BlockText& out, double r) { AppendThousandths(out.Text(), r); }

// A number's value in thousandths: what its text shows, and what tells whether a word
// changes.
static double Thousandths(double v) { return std::round(v * 1000.0); }

template <typename Out>
static void AppendNumber(Out& out, double v) {
    AppendThousandths(out, Thousandths(v));
}

void AppendNumber(std::string& out, double v) { AppendThousandths(out, Thousandths(v)); }

namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// The box of the points moved to.
struct MoveBox {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -std::numeric_limits<double>::infinity(), y1 = x1;
    bool Empty() const { return x0 > x1; }
    void Add(double x, double y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
};

// The last value of a word as the controller has it, with its thousandths (a word
// is left out when its thousandths are the same; not known: never the same).
struct WordValue {
    double v = kUnknown;
    double r = kUnknown;  // Thousandths(v)
    bool Is(double rOther) const { return r == rOther; }
};

// Emits G-code while tracking the controller's modal state, so that unchanged words
// are left out and the laser is always off on a rapid move. The motion mode is modal
// too: a feed move right after another feed move carries only its words (GRBL takes
// axis words without a motion command in the last motion mode). Out is the program's
// text, its length, or text handed on in blocks.
template <typename Out>
class Emitter {
public:
    Emitter(const MachineProfile& profile, Out& out) : m_profile(profile), m_out(out) {}

    void Reset() {
        m_x = m_y = m_z = m_f = WordValue();
        m_s = -1;
        m_nLaser = 5;
        m_nMotion = -1;
    }

    void LaserOff() {
        if (m_nLaser != 5) m_out += "M5\n";
        m_nLaser = 5;
    }

    // The laser on for feed moves: M3 constant power, M4 dynamic power.
    void LaserOn(bool bConstant) {
        const int n = bConstant ? 3 : 4;
        if (m_nLaser != n) m_out += bConstant ? "M3\n" : "M4\n";
        m_nLaser = n;
    }

    // Air assist on (M8, or M7 by the profile) and off (M9).
    void AirOn() {
        m_out += m_profile.nAirAssistCode == 7 ? "M7\n" : "M8\n";
    }
    void AirOff() { m_out += "M9\n"; }

    // Rapid move with the laser off; Z goes to the surface first when depth drives Z.
    void Travel(double x, double y) {
        LaserOff();
        if (m_profile.bDepthDrivesZ && !m_z.Is(0.0)) {
            m_out += "G0 Z0\n";
            m_z = {0.0, 0.0};
            m_nMotion = 0;
        }
        const double rx = Thousandths(x), ry = Thousandths(y);
        if (m_x.Is(rx) && m_y.Is(ry)) return;
        m_box.Add(x, y);
        m_out += "G0";
        m_nMotion = 0;
        Word('X', m_x, x, rx);
        Word('Y', m_y, y, ry);
        m_out += '\n';
    }

    // Feed move at power s (laser state as set); z only when depth drives Z. Lines
    // that would not move are left out.
    void Cut(double x, double y, double z, double f, int s) {
        const bool useZ = m_profile.bDepthDrivesZ;
        const double rx = Thousandths(x), ry = Thousandths(y);
        const double rz = useZ ? Thousandths(z) : 0.0;
        if (m_x.Is(rx) && m_y.Is(ry) && (!useZ || m_z.Is(rz))) return;
        m_box.Add(x, y);
        m_bBare = m_nMotion == 1;  // no motion word: the line starts with its first word
        if (m_nMotion != 1) m_out += "G1";
        m_nMotion = 1;
        Word('X', m_x, x, rx);
        Word('Y', m_y, y, ry);
        if (useZ) Word('Z', m_z, z, rz);
        Word('F', m_f, f, Thousandths(f));
        if (s != m_s) {
            Space();
            m_out += 'S';
            AppendInt(m_out, s);
            m_s = s;
        }
        m_bBare = false;
        m_out += '\n';
    }

    // Plunge to z at feed f before cutting (depth drives Z).
    void Plunge(double z, double f) {
        if (!m_profile.bDepthDrivesZ) return;
        const double rz = Thousandths(z);
        if (m_z.Is(rz)) return;
        m_out += "G1";
        m_nMotion = 1;
        m_bBare = false;
        Word('Z', m_z, z, rz);
        Word('F', m_f, f, Thousandths(f));
        m_out += '\n';
    }

    // A dot: the laser on at constant power s for dSeconds, then off.
    void Dwell(int s, double dSeconds) {
        m_out += "M3 S";
        AppendInt(m_out, s);
        m_out += "\nG4 P";
        AppendNumber(m_out, dSeconds);
        m_out += "\nM5\n";
        m_s = s;
        m_nLaser = 5;
        m_nMotion = -1;
    }

    // A stretch of feed moves along one axis written as compactly as GRBL reads them:
    // relative (G91) distances in thousandths, no spaces, no 0 before a point, only the
    // words that change. Positions stay known as absolute ones, and the distances are
    // differences of rounded positions, so nothing drifts.
    void RelativeBegin() {
        m_out += "G91\n";
        m_nMotion = -1;
    }
    void RelativeCut(bool bAlongX, double v, double f, int s) {
        WordValue& cur = bAlongX ? m_x : m_y;
        const double r = Thousandths(v);
        if (cur.Is(r) || std::isnan(cur.r)) return;
        if (m_nMotion != 1) m_out += "G1";
        m_nMotion = 1;
        m_out += bAlongX ? 'X' : 'Y';
        AppendShortThousandths(m_out, r - cur.r);
        cur = {v, r};
        const double rf = Thousandths(f);
        if (!m_f.Is(rf)) {
            m_out += 'F';
            AppendThousandths(m_out, rf);
            m_f = {f, rf};
        }
        if (s != m_s) {
            m_out += 'S';
            AppendInt(m_out, s);
            m_s = s;
        }
        m_out += '\n';
    }
    void RelativeEnd() { m_out += "G90\n"; }

    double X() const { return m_x.v; }
    double Y() const { return m_y.v; }
    const MoveBox& Box() const { return m_box; }

private:
    // The space before a word, unless it is the first of a line without motion word.
    void Space() {
        if (!m_bBare) m_out += ' ';
        m_bBare = false;
    }

    // The word c with value v (thousandths r) unless the controller has it already.
    void Word(char c, WordValue& cur, double v, double r) {
        if (cur.Is(r)) return;
        Space();
        m_out += c;
        AppendThousandths(m_out, r);
        cur = {v, r};
    }

    const MachineProfile& m_profile;
    Out& m_out;
    WordValue m_x, m_y, m_z, m_f;
    int m_s = -1;
    int m_nLaser = 5;
    int m_nMotion = -1;  // 0 rapid, 1 feed, -1 not known
    bool m_bBare = false;  // a feed line without motion word has no word yet
    MoveBox m_box;
};

// Job coordinates → machine coordinates for one copy.
struct Placement {
    double sx = 1, sy = -1;  // axis signs
    double dx = 0, dy = 0;   // copy offset, machine millimetres
    double X(double x) const { return sx * x + dx; }
    double Y(double y) const { return sy * y + dy; }
    double JobX(double X) const { return (X - dx) * sx; }
    double JobY(double Y) const { return (Y - dy) * sy; }
};

struct PenSettings {
    double dFeed;     // mm/min
    double dHitSec;   // seconds
    double dLo, dHi;  // depth range, hundredths of a millimetre
    double dMinPct = 0, dMaxPct = 100;  // power range, percent of full power
    double dPassDepth = 0;               // millimetres Z goes down before each further pass
    int nPasses = 1;
    bool bConstant = false;              // M3 instead of M4
    bool bAir = false;                   // M8/M9 around the pen's work
};

// The laser fields of a pen with every value limited to its range (a pen without
// entry: full power, one pass, dynamic power, no air).
KS_PenLaser LimitedLaser(const KS_PenLaser* pIn) {
    KS_PenLaser out{};
    out.dPower = 100.0;
    out.nPasses = 1;
    if (pIn == nullptr) return out;
    auto limit = [](double v, double lo, double hi, double fallback) {
        return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    };
    out.dPower = limit(pIn->dPower, 0.0, 100.0, 100.0);
    out.dMinPower = limit(pIn->dMinPower, 0.0, out.dPower, 0.0);
    out.dPassDepth = limit(pIn->dPassDepth, 0.0, 100.0, 0.0);
    out.nPasses = std::clamp<uint32_t>(pIn->nPasses, 1, 100);
    out.bAirAssist = pIn->bAirAssist != 0 ? 1 : 0;
    out.bConstantPower = pIn->bConstantPower != 0 ? 1 : 0;
    return out;
}

// The laser fields of the job's pens, in ring order, read from the header's extension
// (kept by the writer: the caller's table may go once the program is made).
std::vector<KS_PenLaser> JobLaser(const JobHeader& header) {
    std::vector<KS_PenLaser> out;
    const KS_JobExtension* pExt = header.pExtension;
    if (pExt == nullptr || pExt->nSize < sizeof(KS_JobExtension) || pExt->pPens == nullptr) return out;
    const uint32_t n = std::min<uint32_t>(pExt->nPenCount, 1U << 20);
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i) out.push_back(LimitedLaser(&pExt->pPens[i]));
    return out;
}

// The order of each pen's paths. A shortest order is kept with the point it starts
// from: the pass that measures the program, the pass that writes it and copies that
// start a pen from the same point take the same order without working it out again.
class PathOrders {
public:
    const std::vector<PathVisit>& Visits(const PenNode* pen, bool bShortest, double x, double y) {
        if (!bShortest) {
            m_drawn = PathsAsDrawn(pen);
            return m_drawn;
        }
        Shortest& kept = m_shortest[pen];
        if (!kept.bSet || kept.x < x || kept.x > x || kept.y < y || kept.y > y) {
            kept.visits = OrderShortest(pen, x, y);
            kept.x = x;
            kept.y = y;
            kept.bSet = true;
        }
        return kept.visits;
    }

private:
    struct Shortest {
        bool bSet = false;
        double x = 0, y = 0;
        std::vector<PathVisit> visits;
    };
    std::vector<PathVisit> m_drawn;
    std::unordered_map<const PenNode*, Shortest> m_shortest;
};

template <typename Out>
class JobWriter {
public:
    JobWriter(const JobHeader& h, const JobOptions& o, const MachineProfile& p, Out& out, PathOrders& orders,
              const std::vector<KS_PenLaser>& laser)
        : m_header(h), m_options(o), m_profile(p), m_emit(p, out), m_out(out), m_orders(orders), m_laser(laser) {}

    Emitter<Out>& Emit() { return m_emit; }

    // Power S for level f (0..1) of a pen: the level moves within the depth range (the
    // most depth is the whole range), and that fraction within the pen's power range,
    // S = round(MaxPower x percent / 100), never outside 0..MaxPower. The full range
    // 0..100 % keeps the fraction itself, so such pens write what they always wrote.
    int Power(const PenSettings& pen, double f) const {
        double frac = f;
        if (pen.dHi > 0) frac = (pen.dLo + (pen.dHi - pen.dLo) * f) / pen.dHi;
        frac = std::clamp(frac, 0.0, 1.0);
        if (pen.dMinPct <= 0.0 && pen.dMaxPct >= 100.0) return static_cast<int>(std::lround(frac * m_profile.nMaxPower));
        const double pct = pen.dMinPct + (pen.dMaxPct - pen.dMinPct) * frac;
        const long s = std::lround(pct * m_profile.nMaxPower / 100.0);
        return static_cast<int>(std::clamp<long>(s, 0, m_profile.nMaxPower));
    }

    double Depth(const PenSettings& pen, double f) const {
        return -(pen.dLo + (pen.dHi - pen.dLo) * f) / 100.0;
    }

    static PenSettings Settings(const PenNode* pen, const MachineProfile& profile, const KS_PenLaser& laser) {
        PenSettings s;
        s.dMinPct = laser.dMinPower;
        s.dMaxPct = laser.dPower;
        s.dPassDepth = laser.dPassDepth;
        s.nPasses = static_cast<int>(laser.nPasses);
        s.bConstant = laser.bConstantPower != 0;
        s.bAir = laser.bAirAssist != 0;
        double speed = pen->fSpeedA > 0 ? pen->fSpeedA : pen->fSpeedB;
        if (!(speed > 0) || !std::isfinite(speed)) speed = profile.dDefaultSpeed;
        s.dFeed = speed * 60.0;
        double hit = pen->fHitTime;
        if (!(hit > 0) || !std::isfinite(hit)) hit = profile.dDefaultHitTime;
        s.dHitSec = hit / 1000.0;
        s.dHi = std::max(pen->nDepthMost, pen->nDepthLeast);
        s.dLo = std::min(pen->nDepthMost, pen->nDepthLeast);
        return s;
    }

    void WriteCopy(const Placement& at) {
        const PenNode* first = m_header.pFirstPen;
        if (first == nullptr) return;
        const PenNode* pen = first;
        size_t i = 0;
        do {
            const bool bRaster = KindOf(pen->nKind) == PenKind::kRaster;
            const bool bPhoto = KindOf(pen->nKind) == PenKind::kPhoto;
            if (pen->pFirstPath != nullptr && (bRaster || bPhoto || KindOf(pen->nKind) == PenKind::kVector)) {
                const PenSettings ps = Settings(pen, m_profile, LimitedLaser(i < m_laser.size() ? &m_laser[i] : nullptr));
                if (ps.bAir) m_emit.AirOn();
                if (bRaster) WriteRaster(pen, ps, at);
                else if (bPhoto) WritePhoto(pen, ps, at);
                else WriteVector(pen, ps, at);
                if (ps.bAir) m_emit.AirOff();
            }
            pen = pen->pNext;
            ++i;
        } while (pen != first && !Enough(m_out));
    }

private:
    // Every pass runs the paths in the order and directions of the first; with depth
    // driving Z each further pass goes the pass depth deeper.
    void WriteVector(const PenNode* pen, const PenSettings& ps, const Placement& at) {
        const double cx = std::isnan(m_emit.X()) ? 0.0 : at.JobX(m_emit.X());
        const double cy = std::isnan(m_emit.Y()) ? 0.0 : at.JobY(m_emit.Y());
        const std::vector<PathVisit>& visits = m_orders.Visits(pen, m_options.bShortestPath, cx, cy);
        if (ps.nPasses == 1) {
            WriteVectorPass(visits, ps, at, 0);
            return;
        }
        const std::vector<PathVisit> kept = visits;  // later passes may work out other orders meanwhile
        for (int k = 0; k < ps.nPasses && !Enough(m_out); ++k) WriteVectorPass(kept, ps, at, k);
    }

    void WriteVectorPass(const std::vector<PathVisit>& visits, const PenSettings& ps, const Placement& at, int nPass) {
        const int s = Power(ps, 1.0);
        const double z = Depth(ps, 1.0) - ps.dPassDepth * nPass;
        for (const PathVisit& v : visits) {
            if (Enough(m_out)) return;
            const SegNode* f = v.pPath->pFirstSeg;
            if (v.pPath->bHitPoint == 1) {
                m_emit.Travel(at.X(f->x1), at.Y(f->y1));
                m_emit.Plunge(z, ps.dFeed);
                m_emit.Dwell(s, ps.dHitSec);
                continue;
            }
            double ix, iy, ox, oy;
            VisitEnds(v, ix, iy, ox, oy);
            m_emit.Travel(at.X(ix), at.Y(iy));
            m_emit.Plunge(z, ps.dFeed);
            m_emit.LaserOn(ps.bConstant);
            double px = ix, py = iy;
            auto segTo = [&](double sx0, double sy0, double ex, double ey) {
                if (std::fabs(sx0 - px) > 1e-6 || std::fabs(sy0 - py) > 1e-6) {
                    // Not chained to the previous segment: move there with the laser off.
                    m_emit.Travel(at.X(sx0), at.Y(sy0));
                    m_emit.Plunge(z, ps.dFeed);
                    m_emit.LaserOn(ps.bConstant);
                }
                m_emit.Cut(at.X(ex), at.Y(ey), z, ps.dFeed, s);
                px = ex;
                py = ey;
            };
            if (v.bReversed) {
                const SegNode* seg = f->pPrev;
                do {
                    segTo(seg->x2, seg->y2, seg->x1, seg->y1);
                    seg = seg->pPrev;
                } while (seg != f->pPrev);
            } else {
                const SegNode* seg = v.pStart;
                do {
                    segTo(seg->x1, seg->y1, seg->x2, seg->y2);
                    seg = seg->pNext;
                } while (seg != v.pStart);
            }
        }
        m_emit.LaserOff();
    }

    void WriteRaster(const PenNode* pen, const PenSettings& ps, const Placement& at) {
        for (int k = 0; k < ps.nPasses && !Enough(m_out); ++k) WriteRasterPass(pen, ps, at, ps.dPassDepth * k);
    }

    // One pass over the raster runs, dDeeper millimetres below the first.
    void WriteRasterPass(const PenNode* pen, const PenSettings& ps, const Placement& at, double dDeeper) {
        const bool columns = pen->nDirection >= 2;
        const PathNode* path = pen->pFirstPath;
        bool started = false;
        do {
            const SegNode* first = path->pFirstSeg;
            if (first != nullptr) {
                const SegNode* seg = first;
                do {
                    double x1 = seg->x1, y1 = seg->y1, x2 = seg->x2, y2 = seg->y2;
                    if (std::fabs(x2 - x1) < 1e-9 && std::fabs(y2 - y1) < 1e-9) {
                        const double half = m_profile.dDotLength / 2.0;
                        if (columns) { y1 -= half; y2 += half; }
                        else { x1 -= half; x2 += half; }
                    }
                    const double f1 = std::min<double>(seg->wWord2, 255) / 255.0;
                    const double f2 = std::min<double>(seg->wWord3, 255) / 255.0;
                    if (!started) {
                        m_emit.Travel(at.X(x1), at.Y(y1));
                        m_emit.Plunge(Depth(ps, f1) - dDeeper, ps.dFeed);
                        m_emit.LaserOn(ps.bConstant);
                        started = true;
                    } else {
                        m_emit.Cut(at.X(x1), at.Y(y1), Depth(ps, f1) - dDeeper, ps.dFeed, 0);
                    }
                    const int s1 = Power(ps, f1), s2 = Power(ps, f2);
                    const int pieces = std::clamp(std::abs(s2 - s1), 1, 16);
                    for (int i = 1; i <= pieces; ++i) {
                        const double t = static_cast<double>(i) / pieces;
                        const double fm = f1 + (f2 - f1) * (i - 0.5) / pieces;
                        const double ft = f1 + (f2 - f1) * t;
                        m_emit.Cut(at.X(x1 + (x2 - x1) * t), at.Y(y1 + (y2 - y1) * t), Depth(ps, ft) - dDeeper, ps.dFeed,
                                   Power(ps, fm));
                    }
                    seg = seg->pNext;
                } while (seg != first && !Enough(m_out));
            }
            path = path->pNext;
        } while (path != pen->pFirstPath && !Enough(m_out));
        m_emit.LaserOff();
    }

    // Photo engraving: each path one stretch of a line from its overscan in to its
    // overscan out, reached by a rapid move; each segment at the constant power of its
    // level (0: the laser off, S0), written with only the words that change.
    void WritePhoto(const PenNode* pen, const PenSettings& ps, const Placement& at) {
        for (int k = 0; k < ps.nPasses && !Enough(m_out); ++k) WritePhotoPass(pen, ps, at, ps.dPassDepth * k);
    }

    // One pass over the stretches, dDeeper millimetres below the first.
    void WritePhotoPass(const PenNode* pen, const PenSettings& ps, const Placement& at, double dDeeper) {
        const PathNode* path = pen->pFirstPath;
        if (path == nullptr) return;
        do {
            const SegNode* first = path->pFirstSeg;
            if (first != nullptr) {
                const double f0 = std::min<double>(first->wWord2, 255) / 255.0;
                m_emit.Travel(at.X(first->x1), at.Y(first->y1));
                m_emit.Plunge(Depth(ps, f0) - dDeeper, ps.dFeed);
                m_emit.LaserOn(ps.bConstant);
                // A stretch runs along one axis; where depth drives Z the levels move Z
                // too, and the plain absolute moves are written.
                const bool bAlongX = std::fabs(first->y2 - first->y1) < 1e-9;
                const bool bRelative = !m_profile.bDepthDrivesZ;
                if (bRelative) m_emit.RelativeBegin();
                const SegNode* seg = first;
                do {
                    const double f = std::min<double>(seg->wWord2, 255) / 255.0;
                    const int s = seg->wWord2 == 0 ? 0 : Power(ps, f);
                    if (bRelative) m_emit.RelativeCut(bAlongX, bAlongX ? at.X(seg->x2) : at.Y(seg->y2), ps.dFeed, s);
                    else m_emit.Cut(at.X(seg->x2), at.Y(seg->y2), Depth(ps, f) - dDeeper, ps.dFeed, s);
                    seg = seg->pNext;
                } while (seg != first && !Enough(m_out));
                if (bRelative) m_emit.RelativeEnd();
            }
            path = path->pNext;
        } while (path != pen->pFirstPath && !Enough(m_out));
        m_emit.LaserOff();
    }

    const JobHeader& m_header;
    const JobOptions& m_options;
    const MachineProfile& m_profile;
    Emitter<Out> m_emit;
    const Out& m_out;
    PathOrders& m_orders;
    const std::vector<KS_PenLaser>& m_laser;  // entry i: the i-th pen of the ring
};

// A coordinate the machine cannot reach: not a number, or beyond a kilometre.
bool BadCoordinate(double v) { return !std::isfinite(v) || std::fabs(v) > 1.0e6; }

bool CheckJob(const PenNode* first, std::string& err) {
    if (first == nullptr) return true;
    const PenNode* pen = first;
    do {
        const PathNode* path = pen->pFirstPath;
        if (path != nullptr) {
            do {
                const SegNode* seg = path->pFirstSeg;
                if (seg != nullptr) {
                    do {
                        if (BadCoordinate(seg->x1) || BadCoordinate(seg->y1) || BadCoordinate(seg->x2) ||
                            BadCoordinate(seg->y2)) {
                            err = "Pen " + std::to_string(pen->nPen) +
                                  " of the job holds a point the machine cannot reach (beyond 1 km or not a number).";
                            return false;
                        }
                        seg = seg->pNext;
                    } while (seg != path->pFirstSeg);
                }
                path = path->pNext;
            } while (path != pen->pFirstPath);
        }
        pen = pen->pNext;
    } while (pen != first);
    return true;
}

// What the body is written from, kept with the program whose body is written on
// demand: the copies with their placements and the material feed.
class BodyPlan {
public:
    BodyPlan(const JobHeader& header, const JobOptions& options, const MachineProfile& profile, double dTargetX,
             double dTargetY)
        : m_header(header), m_options(options), m_profile(profile), m_laser(JobLaser(header)) {
        m_header.pExtension = nullptr;  // its table is kept in m_laser
        const int anchor = (options.nAnchor >= 1 && options.nAnchor <= 9) ? options.nAnchor : 1;
        m_options.nAnchor = anchor;
        // Job coordinates run from the anchor into the job; the machine's Y grows upwards.
        m_base.sx = (anchor % 3 == 0) ? -1.0 : 1.0;
        m_base.sy = (anchor <= 3) ? -1.0 : 1.0;
        m_base.dx = dTargetX;
        m_base.dy = dTargetY;
        // Copies grow away from the anchor: right unless it is on the right edge, down
        // unless it is on the bottom edge.
        m_colDir = (anchor % 3 == 0) ? -1.0 : 1.0;
        m_rowDir = (anchor >= 7) ? 1.0 : -1.0;
        m_rows = std::max<uint32_t>(1, header.nRows);
        m_cols = std::max<uint32_t>(1, header.nColumns);
        m_colStep = std::isfinite(header.dColumnInterval) ? header.dColumnInterval : 0.0;
        m_rowStep = std::isfinite(header.dRowInterval) ? header.dRowInterval : 0.0;
        m_feeds = std::min<uint32_t>(header.nFeedCount, 5000000);
        m_feedLen = std::clamp(std::isfinite(header.dFeedLength) ? header.dFeedLength : 0.0, 0.0, 50000000.0);
    }

    uint64_t Copies() const { return uint64_t(m_rows) * m_cols; }
    uint32_t Feeds() const { return m_feeds; }

    // The first copy alone, as measured before anything is written; the box of its
    // moves is kept.
    template <typename Out>
    void WriteFirstCopy(Out& out) {
        JobWriter<Out> writer(m_header, m_options, m_profile, out, m_orders, m_laser);
        writer.Emit().Reset();
        writer.WriteCopy(CopyAt(0, 0));
        m_firstBox = writer.Emit().Box();
    }

    // The box of every move of the program: the first copy's moved to the farthest
    // copies (copies are the first moved), the start and end at the work origin, and
    // a material feed along X or Y beyond it.
    MoveBox ProgramBox() const {
        MoveBox box = CopiesBox();
        box.Add(0.0, 0.0);
        if (m_feeds > 0 && m_feedLen > 0) {
            const char axis = m_profile.arrAxis[6];
            if (axis == 'X') box.Add(box.x1 + m_feedLen, box.y0);
            if (axis == 'Y') box.Add(box.x0, box.y1 + m_feedLen);
        }
        return box;
    }

    // The box of the copies' moves alone.
    MoveBox CopiesBox() const {
        MoveBox box;
        if (m_firstBox.Empty()) return box;
        const Placement last = CopyAt(m_rows - 1, m_cols - 1);
        const double ox = last.dx - m_base.dx, oy = last.dy - m_base.dy;
        box.Add(m_firstBox.x0, m_firstBox.y0);
        box.Add(m_firstBox.x1, m_firstBox.y1);
        box.Add(m_firstBox.x0 + ox, m_firstBox.y0 + oy);
        box.Add(m_firstBox.x1 + ox, m_firstBox.y1 + oy);
        return box;
    }

    // The feed that follows every round of the copies.
    template <typename Out>
    void WriteFeed(Out& out) const {
        if (m_feeds == 0) return;
        out += "G91 G0 ";
        out += m_profile.arrAxis[6];
        AppendNumber(out, m_feedLen);
        out += "\nG90\n";
    }

    // One round of the body: every copy, then the feed.
    template <typename Out>
    void Write(Out& out) {
        JobWriter<Out> writer(m_header, m_options, m_profile, out, m_orders, m_laser);
        for (uint32_t r = 0; r < m_rows && !Enough(out); ++r) {
            for (uint32_t c = 0; c < m_cols && !Enough(out); ++c) {
                writer.Emit().Reset();
                writer.WriteCopy(CopyAt(r, c));
            }
        }
        WriteFeed(out);
    }

private:
    Placement CopyAt(uint32_t r, uint32_t c) const {
        Placement at = m_base;
        at.dx = m_base.dx + m_colDir * c * m_colStep;
        at.dy = m_base.dy + m_rowDir * r * m_rowStep;
        return at;
    }

    JobHeader m_header;
    JobOptions m_options;
    MachineProfile m_profile;
    Placement m_base;
    double m_colDir = 1, m_rowDir = -1, m_colStep = 0, m_rowStep = 0;
    uint32_t m_rows = 1, m_cols = 1, m_feeds = 0;
    double m_feedLen = 0;
    MoveBox m_firstBox;
    // Shortest-path orders worked out for the count are kept for every writing.
    PathOrders m_orders;
    std::vector<KS_PenLaser> m_laser;  // laser fields of the pens in ring order, limited
};

}  // namespace

bool AnchorTarget(const MachineProfile& profile, int nAnchor, StartFrom nStart, double& dX, double& dY,
                  std::string& strError) {
    dX = dY = 0.0;
    const MachineFrame& f = profile.frame;
    if (nStart == StartFrom::UserOrigin) {
        if (!f.bUserOrigin) {
            strError = "No user origin is set; set one in the machine dialog (or UserOriginX and UserOriginY "
                       "in machine.ini's [WorkArea]), or start from another point.";
            return false;
        }
        dX = f.dUserX;
        dY = f.dUserY;
        return true;
    }
    if (nStart == StartFrom::Current || !f.Set()) return true;
    if (!f.Known()) {
        strError = "The machine's work area is not known (Width and Height in machine.ini's [WorkArea] are 0); "
                   "connect the controller so that its $130 and $131 are read, or set them.";
        return false;
    }
    const int k = (nAnchor >= 1 && nAnchor <= 9 ? nAnchor : 1) - 1;
    const int col = k % 3, row = k / 3;
    dX = col == 0 ? f.MinX() : col == 1 ? (f.MinX() + f.MaxX()) / 2 : f.MaxX();
    dY = row == 0 ? f.MaxY() : row == 1 ? (f.MinY() + f.MaxY()) / 2 : f.MinY();
    return true;
}

bool WriteProgram(const JobHeader& header, const JobOptions& options, const MachineProfile& profile,
                  Program& program, std::string& strError, uint64_t nMaxBodyBytes, uint64_t nHoldBytes) {
    program = Program();
    if (!CheckJob(header.pFirstPen, strError)) return false;
    if (!std::isfinite(header.dColumnInterval) || !std::isfinite(header.dRowInterval) ||
        std::fabs(header.dColumnInterval) > 1.0e6 || std::fabs(header.dRowInterval) > 1.0e6) {
        strError = "The copy intervals are beyond what the machine can reach.";
        return false;
    }
    double tx = 0, ty = 0;
    const StartFrom start = header.nCurrentPosition == 1 ? StartFrom::Current : options.nStart;
    if (!AnchorTarget(profile, options.nAnchor, start, tx, ty, strError)) return false;
    auto plan = std::make_shared<BodyPlan>(header, options, profile, tx, ty);
    const uint64_t copies = plan->Copies();

    // The first copy is measured before anything is written: a job whose copies
    // would pass the limit is refused without its program ever being held.
    // Measuring stops as soon as the copies are known to pass the limit.
    const auto nCopyLimit = static_cast<uint64_t>(static_cast<double>(nMaxBodyBytes) / static_cast<double>(copies));
    ByteCount count(nCopyLimit);
    plan->WriteFirstCopy(count);
    // Placed on the work area's own point, a job whose moves reach past its drawing
    // (a picture's overscan) is moved in by that much, so that it lies inside the
    // area whenever it fits there; the check before sending measures the rest.
    if (start == StartFrom::Absolute && profile.frame.Known()) {
        const MoveBox moves = plan->CopiesBox();
        const MachineFrame& f = profile.frame;
        auto inward = [](double lo, double hi, double areaLo, double areaHi) {
            if (hi - lo > areaHi - areaLo) return 0.0;  // it cannot fit: the check says by how much
            return lo < areaLo ? areaLo - lo : hi > areaHi ? areaHi - hi : 0.0;
        };
        const double dx = moves.Empty() ? 0.0 : inward(moves.x0, moves.x1, f.MinX(), f.MaxX());
        const double dy = moves.Empty() ? 0.0 : inward(moves.y0, moves.y1, f.MinY(), f.MaxY());
        if (dx != 0.0 || dy != 0.0) {
            plan = std::make_shared<BodyPlan>(header, options, profile, tx + dx, ty + dy);
            count = ByteCount(nCopyLimit);
            plan->WriteFirstCopy(count);
        }
    }
    const uint64_t copyBytes = count.size();
    if (static_cast<double>(copyBytes) * static_cast<double>(copies) > static_cast<double>(nMaxBodyBytes)) {
        strError = "The job with its " + std::to_string(copies) +
                   " copies would make a program of more than 1 GiB; output fewer copies.";
        return false;
    }

    const MoveBox box = plan->ProgramBox();
    program.bHasBox = true;
    program.dMinX = box.x0;
    program.dMinY = box.y0;
    program.dMaxX = box.x1;
    program.dMaxY = box.y1;
    program.bFromCurrent = header.nCurrentPosition == 1;
    const MoveBox jobBox = plan->CopiesBox();
    if (!jobBox.Empty()) {
        program.dJobMinX = jobBox.x0;
        program.dJobMinY = jobBox.y0;
        program.dJobMaxX = jobBox.x1;
        program.dJobMaxY = jobBox.y1;
    }

    std::string& head = program.strHead;
    if (profile.bSetLaserMode) head += "$32=1\n";
    head += "G21 G90\n";
    if (header.nCurrentPosition == 1) head += "G10 L20 P0 X0 Y0\n";
    head += "M5\n";
    program.strTail = "M5\nG0 X0 Y0\n";
    if (plan->Feeds() > 0) program.nRepeat = plan->Feeds();

    // A body longer than nHoldBytes is written on demand; its length and lines are
    // counted here (the first copy's count is the body's when it is the only copy).
    // Copies are about as long as the first, so a body whose copies fall well short
    // of nHoldBytes is held without counting them.
    if (copyBytes * copies > nHoldBytes / 2) {
        ByteCount body(std::numeric_limits<uint64_t>::max());
        if (copies == 1) {
            body = count;
            plan->WriteFeed(body);
        } else {
            plan->Write(body);
        }
        if (body.size() > nHoldBytes) {
            program.nBodyBytes = body.size();
            program.nBodyLines = body.Lines();
            program.strBodyAxes = body.Axes();
            program.fnBody = [plan](const TextSink& sink, size_t nBlock) {
                BlockText text(sink, nBlock);
                plan->Write(text);
                return text.Flush();
            };
            return true;
        }
    }
    std::string& body = program.strBody;
    body.reserve(static_cast<size_t>(copyBytes * copies) + 64);  // the copies are about as long as the first
    plan->Write(body);
    return true;
}

}  // namespace dravikon
