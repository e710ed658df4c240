#include "engine/document/open_document.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_bitmap.h"
#include "engine/document/open_vector.h"
#include "engine/document/prompts.h"
#include "engine/formats/dxf/dxf_colors.h"
#include "engine/formats/dxf/dxf_reader.h"
#include "engine/formats/path_cleanup.h"
#include "engine/formats/project_file.h"
#include "engine/formats/pen_walk.h"
#include "engine/formats/plt_reader.h"
#include "engine/formats/stitch_reader.h"
#include "engine/formats/svg_reader.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_checks.h"
#include "engine/text/texts_presets.h"
#include "engine/text/texts_window.h"
#include "engine/util/file_io.h"

namespace {

// Area from which a drawing is reduced, square units, and the divisor's slope.
constexpr double kReduceArea = 200000000.0;
constexpr double kReduceSlope = 3.3333333333333334e-9;

// The plot precision the settings record holds (what the dialog shows and Escape keeps).
int StoredPrecision() {
    InterfaceMsgRecord rec;
    if (!ReadInterfaceMsg(g_strInterfaceMsgPath, rec)) return 1000;
    return rec.PltPrecision();
}

enum class Attempt { Refused, Accepted, Failed };

// The segment walk of the usability check: true when every coordinate and every box
// value as it stands is finite (PenListIsFinite); meanwhile, unless bKeepBoxes, every
// path box is measured again from its segments as GetPenListBounds does (not at all
// when the first pen's first path has no segment).
bool MeasureDrawing(PenNode* pHead, bool bKeepBoxes) {
    const bool bMeasure =
        !bKeepBoxes && pHead != nullptr && pHead->pFirstPath != nullptr && pHead->pFirstPath->pFirstSeg != nullptr;
    bool bFinite = true;
    ForEachPath(pHead, [&](PenNode*, PathNode* p) {
        bFinite = bFinite && std::isfinite(p->dMinX) && std::isfinite(p->dMinY) && std::isfinite(p->dMaxX) &&
                  std::isfinite(p->dMaxY);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (bMeasure) bFinite = MeasureSegRing(p->pFirstSeg, &p->dMinX, &p->dMinY, &p->dMaxX, &p->dMaxY) && bFinite;
        else bFinite = MeasureSegRing(p->pFirstSeg, &x0, &y0, &x1, &y1) && bFinite;
    });
    return bFinite;
}

// The second half of DrawingIsUsable, on measured boxes: the drawing's box is small
// enough for the reduction of large drawings.
bool BoxIsUsable(PenNode* pHead) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    GetPenListBounds(pHead, &minX, &minY, &maxX, &maxY, true);
    const double w = maxX - minX, h = maxY - minY;
    const double a = w * h;
    // The reduction divisor of the drawing must be a whole number the document can hold.
    return std::isfinite(w) && std::isfinite(h) && std::isfinite(a) && a * kReduceSlope + 2.0 < INT_MAX;
}

// The steps after reading that plot and SVG drawings share: the list, in plot
// orientation, is normalised, ordered and joined, and becomes the document's drawing.
void AdoptPlotDrawing(CCorvexaDoc& doc, PenListHandle& list, int nUnits) {
    doc.m_dUnitsPerInch = nUnits;
    CPltReader().Normalize(list.Get(), nUnits, &doc.m_dWidth, &doc.m_dHeight);
    OrderPenList(list.Get());
    JoinPaths(list.Get(), 0.01);
    FreePenList(&doc.m_pPenList);
    doc.m_pPenList = list.Release();
    doc.m_nDocKind = DocKind::Vector;
}

