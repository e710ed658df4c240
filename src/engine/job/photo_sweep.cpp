#include "engine/job/photo_sweep.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/document/corvexa_doc.h"
#include "engine/job/job_pen.h"
#include "engine/job/placement.h"
#include "engine/job/trace_contours.h"
#include "engine/model/pen_list.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_image.h"
#include "layout/work_method.h"

namespace {

const ImageFields& ImageOf(const CCorvexaDoc& doc, int nRecord) {
    static const ImageFields kNone;
    if (nRecord < 0 || static_cast<size_t>(nRecord) >= doc.m_arrExtras.size()) return kNone;
    return doc.m_arrExtras[static_cast<size_t>(nRecord)].image;
}

// One line's pixels as levels, in the order of rising coordinate.
struct LineRuns {
    SegNode* pRing = nullptr;
    void Add(double a1, double b1, double a2, double b2, int nLevel, bool bRows) {
        auto* s = new SegNode;
        s->wWord2 = s->wWord3 = static_cast<uint16_t>(nLevel);
        if (bRows) {
            s->x1 = a1;
            s->x2 = a2;
            s->y1 = b1;
            s->y2 = b2;
        } else {
            s->y1 = a1;
            s->y2 = a2;
            s->x1 = b1;
            s->x2 = b2;
        }
        RingAppend(&pRing, s);
    }
};

// Scales and moves the paths from pFrom to the end of pPen's ring: x -> ox + x sx.
void PlacePaths(PenNode* pPen, PathNode* pFrom, double ox, double oy, double sx, double sy) {
    if (pPen == nullptr || pFrom == nullptr) return;
    PathNode* p = pFrom;
    do {
        if (SegNode* pFirst = p->pFirstSeg) {
            SegNode* s = pFirst;
            do {
                s->x1 = ox + s->x1 * sx;
                s->y1 = oy + s->y1 * sy;
                s->x2 = ox + s->x2 * sx;
                s->y2 = oy + s->y2 * sy;
                s = s->pNext;
            } while (s != pFirst);
            GetSegRingBounds(pFirst, &p->dMinX, &p->dMinY, &p->dMaxX, &p->dMaxY);
        }
        p = p->pNext;
    } while (p != pPen->pFirstPath);
}

}  // namespace

bool UsesPhotoEngraving(const ImageFields& image) { return image.AnySet(); }

void PictureJobScale(const CCorvexaDoc& doc, double* pSx, double* pSy) { PictureJobScale(doc, ImageOf(doc, 0), pSx, pSy); }

void PictureJobScale(const CCorvexaDoc& doc, const ImageFields& whole, double* pSx, double* pSy) {
    double sx = 1.0, sy = 1.0;
    if (doc.m_pBmpInfo) {
        sx = doc.m_pBmpInfo->nPpmX * 0.001;
        sy = doc.m_pBmpInfo->nPpmY * 0.001;
    }
    if (!(sx > 0) || !std::isfinite(sx)) sx = 1.0;  // no resolution: one unit per millimetre
    if (!(sy > 0) || !std::isfinite(sy)) sy = 1.0;
    if (doc.m_pBmpInfo && doc.m_pBmpInfo->nWidth > 0 && doc.m_pBmpInfo->nHeight > 0 && (whole.width || whole.height)) {
        const double w = doc.m_pBmpInfo->nWidth, h = doc.m_pBmpInfo->nHeight;
        const double ratio = sy / sx;  // keeps the picture's own aspect when one side is given
        if (whole.width && *whole.width > 0) sx = w / *whole.width;
        if (whole.height && *whole.height > 0) sy = h / *whole.height;
        if (!whole.height) sy = sx * ratio;
        if (!whole.width) sx = sy / ratio;
    }
    *pSx = sx;
    *pSy = sy;
}

