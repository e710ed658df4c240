#include "engine/formats/svg_plan.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

constexpr double kMmPerPx = 25.4 / 96.0;
// Bytes handed to expat at a time, while its events keep coming.
constexpr size_t kFeedBytes = size_t{256} << 10;
// Comments longer than this are left out of the documents the library draws.
constexpr size_t kKeptCommentBytes = 256;
// Shared definitions every part repeats, at most (or a quarter of a part, if more).
constexpr size_t kMaxSharedBytes = size_t{64} << 10;

std::string_view LocalName(std::string_view qname) {
    const size_t n = qname.rfind(':');
    return n == std::string_view::npos ? qname : qname.substr(n + 1);
}

std::string_view Prefix(std::string_view qname) {
    const size_t n = qname.rfind(':');
    return n == std::string_view::npos ? std::string_view() : qname.substr(0, n + 1);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A number at the start of s (the C locale's form), moving s past it.
bool TakeNumber(std::string_view& s, double& v) {
    while (!s.empty() && (IsSpace(s.front()) || s.front() == ',')) s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc()) return false;
    s.remove_prefix(static_cast<size_t>(r.ptr - s.data()));
    return std::isfinite(v);
}

// A length in millimetres; bPercent when given in per cent (its number then returned).
bool ParseLength(std::string_view s, double& mm, bool& bPercent) {
    s = Trim(s);
    double v = 0;
    if (!TakeNumber(s, v)) return false;
    const std::string_view unit = Trim(s);
    bPercent = false;
    if (unit.empty() || unit == "px") mm = v * kMmPerPx;
    else if (unit == "mm") mm = v;
    else if (unit == "cm") mm = v * 10.0;
    else if (unit == "in") mm = v * 25.4;
    else if (unit == "pt") mm = v * 25.4 / 72.0;
    else if (unit == "pc") mm = v * 25.4 / 6.0;
    else if (unit == "em") mm = v * 16.0 * kMmPerPx;
    else if (unit == "ex") mm = v * 8.0 * kMmPerPx;
    else if (unit == "%") { mm = v; bPercent = true; }
    else return false;
    return std::isfinite(mm);
}

// A view box: min-x, min-y, width and height, both sizes above 0.
bool ParseViewBox(std::string_view viewBox, double vb[4]) {
    std::string_view s = viewBox;
    return !Trim(viewBox).empty() && TakeNumber(s, vb[0]) && TakeNumber(s, vb[1]) && TakeNumber(s, vb[2]) &&
           TakeNumber(s, vb[3]) && vb[2] > 0 && vb[3] > 0;
}

// The mapping of view box vb onto a viewport of w x h by preserveAspectRatio:
// x' = sx x + tx, y' = sy y + ty.
void MapViewBox(const double vb[4], double w, double h, std::string_view aspect, double& sx, double& sy, double& tx,
                double& ty) {
    sx = w / vb[2];
    sy = h / vb[3];
    tx = 0;
    ty = 0;
    const std::string_view a = Trim(aspect);
    if (a.substr(0, 4) != "none") {
        const bool bSlice = a.find("slice") != std::string_view::npos;
        const double s = bSlice ? std::max(sx, sy) : std::min(sx, sy);
        double ax = 0.5, ay = 0.5;
        if (a.find("xMin") != std::string_view::npos) ax = 0.0;
        if (a.find("xMax") != std::string_view::npos) ax = 1.0;
        if (a.find("YMin") != std::string_view::npos) ay = 0.0;
        if (a.find("YMax") != std::string_view::npos) ay = 1.0;
        tx = ax * (w - vb[2] * s);
        ty = ay * (h - vb[3] * s);
        sx = sy = s;
    }
    tx -= vb[0] * sx;
    ty -= vb[1] * sy;
}

// A length of a use element in user units: pixels, absolute units, or per cent of
// dWhole; dDefault when not given or not readable.
double UserLength(std::string_view v, double dWhole, double dDefault) {
    double mm = 0;
    bool bPercent = false;
    if (Trim(v).empty() || !ParseLength(v, mm, bPercent)) return dDefault;
    return bPercent ? mm / 100.0 * dWhole : mm / kMmPerPx;
}

// Appends a number as the shortest text that reads back the same.
void AppendNumber(std::string& out, double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Appends an attribute value as it must be written between double quotes.
void AppendEscaped(std::string& out, std::string_view v) {
    for (char c : v) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c;
        }
    }
}

