#include "engine/document/save_document.h"

#include <new>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/formats/bmp_file.h"
#include "engine/formats/plt_writer.h"
#include "engine/formats/project_file.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"

namespace {

const std::vector<PenColor> kNoColors;
const std::vector<BlockGroupPair> kNoPairs;

constexpr char kVectorFilter[] = "CARVE(*.carve)|*.carve|PLT (*.plt)|*.plt||";
constexpr char kBitmapFilter[] = "CARVE(*.carve)|*.carve||";
constexpr char kCannotCreate[] = "无法创建该文件!";
constexpr char kNoMemory[] = "内存分配失败";

// Units per inch as the whole number the plot writer takes.
int WholeUnits(double dUnitsPerInch) { return static_cast<int>(dUnitsPerInch); }

bool SaveBitmapProject(const CCorvexaDoc& doc, const SaveSource& src, const std::string& strPath, Prompts& prompts) {
    if (!doc.m_pBmpInfo || !doc.m_pBits) return false;
    const BmpInfo& info = *doc.m_pBmpInfo;
    std::string head, blocks;
    try {
        if (!AppendBmpHeaders(head, info, doc.m_pPalette.get())) return false;
        AppendBitmapProjectBlocks(blocks, doc.m_pParams.get(), src.pPairs != nullptr ? *src.pPairs : kNoPairs,
                                  doc.m_arrGroupRects, doc.m_arrGroupPointCounts, doc.m_arrGroupPoints);
    } catch (const std::bad_alloc&) {
        prompts.ShowMessage(kNoMemory);
        return false;
    }
    const std::string_view pixels(reinterpret_cast<const char*>(doc.m_pBits.get()), info.nDataSize);
    if (info.nDataSize > doc.BitsSize()) return false;
    if (!WriteFileAtomically(strPath, {head, pixels, blocks})) {
        prompts.ShowMessage(kCannotCreate);
        return false;
    }
    return true;
}

bool SaveVectorProject(const CCorvexaDoc& doc, const SaveSource& src, const std::string& strPath, Prompts& prompts) {
    const int nUnits = WholeUnits(doc.m_dUnitsPerInch);
    std::string bytes;
    try {
        bytes = BuildPltText(src.pPenList, nUnits, nUnits);
        AppendVectorProjectTrailer(bytes, static_cast<uint32_t>(bytes.size()), doc.m_dUnitsPerInch,
                                   doc.m_pParams.get(), src.pPenColors != nullptr ? *src.pPenColors : kNoColors);
    } catch (const std::bad_alloc&) {
        prompts.ShowMessage(kNoMemory);
        return false;
    }
    if (!WriteFileAtomically(strPath, bytes)) {
        prompts.ShowMessage(IText(3, 8));
        return false;
    }
    return true;
}

bool ExportPlot(const CCorvexaDoc& doc, const SaveSource& src, const std::string& strPath, Prompts& prompts) {
    InterfaceMsgRecord rec = InterfaceMsgRecord::Defaults();
    ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
    const int nTarget = prompts.AskPrecision(rec.PltPrecision());
    if (nTarget <= 0) return false;
    return WritePlt(src.pPenList, strPath, WholeUnits(doc.m_dUnitsPerInch), nTarget, prompts);
}

}  // namespace

SaveSource DocumentSaveSource(const CCorvexaDoc& doc) {
    SaveSource src;
    src.pPenList = doc.m_pPenList;
    src.pPenColors = &doc.m_arrPenColors;
    src.pPairs = &doc.m_arrGroupPairs;
    return src;
}

bool CanSave(const CCorvexaDoc& doc) { return doc.m_nDocKind != kDocNone; }

std::string SaveFilter(const CCorvexaDoc& doc) {
    switch (doc.m_nDocKind) {
        case kDocVector: return kVectorFilter;
        case kDocBitmap: return kBitmapFilter;
        default: return std::string();
    }
}

bool SaveDocumentTo(const CCorvexaDoc& doc, const SaveSource& src, const std::string& strPath, SaveType type,
                    Prompts& prompts) {
    switch (doc.m_nDocKind) {
        case kDocBitmap:
            return type == SaveType::Project && SaveBitmapProject(doc, src, strPath, prompts);
        case kDocVector:
            return type == SaveType::Plot ? ExportPlot(doc, src, strPath, prompts)
                                          : SaveVectorProject(doc, src, strPath, prompts);
        default:
            return false;
    }
}

bool OnFileSave(const CCorvexaDoc& doc, const SaveSource& src, Prompts& prompts) {
    std::string strPath;
    int nFilter = 0;
    if (!prompts.AskSavePath(SaveFilter(doc), strPath, nFilter) || strPath.empty()) return false;
    if (!CanSave(doc)) return false;
    const SaveType type = doc.m_nDocKind == kDocVector && nFilter == 1 ? SaveType::Plot : SaveType::Project;
    return SaveDocumentTo(doc, src, strPath, type, prompts);
}