// A plot file, or a vector project beginning with one.
Attempt TryPlot(CCorvexaDoc& doc, const std::string& strPath, Prompts& prompts) {
    CPltReader reader;
    reader.SetOffsetX(0.0);
    reader.SetOffsetY(0.0);
    PenListHandle list;
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes, kMaxPlotFileBytes) || !reader.ReadPltBytes(bytes, list.Address()))
        return Attempt::Refused;
    // A project's plot text ends with the last pen put away; one without it was cut
    // short: what was read opens, with a note, or nothing opens when nothing was read.
    const bool bCutShort = IsProjectFileName(strPath) && bytes.find("SP0;") == std::string::npos;
    bytes = std::string();
    PrunePens(list.Address());
    if (!list) {
        if (!bCutShort) return Attempt::Accepted;
        prompts.ShowMessage(IText(kMessageSegment, kMsgDamaged) + "\n" + CheckNote(kProjectNothingSound));
        return Attempt::Failed;
    }
    if (!DrawingIsUsable(list.Get())) return Attempt::Failed;
    int nUnits = prompts.AskPrecision(StoredPrecision());
    if (nUnits < 1) nUnits = 1;
    AdoptPlotDrawing(doc, list, nUnits);
    if (bCutShort) prompts.ShowNote(CheckNote(kProjectPlotShort));
    return Attempt::Accepted;
}

// "File Error!" and the reason an SVG file was refused.
std::string SvgFailureMessage(const SvgFailure& failure) {
    std::string s = IText(kMessageSegment, kMsgDamaged) + "\n" + IText(kFormatSegment, static_cast<int>(failure.problem));
    if (!failure.strDetail.empty()) s += " " + failure.strDetail;
    return s;
}

// A file named as SVG: Refused lets the other readers try it when it holds no XML
// text, or when no SVG renderer is installed.
Attempt TrySvg(CCorvexaDoc& doc, const std::string& strPath, Prompts& prompts, std::vector<uint32_t>& aColors) {
    if (GetSvgRenderer() == nullptr) return Attempt::Refused;
    PenListHandle list;
    SvgFailure failure;
    switch (ReadSvgFile(strPath, list.Address(), aColors, failure)) {
        case SvgReadResult::Read: break;
        case SvgReadResult::NotXml: return Attempt::Refused;
        case SvgReadResult::Empty:
            prompts.ShowMessage("empty file!");
            return Attempt::Failed;
        case SvgReadResult::Failed:
            prompts.ShowMessage(SvgFailureMessage(failure));
            return Attempt::Failed;
    }
    PrunePens(list.Address());
    if (!list) {
        prompts.ShowMessage("empty file!");
        return Attempt::Failed;
    }
    // The reader's points are finite and its boxes those of the points: measuring the
    // segments again would find the same.
    if (!BoxIsUsable(list.Get())) {
        prompts.ShowMessage(IText(kMessageSegment, kMsgDamaged));
        return Attempt::Failed;
    }
    AdoptPlotDrawing(doc, list, static_cast<int>(kSvgUnitsPerInch));
    return Attempt::Accepted;
}

// The pen colour table takes the drawing's own colours (aColors[n - 1] for pen n).
void ApplyDrawingColors(CCorvexaDoc& doc, const std::vector<uint32_t>& aColors) {
    const PenNode* pPen = doc.m_pPenList;
    if (pPen == nullptr) return;
    size_t i = 0;
    do {
        if (doc.m_arrPenColors.size() <= i) {
            PenColor pc;
            pc.nPen = pPen->nPen;
            pc.nOrder = static_cast<uint32_t>(i + 1);
            pc.strName = IText(kPenColorSegment, kPenUnnamed);
            doc.m_arrPenColors.push_back(std::move(pc));
        }
        PenColor& pc = doc.m_arrPenColors[i++];
        if (pc.nPen >= 1 && pc.nPen <= aColors.size()) pc.crColor = aColors[pc.nPen - 1];
        pPen = pPen->pNext;
    } while (pPen != doc.m_pPenList);
}

// A DXF drawing's pens take the colours of their colour numbers where the store has
// none for them (a stored colour of 0, the store's default, counts as none).
void ApplyDxfColors(CCorvexaDoc& doc) {
    for (PenColor& pc : doc.m_arrPenColors) {
        const int nColor = DxfColorNumberOfPen(static_cast<int>(pc.nPen));
        if (pc.crColor == 0 && nColor > 0) pc.crColor = DxfColorNumberRgb(nColor);
    }
}

