#include "engine/document/test_card.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/prompts.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_presets.h"
#include "engine/util/file_io.h"

namespace {

constexpr double kUnitsPerMm = 1016.0 / 25.4;  // plot units per millimetre
constexpr int kLabelPen = 1;                     // the labels and headings
constexpr int kFirstSquarePen = 2;
constexpr uint16_t kFillPrecision = 254;         // lines per inch of a swept square (0.1 mm)

// One stroke of a glyph: points in a cell 0.6 wide and 1 high (the text height).
using Stroke = std::vector<std::pair<double, double>>;

// Single-stroke glyphs of the characters the labels use.
std::vector<Stroke> Glyph(char c) {
    const std::pair<double, double> a{0, 1}, b{0.6, 1}, m{0, 0.5}, n{0.6, 0.5}, e{0, 0}, f{0.6, 0};
    switch (c) {
    case '0': return {{a, b, f, e, a}};
    case '1': return {{{0.3, 1}, {0.3, 0}}};
    case '2': return {{a, b, n, m, e, f}};
    case '3': return {{a, b, f, e}, {m, n}};
    case '4': return {{a, m, n}, {b, f}};
    case '5':
    case 'S': return {{b, a, m, n, f, e}};
    case '6': return {{b, a, e, f, n, m}};
    case '7': return {{a, b, f}};
    case '8': return {{a, b, f, e, a}, {m, n}};
    case '9': return {{n, m, a, b, f, e}};
    case '.': return {{{0.3, 0}, {0.3, 0.1}}};
    case '/': return {{e, b}};
    case 'P': return {{e, a, b, n, m}};
    case '%': return {{e, b}, {a, {0.15, 0.85}}, {{0.45, 0.15}, f}};
    default: return {};
    }
}

constexpr double kAdvance = 0.9;  // character advance, text heights

double TextWidth(const std::string& s, double h) { return s.empty() ? 0 : (kAdvance * (s.size() - 1) + 0.6) * h; }

// A value as the labels write it: whole numbers without decimals, others with one.
std::string Number(double v) {
    char buf[32];
    const double r = std::round(v);
    std::to_chars_result res = std::abs(v - r) < 1e-9 ? std::to_chars(buf, buf + sizeof buf, static_cast<long long>(r))
                                                      : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return std::string(buf, res.ptr);
}

class PlotText {
public:
    void Pen(int nPen) { m_s += "SP" + std::to_string(nPen) + ";"; }
    // A polyline of points in millimetres.
    void Line(const std::vector<std::pair<double, double>>& pts) {
        if (pts.size() < 2) return;
        m_s += "PU" + U(pts[0].first) + "," + U(pts[0].second) + ";PD";
        for (size_t i = 1; i < pts.size(); ++i) m_s += (i > 1 ? "," : "") + U(pts[i].first) + "," + U(pts[i].second);
        m_s += ";";
    }
    // Text of height h with its lower left corner at (x, y), millimetres.
    void Text(const std::string& s, double x, double y, double h) {
        for (size_t i = 0; i < s.size(); ++i) {
            const double x0 = x + kAdvance * h * static_cast<double>(i);
            for (const Stroke& stroke : Glyph(s[i])) {
                std::vector<std::pair<double, double>> pts;
                for (const auto& [gx, gy] : stroke) pts.emplace_back(x0 + gx * h, y + gy * h);
                Line(pts);
            }
        }
    }
    std::string Take() { return "IN;" + m_s + "PU;SP0;"; }

private:
    static std::string U(double mm) { return std::to_string(std::lround(mm * kUnitsPerMm)); }
    std::string m_s;
};

struct Square {
    double dPower;
    double dSpeed;
    size_t nCol, nRow;
};

// The squares in the order they run: by power, then from the fastest to the slowest.
std::vector<Square> RunOrder(const TestCardSpec& grid) {
    std::vector<Square> squares;
    std::vector<size_t> cols(grid.powers.size()), rows(grid.speeds.size());
    for (size_t i = 0; i < cols.size(); ++i) cols[i] = i;
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    std::stable_sort(cols.begin(), cols.end(), [&](size_t a, size_t b) { return grid.powers[a] < grid.powers[b]; });
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) { return grid.speeds[a] > grid.speeds[b]; });
    for (size_t c : cols)
        for (size_t r : rows) squares.push_back(Square{grid.powers[c], grid.speeds[r], c, r});
    return squares;
}

// Geometry of the card, millimetres, y upwards.
struct Layout {
    double h;        // label height under each square
    double hHead;    // heading height
    double x0;       // left edge of the first column
    double yTop;     // top edge of the first row
    double pitchX, pitchY;
};