ImageProcessing PhotoProcessing(const CCorvexaDoc& doc, int nRecord, int32_t nWidth, int32_t nHeight, bool bBurnLight,
                                bool bThreshold) {
    return PhotoProcessing(doc, ImageOf(doc, 0), ImageOf(doc, nRecord), nRecord, nWidth, nHeight, bBurnLight, bThreshold);
}

ImageProcessing PhotoProcessing(const CCorvexaDoc& doc, const ImageFields& whole, const ImageFields& f, int nRecord,
                                int32_t nWidth, int32_t nHeight, bool bBurnLight, bool bThreshold) {
    ImageProcessing p;
    p.mode = bThreshold ? ImageMode::kThreshold : f.Mode();
    p.nThreshold = f.threshold.value_or(kDefaultThreshold);
    p.adjust.dBrightness = f.brightness.value_or(0.0);
    p.adjust.dContrast = f.contrast.value_or(0.0);
    p.adjust.dGamma = f.gamma.value_or(1.0);
    p.adjust.bInvert = f.invert.value_or(false) != bBurnLight;
    p.dHalftoneCells = f.halftoneCells.value_or(kDefaultHalftoneCells);
    p.dHalftoneAngle = f.halftoneAngle.value_or(kDefaultHalftoneAngle);
    double sx = 1.0, sy = 1.0;
    PictureJobScale(doc, whole, &sx, &sy);
    p.widthMm = nWidth / sx;
    p.heightMm = nHeight / sy;
    if (f.lineInterval) {
        p.lineMm = *f.lineInterval;
    } else if (nRecord >= 0 && nRecord < kParamRecordCount && doc.m_pParams[nRecord].nPrecision > 0 && !bThreshold) {
        p.lineMm = 25.4 / doc.m_pParams[nRecord].nPrecision;
    } else {
        p.lineMm = 1.0 / sy;  // the picture's own pixels
    }
    return p;
}

void PhotoLevels(Picture& pic, ImageMode mode, const PowerCurve& curve) {
    if (mode != ImageMode::kGrayscale) {
        for (uint8_t& v : pic.pixels) v = v == 0 ? 255 : 0;
        return;
    }
    std::array<uint8_t, 256> t{};
    for (int g = 0; g < 255; ++g) {
        // Power in whole percent of the range: finer steps than a laser burns apart, and
        // neighbours that differ by less merge into one run (fewer program bytes).
        const double dShare = std::round(std::clamp(curve.At((255.0 - g) * 100.0 / 255.0), 0.0, 100.0)) / 100.0;
        t[static_cast<size_t>(g)] = static_cast<uint8_t>(std::max<long>(1, std::lround(255.0 * dShare)));
        if (dShare <= 0.0) t[static_cast<size_t>(g)] = 0;  // the curve burns nothing there
    }
    t[255] = 0;  // white is not burned
    for (uint8_t& v : pic.pixels) v = t[v];
}