// The view box of a symbol and its preserveAspectRatio.
struct SymbolView {
    double vb[4] = {0, 0, 0, 0};
    std::string strAspect;
};

// The start tag of a use element (qname, attributes as expat gives them; bEmpty: it
// ends in "/>") that shows a symbol with view box sv: the library draws a symbol's
// content at the use's x and y alone, so the tag is written again with a transform
// that maps the view box onto the use's x, y, width and height (100% of the root's
// view, dRootW x dRootH, when not given), after the use's own transform. A width or
// height of zero hides it.
std::string UseOfSymbolView(std::string_view qname, const char** aAttrs, bool bEmpty, const SymbolView& sv,
                            double dRootW, double dRootH) {
    std::string out = "<";
    out += qname;
    std::string_view x, y, w, h, t;
    for (const char** a = aAttrs; a[0] != nullptr; a += 2) {
        const std::string_view an(a[0]);
        const std::string_view v(a[1]);
        if (an == "x") x = v;
        else if (an == "y") y = v;
        else if (an == "width") w = v;
        else if (an == "height") h = v;
        else if (an == "transform") t = v;
        else {
            out += ' ';
            out += an;
            out += "=\"";
            AppendEscaped(out, v);
            out += '"';
        }
    }
    const double dx = UserLength(x, dRootW, 0), dy = UserLength(y, dRootH, 0);
    const double dw = UserLength(w, dRootW, dRootW), dh = UserLength(h, dRootH, dRootH);
    double sx = 1, sy = 1, tx = 0, ty = 0;
    if (dw > 0 && dh > 0) MapViewBox(sv.vb, dw, dh, sv.strAspect, sx, sy, tx, ty);
    const double m[6] = {sx, 0, 0, sy, dx + tx, dy + ty};
    if (!(dw > 0 && dh > 0) || !std::all_of(m, m + 6, [](double v) { return std::isfinite(v); })) {
        out += " display=\"none\"";
    } else {
        out += " transform=\"";
        AppendEscaped(out, t);
        out += " matrix(";
        for (int i = 0; i < 6; ++i) {
            if (i > 0) out += ' ';
            AppendNumber(out, m[i]);
        }
        out += ")\"";
    }
    out += bEmpty ? "/>" : ">";
    return out;
}

// True when a transform attribute holds a number that is not finite: NaN, an infinity,
// or one beyond the range of a double.
bool HasUnreadableTransform(const char** aAttrs) {
    for (const char** a = aAttrs; a[0] != nullptr; a += 2) {
        if (std::string_view(a[0]) != "transform") continue;
        const std::string_view v(a[1]);
        for (size_t i = 0; i < v.size();) {
            const char c = v[i];
            const char l = static_cast<char>(c | 0x20);
            if ((l == 'n' && v.substr(i).size() >= 3 && (v[i + 1] | 0x20) == 'a' && (v[i + 2] | 0x20) == 'n') ||
                (l == 'i' && v.substr(i).size() >= 3 && (v[i + 1] | 0x20) == 'n' && (v[i + 2] | 0x20) == 'f'))
                return true;
            if ((c >= '0' && c <= '9') || c == '.' || c == '-') {
                double d = 0;
                const auto r = std::from_chars(v.data() + i, v.data() + v.size(), d);
                if (r.ec == std::errc() && !std::isfinite(d)) return true;
                if (r.ec == std::errc::result_out_of_range) {
                    // Beyond a double: too large (its exponent positive) is unreadable,
                    // too small reads as 0.
                    const std::string_view t = v.substr(i, static_cast<size_t>(r.ptr - (v.data() + i)));
                    const size_t e = t.find_first_of("eE");
                    if (e == std::string_view::npos || e + 1 >= t.size() || t[e + 1] != '-') return true;
                }
                i = r.ec == std::errc() ? static_cast<size_t>(r.ptr - v.data()) : i + 1;
                continue;
            }
            ++i;
        }
    }
    return false;
}