Layout LayOut(const TestCardSpec& grid) {
    Layout l;
    size_t nLabel = 0;
    for (double p : grid.powers)
        for (double s : grid.speeds) nLabel = std::max(nLabel, (Number(p) + "/" + Number(s)).size());
    l.h = std::min({1.5, grid.dSize / ((kAdvance * static_cast<double>(nLabel - 1) + 0.6) * 1.05), grid.dSize * 0.3});
    l.hHead = std::max(l.h, std::min(3.0, grid.dSize * 0.5));
    // A column heading stays within its column.
    size_t nColHead = 0;
    for (double p : grid.powers) nColHead = std::max(nColHead, ("P" + Number(p)).size());
    l.hHead = std::min(l.hHead, (grid.dSize + grid.dGap * 0.7) / (kAdvance * static_cast<double>(nColHead - 1) + 0.6));
    size_t nHead = 0;
    for (double s : grid.speeds) nHead = std::max(nHead, ("S" + Number(s)).size());
    l.x0 = TextWidth(std::string(nHead, '0'), l.hHead) + 1.5;
    l.pitchX = grid.dSize + grid.dGap;
    l.pitchY = grid.dSize + grid.dGap + l.h * 1.4;
    l.yTop = static_cast<double>(grid.speeds.size()) * l.pitchY;
    return l;
}

double SquareX(const Layout& l, size_t nCol) { return l.x0 + static_cast<double>(nCol) * l.pitchX; }
double SquareTop(const Layout& l, size_t nRow) { return l.yTop - static_cast<double>(nRow) * l.pitchY; }

// Entry nEntry of the card's texts in the language in use (its English wording before
// the texts are loaded, as on the command line), with %1, %2, %3 replaced by args.
std::string CardText(int nEntry, std::initializer_list<std::string> args = {}) {
    std::string s = IText(kPresetSegment, nEntry);
    if (s.empty() && nEntry >= 0 && static_cast<size_t>(nEntry) < PresetTexts().size())
        s = PresetTexts()[static_cast<size_t>(nEntry)].pszEnglish;
    int n = 1;
    for (const std::string& arg : args) {
        const std::string key = "%" + std::to_string(n++);
        const size_t at = s.find(key);
        if (at != std::string::npos) s.replace(at, key.size(), arg);
    }
    return s;
}

// Answers the opener: the card is written at 1016 units per inch.
class CardPrompts : public QuietPrompts {
public:
    int AskPrecision(int) override { return 1016; }
};

}  // namespace

bool ParseTestCardRange(std::string_view text, size_t nMax, std::vector<double>& values, std::string& strError) {
    const std::string typed(text);
    const std::string bad = CardText(kTextCardNotRange, {typed});
    const size_t c1 = text.find(':');
    const size_t c2 = c1 == std::string_view::npos ? c1 : text.find(':', c1 + 1);
    if (c2 == std::string_view::npos || text.find(':', c2 + 1) != std::string_view::npos) {
        strError = bad;
        return false;
    }
    const std::string_view parts[3] = {text.substr(0, c1), text.substr(c1 + 1, c2 - c1 - 1), text.substr(c2 + 1)};
    double v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const std::string_view part = parts[i];
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), v[i]);
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size() || !std::isfinite(v[i])) {
            strError = bad;
            return false;
        }
    }
    if (!(v[2] > 0)) {
        strError = CardText(kTextCardStepNotAbove0, {typed});
        return false;
    }
    if (v[1] < v[0]) {
        strError = CardText(kTextCardLastBelowFirst, {typed});
        return false;
    }
    const double dCount = std::floor((v[1] - v[0]) / v[2] + 1e-9) + 1.0;
    if (dCount > static_cast<double>(nMax)) {
        strError = CardText(kTextCardTooManyValues, {typed, Number(dCount), std::to_string(nMax)});
        return false;
    }
    values.clear();
    for (size_t i = 0; i < static_cast<size_t>(dCount); ++i) values.push_back(v[0] + v[2] * static_cast<double>(i));
    return true;
}

std::string TestCardProblem(const TestCardSpec& grid) {
    if (grid.powers.empty() || grid.speeds.empty()) return CardText(kTextCardNoValue);
    if (grid.powers.size() > kTestCardMaxSteps || grid.speeds.size() > kTestCardMaxSteps ||
        grid.powers.size() * grid.speeds.size() > kTestCardMaxSquares)
        return CardText(kTextCardTooLarge, {std::to_string(kTestCardMaxSteps), std::to_string(kTestCardMaxSquares)});
    for (double p : grid.powers)
        if (!(p >= 0.0 && p <= 100.0)) return CardText(kTextCardPowerRange, {Number(p)});
    for (double s : grid.speeds)
        if (!(s > 0.0 && s <= kTestCardMaxSpeed))
            return CardText(kTextCardSpeedRange, {Number(kTestCardMaxSpeed), Number(s)});
    if (!(grid.dSize >= 1.0 && grid.dSize <= kTestCardMaxSize)) return CardText(kTextCardSizeRange);
    if (!(grid.dGap >= 0.5 && grid.dGap <= kTestCardMaxSize)) return CardText(kTextCardGapRange);
    return std::string();
}