// A DSB (bDsb) or DST stitch file. One that the reader takes but that holds no stitch
// (a DST file that is only its header) says so, as an empty DXF drawing does.
Attempt TryStitch(CCorvexaDoc& doc, const std::string& strPath, bool bDsb, Prompts& prompts) {
    CStitchReader reader;
    reader.SetOffsetX(0);
    reader.SetOffsetY(0);
    PenListHandle list;
    const int nRead = bDsb ? reader.ReadDsb(strPath, list.Address()) : reader.ReadDst(strPath, list.Address());
    if (nRead == 0) return Attempt::Refused;
    PrunePens(list.Address());
    if (!list) {
        prompts.ShowMessage(IText(kWindowSegment, kTextEmptyFile));
        return Attempt::Accepted;
    }
    // The boxes the reader built hold the jumps too: the drawing is measured and
    // moved by them, not by its stitches alone.
    if (!DrawingIsUsable(list.Get(), true)) return Attempt::Failed;
    PrunePens(list.Address());
    reader.NormalizeStitch(list.Get(), &doc.m_dWidth, &doc.m_dHeight);
    doc.m_dUnitsPerInch = bDsb ? 254.0 : 1016.0;
    FreePenList(&doc.m_pPenList);
    doc.m_pPenList = list.Release();
    doc.m_nDocKind = DocKind::Vector;
    return Attempt::Accepted;
}

// The DXF options stored in the settings record.
void StoredDxfOptions(bool& bAnnotations, bool& bText) {
    InterfaceMsgRecord rec;
    ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
    bAnnotations = rec.Get(InterfaceWord::DxfAnnotations) != 0;
    bText = rec.Get(InterfaceWord::DxfText) != 0;
}

// The reduction divisor of a drawing whose box (paths' boxes) is minX..maxX ×
// minY..maxY: 0 when it is not reduced.
int32_t ReductionDivisor(double minX, double minY, double maxX, double maxY) {
    const double a = (maxX - minX) * (maxY - minY);
    if (!(a >= kReduceArea) || !(a * kReduceSlope + 2.0 < INT_MAX)) return 0;
    return static_cast<int32_t>(a * kReduceSlope + 2.0);
}

// A DXF drawing, in millimetres, is scaled by 40 to 1016 units per inch and, when
// large, reduced as ReduceLargeDrawing would then reduce it, in one walk over the
// segments: the box is measured from the paths' boxes times 40 exactly as
// GetPenListBounds would measure them after the scaling, and each value is
// multiplied by 40 and then by 1 / divisor, as the two steps one after the other do.
void ScaleDxfDrawing(CCorvexaDoc& doc) {
    constexpr double kFactor = 40.0;
    std::vector<PathNode*> aPaths;
    ForEachPath(doc.m_pPenList, [&aPaths](PenNode*, PathNode* p) { aPaths.push_back(p); });
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    const PenNode* pHead = doc.m_pPenList;
    if (pHead != nullptr && pHead->pFirstPath != nullptr && pHead->pFirstPath->pFirstSeg != nullptr) {
        minX = pHead->pFirstPath->pFirstSeg->x1 * kFactor;
        minY = pHead->pFirstPath->pFirstSeg->y1 * kFactor;
        maxX = -20.0, maxY = -20.0;
        for (const PathNode* p : aPaths) {
            minX = std::min(minX, p->dMinX * kFactor);  // the earlier value on a tie, as GetPenListBounds
            minY = std::min(minY, p->dMinY * kFactor);
            maxX = std::max(maxX, p->dMaxX * kFactor);
            maxY = std::max(maxY, p->dMaxY * kFactor);
        }
    }
    doc.m_dWidth = maxX - minX;
    doc.m_dHeight = maxY - minY;
    const int32_t nDiv = ReductionDivisor(minX, minY, maxX, maxY);
    if (nDiv == 0) {
        ScalePaths(aPaths, kFactor, 1.0);
        return;
    }
    doc.m_nScaleDiv = nDiv;
    const double f = 1.0 / nDiv;
    ScalePaths(aPaths, kFactor, f);
    doc.m_dUnitsPerInch *= f;
}