// The ids named by url(#id) in a value.
template <typename Fn>
void ForEachUrlRef(std::string_view v, Fn&& fn) {
    size_t n = 0;
    while ((n = v.find("url(", n)) != std::string_view::npos) {
        n += 4;
        size_t b = n;
        while (b < v.size() && (IsSpace(v[b]) || v[b] == '\'' || v[b] == '"')) ++b;
        if (b >= v.size() || v[b] != '#') continue;
        ++b;
        size_t e = b;
        while (e < v.size() && v[e] != ')' && v[e] != '\'' && v[e] != '"' && !IsSpace(v[e])) ++e;
        fn(v.substr(b, e - b));
    }
}

}  // namespace

bool SvgRootViewport(std::string_view width, std::string_view height, std::string_view viewBox,
                     std::string_view aspect, SvgViewport& vp) {
    double vb[4] = {0, 0, 0, 0};
    const bool bViewBox = ParseViewBox(viewBox, vb);
    double w = 0, h = 0;
    bool bWPercent = false, bHPercent = false;
    const bool bW = !Trim(width).empty() && ParseLength(width, w, bWPercent) && !bWPercent;
    const bool bH = !Trim(height).empty() && ParseLength(height, h, bHPercent) && !bHPercent;
    if ((bW && !(w > 0)) || (bH && !(h > 0))) return false;
    if (!bViewBox) {
        // User units are pixels whatever size the root gives.
        vp = SvgViewport{kMmPerPx * kSvgUnitsPerMm, kMmPerPx * kSvgUnitsPerMm, 0.0, 0.0};
        return true;
    }
    if (!bW && !bH) {
        w = vb[2] * kMmPerPx;
        h = vb[3] * kMmPerPx;
    } else if (!bW) {
        w = h * vb[2] / vb[3];
    } else if (!bH) {
        h = w * vb[3] / vb[2];
    }
    double sx = 1, sy = 1, tx = 0, ty = 0;
    MapViewBox(vb, w, h, aspect, sx, sy, tx, ty);
    vp.dA = sx * kSvgUnitsPerMm;
    vp.dD = sy * kSvgUnitsPerMm;
    vp.dE = tx * kSvgUnitsPerMm;
    vp.dF = ty * kSvgUnitsPerMm;
    return std::isfinite(vp.dA) && std::isfinite(vp.dD) && std::isfinite(vp.dE) && std::isfinite(vp.dF) &&
           vp.dA > 0 && vp.dD > 0;
}

namespace {

struct ParserHandle {
    XML_Parser p;
    ~ParserHandle() { XML_ParserFree(p); }
};

}  // namespace

// The expat pass behind CSvgPlan::Plan.
struct SvgPlanner {
    enum class Kind { Plain, Shared, Drop, Symbol };
    struct Open {
        std::string strName;
        size_t nTagBegin = 0;
        size_t nTagEnd = 0;
        int nNode = 0;           // nearest element with an id, itself included (0: the root)
        Kind kind = Kind::Plain;
        bool bInShared = false;  // a shared definition or inside one
        bool bEdit = false;      // it made the Shared or Drop edit nEdit
        size_t nEdit = 0;
    };

    CSvgPlan& plan;
    std::string_view xml;
    size_t nPartBytes;
    XML_Parser parser = nullptr;
    std::optional<SvgProblem> problem;
    std::vector<Open> aStack;
    int nSpecialOpen = 0;  // open elements that are not plain
    int nDropOpen = 0;
    bool bSane = true;     // every element's bytes found where expat reports them
    bool bStyleOpen = false;
    double dRootW = 100, dRootH = 100;  // the root's view in user units
    std::unordered_map<std::string, SymbolView> mapSymbolViews;  // symbols with a view box, by id
    struct PendingUse {
        size_t nBegin, nEnd;  // its start tag
        std::string strId;    // the id it refers to, not yet known as a symbol with a view box
    };
    std::vector<PendingUse> aPendingUses;
    size_t nPartBegin = 0;
    std::vector<std::pair<size_t, size_t>> aPartOpenTags;
    size_t nRootContentEnd = 0;
    size_t nSharedBytes = 0;
    size_t nSharedEdits = 0;
    uint64_t nEvents = 0;  // elements, texts and comments expat has reported

