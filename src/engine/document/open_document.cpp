#include "engine/document/open_document.h"

#include <fcntl.h>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_bitmap.h"
#include "engine/document/prompts.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"

bool OpenDocumentFile(CCorvexaDoc& doc, const std::string& strPath, Prompts& prompts) {
    doc.ReadAnchorFromStore();
    FileHandle f;
    if (!f.Open(strPath, O_RDONLY)) {
        prompts.ShowMessage(IText(3, 0));
        return false;
    }
    switch (TryOpenBitmap(doc, strPath, prompts)) {
        case BitmapOpenResult::Opened: return true;
        case BitmapOpenResult::Failed: return false;
        case BitmapOpenResult::NotBitmap: break;
    }
    // No reader has accepted the file.
    prompts.ShowMessage(IText(3, 2));
    return false;
}
