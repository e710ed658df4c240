#include "cli/document_json.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/json_number.h"
#include "engine/document/corvexa_doc.h"
#include "engine/job/image_modes.h"
#include "engine/model/pen_list.h"
#include "engine/util/cores.h"
#include "engine/util/sha256.h"
#include "engine/util/text_buffer.h"

namespace {

Json PathToJson(const PathNode* pPath) {
    Json segs = Json::array();
    if (const SegNode* pSegFirst = pPath->pFirstSeg) {
        const SegNode* s = pSegFirst;
        do {
            segs.push_back(Json::array({s->x1, s->y1, s->x2, s->y2, s->nType, s->wWord2, s->wWord3}));
            s = s->pNext;
        } while (s != pSegFirst);
    }
    return Json{{"closed", pPath->bClosed},
                {"hit", pPath->bHitPoint},
                {"box", Json::array({pPath->dMinX, pPath->dMinY, pPath->dMaxX, pPath->dMaxY})},
                {"segs", std::move(segs)}};
}

// A pen's fields, its paths given as paths.
Json PenToJson(const PenNode* pPen, Json paths) {
    return Json{{"pen", pPen->nPen},
                {"sequence", pPen->nSequence},
                {"kind", pPen->nKind},
                {"direction", pPen->nDirection},
                {"speedA", static_cast<double>(pPen->fSpeedA)},
                {"speedB", static_cast<double>(pPen->fSpeedB)},
                {"depthMost", pPen->nDepthMost},
                {"depthLeast", pPen->nDepthLeast},
                {"hitTime", static_cast<double>(pPen->fHitTime)},
                {"extracted", pPen->nExtracted != 0 ? 1 : 0},
                {"paths", std::move(paths)}};
}

template <typename Fn>
void ForEachPenPath(const PenNode* pPen, Fn&& fn) {
    if (const PathNode* pFirst = pPen->pFirstPath) {
        const PathNode* pPath = pFirst;
        do {
            fn(pPath);
            pPath = pPath->pNext;
        } while (pPath != pFirst);
    }
}

// The text of a dump around the null the caller wrote for key (keys before it hold
// only numbers, so its first occurrence is the one): false when there is none.
bool SplitAtNull(std::string_view text, std::string_view key, std::string_view& before, std::string_view& after) {
    const std::string marker = "\"" + std::string(key) + "\":";
    const size_t n = text.find(marker + "null");
    if (n == std::string_view::npos) return false;
    before = text.substr(0, n + marker.size());
    after = text.substr(n + marker.size() + 4);
    return true;
}

// Numbers as the JSON library dumps them: doubles in its digits, null for what is
// not finite. Writes at p (at most kJsonDoubleRoom bytes) and returns the end.
char* WriteNumber(char* p, double v) {
    if (std::isfinite(v)) return WriteJsonDouble(p, v);
    std::memcpy(p, "null", 4);
    return p + 4;
}

void PutNumber(TextBuffer& out, double v) {
    char* p = out.Room(kJsonDoubleRoom);
    out.Done(WriteNumber(p, v));
}

// Four doubles separated by commas: a path's box, a segment's end points.
void PutFour(TextBuffer& out, double a, double b, double c, double d) {
    PutNumber(out, a);
    out.Put(',');
    PutNumber(out, b);
    out.Put(',');
    PutNumber(out, c);
    out.Put(',');
    PutNumber(out, d);
}

// The text "x,y" of a point, kept so that the next segment, which mostly starts
// where this one ended, repeats it instead of converting the same numbers again.
class EndPointText {
public:
    // Whether the text held is that of (x, y): the same bits.
    bool Holds(double x, double y) const {
        return m_nSize > 0 && std::bit_cast<uint64_t>(x) == m_nX && std::bit_cast<uint64_t>(y) == m_nY;
    }
    void Set(double x, double y) {
        char* p = WriteNumber(m_text, x);
        *p++ = ',';
        m_nSize = static_cast<size_t>(WriteNumber(p, y) - m_text);
        m_nX = std::bit_cast<uint64_t>(x);
        m_nY = std::bit_cast<uint64_t>(y);
    }
    std::string_view Text() const { return {m_text, m_nSize}; }

private:
    char m_text[2 * kJsonDoubleRoom + 1];
    size_t m_nSize = 0;
    uint64_t m_nX = 0, m_nY = 0;
};

void PutPath(TextBuffer& out, const PathNode* pPath) {
    out.Put("{\"closed\":");
    out.PutInt(pPath->bClosed);
    out.Put(",\"hit\":");
    out.PutInt(pPath->bHitPoint);
    out.Put(",\"box\":[");
    PutFour(out, pPath->dMinX, pPath->dMinY, pPath->dMaxX, pPath->dMaxY);
    out.Put("],\"segs\":[");
    if (const SegNode* pSegFirst = pPath->pFirstSeg) {
        const SegNode* s = pSegFirst;
        EndPointText end;  // the end point of the segment before
        do {
            if (s != pSegFirst) out.Put(',');
            out.Put('[');
            if (end.Holds(s->x1, s->y1)) {
                out.Put(end.Text());
            } else {
                PutNumber(out, s->x1);
                out.Put(',');
                PutNumber(out, s->y1);
            }
            out.Put(',');
            end.Set(s->x2, s->y2);
            out.Put(end.Text());
            out.Put(',');
            out.PutInt(s->nType);
            out.Put(',');
            out.PutInt(s->wWord2);
            out.Put(',');
            out.PutInt(s->wWord3);
            out.Put(']');
            s = s->pNext;
        } while (s != pSegFirst);
    }
    out.Put("]}");
}

// Paths per batch of text a thread writes: the batches of a round are held at once, so
// paths of many segments (an SVG's curves) must not make them large.
constexpr size_t kBatchPaths = 1024;

// The paths of a pen, separated by commas; a large pen is written by several threads.
void PutPaths(TextBuffer& out, const PenNode* pPen) {
    std::vector<const PathNode*> aPaths;
    ForEachPenPath(pPen, [&aPaths](const PathNode* pPath) { aPaths.push_back(pPath); });
    out.PutInBatches(aPaths.size(), SharesFor(aPaths.size(), kParallelPaths, kMaxWriteThreads), kBatchPaths,
                     [&aPaths](TextBuffer& text, size_t nBegin, size_t nEnd) {
                         for (size_t i = nBegin; i < nEnd; ++i) {
                             if (i != 0) text.Put(',');
                             PutPath(text, aPaths[i]);
                         }
                     });
}

// The pens written straight into blocks of text: no JSON value per path or pen.
void WritePens(const PenNode* pHead, TextBuffer& out) {
    out.Put('[');
    if (pHead != nullptr) {
        const PenNode* pPen = pHead;
        do {
            if (pPen != pHead) out.Put(',');
            const std::string strPen = PenToJson(pPen, nullptr).dump();
            std::string_view before = strPen, after;
            SplitAtNull(strPen, "paths", before, after);
            out.Put(before);
            out.Put('[');
            PutPaths(out, pPen);
            out.Put(']');
            out.Put(after);
            pPen = pPen->pNext;
        } while (pPen != pHead);
    }
    out.Put(']');
}

}  // namespace