    // Elements with an id are the nodes of the reference graph (node 0: the root);
    // the graph is only built when the document refers to anything.
    std::vector<std::string> aIdNames{std::string()};
    std::vector<int> aIdParent{-1};        // the nearest element with an id around each node
    std::vector<char> aIdShared{1};        // 1 when the node lies in a shared definition
    std::vector<std::string> aUrlRefs;     // ids named by url(#...)
    std::vector<std::pair<int, std::string>> aHrefs;  // node -> id it refers to

    SvgPlanner(CSvgPlan& p, std::string_view x, size_t n) : plan(p), xml(x), nPartBytes(n) {}

    void Fail(SvgProblem p) {
        if (!problem) problem = p;
        XML_StopParser(parser, XML_FALSE);
    }

    std::pair<size_t, size_t> EventBytes() const {
        const XML_Index i = XML_GetCurrentByteIndex(parser);
        const int c = XML_GetCurrentByteCount(parser);
        if (i < 0 || c < 0) return {SIZE_MAX, SIZE_MAX};
        return {static_cast<size_t>(i), static_cast<size_t>(i) + static_cast<size_t>(c)};
    }

    // A long comment is left out of what the library reads (which would hold it again,
    // in UTF-16).
    void Comment() {
        const auto [b, e] = EventBytes();
        if (b == SIZE_MAX || e > xml.size() || e - b <= kKeptCommentBytes || xml.substr(b, 4) != "<!--") return;
        plan.m_aEdits.push_back({b, e, std::string(), false});
    }

    void Start(const char* pszName, const char** aAttrs) {
        const std::string_view qname(pszName);
        const std::string_view local = LocalName(qname);
        const int nDepth = static_cast<int>(aStack.size()) + 1;
        if (nDepth > kSvgMaxDepth) return Fail(SvgProblem::NestedTooDeep);
        auto [b, e] = EventBytes();
        if (b == SIZE_MAX || e > xml.size() || e < b + 2 + qname.size() || xml[b] != '<' ||
            xml.substr(b + 1, qname.size()) != qname)
            bSane = false;
        Open o;
        o.strName = qname;
        o.nTagBegin = b;
        o.nTagEnd = e;
        o.nNode = aStack.empty() ? 0 : aStack.back().nNode;
        if (nDepth == 1) return StartRoot(local, aAttrs, std::move(o));
        if (nDropOpen > 0) {
            o.kind = Kind::Drop;
            aStack.push_back(std::move(o));
            ++nDropOpen;
            ++nSpecialOpen;
            return;
        }
        // A transform the library cannot read would leave its element drawn without
        // it: the element is left out instead, as for other unreadable numbers.
        const bool bDrop = local == "clipPath" || local == "mask" || local == "image" || local == "foreignObject" ||
                           local == "script" || HasUnreadableTransform(aAttrs);
        const bool bShared = nDepth == 2 && !bDrop &&
                             (local == "defs" || local == "style" || local == "linearGradient" ||
                              local == "radialGradient" || local == "pattern" || local == "filter" ||
                              local == "marker" || local == "symbol" || local == "font" || local == "font-face");
        o.bInShared = bShared || (!aStack.empty() && aStack.back().bInShared);
        std::string_view id;
        const size_t nFirstHref = aHrefs.size();
        for (const char** a = aAttrs; a[0] != nullptr; a += 2) {
            const std::string_view an(a[0]);
            const std::string_view v(a[1]);
            if (an == "id" || an == "xml:id") id = v;
            if (v.find('#') == std::string_view::npos) continue;
            if (LocalName(an) == "href" && v.front() == '#') aHrefs.emplace_back(0, std::string(v.substr(1)));
            ForEachUrlRef(v, [&](std::string_view r) { aUrlRefs.emplace_back(r); });
        }
        if (!id.empty() && !bDrop) {
            const int nNode = static_cast<int>(aIdNames.size());
            aIdNames.emplace_back(id);
            aIdParent.push_back(o.nNode);
            aIdShared.push_back(o.bInShared ? 1 : 0);
            o.nNode = nNode;
        }
        for (size_t i = nFirstHref; i < aHrefs.size(); ++i) aHrefs[i].first = o.nNode;
        if (bDrop || bShared) {
            o.kind = bDrop ? Kind::Drop : Kind::Shared;
            o.nEdit = plan.m_aEdits.size();
            o.bEdit = true;
            if (bShared) ++nSharedEdits;
            CSvgPlan::Edit edit;
            edit.nBegin = b;
            edit.nEnd = e;
            edit.bShared = bShared;
            plan.m_aEdits.push_back(std::move(edit));
            ++nSpecialOpen;
            if (bDrop) ++nDropOpen;
        }
        if (local == "use" && nDropOpen == 0 && !bDrop && bSane) UseStart(qname, aAttrs, b, e);
        if (local == "symbol" && !bDrop && !id.empty()) {
            SymbolView sv;
            std::string_view vb, par;
            for (const char** a = aAttrs; a[0] != nullptr; a += 2) {
                const std::string_view an(a[0]);
                if (an == "viewBox") vb = a[1];
                else if (an == "preserveAspectRatio") par = a[1];
            }
            if (ParseViewBox(vb, sv.vb)) {
                sv.strAspect = par;
                mapSymbolViews.emplace(id, std::move(sv));
            }
        }
        if (local == "symbol" && !bDrop) {
            if (o.kind == Kind::Plain) {
                o.kind = Kind::Symbol;
                ++nSpecialOpen;
            }
            const std::string strPrefix(Prefix(qname));
            plan.m_aEdits.push_back({b, b + 1 + qname.size(), "<" + strPrefix + "defs><" + strPrefix + "g", false});
        }
        bStyleOpen = local == "style";
        aStack.push_back(std::move(o));
    }