bool SweepPhoto(const Picture& levels, const PhotoSweep& sw, PenNode* pPen, StopFlag pStop) {
    if (levels.Empty() || pPen == nullptr) return true;
    bool bTop = true, bLeft = true;
    switch (sw.nAnchor) {
        case 1: case 2: case 4: case 5: break;
        case 3: case 6: bLeft = false; break;
        case 9: bTop = false; bLeft = false; break;
        default: bTop = false; break;  // 7, 8: bottom left
    }
    const bool bRows = sw.nSweep == 0 || sw.nSweep == 1;
    const bool bBoth = sw.nSweep == 1 || sw.nSweep == 3;
    const int32_t nLines = bRows ? levels.nHeight : levels.nWidth;
    const int32_t n = bRows ? levels.nWidth : levels.nHeight;
    const double dAlong = bRows ? sw.dPitchX : sw.dPitchY;
    const double dAcross = bRows ? sw.dPitchY : sw.dPitchX;
    const double a0 = bRows ? sw.x0 : sw.y0;
    const double b0 = bRows ? sw.y0 : sw.x0;
    const bool bFromStart = bRows ? bTop : bLeft;  // lines taken from the low coordinate
    bool bForward = bRows ? bLeft : bTop;          // along the line towards higher coordinates
    const int32_t nSkip = static_cast<int32_t>(std::min(sw.dSkip / dAlong, 2e9));
    std::vector<uint8_t> line(static_cast<size_t>(n));
    struct Stretch {
        int32_t a, b;  // first and last burned pixel
    };
    std::vector<Stretch> stretches;
    for (int32_t k = 0; k < nLines; ++k) {
        if ((k & 63) == 0 && IsStopped(pStop)) return false;
        const int32_t li = bFromStart ? k : nLines - 1 - k;
        for (int32_t j = 0; j < n; ++j)
            line[static_cast<size_t>(j)] = bRows ? levels.At(j, li) : levels.At(li, j);
        stretches.clear();
        int32_t nLast = -1;
        for (int32_t j = 0; j < n; ++j) {
            if (line[static_cast<size_t>(j)] == 0) continue;
            if (stretches.empty() || j - nLast - 1 > nSkip) stretches.push_back({j, j});
            stretches.back().b = j;
            nLast = j;
        }
        if (stretches.empty()) continue;  // a white line: nothing, not even a move
        const double b = b0 + (li + 0.5) * dAcross;
        const double shift = bForward ? 0.0 : sw.dScanOffset;
        const size_t nStretches = stretches.size();
        for (size_t si = 0; si < nStretches; ++si) {
            const Stretch& st = stretches[bForward ? si : nStretches - 1 - si];
            LineRuns runs;
            const double dStart = a0 + st.a * dAlong + shift, dEnd = a0 + (st.b + 1) * dAlong + shift;
            const double dIn = bForward ? dStart - sw.dOverscan : dEnd + sw.dOverscan;
            double at = bForward ? dStart : dEnd;
            if (sw.dOverscan > 0.0) runs.Add(dIn, b, at, b, 0, bRows);
            // Runs of equal level, merged, in the direction of travel.
            int32_t j = bForward ? st.a : st.b;
            const int32_t jEnd = bForward ? st.b + 1 : st.a - 1;
            const int32_t step = bForward ? 1 : -1;
            while (j != jEnd) {
                const uint8_t v = line[static_cast<size_t>(j)];
                int32_t m = j;
                for (int32_t next = m + step; next != jEnd && line[static_cast<size_t>(next)] == v; next += step) m = next;
                const double to = bForward ? a0 + (m + 1) * dAlong + shift : a0 + m * dAlong + shift;
                runs.Add(at, b, to, b, v, bRows);
                at = to;
                j = m + step;
            }
            if (sw.dOverscan > 0.0) runs.Add(at, b, bForward ? at + sw.dOverscan : at - sw.dOverscan, b, 0, bRows);
            PathNode* pPath = AppendPath(pPen);
            pPath->pFirstSeg = runs.pRing;
            GetSegRingBounds(runs.pRing, &pPath->dMinX, &pPath->dMinY, &pPath->dMaxX, &pPath->dMaxY);
        }
        if (bBoth) bForward = !bForward;
    }
    return true;
}