// A file named as DXF: Refused lets the other readers try it.
Attempt TryDxf(CCorvexaDoc& doc, const std::string& strPath, Prompts& prompts) {
    CDxfReader reader;
    if (!reader.OpenDxf(strPath)) return Attempt::Refused;
    bool bAnnotations = false, bText = false;
    StoredDxfOptions(bAnnotations, bText);
    if (!prompts.AskDxfOptions(bAnnotations, bText)) {  // cancelled: nothing opens, nothing to say
        reader.CloseDxf();
        return Attempt::Failed;
    }
    PenListHandle list;
    // The conversion checks the coordinates as it moves them and leaves each path with
    // a segment and the box of its segments: what the segment walk of DrawingIsUsable
    // would check and measure again.
    const bool bFinite = reader.ConvertDxf(list.Address(), bAnnotations, bText);
    reader.CloseDxf();
    PrunePens(list.Address());
    if (!list) {
        prompts.ShowMessage(IText(kWindowSegment, kTextEmptyFile));
        return Attempt::Accepted;
    }
    if (!bFinite || !BoxIsUsable(list.Get())) {
        prompts.ShowMessage(IText(kMessageSegment, kMsgDamaged));
        return Attempt::Failed;
    }
    OrderPenList(list.Get());
    JoinPaths(list.Get(), 0.01);
    FreePenList(&doc.m_pPenList);
    doc.m_pPenList = list.Release();
    doc.m_dUnitsPerInch = 1016.0;
    ScaleDxfDrawing(doc);
    doc.m_nDocKind = DocKind::Vector;
    return Attempt::Accepted;
}

// The last step of every open. A vector drawing is measured by its paths' boxes:
// those of the segments (measured by DrawingIsUsable, then moved, joined and scaled
// with them), or for stitch files those the reader built; bReduce is false for a
// drawing reduced already (DXF, with its scaling).
bool Finish(CCorvexaDoc& doc, Prompts& prompts, bool bReduce = true) {
    if (doc.m_nDocKind == DocKind::Vector) {
        if (bReduce) ReduceLargeDrawing(doc, true);
        const std::string note = doc.ReadParamsAndColorsFromStore();
        if (!note.empty()) prompts.ShowNote(note);
    }
    return doc.m_nDocKind != DocKind::None;
}

// A vector project: the parameter table and the pen colours, names and orders of its
// trailer become the document's (the store is neither read for them nor changed); a
// trailer that does not add up is named and the drawing keeps the stored parameters.
void ApplyProjectTrailer(CCorvexaDoc& doc, const std::string& strPath, Prompts& prompts) {
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes)) return;
    auto pTrailer = std::make_unique<VectorProjectTrailer>();
    switch (ReadVectorProjectTrailer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), *pTrailer)) {
        case TrailerRead::None: return;
        case TrailerRead::Damaged: prompts.ShowMessage(IText(kPresetSegment, kTextTrailerIgnored)); return;
        case TrailerRead::Read: break;
    }
    std::memcpy(doc.m_pParams.get(), pTrailer->aParams, kParamBlockBytes);
    // The extra fields come with the records: none set without a block.
    for (RecordExtras& e : doc.m_arrExtras) e = RecordExtras();
    if (!pTrailer->strExtension.empty())
        ReadRecordExtrasJson(pTrailer->strExtension, kProjectExtrasFormat, doc.m_arrExtras.data(), doc.m_arrExtras.size(),
                             doc.m_arrNotes);
    for (PenColor& pc : doc.m_arrPenColors) {
        const auto saved = std::find_if(pTrailer->arrColors.begin(), pTrailer->arrColors.end(),
                                        [&pc](const PenColor& t) { return t.nPen == pc.nPen; });
        if (saved == pTrailer->arrColors.end()) continue;
        pc.crColor = saved->crColor;
        pc.nOrder = saved->nOrder;
        pc.strName = saved->strName;
    }
    doc.m_bParamsFromStore = false;
    doc.MarkStoreSeen(doc.m_arrPenColors);
}

}  // namespace