    void StartRoot(std::string_view local, const char** aAttrs, Open o) {
        if (local != "svg") return Fail(SvgProblem::NotSvg);
        std::string_view w, h, vb, par;
        for (const char** a = aAttrs; a[0] != nullptr; a += 2) {
            const std::string_view an(a[0]);
            if (an == "width") w = a[1];
            else if (an == "height") h = a[1];
            else if (an == "viewBox") vb = a[1];
            else if (an == "preserveAspectRatio") par = a[1];
        }
        if (!SvgRootViewport(w, h, vb, par, plan.m_vp)) return Fail(SvgProblem::NoSize);
        if (double v[4]; ParseViewBox(vb, v)) {
            dRootW = v[2];
            dRootH = v[3];
        } else {
            dRootW = UserLength(w, 100, 100);
            dRootH = UserLength(h, 100, 100);
        }
        plan.m_nRootTagEnd = o.nTagEnd;
        plan.m_strRootName = o.strName;
        nPartBegin = o.nTagEnd;
        aStack.push_back(std::move(o));
    }

    // A use element's start tag at [b, e): rewritten at once when it refers to a symbol
    // with a view box seen before, else kept for after the pass.
    void UseStart(std::string_view qname, const char** aAttrs, size_t b, size_t e) {
        std::string_view ref;
        for (const char** a = aAttrs; a[0] != nullptr; a += 2)
            if (LocalName(a[0]) == "href" && a[1][0] == '#') ref = a[1] + 1;
        if (ref.empty()) return;
        const auto it = mapSymbolViews.find(std::string(ref));
        if (it == mapSymbolViews.end()) {
            aPendingUses.push_back({b, e, std::string(ref)});
            return;
        }
        plan.m_aEdits.push_back(
            {b, e, UseOfSymbolView(qname, aAttrs, xml.substr(e - 2, 2) == "/>", it->second, dRootW, dRootH), false});
    }

    // Rewrites the uses of symbols with a view box that came after them; true when any
    // was. Each tag is read again on its own (one whose values need the document's
    // entities stays as it is).
    bool RewriteLateUses() {
        bool bAny = false;
        for (const PendingUse& u : aPendingUses) {
            const auto it = mapSymbolViews.find(u.strId);
            if (it == mapSymbolViews.end()) continue;
            struct Tag {
                const SvgPlanner* pPlanner;
                const SymbolView* pView;
                bool bEmpty;
                std::string strText;
            } tag{this, &it->second, xml.substr(u.nEnd - 2, 2) == "/>", {}};
            ParserHandle h{XML_ParserCreate("UTF-8")};
            if (h.p == nullptr) continue;
            XML_SetUserData(h.p, &tag);
            XML_SetStartElementHandler(h.p, [](void* p, const XML_Char* name, const XML_Char** attrs) {
                Tag& t = *static_cast<Tag*>(p);
                if (t.strText.empty())
                    t.strText = UseOfSymbolView(name, attrs, t.bEmpty, *t.pView, t.pPlanner->dRootW, t.pPlanner->dRootH);
            });
            std::string strDoc(xml.substr(u.nBegin, u.nEnd - u.nBegin));
            if (!tag.bEmpty) strDoc += "</" + std::string(xml.substr(u.nBegin + 1, strDoc.find_first_of(" \t\r\n/>") - 1)) + ">";
            if (XML_Parse(h.p, strDoc.data(), static_cast<int>(strDoc.size()), XML_TRUE) != XML_STATUS_OK ||
                tag.strText.empty())
                continue;
            plan.m_aEdits.push_back({u.nBegin, u.nEnd, std::move(tag.strText), false});
            bAny = true;
        }
        return bAny;
    }