ImageProblem BuildPhotoBlock(const CCorvexaDoc& doc, int nRecord, const PictureRef& grey, double ox, double oy,
                             int nAnchor, PenNode* pPen, StopFlag pStop, Picture* pShown) {
    if (nRecord < 0 || nRecord >= kParamRecordCount) return ImageProblem::kNoPicture;
    const ParamRecord& rec = doc.m_pParams[nRecord];
    const WorkMethod method = MethodOf(rec.nMethod);
    const bool bOutline = method == WorkMethod::kPictureOutline;
    if (!bOutline && !IsCarve(method)) return ImageProblem::kNone;
    const ImageProcessing proc =
        PhotoProcessing(doc, nRecord, grey.nWidth, grey.nHeight, method == WorkMethod::kPictureMaleCarve, bOutline);
    Picture pic;
    ImageGrid grid;
    const ImageProblem problem = ProcessImage(grey, proc, &pic, &grid, pStop);
    if (problem != ImageProblem::kNone || pic.Empty()) return problem;
    if (pShown != nullptr) *pShown = pic;
    if (pPen == nullptr) return ImageProblem::kNone;
    const double dPitchX = static_cast<double>(grey.nWidth) / pic.nWidth;
    const double dPitchY = static_cast<double>(grey.nHeight) / pic.nHeight;
    if (bOutline) {
        PathNode* pLast = pPen->pFirstPath != nullptr ? pPen->pFirstPath->pPrev : nullptr;
        TraceContours(std::move(pic), pPen, pStop);
        PathNode* pNew = pLast == nullptr ? pPen->pFirstPath : pLast->pNext;
        if (pNew != nullptr && !(pLast != nullptr && pNew == pPen->pFirstPath))
            PlacePaths(pPen, pNew, ox, oy, dPitchX, dPitchY);
        return ImageProblem::kNone;
    }
    const ImageFields& f = ImageOf(doc, nRecord);
    PowerCurve curve;
    if (f.powerCurve && !ParsePowerCurve(*f.powerCurve, &curve)) return ImageProblem::kPowerCurve;
    PhotoLevels(pic, proc.mode, curve);
    double sx = 1.0, sy = 1.0;
    PictureJobScale(doc, &sx, &sy);
    const bool bRows = rec.nSweep <= 1;
    const double dPerMm = bRows ? sx : sy;
    PhotoSweep sw;
    sw.x0 = ox;
    sw.y0 = oy;
    sw.dPitchX = dPitchX;
    sw.dPitchY = dPitchY;
    sw.nSweep = rec.nSweep;
    sw.nAnchor = nAnchor;
    sw.dOverscan = f.overscan.value_or(0.0) * dPerMm;
    sw.dScanOffset = f.scanOffset.value_or(0.0) * dPerMm;
    sw.dSkip = 2.0 * sw.dOverscan + kPhotoSkipMm * dPerMm;
    pPen->nKind = KindCode(PenKind::kPhoto);
    SweepPhoto(pic, sw, pPen, pStop);
    return ImageProblem::kNone;
}

ImageProblem PhotoGridOf(const CCorvexaDoc& doc, int nRecord, ImageGrid* pGrid) {
    const PictureRef grey = DocumentGreyRef(doc);
    if (grey.Empty()) return ImageProblem::kNoPicture;
    const ParamRecord& rec = doc.m_pParams[std::clamp(nRecord, 0, kParamRecordCount - 1)];
    const WorkMethod method = MethodOf(rec.nMethod);
    const ImageProcessing proc = PhotoProcessing(doc, nRecord, grey.nWidth, grey.nHeight,
                                                 method == WorkMethod::kPictureMaleCarve,
                                                 method == WorkMethod::kPictureOutline);
    return PlanImageGrid(proc, grey.nWidth, grey.nHeight, grey.nPpmX, grey.nPpmY, pGrid);
}

std::string CheckPhotoJob(const CCorvexaDoc& doc, double dTravelX, double dTravelY) {
    if (doc.m_nDocKind != DocKind::Bitmap || !doc.m_pBmpInfo) return {};
    const PictureRef grey = DocumentGreyRef(doc);
    if (grey.Empty()) return {};
    double sx = 1.0, sy = 1.0;
    PictureJobScale(doc, &sx, &sy);
    for (int r = 0; r <= 255 && static_cast<size_t>(r) < doc.m_arrExtras.size(); ++r) {
        const ImageFields& f = doc.m_arrExtras[static_cast<size_t>(r)].image;
        if (!UsesPhotoEngraving(f)) continue;
        if (r > 0 && doc.m_pParams[r].nBlockCount == 0) continue;  // a group without blocks is not worked
        ImageGrid grid;
        const ImageProblem p = PhotoGridOf(doc, r, &grid);
        if (p != ImageProblem::kNone) return ImageProblemText(p);
        PowerCurve curve;
        if (f.powerCurve && !ParsePowerCurve(*f.powerCurve, &curve)) return ImageProblemText(ImageProblem::kPowerCurve);
        const double dOver = f.overscan.value_or(0.0);
        const bool bRows = doc.m_pParams[r].nSweep <= 1;
        const double dLength = (bRows ? grey.nWidth / sx : grey.nHeight / sy) + 2.0 * dOver;
        const double dTravel = bRows ? dTravelX : dTravelY;
        if (dOver < 0.0 || (dTravel > 0.0 && dOver > 0.0 && dLength > dTravel))
            return ImageProblemText(ImageProblem::kOverscan);
    }
    return {};
}

