#include "engine/output/job_progress.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "layout/number_text.h"

void CProgramMoves::Feed(std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            m_strPartial.append(text);
            return;
        }
        if (m_strPartial.empty()) {
            Line(text.substr(0, end));
        } else {
            m_strPartial.append(text.substr(0, end));
            Line(m_strPartial);
            m_strPartial.clear();
        }
        text.remove_prefix(end + 1);
    }
}

void CProgramMoves::Finish() {
    if (m_strPartial.empty()) return;
    const std::string last = std::move(m_strPartial);
    m_strPartial.clear();
    Line(last);
}

void CProgramMoves::Line(std::string_view line) {
    ++m_nLines;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bool hasX = false, hasY = false, noMove = false;
    double x = 0, y = 0;
    size_t i = 0;
    while (i < line.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
        if (c == '$' && i == 0) return;  // a setting
        if (c == ';') break;
        if (c == '(') {
            const size_t close = line.find(')', i);
            if (close == std::string_view::npos) break;
            i = close + 1;
            continue;
        }
        if (c < 'A' || c > 'Z') {
            ++i;
            continue;
        }
        size_t used = 0;
        const double v = ParseNumber<double>(line.substr(i + 1), &used);
        i += 1 + used;
        if (used == 0 || !std::isfinite(v)) continue;
        switch (c) {
            case 'G': {
                const int g = static_cast<int>(std::lround(v * 10));
                if (g >= 0 && g <= 30 && g % 10 == 0) m_nMotion = g / 10;
                else if (g == 900) m_bAbsolute = true;
                else if (g == 910) m_bAbsolute = false;
                else if (g == 200) m_dUnit = 25.4;
                else if (g == 210) m_dUnit = 1.0;
                else if (g == 100 || g == 530 || g == 920 || g == 280 || g == 300) noMove = true;
                break;
            }
            case 'M': {
                const int m = static_cast<int>(std::lround(v));
                if (m == 3 || m == 4) m_bSpindle = true;
                else if (m == 5 || m == 2 || m == 30) m_bSpindle = false;
                break;
            }
            case 'S': m_dS = v; break;
            case 'X': hasX = true; x = v; break;
            case 'Y': hasY = true; y = v; break;
            default: break;
        }
    }
    if (noMove || (!hasX && !hasY)) return;
    const double nx = hasX ? (m_bAbsolute ? x * m_dUnit : m_dX + x * m_dUnit) : m_dX;
    const double ny = hasY ? (m_bAbsolute ? y * m_dUnit : m_dY + y * m_dUnit) : m_dY;
    if (!std::isfinite(nx) || !std::isfinite(ny) || std::fabs(nx) > 1e9 || std::fabs(ny) > 1e9) return;  // no machine goes there
    if (m_nMotion >= 0 && m_nMotion <= 3 && (nx != m_dX || ny != m_dY)) {
        if (m_arrMoves.size() < kMaxMoves) {
            m_arrMoves.push_back(ProgramMove{m_nLines, static_cast<float>(m_dX), static_cast<float>(m_dY),
                                             static_cast<float>(nx), static_cast<float>(ny),
                                             m_nMotion != 0 && m_bSpindle && m_dS > 0});
        } else {
            m_bFull = true;
        }
    }
    m_dX = nx;
    m_dY = ny;
}

size_t CProgramMoves::DoneCount(int64_t nExecuted) const {
    if (nExecuted <= 0) return 0;
    const uint64_t n = static_cast<uint64_t>(nExecuted);
    return static_cast<size_t>(std::upper_bound(m_arrMoves.begin(), m_arrMoves.end(), n,
                                                [](uint64_t v, const ProgramMove& m) { return v < m.nLine; }) -
                               m_arrMoves.begin());
}

std::vector<CanvasPoint> DonePixelLines(const JobPreview& preview, const CProgramMoves& moves, size_t nDone,
                                        double dAnchorX, double dAnchorY, int nWidth, int nHeight, int nMargin) {
    std::vector<CanvasPoint> out;
    const std::vector<ProgramMove>& all = moves.Moves();
    nDone = std::min(nDone, all.size());
    const PreviewFit fit = FitPreview(preview, nWidth, nHeight, nMargin);
    auto px = [&](double x, double y) { return fit.Pixel(x - dAnchorX, -(y - dAnchorY)); };
    for (size_t i = 0; i < nDone; ++i) {
        const ProgramMove& m = all[i];
        if (!m.bBurn) continue;
        const CanvasPoint a = px(m.x1, m.y1), b = px(m.x2, m.y2);
        if (!out.empty() && out.back() == a && a == b) continue;
        if (!out.empty() && out[out.size() - 2] == a && out.back() == b) continue;
        out.push_back(a);
        out.push_back(b);
    }
    return out;
}
