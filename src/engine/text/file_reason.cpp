#include "engine/text/file_reason.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_window.h"

std::string FileErrorReason(int nErrno) {
    int nText;
    switch (nErrno) {
        case ENOENT: nText = kTextReasonNoFolder; break;  // a write: the folder is missing
        case EACCES:
        case EPERM: nText = kTextReasonPermission; break;
        case EISDIR: nText = kTextReasonFolder; break;
        case ENOSPC:
        case EDQUOT: nText = kTextReasonDiskFull; break;
        case EROFS: nText = kTextReasonReadOnly; break;
        case ENAMETOOLONG: nText = kTextReasonNameTooLong; break;
        case EINVAL:
        case EILSEQ: nText = kTextReasonBadName; break;
        case ENOTDIR: nText = kTextReasonNoFolder; break;
        default: return std::string();
    }
    return IText(kWindowSegment, nText);
}

std::string OpenFailureReason(const std::string& strPath) {
    struct stat st;
    if (::stat(strPath.c_str(), &st) != 0)
        return IText(kWindowSegment, errno == EACCES ? kTextReasonPermission : kTextReasonMissing);
    if (S_ISDIR(st.st_mode)) return IText(kWindowSegment, kTextReasonFolder);
    if (::access(strPath.c_str(), R_OK) != 0) return IText(kWindowSegment, kTextReasonPermission);
    if (S_ISREG(st.st_mode) && st.st_size == 0) return IText(kWindowSegment, kTextReasonEmpty);
    return std::string();
}
