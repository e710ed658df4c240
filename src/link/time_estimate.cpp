#include "link/time_estimate.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "layout/number_text.h"

namespace dravikon {
namespace {

constexpr double kSomeLargeValue = 1.0e38;
constexpr double kRateWindowSeconds = 0.5;  // the shortest stretch the line rate is taken over

int AxisIndex(char c) {
    switch (c) {
    case 'X': return 0;
    case 'Y': return 1;
    case 'Z': return 2;
    case 'A': return 3;
    case 'B': return 4;
    case 'C': return 5;
    default: return -1;
    }
}

// Time of a block of length d run from entry speed² v0s to exit speed² v1s with
// nominal speed² vns and acceleration a (a trapezoid, or a triangle when it is short).
double BlockSeconds(double d, double v0s, double v1s, double vns, double a) {
    if (d <= 0) return 0;
    const double v0 = std::sqrt(v0s), v1 = std::sqrt(v1s), vn = std::sqrt(vns);
    if (!(a > 0) || !(vn > 0)) return vn > 0 ? d / vn : 0;
    const double dAccel = (vns - v0s) / (2 * a);
    const double dDecel = (vns - v1s) / (2 * a);
    if (dAccel + dDecel <= d) return (vn - v0) / a + (vn - v1) / a + (d - dAccel - dDecel) / vn;
    const double vp = std::sqrt(std::max({(2 * a * d + v0s + v1s) / 2, v0s, v1s}));
    return (vp - v0) / a + (vp - v1) / a;
}

}  // namespace

TimeEstimator::TimeEstimator(const MotionLimits& limits) : m_limits(limits) {
    m_limits.nPlannerBlocks = std::clamp(m_limits.nPlannerBlocks, 2, 4096);
    m_run.reserve(1024);
}

double TimeEstimator::LimitByAxes(const double* limits, const double* unit) const {
    double v = kSomeLargeValue;
    for (int i = 0; i < 6; ++i)
        if (unit[i] != 0) v = std::min(v, std::fabs(limits[i] / unit[i]));
    return v;
}

void TimeEstimator::Move(const double* target, bool bRapid) {
    double delta[6], len2 = 0;
    for (int i = 0; i < 6; ++i) {
        delta[i] = target[i] - m_pos[i];
        len2 += delta[i] * delta[i];
    }
    for (int i = 0; i < 6; ++i) m_pos[i] = target[i];
    const double len = std::sqrt(len2);
    if (!(len > 1e-9) || !std::isfinite(len)) return;  // GRBL drops blocks without steps
    (bRapid ? m_result.dTravelMm : m_result.dCutMm) += len;

    double unit[6];
    for (int i = 0; i < 6; ++i) unit[i] = delta[i] / len;
    double accels[6], rates[6];
    for (int i = 0; i < 6; ++i) {
        accels[i] = m_limits.arrAccel[i];
        rates[i] = m_limits.arrMaxRate[i] / 60.0;
    }
    Block b;
    b.dLength = len;
    b.dAccel = LimitByAxes(accels, unit);
    b.d2aL = 2 * b.dAccel * len;
    const double rapid = LimitByAxes(rates, unit);
    const double feed = m_dFeed > 0 ? m_dFeed / 60.0 : rapid;
    const double nominal = bRapid ? rapid : std::min(feed, rapid);
    b.dNominalSqr = nominal * nominal;
    m_dWindowSeconds += len / nominal;
    if (!bRapid) m_dWindowFeed = std::max(m_dWindowFeed, nominal * 60.0);
    if (m_dWindowSeconds >= kRateWindowSeconds) CloseRateWindow(false);

    double junctionSqr = 0;
    if (m_bHavePrev) {
        double cosTheta = 0;
        for (int i = 0; i < 6; ++i) cosTheta -= m_prevUnit[i] * unit[i];
        if (cosTheta > 0.999999) {
            junctionSqr = 0;  // a reversal
        } else if (cosTheta < -0.999999) {
            junctionSqr = kSomeLargeValue;  // straight on
        } else {
            double ju[6], jl = 0;
            for (int i = 0; i < 6; ++i) {
                ju[i] = unit[i] - m_prevUnit[i];
                jl += ju[i] * ju[i];
            }
            jl = std::sqrt(jl);
            for (int i = 0; i < 6; ++i) ju[i] /= jl;
            const double ja = LimitByAxes(accels, ju);
            const double sinHalf = std::sqrt(0.5 * (1.0 - cosTheta));
            junctionSqr = ja * m_limits.dJunctionDeviation * sinHalf / (1.0 - sinHalf);
        }
    }
    b.dMaxEntrySqr = std::min({junctionSqr, b.dNominalSqr, m_bHavePrev ? m_prevNominalSqr : 0.0});
    m_run.push_back(b);
    for (int i = 0; i < 6; ++i) m_prevUnit[i] = unit[i];
    m_prevNominalSqr = b.dNominalSqr;
    m_bHavePrev = true;
    PlanReady();
}

// Block i runs with the buffer ahead of it full: its exit speed is planned over the
// next blocks up to the buffer's end (or the last of n blocks before a stop), where the
// plan must stop.
void TimeEstimator::PlanBlock(size_t i, size_t n) {
    const size_t window = static_cast<size_t>(m_limits.nPlannerBlocks - 1);
    const Block& b = m_run[i];
    const size_t last = std::min(n - 1, i + window - 1);
    double nextSqr = 0;  // planned entry² of block j (from last + 1 down)
    for (size_t j = last; j > i; --j) nextSqr = std::min(m_run[j].dMaxEntrySqr, nextSqr + m_run[j].d2aL);
    const double exitSqr = std::min(nextSqr, m_dEntrySqr + 2 * b.dAccel * b.dLength);
    m_result.dSeconds += BlockSeconds(b.dLength, m_dEntrySqr, exitSqr, b.dNominalSqr, b.dAccel);
    m_dEntrySqr = exitSqr;
}

void TimeEstimator::PlanReady() {
    // A block whose buffer ahead is full is planned as it will be at the stop, so that
    // only the buffer's blocks are kept, however long the program runs without a stop.
    const size_t window = static_cast<size_t>(m_limits.nPlannerBlocks - 1);
    while (m_run.size() - m_nPlanned >= window) {
        PlanBlock(m_nPlanned, m_run.size());
        ++m_nPlanned;
    }
    if (m_nPlanned >= 4096) {
        m_run.erase(m_run.begin(), m_run.begin() + static_cast<std::ptrdiff_t>(m_nPlanned));
        m_nPlanned = 0;
    }
}

void TimeEstimator::Sync() {
    for (; m_nPlanned < m_run.size(); ++m_nPlanned) PlanBlock(m_nPlanned, m_run.size());
    m_run.clear();
    m_nPlanned = 0;
    m_dEntrySqr = 0;
    m_bHavePrev = false;
}

void TimeEstimator::CloseRateWindow(bool bFinal) {
    // The last, shorter stretch only counts for a program without a whole one.
    if (m_dWindowSeconds > 0 && (!bFinal || m_result.dPeakBytesPerSecond == 0)) {
        const double rate = m_dWindowBytes / m_dWindowSeconds;
        if (rate > m_result.dPeakBytesPerSecond) {
            m_result.dPeakBytesPerSecond = rate;
            m_result.dPeakFeed = m_dWindowFeed;
        }
    }
    m_dWindowBytes = m_dWindowSeconds = m_dWindowFeed = 0;
}

void TimeEstimator::Line(std::string_view raw) {
    ++m_result.nLines;
    m_dWindowBytes += static_cast<double>(raw.size() + 1);
    // Upper case without blanks and comments (into a buffer kept between lines).
    std::string& line = m_line;
    line.clear();
    bool bParen = false;
    for (char c : raw) {
        if (bParen) { bParen = c != ')'; continue; }
        if (c == '(') { bParen = true; continue; }
        if (c == ';') break;
        if (c == ' ' || c == '\t' || c == '\r') continue;
        line += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (line.empty()) return;
    if (line[0] == '$') {
        if (line == "$32=1") m_limits.bLaserMode = true;
        else if (line == "$32=0") m_limits.bLaserMode = false;
        if (line.rfind("$J=", 0) != 0) Sync();  // settings writes wait for the buffer
        return;
    }
    double target[6];
    bool given[6] = {};
    for (int i = 0; i < 6; ++i) target[i] = m_pos[i];
    int motion = -1;
    bool bDwell = false, bNonModal = false, bMachine = false, bSetOffset = false, bClearOffset = false, bCoordinates = false;
    double dwell = 0;
    int nL = -1;
    int spindle = -1;
    bool bSpindleS = false;
    double s = m_dSpindleS;
    size_t k = 0;
    while (k < line.size()) {
        const char letter = line[k++];
        size_t used = 0;
        const double v = ParseNumber<double>(std::string_view(line).substr(k), &used);
        if (used == 0) return;  // not a line the controller accepts
        k += used;
        const int ax = AxisIndex(letter);
        if (ax >= 0) {
            given[ax] = true;
            target[ax] = v * m_dUnit;
            continue;
        }
        switch (letter) {
        case 'G': {
            const int g = static_cast<int>(std::lround(v * 10));
            if (g == 0 || g == 10 || g == 20 || g == 30) motion = g / 10;
            else if (g == 40) bDwell = true;
            else if (g == 900) m_bAbsolute = true;
            else if (g == 910) m_bAbsolute = false;
            else if (g == 200) m_dUnit = 25.4;
            else if (g == 210) m_dUnit = 1.0;
            else if (g == 530) bMachine = true;
            else if (g == 100) bCoordinates = true;
            else if (g == 280 || g == 281 || g == 300 || g == 301) bNonModal = true;
            else if (g == 920) bSetOffset = true;
            else if (g == 921) bClearOffset = true;
            break;
        }
        case 'M': {
            const int m = static_cast<int>(std::lround(v));
            if (m == 3 || m == 4 || m == 5) spindle = m;
            else if (m == 0 || m == 1 || m == 2 || m == 30) Sync();
            break;
        }
        case 'F': m_dFeed = v * m_dUnit; break;
        case 'S': s = v; bSpindleS = true; break;
        case 'P': dwell = v; break;
        case 'L': nL = static_cast<int>(std::lround(v)); break;
        default: break;
        }
    }
    if (spindle >= 0 && spindle != m_nSpindle) {
        Sync();  // every spindle state change waits for the buffer, also in laser mode
        m_nSpindle = spindle;
    } else if (bSpindleS && s != m_dSpindleS && !m_limits.bLaserMode && m_nSpindle != 5) {
        Sync();
    }
    m_dSpindleS = s;
    if (bDwell) {
        Sync();
        if (dwell > 0 && std::isfinite(dwell)) m_result.dSeconds += dwell;
        return;
    }
    // G92 and G10 L20: the given axes read their values at the present point from
    // now on. G92 does not wait for the motion; G10 writes the controller's memory.
    auto shiftToHere = [&] {
        for (int i = 0; i < 6; ++i)
            if (given[i]) m_offset[i] = m_pos[i] - target[i];
    };
    if (bNonModal || bCoordinates) {
        Sync();
        if (bCoordinates && nL == 20) shiftToHere();
        return;
    }
    if (bClearOffset) {
        for (double& o : m_offset) o = 0;
        return;
    }
    if (bSetOffset) {
        shiftToHere();
        return;
    }
    if (motion >= 0) m_nMotion = motion == 0 ? 0 : 1;
    bool bAny = false;
    for (int i = 0; i < 6; ++i) {
        if (!given[i]) continue;
        bAny = true;
        // G53: machine coordinates for this line.
        target[i] = bMachine ? target[i] : m_bAbsolute ? target[i] + m_offset[i] : m_pos[i] + target[i];
    }
    if (bAny) Move(target, m_nMotion == 0);
}

ProgramEstimate TimeEstimator::Finish() {
    Sync();
    CloseRateWindow(true);
    return m_result;
}

namespace {

void FeedLines(TimeEstimator& est, std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        est.Line(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

ProgramEstimate TimeEstimator::Snapshot() {
    Sync();
    return m_result;
}

ProgramEstimate EstimateProgram(const Program& program, const MotionLimits& limits) {
    TimeEstimator est(limits);
    // The body comes in blocks of whole lines.
    const TextSink feed = [&est](std::string_view block) {
        FeedLines(est, block);
        return true;
    };
    FeedLines(est, program.strHead);
    if (program.nRepeat > 0 && program.BodyBytes() > 0) {
        program.WriteBody(feed);
        if (program.nRepeat > 1) {
            // Every later round of the body starts from the same stopped state, so one
            // more round gives the figures of each of them.
            const ProgramEstimate before = est.Snapshot();
            program.WriteBody(feed);
            const ProgramEstimate after = est.Snapshot();
            const double more = static_cast<double>(program.nRepeat - 2);
            est.Add(static_cast<uint64_t>(program.nRepeat - 2) * (after.nLines - before.nLines),
                    more * (after.dCutMm - before.dCutMm), more * (after.dTravelMm - before.dTravelMm),
                    more * (after.dSeconds - before.dSeconds));
        }
    }
    FeedLines(est, program.strTail);
    return est.Finish();
}

}  // namespace dravikon