Json PenListToJson(const PenNode* pHead) {
    Json pens = Json::array();
    if (pHead == nullptr) return pens;
    const PenNode* pPen = pHead;
    do {
        Json paths = Json::array();
        ForEachPenPath(pPen, [&paths](const PathNode* pPath) { paths.push_back(PathToJson(pPath)); });
        pens.push_back(PenToJson(pPen, std::move(paths)));
        pPen = pPen->pNext;
    } while (pPen != pHead);
    return pens;
}

void WriteDocumentJson(const Json& document, const PenNode* pHead, const JsonSink& sink) {
    const std::string strDocument = document.dump();
    std::string_view before, after;
    if (!SplitAtNull(strDocument, "pens", before, after)) {
        sink(strDocument);  // no pens to fill in
        return;
    }
    TextBuffer out([&sink](std::string_view block) {
        sink(block);
        return true;
    });
    out.Put(before);
    WritePens(pHead, out);
    out.Put(after);
    out.Flush();
}

void PrintDocumentJson(const Json& document, const PenNode* pHead) {
    WriteDocumentJson(document, pHead, [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });
    std::fputc('\n', stdout);
}

Json ParamToJson(const ParamRecord& r, const RecordExtras* pExtras) {
    Json j{{"no", r.nNo},
                {"sequence", r.nSequence},
                {"method", r.nMethod},
                {"sweep", r.nSweep},
                {"outlineSpeed", static_cast<double>(r.fOutlineSpeed)},
                {"carveSpeed", static_cast<double>(r.fCarveSpeed)},
                {"incline", static_cast<double>(r.fIncline)},
                {"precision", r.nPrecision},
                {"depthMost", r.nDepthMost},
                {"depthLeast", r.nDepthLeast},
                {"repair", static_cast<double>(r.fRepair)},
                {"hitPoint", r.bHitPoint},
                {"hitTime", static_cast<double>(r.fHitTime)},
                {"hitRange", static_cast<double>(r.fHitRange)},
                {"speed", static_cast<double>(r.fSpeed)},
                {"blockCount", r.nBlockCount}};
    if (pExtras == nullptr) return j;
    const LaserFields& l = pExtras->laser;
    if (l.power) j["power"] = *l.power;
    if (l.minPower) j["minPower"] = *l.minPower;
    if (l.passes) j["passes"] = *l.passes;
    if (l.passDepth) j["passDepth"] = *l.passDepth;
    if (l.airAssist) j["airAssist"] = *l.airAssist ? 1 : 0;
    if (l.powerMode) j["powerMode"] = static_cast<int>(*l.powerMode);
    // The photo-engraving fields that are set, keyed as the field table names them.
    const ImageFields& f = pExtras->image;
    if (f.mode) j["imageMode"] = ImageModeName(*f.mode);
    if (f.threshold) j["threshold"] = *f.threshold;
    if (f.brightness) j["brightness"] = *f.brightness;
    if (f.contrast) j["contrast"] = *f.contrast;
    if (f.gamma) j["gamma"] = *f.gamma;
    if (f.invert) j["invert"] = *f.invert ? 1 : 0;
    if (f.powerCurve) j["powerCurve"] = *f.powerCurve;
    if (f.halftoneCells) j["halftoneCells"] = *f.halftoneCells;
    if (f.halftoneAngle) j["halftoneAngle"] = *f.halftoneAngle;
    if (f.width) j["imageWidth"] = *f.width;
    if (f.height) j["imageHeight"] = *f.height;
    if (f.lineInterval) j["lineInterval"] = *f.lineInterval;
    if (f.overscan) j["overscan"] = *f.overscan;
    if (f.scanOffset) j["scanOffset"] = *f.scanOffset;
    return j;
}