std::string TestCardPlotText(const TestCardSpec& grid) {
    const Layout l = LayOut(grid);
    PlotText plot;
    plot.Pen(kLabelPen);
    for (size_t c = 0; c < grid.powers.size(); ++c) {
        const std::string s = "P" + Number(grid.powers[c]);
        plot.Text(s, SquareX(l, c), l.yTop + 1.0, l.hHead);
    }
    for (size_t r = 0; r < grid.speeds.size(); ++r) {
        const std::string s = "S" + Number(grid.speeds[r]);
        plot.Text(s, 0.0, SquareTop(l, r) - grid.dSize / 2 - l.hHead / 2, l.hHead);
    }
    for (size_t c = 0; c < grid.powers.size(); ++c) {
        for (size_t r = 0; r < grid.speeds.size(); ++r) {
            const std::string s = Number(grid.powers[c]) + "/" + Number(grid.speeds[r]);
            plot.Text(s, SquareX(l, c), SquareTop(l, r) - grid.dSize - l.h * 1.3, l.h);
        }
    }
    int nPen = kFirstSquarePen;
    for (const Square& sq : RunOrder(grid)) {
        plot.Pen(nPen++);
        const double x = SquareX(l, sq.nCol), y = SquareTop(l, sq.nRow);
        plot.Line({{x, y}, {x + grid.dSize, y}, {x + grid.dSize, y - grid.dSize}, {x, y - grid.dSize}, {x, y}});
    }
    return plot.Take();
}

bool BuildTestCard(const TestCardSpec& grid, CCorvexaDoc& doc, std::string& strError) {
    strError = TestCardProblem(grid);
    if (!strError.empty()) return false;
    const std::string text = TestCardPlotText(grid);
    // Through the plot opener, as any drawing: a file of its own for the moment.
    const char* pszTmp = std::getenv("TMPDIR");
    std::string strPath = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/corvexa-card-XXXXXX";
    const int fd = mkstemp(strPath.data());
    if (fd < 0) {
        strError = CardText(kTextCardNoTempFile);
        return false;
    }
    close(fd);
    CardPrompts prompts;
    const bool bOpened = WriteWholeFile(strPath, text) && OpenDocumentFile(doc, strPath, prompts);
    unlink(strPath.c_str());
    if (!bOpened) {
        strError = CardText(kTextCardNotBuilt);
        return false;
    }
    doc.m_strPathName.clear();
    doc.m_bKeepsPlotUnits = true;  // written at 1016 units per inch: its projects reopen so without asking

    const std::vector<Square> order = RunOrder(grid);
    const double dMaxSpeed = *std::max_element(grid.speeds.begin(), grid.speeds.end());
    const double dMinPower = *std::min_element(grid.powers.begin(), grid.powers.end());
    const auto setRecord = [&doc, &grid](int nPen, double dPower, double dSpeed, bool bFill) {
        ParamRecord& r = doc.m_pParams[nPen];
        r.nNo = static_cast<uint16_t>(nPen);
        r.nMethod = bFill ? 9 : 6;
        r.nSweep = 1;
        r.nPrecision = kFillPrecision;
        r.fOutlineSpeed = r.fCarveSpeed = static_cast<float>(dSpeed * 0.06);  // mm/s to m/min
        r.nDepthMost = r.nDepthLeast = 0;
        r.fRepair = r.fIncline = 0.0f;
        r.bHitPoint = 0;
        doc.m_arrExtras[static_cast<size_t>(nPen)] = RecordExtras();
        doc.m_arrExtras[static_cast<size_t>(nPen)].laser.power = dPower;
        (void)grid;
    };
    setRecord(kLabelPen, dMinPower, dMaxSpeed, false);
    for (size_t i = 0; i < order.size(); ++i)
        setRecord(kFirstSquarePen + static_cast<int>(i), order[i].dPower, order[i].dSpeed, grid.bFill);
    for (PenColor& pc : doc.m_arrPenColors) {
        if (pc.nPen == static_cast<uint32_t>(kLabelPen)) {
            pc.strName = CardText(kTextCardLabelsPen);
            continue;
        }
        const size_t i = pc.nPen - kFirstSquarePen;
        if (i < order.size()) pc.strName = "P" + Number(order[i].dPower) + " S" + Number(order[i].dSpeed);
    }
    // The card's own records: they never reach the shared store.
    doc.m_bParamsFromStore = false;
    doc.MarkStoreSeen(doc.m_arrPenColors);
    return true;
}

bool TestCardDlgModel::OnOk(TestCardSpec& grid, std::string& strError) const {
    TestCardSpec s;
    if (!ParseTestCardRange(strPowers, kTestCardMaxSteps, s.powers, strError) ||
        !ParseTestCardRange(strSpeeds, kTestCardMaxSteps, s.speeds, strError))
        return false;
    const auto number = [&strError](const std::string& text, double& v, int nLabel) {
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) {
            std::string label = IText(kPresetSegment, nLabel);
            while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
            strError = IText(kPresetSegment, kTextCardNotNumber);
            const size_t at = strError.find("%1");
            if (at != std::string::npos) strError.replace(at, 2, label);
            return false;
        }
        return true;
    };
    if (!number(strSize, s.dSize, kTextCardSize) || !number(strGap, s.dGap, kTextCardGap)) return false;
    s.bFill = bFill;
    strError = TestCardProblem(s);
    if (!strError.empty()) return false;
    grid = std::move(s);
    return true;
}
