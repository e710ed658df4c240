#include "engine/document/save_document.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <sys/stat.h>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/formats/bmp_file.h"
#include "engine/formats/plt_writer.h"
#include "engine/formats/project_file.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/added_texts.h"
#include "engine/text/file_reason.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_window.h"
#include "engine/util/file_io.h"

namespace {

const std::vector<PenColor> kNoColors;
const std::vector<BlockGroupPair> kNoPairs;

constexpr char kVectorFilter[] = "CARVE(*.carve)|*.carve|PLT (*.plt)|*.plt||";
constexpr char kBitmapFilter[] = "CARVE(*.carve)|*.carve||";

// The file's name for a message: what follows the last '/'.
std::string FileNameOf(const std::string& strPath) {
    const size_t n = strPath.find_last_of('/');
    return n == std::string::npos ? strPath : strPath.substr(n + 1);
}

bool IsDirectory(const std::string& strPath) {
    struct stat st;
    return ::stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The message of a write that failed, with the file's name and the system's reason.
void ShowWriteFailure(Prompts& prompts, const std::string& strText, const std::string& strPath, int nErrno) {
    prompts.ShowFileMessage(strText, FileNameOf(strPath), FileErrorReason(nErrno));
}

// The JSON of the project's extension block for the first nRecords records; "" when
// none of them has an extra field set (the project then has no block).
std::string ProjectExtrasJson(const CCorvexaDoc& doc, size_t nRecords) {
    const size_t n = std::min(nRecords, doc.m_arrExtras.size());
    if (!AnyExtrasSet(doc.m_arrExtras.data(), n)) return std::string();
    return RecordExtrasJson(doc.m_arrExtras.data(), n, kProjectExtrasFormat);
}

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
        const std::string extras = ProjectExtrasJson(doc, kProjectGroupRecords);
        if (!extras.empty()) {
            AppendProjectExtrasBlock(blocks, extras);
            // The grey levels the photo settings engrave from go with them.
            if (doc.m_pGrey)
                AppendProjectGreyBlock(blocks, std::string_view(reinterpret_cast<const char*>(doc.m_pGrey.get()), doc.BitsSize()));
        }
    } catch (const std::bad_alloc&) {
        prompts.ShowMessage(IText(kWindowSegment, kTextNoMemory));
        return false;
    }
    const std::string_view pixels(reinterpret_cast<const char*>(doc.m_pBits.get()), info.nDataSize);
    if (info.nDataSize > doc.BitsSize()) return false;
    errno = 0;
    if (!WriteFileAtomically(strPath, {head, pixels, blocks})) {
        ShowWriteFailure(prompts, IText(kWindowSegment, kTextCannotCreate), strPath, errno);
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
                                   doc.m_pParams.get(), src.pPenColors != nullptr ? *src.pPenColors : kNoColors,
                                   ProjectExtrasJson(doc, kParamRecordCount));
    } catch (const std::bad_alloc&) {
        prompts.ShowMessage(IText(kWindowSegment, kTextNoMemory));
        return false;
    }
    errno = 0;
    if (!WriteFileAtomically(strPath, bytes)) {
        ShowWriteFailure(prompts, IText(kMessageSegment, kMsgCannotSave), strPath, errno);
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

bool CanSave(const CCorvexaDoc& doc) { return doc.m_nDocKind != DocKind::None; }

std::string SaveFilter(const CCorvexaDoc& doc) {
    switch (doc.m_nDocKind) {
        case DocKind::Vector: return kVectorFilter;
        case DocKind::Bitmap: return kBitmapFilter;
        default: return std::string();
    }
}

bool SaveDocumentTo(const CCorvexaDoc& doc, const SaveSource& src, const std::string& strPath, SaveType type,
                    Prompts& prompts) {
    switch (doc.m_nDocKind) {
        case DocKind::Bitmap:
            return type == SaveType::Project && SaveBitmapProject(doc, src, strPath, prompts);
        case DocKind::Vector:
            return type == SaveType::Plot ? ExportPlot(doc, src, strPath, prompts)
                                          : SaveVectorProject(doc, src, strPath, prompts);
        default:
            return false;
    }
}

std::string SuggestedSavePath(const CCorvexaDoc& doc) {
    if (doc.m_strPathName.empty() || !CanSave(doc)) return std::string();
    const std::string& p = doc.m_strPathName;
    const size_t nSlash = p.find_last_of('/');
    const size_t nDot = p.find_last_of('.');
    const bool bHasExt = nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash + 1);
    return WithSaveExtension(bHasExt ? p.substr(0, nDot) : p, SaveType::Project);
}

std::string WithSaveExtension(const std::string& strPath, SaveType type) {
    const std::string strName = FileNameOf(strPath);
    if (strName.empty() || strName.find('.') != std::string::npos) return strPath;
    return strPath + (type == SaveType::Plot ? ".plt" : ".carve");
}

bool OnFileSave(const CCorvexaDoc& doc, const SaveSource& src, Prompts& prompts, std::string* pSavedPath) {
    std::string strPath = SuggestedSavePath(doc);
    int nFilter = 0;
    if (!prompts.AskSavePath(SaveFilter(doc), strPath, nFilter) || strPath.empty()) return false;
    if (!CanSave(doc)) return false;
    const SaveType type = doc.m_nDocKind == DocKind::Vector && nFilter == 1 ? SaveType::Plot : SaveType::Project;
    strPath = WithSaveExtension(strPath, type);
    if (IsDirectory(strPath)) {
        // A folder is never replaced by a file.
        ShowWriteFailure(prompts, IText(kMessageSegment, kMsgCannotSave), strPath, EISDIR);
        return false;
    }
    if (!SaveDocumentTo(doc, src, strPath, type, prompts)) return false;
    if (pSavedPath != nullptr) *pSavedPath = strPath;
    return true;
}