    void End() {
        if (problem || aStack.empty()) return;  // the parse was stopped at this element's start
        Open o = std::move(aStack.back());
        aStack.pop_back();
        bStyleOpen = false;
        auto [b, e] = EventBytes();
        const bool bEmpty = b == SIZE_MAX || e == b;
        if (bEmpty) b = e = o.nTagEnd;
        else if (e > xml.size() || xml.substr(b, 2) != "</") bSane = false;
        if (aStack.empty()) {
            nRootContentEnd = b;
            return;
        }
        if (o.kind == Kind::Drop || o.kind == Kind::Shared) {
            if (o.bEdit) plan.m_aEdits[o.nEdit].nEnd = e;
            if (o.kind == Kind::Shared) nSharedBytes += e - o.nTagBegin;
            --nSpecialOpen;
            if (o.kind == Kind::Drop) --nDropOpen;
        }
        const bool bSymbol = LocalName(o.strName) == "symbol" && nDropOpen == 0 && o.kind != Kind::Drop;
        if (bSymbol) {
            const std::string strPrefix(Prefix(o.strName));
            if (bEmpty) plan.m_aEdits.push_back({e, e, "</" + strPrefix + "defs>", false});
            else plan.m_aEdits.push_back({b, e, "</" + strPrefix + "g></" + strPrefix + "defs>", false});
            if (o.kind == Kind::Symbol) --nSpecialOpen;
        }
        if (nSpecialOpen == 0 && o.kind == Kind::Plain && e - nPartBegin >= nPartBytes) {
            CSvgPlan::Part part;
            part.nBegin = nPartBegin;
            part.nEnd = e;
            part.aOpenTags = aPartOpenTags;
            aPartOpenTags.clear();
            for (size_t i = 1; i < aStack.size(); ++i) {
                part.aCloseNames.push_back(aStack[i].strName);
                aPartOpenTags.emplace_back(aStack[i].nTagBegin, aStack[i].nTagEnd);
            }
            plan.m_aParts.push_back(std::move(part));
            nPartBegin = e;
            if (plan.m_pOnPart != nullptr && bSane) {
                if (plan.m_nOffered == 0) plan.m_nSharedAtFirstOffer = nSharedEdits;
                ++plan.m_nOffered;
                (*plan.m_pOnPart)(plan.m_aParts.size() - 1, plan.SplitPartDocument(plan.m_aParts.back()));
            }
        }
    }

    void Text(const char* s, int n) {
        if (!bStyleOpen || n <= 0) return;
        ForEachUrlRef(std::string_view(s, static_cast<size_t>(n)), [&](std::string_view r) { aUrlRefs.emplace_back(r); });
    }

