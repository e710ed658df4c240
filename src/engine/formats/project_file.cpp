#include "engine/formats/project_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <string_view>

#include "engine/text/interface_text.h"
#include "engine/util/little_endian.h"

namespace {

constexpr int32_t kHighestGroup = 255;

void AppendBytes(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }

void AppendU32(std::string& out, uint32_t v) {
    uint8_t b[4];
    PutU32(b, v);
    AppendBytes(out, b, 4);
}

// A value-class record: class word 0, padding, then the coordinates.
void AppendRecord(std::string& out, std::initializer_list<double> values) {
    uint8_t b[8] = {};
    AppendBytes(out, b, 8);
    for (double v : values) {
        PutF64(b, v);
        AppendBytes(out, b, 8);
    }
}

bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

bool ReadBitmapProjectBlocks(const uint8_t* p, size_t nBytes, BitmapProjectBlocks& out) {
    if (p == nullptr || nBytes < kBitmapProjectBlockBytes) return false;
    BitmapProjectBlocks blocks;
    std::memcpy(blocks.aParams, p, kProjectParamBytes);

    const uint8_t* pPairs = p + kProjectParamBytes;
    for (size_t i = 0; i < kProjectListEntries; ++i) {
        const int32_t nBlock = GetI32(pPairs + 8 * i);
        const int32_t nGroup = GetI32(pPairs + 8 * i + 4);
        if (nBlock <= 0 || nGroup < 0 || nGroup > kHighestGroup) break;
        blocks.arrPairs.push_back(BlockGroupPair{nBlock, nGroup});
    }

    const uint8_t* pRects = pPairs + kProjectPairBytes;
    for (size_t i = 0; i < kProjectListEntries; ++i) {
        const uint8_t* r = pRects + 40 * i + 8;
        const CDRect rect(GetF64(r), GetF64(r + 8), GetF64(r + 16), GetF64(r + 24));
        if (rect == CDRect() || !Finite({rect.x1, rect.y1, rect.x2, rect.y2})) break;
        blocks.arrRects.push_back(rect);
    }

    const uint8_t* pVertices = pRects + kProjectRectBytes + kProjectCountBytes;
    const size_t nVertexBytes = nBytes - kBitmapProjectBlockBytes;
    const size_t nPoints = nVertexBytes / kProjectPointBytes;
    blocks.arrPoints.reserve(nPoints);
    for (size_t i = 0; i < nPoints; ++i) {
        const uint8_t* v = pVertices + kProjectPointBytes * i + 8;
        const CDPoint pt(GetF64(v), GetF64(v + 8));
        if (!Finite({pt.x, pt.y})) break;
        blocks.arrPoints.push_back(pt);
    }

    const uint8_t* pCounts = pRects + kProjectRectBytes;
    size_t nUsed = 0;
    for (size_t i = 0; i < kProjectListEntries; ++i) {
        const int32_t n = GetI32(pCounts + 4 * i);
        if (n <= 0 || static_cast<size_t>(n) > blocks.arrPoints.size() - nUsed) break;
        nUsed += static_cast<size_t>(n);
        blocks.arrCounts.push_back(n);
    }

    const size_t nBlocks = blocks.arrRects.size() + blocks.arrCounts.size();
    const auto bad = std::find_if(blocks.arrPairs.begin(), blocks.arrPairs.end(),
                                  [nBlocks](const BlockGroupPair& bp) { return static_cast<size_t>(bp.nBlock) > nBlocks; });
    blocks.arrPairs.erase(bad, blocks.arrPairs.end());

    out = std::move(blocks);
    return true;
}

void ReadShortBitmapProjectBlocks(const uint8_t* p, size_t nBytes, BitmapProjectBlocks& out, size_t& nParamRecords) {
    nBytes = std::min(nBytes, kBitmapProjectBlockBytes - 1);
    // Read as a whole area whose missing part is zero (which ends every list), then
    // without the entries the cut went through.
    std::vector<uint8_t> padded(kBitmapProjectBlockBytes, 0);
    if (p != nullptr) std::memcpy(padded.data(), p, nBytes);
    BitmapProjectBlocks blocks;
    ReadBitmapProjectBlocks(padded.data(), padded.size(), blocks);
    auto whole = [nBytes](size_t nStart, size_t nEntry) {
        return nBytes <= nStart ? size_t{0} : std::min((nBytes - nStart) / nEntry, kProjectListEntries);
    };
    nParamRecords = std::min(nBytes / sizeof(ParamRecord), kProjectGroupRecords);
    std::copy(blocks.aParams, blocks.aParams + nParamRecords, out.aParams);
    blocks.arrPairs.resize(std::min(blocks.arrPairs.size(), whole(kProjectParamBytes, 8)));
    blocks.arrRects.resize(std::min(blocks.arrRects.size(), whole(kProjectParamBytes + kProjectPairBytes, 40)));
    blocks.arrCounts.clear();  // no vertices are present: no polygon is whole
    blocks.arrPoints.clear();
    const size_t nBlocks = blocks.arrRects.size();
    const auto bad = std::find_if(blocks.arrPairs.begin(), blocks.arrPairs.end(),
                                  [nBlocks](const BlockGroupPair& bp) { return static_cast<size_t>(bp.nBlock) > nBlocks; });
    blocks.arrPairs.erase(bad, blocks.arrPairs.end());
    out.arrPairs = std::move(blocks.arrPairs);
    out.arrRects = std::move(blocks.arrRects);
    out.arrCounts.clear();
    out.arrPoints.clear();
}

void AppendBitmapProjectBlocks(std::string& out, const ParamRecord* pParams, const std::vector<BlockGroupPair>& pairs,
                               const std::vector<CDRect>& rects, const std::vector<int32_t>& counts,
                               const std::vector<CDPoint>& points) {
    out.reserve(out.size() + kBitmapProjectBlockBytes + kProjectPointBytes * points.size());
    AppendBytes(out, pParams, kProjectParamBytes);

    uint8_t b[8];
    for (size_t i = 0; i < kProjectListEntries; ++i) {
        const BlockGroupPair bp = i < pairs.size() ? pairs[i] : BlockGroupPair{};
        PutI32(b, bp.nBlock);
        PutI32(b + 4, bp.nGroup);
        AppendBytes(out, b, 8);
    }
    for (size_t i = 0; i < kProjectListEntries; ++i) {
        const CDRect r = i < rects.size() ? rects[i] : CDRect();
        AppendRecord(out, {r.x1, r.y1, r.x2, r.y2});
    }
    for (size_t i = 0; i < kProjectListEntries; ++i) {
        PutI32(b, i < counts.size() ? counts[i] : 0);
        AppendBytes(out, b, 4);
    }
    for (const CDPoint& pt : points) AppendRecord(out, {pt.x, pt.y});
}

void AppendVectorProjectTrailer(std::string& out, uint32_t nPlotBytes, double dUnitsPerInch,
                                const ParamRecord* pParams, const std::vector<PenColor>& penColors,
                                std::string_view extrasJson) {
    uint8_t units[8];
    PutF64(units, dUnitsPerInch);
    AppendBytes(out, units, 4);
    AppendBytes(out, pParams, kParamBlockBytes);
    for (const PenColor& pc : penColors) {
        AppendU32(out, pc.crColor);
        AppendU32(out, pc.nPen);
        AppendU32(out, pc.nOrder);
        char name[kPenNameBytes] = {};
        std::memcpy(name, pc.strName.data(), std::min(pc.strName.size(), kPenNameBytes));
        AppendBytes(out, name, kPenNameBytes);
    }
    if (!extrasJson.empty()) AppendProjectExtrasBlock(out, extrasJson);
    AppendU32(out, static_cast<uint32_t>(penColors.size()));
    AppendU32(out, nPlotBytes + 4);
}

void AppendProjectExtrasBlock(std::string& out, std::string_view json) {
    out.append(kProjectExtrasTag, 4);
    AppendU32(out, static_cast<uint32_t>(json.size()));
    out.append(json);
    AppendU32(out, static_cast<uint32_t>(json.size()));
    out.append(kProjectExtrasTag, 4);
}

void AppendProjectGreyBlock(std::string& out, std::string_view grey) {
    out.append(kProjectGreyTag, 4);
    out.append(grey);
    const uint64_t n = grey.size();
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    out.append(kProjectGreyTag, 4);
}

ExtrasBlock FindProjectGreyBlock(const uint8_t* p, size_t nEnd, size_t& nStart, size_t& nGrey) {
    if (p == nullptr || nEnd < 4 || std::memcmp(p + nEnd - 4, kProjectGreyTag, 4) != 0) return ExtrasBlock::kNone;
    if (nEnd < kProjectGreyFrameBytes) return ExtrasBlock::kDamaged;
    uint64_t n = 0;
    for (int i = 7; i >= 0; --i) n = (n << 8) | p[nEnd - 12 + static_cast<size_t>(i)];
    if (n > nEnd - kProjectGreyFrameBytes) return ExtrasBlock::kDamaged;
    const size_t nFirst = nEnd - kProjectGreyFrameBytes - static_cast<size_t>(n);
    if (std::memcmp(p + nFirst, kProjectGreyTag, 4) != 0) return ExtrasBlock::kDamaged;
    nStart = nFirst;
    nGrey = static_cast<size_t>(n);
    return ExtrasBlock::kFound;
}

ExtrasBlock FindProjectExtrasBlock(const uint8_t* p, size_t nEnd, size_t& nStart, std::string& json) {
    if (p == nullptr || nEnd < 4 || std::memcmp(p + nEnd - 4, kProjectExtrasTag, 4) != 0) return ExtrasBlock::kNone;
    if (nEnd < kProjectExtrasFrameBytes) return ExtrasBlock::kDamaged;
    const uint32_t nJson = GetU32(p + nEnd - 8);
    if (nJson > nEnd - kProjectExtrasFrameBytes) return ExtrasBlock::kDamaged;
    const size_t nFirst = nEnd - kProjectExtrasFrameBytes - nJson;
    if (std::memcmp(p + nFirst, kProjectExtrasTag, 4) != 0 || GetU32(p + nFirst + 4) != nJson)
        return ExtrasBlock::kDamaged;
    nStart = nFirst;
    json.assign(reinterpret_cast<const char*>(p + nFirst + 8), nJson);
    return ExtrasBlock::kFound;
}

ExtrasBlock FindVectorProjectExtras(const uint8_t* p, size_t nBytes, std::string& json) {
    if (p == nullptr || nBytes < 8) return ExtrasBlock::kNone;
    size_t nStart = 0;
    std::string text;
    const ExtrasBlock found = FindProjectExtrasBlock(p, nBytes - 8, nStart, text);
    if (found != ExtrasBlock::kFound) return found;
    // The pen colours end where the block starts: T + 4 + 25592 + 22 x N.
    const uint64_t nColors = GetU32(p + nBytes - 8);
    const uint64_t nParams = GetU32(p + nBytes - 4);
    if (nParams + kParamBlockBytes + kPenColorRecordBytes * nColors != nStart) return ExtrasBlock::kDamaged;
    json = std::move(text);
    return ExtrasBlock::kFound;
}

namespace {

constexpr char kPlotEnd[] = "SP0;";
constexpr size_t kPlotEndBytes = 4;

// The position just behind the first "SP0;", or 0 when there is none.
size_t PlotTextEnd(const uint8_t* p, size_t nBytes) {
    const std::string_view text(reinterpret_cast<const char*>(p), nBytes);
    const size_t nAt = text.find(kPlotEnd);
    return nAt == std::string_view::npos ? 0 : nAt + kPlotEndBytes;
}

// Plot text goes on after "SP0;" in files of other programs ("SP0;PU0,0;IN;"): only
// bytes that are not text (a trailer always holds some) make a trailer.
bool OnlyText(const uint8_t* p, size_t nBytes) {
    return std::all_of(p, p + nBytes, [](uint8_t c) { return c == '\t' || c == '\r' || c == '\n' || c == 0x1A || (c >= 0x20 && c != 0x7F); });
}

// A name of at most 10 bytes as the writer cut it: a multi-byte UTF-8 sequence cut
// short at its end is dropped; bytes that are not UTF-8 are read as the store reads names.
std::string NameFromProject(const uint8_t* p) {
    const char* name = reinterpret_cast<const char*>(p);
    std::string s(name, strnlen(name, kPenNameBytes));
    for (size_t nCut = 0; nCut < 4 && !s.empty(); ++nCut) {
        if (IsValidUtf8(s)) return s;
        s.pop_back();
    }
    return TextFromFileBytes(std::string_view(name, strnlen(name, kPenNameBytes)));
}

}  // namespace

TrailerRead ReadVectorProjectTrailer(const uint8_t* p, size_t nBytes, VectorProjectTrailer& out) {
    if (p == nullptr) return TrailerRead::None;
    const size_t nEnd = PlotTextEnd(p, nBytes);
    if (nEnd == 0 || OnlyText(p + nEnd, nBytes - nEnd)) return TrailerRead::None;

    const uint64_t nTable = GetU32(p + nBytes - 4);  // T + 4
    const uint64_t nColors = GetU32(p + nBytes - 8);  // N
    if (nTable < 4 + kPlotEndBytes || nTable > nBytes) return TrailerRead::Damaged;
    if (std::memcmp(p + nTable - 4 - kPlotEndBytes, kPlotEnd, kPlotEndBytes) != 0) return TrailerRead::Damaged;
    const uint64_t nColorsAt = nTable + kParamBlockBytes;
    const uint64_t nColorsEnd = nColorsAt + nColors * kPenColorRecordBytes;
    if (nColorsEnd + 8 > nBytes) return TrailerRead::Damaged;

    std::string strExtension;
    const uint64_t nGap = nBytes - 8 - nColorsEnd;
    if (nGap != 0) {
        const uint8_t* e = p + nColorsEnd;
        if (nGap < kProjectExtrasFrameBytes || std::memcmp(e, kProjectExtrasTag, 4) != 0 ||
            std::memcmp(e + nGap - 4, kProjectExtrasTag, 4) != 0)
            return TrailerRead::Damaged;
        const uint64_t nJson = GetU32(e + 4);
        if (nJson + kProjectExtrasFrameBytes != nGap || GetU32(e + nGap - 8) != nJson) return TrailerRead::Damaged;
        strExtension.assign(reinterpret_cast<const char*>(e + 8), static_cast<size_t>(nJson));
    }

    std::memcpy(out.aParams, p + nTable, kParamBlockBytes);
    out.arrColors.clear();
    out.arrColors.reserve(static_cast<size_t>(nColors));
    for (uint64_t i = 0; i < nColors; ++i) {
        const uint8_t* r = p + nColorsAt + i * kPenColorRecordBytes;
        PenColor pc;
        pc.crColor = GetU32(r);
        pc.nPen = GetU32(r + 4);
        pc.nOrder = GetU32(r + 8);
        pc.strName = NameFromProject(r + 12);
        out.arrColors.push_back(std::move(pc));
    }
    out.strExtension = std::move(strExtension);
    return TrailerRead::Read;
}