namespace {

// v with nPlaces decimals, without the locale.
std::string Fixed(double v, int nPlaces) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, nPlaces);
    return std::string(buf, r.ptr);
}

void ReplaceArg(std::string& s, const char* pszArg, const std::string& value) {
    const size_t at = s.find(pszArg);
    if (at != std::string::npos) s.replace(at, std::char_traits<char>::length(pszArg), value);
}

}  // namespace

std::string LineRateText(double dNeed, double dLine, double dFittingSpeed) {
    std::string s = IText(kImageSegment, dFittingSpeed > 0 ? kTextLineRateTooSlow : kTextLineRateFits);
    ReplaceArg(s, "%1", Fixed(std::round(dLine), 0));
    ReplaceArg(s, "%2", Fixed(std::round(dNeed), 0));
    ReplaceArg(s, "%3", Fixed(dFittingSpeed, 1));
    return s;
}

void UpdateShownPicture(CCorvexaDoc& doc) {
    doc.m_arrShown.clear();
    doc.m_nShownWidth = doc.m_nShownHeight = 0;
    if (doc.m_nDocKind != DocKind::Bitmap || doc.m_arrExtras.empty() || !UsesPhotoEngraving(doc.m_arrExtras[0].image))
        return;
    const WorkMethod method = MethodOf(doc.m_pParams[0].nMethod);
    if (!IsCarve(method)) return;
    const PictureRef grey = DocumentGreyRef(doc);
    if (grey.Empty()) return;
    ImageProcessing proc =
        PhotoProcessing(doc, 0, grey.nWidth, grey.nHeight, method == WorkMethod::kPictureMaleCarve, false);
    ImageGrid grid;
    if (PlanImageGrid(proc, grey.nWidth, grey.nHeight, grey.nPpmX, grey.nPpmY, &grid) != ImageProblem::kNone) return;
    const double dPixels = static_cast<double>(grid.nWidth) * static_cast<double>(grid.nHeight);
    if (dPixels > static_cast<double>(kShownPixels)) proc.lineMm = grid.dLineMm * std::sqrt(dPixels / kShownPixels);
    Picture pic;
    if (ProcessImage(grey, proc, &pic) != ImageProblem::kNone || pic.Empty()) return;
    // Bottom row first, as the view draws pictures; burned pixels black.
    if (proc.mode == ImageMode::kGrayscale) {
        // The grey as it will burn: the curve's darkness.
        PowerCurve curve;
        if (doc.m_arrExtras[0].image.powerCurve) ParsePowerCurve(*doc.m_arrExtras[0].image.powerCurve, &curve);
        PhotoLevels(pic, proc.mode, curve);
        for (uint8_t& v : pic.pixels) v = static_cast<uint8_t>(255 - v);
    }
    doc.m_arrShown.resize(pic.pixels.size());
    for (int32_t y = 0; y < pic.nHeight; ++y)
        std::copy_n(pic.pixels.begin() + static_cast<ptrdiff_t>(y) * pic.nWidth, pic.nWidth,
                    doc.m_arrShown.begin() + static_cast<ptrdiff_t>(pic.nHeight - 1 - y) * pic.nWidth);
    doc.m_nShownWidth = pic.nWidth;
    doc.m_nShownHeight = pic.nHeight;
}