    // Follows the references: false when one leads back to itself or they chain too
    // deep. bCrossParts tells whether something refers to an element outside the
    // shared definitions, which keeps the document in one part.
    bool CheckReferences(bool& bCrossParts) {
        bCrossParts = false;
        if (aHrefs.empty() && aUrlRefs.empty()) return true;
        std::unordered_map<std::string_view, int> mapIds;
        for (size_t i = 1; i < aIdNames.size(); ++i) mapIds.emplace(aIdNames[i], static_cast<int>(i));
        auto refersOutside = [&](const std::string& r) {
            const auto it = mapIds.find(r);
            return it != mapIds.end() && aIdShared[static_cast<size_t>(it->second)] == 0;
        };
        for (const std::string& r : aUrlRefs) bCrossParts = bCrossParts || refersOutside(r);
        const size_t n = aIdNames.size();
        std::vector<std::vector<std::pair<int, int>>> aEdges(n);  // node -> (node, weight)
        for (size_t i = 1; i < n; ++i) aEdges[static_cast<size_t>(aIdParent[i])].emplace_back(static_cast<int>(i), 0);
        for (const auto& [nFrom, strId] : aHrefs) {
            bCrossParts = bCrossParts || refersOutside(strId);
            const auto it = mapIds.find(strId);
            if (it != mapIds.end()) aEdges[static_cast<size_t>(nFrom)].emplace_back(it->second, 1);
        }
        std::vector<int> aDepth(n, -1);  // -1 unvisited, -2 on the walk
        std::vector<std::pair<size_t, size_t>> walk;  // node, next edge
        for (size_t s = 0; s < n; ++s) {
            if (aDepth[s] != -1) continue;
            walk.emplace_back(s, 0);
            aDepth[s] = -2;
            while (!walk.empty()) {
                auto& [v, k] = walk.back();
                if (k < aEdges[v].size()) {
                    const size_t t = static_cast<size_t>(aEdges[v][k++].first);
                    if (aDepth[t] == -2) return Fail(SvgProblem::RefersToItself), false;
                    if (aDepth[t] == -1) {
                        aDepth[t] = -2;
                        walk.emplace_back(t, 0);
                    }
                    continue;
                }
                int d = 0;
                for (const auto& [t, w] : aEdges[v]) d = std::max(d, aDepth[static_cast<size_t>(t)] + w);
                if (d > kSvgMaxRefDepth) return Fail(SvgProblem::ReferencesTooDeep), false;
                aDepth[v] = d;
                walk.pop_back();
            }
        }
        return true;
    }
};

namespace {

void XMLCALL OnStart(void* p, const XML_Char* name, const XML_Char** attrs) {
    ++static_cast<SvgPlanner*>(p)->nEvents;
    static_cast<SvgPlanner*>(p)->Start(name, attrs);
}
void XMLCALL OnEnd(void* p, const XML_Char*) {
    ++static_cast<SvgPlanner*>(p)->nEvents;
    static_cast<SvgPlanner*>(p)->End();
}
void XMLCALL OnText(void* p, const XML_Char* s, int n) {
    ++static_cast<SvgPlanner*>(p)->nEvents;
    static_cast<SvgPlanner*>(p)->Text(s, n);
}
void XMLCALL OnComment(void* p, const XML_Char*) {
    ++static_cast<SvgPlanner*>(p)->nEvents;
    static_cast<SvgPlanner*>(p)->Comment();
}

}  // namespace