bool IsProjectFileName(const std::string& strPath) {
    if (strPath.size() < 6) return false;
    std::string strEnd = strPath.substr(strPath.size() - 6);
    for (char& c : strEnd) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strEnd == ".carve";
}

bool IsDxfFileName(const std::string& strPath) {
    if (strPath.size() < 4) return false;
    std::string strEnd = strPath.substr(strPath.size() - 4);
    for (char& c : strEnd) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strEnd == ".dxf";
}

bool DrawingIsUsable(PenNode* pHead, bool bKeepBoxes) { return MeasureDrawing(pHead, bKeepBoxes) && BoxIsUsable(pHead); }

void ReduceLargeDrawing(CCorvexaDoc& doc, bool bKeepBoxes) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    GetPenListBounds(doc.m_pPenList, &minX, &minY, &maxX, &maxY, bKeepBoxes);
    const int32_t nDiv = ReductionDivisor(minX, minY, maxX, maxY);
    if (nDiv == 0) return;
    doc.m_nScaleDiv = nDiv;
    const double f = 1.0 / doc.m_nScaleDiv;
    ScaleDrawing(doc.m_pPenList, f);
    doc.m_dUnitsPerInch *= f;
}

namespace {

bool OpenDocumentSteps(CCorvexaDoc& doc, const std::string& strPath, Prompts& prompts);

}  // namespace

bool OpenDocumentFile(CCorvexaDoc& doc, const std::string& strPath, Prompts& prompts) {
    const bool bOpened = OpenDocumentSteps(doc, strPath, prompts);
    // The colours a drawing gives its pens (SVG, DXF) are its own, not edits to write back.
    if (bOpened && doc.m_nDocKind == DocKind::Vector) doc.MarkColorsOpened(doc.m_arrPenColors);
    return bOpened;
}

namespace {

bool OpenDocumentSteps(CCorvexaDoc& doc, const std::string& strPath, Prompts& prompts) {
    doc.ReadAnchorFromStore();
    if (IsDxfFileName(strPath)) {
        switch (TryDxf(doc, strPath, prompts)) {
            case Attempt::Refused: break;
            case Attempt::Accepted: {
                const bool bOpened = Finish(doc, prompts, false);  // reduced with the scaling
                ApplyDxfColors(doc);
                return bOpened;
            }
            case Attempt::Failed: return false;
        }
    }
    {
        FileHandle f;
        if (!f.Open(strPath, O_RDONLY)) {
            prompts.ShowMessage(IText(kMessageSegment, kMsgFileMissing));
            return false;
        }
    }
    if (IsSvgFileName(strPath)) {
        std::vector<uint32_t> aColors;
        switch (TrySvg(doc, strPath, prompts, aColors)) {
            case Attempt::Refused: break;
            case Attempt::Accepted: {
                const bool bOpened = Finish(doc, prompts);
                ApplyDrawingColors(doc, aColors);
                return bOpened;
            }
            case Attempt::Failed: return false;
        }
    }
    switch (TryOpenBitmap(doc, strPath, prompts)) {
        case BitmapOpenResult::NotBitmap: break;
        case BitmapOpenResult::Opened: return Finish(doc, prompts);
        case BitmapOpenResult::Failed: return false;
    }
    for (int nTry = 0; nTry < 3; ++nTry) {
        const Attempt a = nTry == 0 ? TryPlot(doc, strPath, prompts) : TryStitch(doc, strPath, nTry == 1, prompts);
        if (a == Attempt::Accepted) {
            const bool bOpened = Finish(doc, prompts);
            if (bOpened && nTry == 0) ApplyProjectTrailer(doc, strPath, prompts);
            return bOpened;
        }
        if (a == Attempt::Failed) break;
    }
    prompts.ShowMessage(IText(kMessageSegment, kMsgDamaged));
    return false;
}

}  // namespace