std::future<std::string> StartPixelHash(const CCorvexaDoc& doc) {
    if (!doc.m_pBmpInfo || !doc.m_pBits || !doc.m_strBitsSha256.empty())
        return std::async(std::launch::deferred, [&doc] { return doc.m_strBitsSha256; });
    const uint8_t* pBits = doc.m_pBits.get();
    const size_t nBytes = doc.BitsSize();
    return std::async(std::launch::async, [pBits, nBytes] { return Sha256Hex(pBits, nBytes); });
}

Json DocumentToJson(const CCorvexaDoc& doc, bool bParams, bool bPens, const std::string* pPixelHash) {
    Json j;
    j["kind"] = static_cast<int>(doc.m_nDocKind);
    j["unitsPerInch"] = doc.m_dUnitsPerInch;
    j["width"] = doc.m_dWidth;
    j["height"] = doc.m_dHeight;
    j["scaleDiv"] = doc.m_nScaleDiv;
    j["anchor"] = doc.m_nAnchor;
    j["pens"] = bPens ? PenListToJson(doc.m_pPenList) : Json(nullptr);

    Json colors = Json::array();
    for (const PenColor& pc : doc.m_arrPenColors)
        colors.push_back(Json{{"color", Json::array({ColorRed(pc.crColor), ColorGreen(pc.crColor), ColorBlue(pc.crColor)})},
                              {"pen", pc.nPen},
                              {"order", pc.nOrder},
                              {"name", pc.strName}});
    j["penColors"] = std::move(colors);

    if (doc.m_pBmpInfo && doc.m_pBits) {
        const BmpInfo& bi = *doc.m_pBmpInfo;
        j["bitmap"] = Json{{"width", bi.nWidth},
                           {"height", bi.nHeight},
                           {"bitCount", bi.nBitCount},
                           {"bytesPerRow", bi.nBytesPerRow},
                           {"ppmX", bi.nPpmX},
                           {"ppmY", bi.nPpmY},
                           {"sha256", !doc.m_strBitsSha256.empty() ? doc.m_strBitsSha256
                                      : pPixelHash != nullptr   ? *pPixelHash
                                                                : Sha256Hex(doc.m_pBits.get(), doc.BitsSize())}};
        // The grey levels kept beside the black-and-white image: their range and mean.
        if (doc.m_pGrey && bi.nWidth > 0 && bi.nHeight > 0) {
            int nMin = 255, nMax = 0;
            double dSum = 0;
            for (uint32_t y = 0; y < bi.nHeight; ++y) {
                const uint8_t* p = doc.m_pGrey.get() + static_cast<size_t>(y) * bi.nBytesPerRow;
                for (uint32_t x = 0; x < bi.nWidth; ++x) {
                    nMin = std::min<int>(nMin, p[x]);
                    nMax = std::max<int>(nMax, p[x]);
                    dSum += p[x];
                }
            }
            j["bitmap"]["grey"] = Json{{"min", nMin},
                                       {"max", nMax},
                                       {"mean", std::round(dSum / (static_cast<double>(bi.nWidth) * bi.nHeight) * 100) / 100}};
        } else {
            j["bitmap"]["grey"] = nullptr;
        }
    } else {
        j["bitmap"] = nullptr;
    }

    Json rects = Json::array();
    for (const CDRect& r : doc.m_arrGroupRects) rects.push_back(Json::array({r.x1, r.y1, r.x2, r.y2}));
    Json polygons = Json::array();
    size_t k = 0;
    for (int32_t n : doc.m_arrGroupPointCounts) {
        Json poly = Json::array();
        for (int32_t i = 0; i < n && k < doc.m_arrGroupPoints.size(); ++i, ++k)
            poly.push_back(Json::array({doc.m_arrGroupPoints[k].x, doc.m_arrGroupPoints[k].y}));
        polygons.push_back(std::move(poly));
    }
    Json pairs = Json::array();
    for (const BlockGroupPair& p : doc.m_arrGroupPairs) pairs.push_back(Json::array({p.nBlock, p.nGroup}));
    j["blocks"] = Json{{"rects", std::move(rects)}, {"polygons", std::move(polygons)}, {"pairs", std::move(pairs)}};

    if (bParams) {
        Json params = Json::array();
        for (int i = 0; i < kParamRecordCount; ++i) params.push_back(ParamToJson(doc.m_pParams[i], &doc.m_arrExtras[i]));
        j["params"] = std::move(params);
    }
    return j;
}