bool CSvgPlan::Plan(std::string_view xml, size_t nPartBytes, SvgFailure& failure,
                    const std::function<void(size_t, std::string&&)>& onPart) {
    *this = CSvgPlan();
    m_xml = xml;
    if (onPart) m_pOnPart = &onPart;
    if (xml.size() >= 2 && ((xml[0] == '\xFE' && xml[1] == '\xFF') || (xml[0] == '\xFF' && xml[1] == '\xFE') ||
                            xml[0] == '\0' || xml[1] == '\0')) {
        failure = {SvgProblem::NotUtf8, {}};
        return false;
    }
    if (xml.size() > static_cast<size_t>(INT32_MAX)) {
        failure = {SvgProblem::TooLarge, {}};
        return false;
    }
    SvgPlanner planner(*this, xml, std::max<size_t>(nPartBytes, 1));
    ParserHandle h{XML_ParserCreate("UTF-8")};
    if (h.p == nullptr) {
        failure = {SvgProblem::LibraryRefuses, {}};
        return false;
    }
    planner.parser = h.p;
    XML_SetUserData(h.p, &planner);
    XML_SetElementHandler(h.p, OnStart, OnEnd);
    XML_SetCharacterDataHandler(h.p, OnText);
    XML_SetCommentHandler(h.p, OnComment);
    // Fed in pieces: expat copies what it is given into a buffer of its own, which
    // for the whole file at once would be a second copy of it. A token that is not
    // complete at the end of a piece is read again from its start with the next one
    // (expat before 2.6 has no deferral of that), so a piece that brought no event
    // makes the next one twice as long: one token of any size then costs a few times
    // its length, not its length times the pieces it spans.
    XML_Status st = XML_STATUS_OK;
    size_t nFed = 0;
    size_t nPiece = kFeedBytes;
    do {
        const size_t n = std::min(nPiece, xml.size() - nFed);
        const bool bLast = nFed + n == xml.size();
        const uint64_t nBefore = planner.nEvents;
        st = XML_Parse(h.p, xml.data() + nFed, static_cast<int>(n), bLast ? XML_TRUE : XML_FALSE);
        nFed += n;
        nPiece = planner.nEvents == nBefore ? std::min(nPiece * 2, size_t{INT32_MAX}) : kFeedBytes;
    } while (st == XML_STATUS_OK && nFed < xml.size());
    m_pOnPart = nullptr;
    m_nSharedEdits = planner.nSharedEdits;
    if (planner.problem) {
        failure = {*planner.problem, {}};
        return false;
    }
    if (st != XML_STATUS_OK) {
        failure = {SvgProblem::Malformed, std::string(XML_ErrorString(XML_GetErrorCode(h.p))) + " at line " +
                                              std::to_string(XML_GetCurrentLineNumber(h.p))};
        return false;
    }
    if (m_strRootName.empty()) {
        failure = {SvgProblem::NotSvg, {}};
        return false;
    }
    bool bCrossRefs = false;
    if (!planner.CheckReferences(bCrossRefs)) {
        failure = {*planner.problem, {}};
        return false;
    }
    if (!planner.bSane) m_aEdits.clear();
    else m_bLateEdits = planner.RewriteLateUses();
    std::stable_sort(m_aEdits.begin(), m_aEdits.end(),
                     [](const Edit& a, const Edit& b) { return a.nBegin < b.nBegin; });
    m_bSplit = planner.bSane && !bCrossRefs && !m_aParts.empty() && planner.nRootContentEnd > planner.nPartBegin &&
               planner.nSharedBytes <= std::max(nPartBytes / 4, kMaxSharedBytes);
    if (m_bSplit) {
        Part last;
        last.nBegin = planner.nPartBegin;
        last.nEnd = planner.nRootContentEnd;
        last.aOpenTags = planner.aPartOpenTags;
        m_aParts.push_back(std::move(last));
    } else {
        m_aParts.assign(1, Part{});
    }
    return true;
}

void CSvgPlan::EmitRange(size_t nBegin, size_t nEnd, Emit mode, std::string& out) const {
    size_t pos = nBegin;
    auto it = std::lower_bound(m_aEdits.begin(), m_aEdits.end(), nBegin,
                               [](const Edit& e, size_t n) { return e.nBegin < n; });
    for (; it != m_aEdits.end() && it->nBegin < nEnd; ++it) {
        if (it->nBegin < pos) continue;
        if (it->bShared) {
            if (mode == Emit::Body) {
                out.append(m_xml.substr(pos, it->nBegin - pos));
                pos = it->nEnd;
            }
            continue;
        }
        out.append(m_xml.substr(pos, it->nBegin - pos));
        out += it->strText;
        pos = it->nEnd;
    }
    if (pos < nEnd) out.append(m_xml.substr(pos, nEnd - pos));
}

std::string CSvgPlan::PartDocument(size_t i) const {
    if (!m_bSplit) {
        std::string out;
        out.reserve(m_xml.size());
        EmitRange(0, m_xml.size(), Emit::Whole, out);
        return out;
    }
    return SplitPartDocument(m_aParts[i]);
}

std::string_view CSvgPlan::PartText(size_t i, std::string& buf) const {
    if (!m_bSplit && m_aEdits.empty()) return m_xml;
    buf = PartDocument(i);
    return buf;
}

std::string CSvgPlan::SplitPartDocument(const Part& part) const {
    std::string out;
    out.reserve(part.nEnd - part.nBegin + m_nRootTagEnd + 4096);
    out.append(m_xml.substr(0, m_nRootTagEnd));
    for (const Edit& e : m_aEdits)
        if (e.bShared) EmitRange(e.nBegin, e.nEnd, Emit::Shared, out);
    for (const auto& [b, e] : part.aOpenTags) out.append(m_xml.substr(b, e - b));
    EmitRange(part.nBegin, part.nEnd, Emit::Body, out);
    for (auto it = part.aCloseNames.rbegin(); it != part.aCloseNames.rend(); ++it) out += "</" + *it + ">";
    out += "</" + m_strRootName + ">";
    return out;
}
