#include "engine/output/job_file.h"

#include <cstring>

#include <fcntl.h>

#include "engine/output/output_texts.h"
#include "engine/util/file_io.h"

JobFileError ReadJobFileImage(const std::string& strPath, const JobHeader& header, std::string& image) {
    image.clear();
    const int64_t size = FileSize(strPath);
    if (size < 0) return JobFileError::Gone;
    if (size == 0) return JobFileError::Empty;
    if (size > kMaxJobFileBytes) return JobFileError::TooLarge;
    JobHeader copy;
    std::memset(&copy, 0, sizeof copy);
    std::memcpy(copy.szFileName, header.szFileName, sizeof copy.szFileName);
    std::memcpy(copy.szFilePath, header.szFilePath, sizeof copy.szFilePath);
    copy.nPort = header.nPort;
    image.assign(sizeof(JobHeader) + static_cast<size_t>(size), '\0');
    std::memcpy(image.data(), &copy, sizeof copy);
    FileHandle file;
    if (!file.Open(strPath, O_RDONLY) || file.ReadAt(0, image.data() + sizeof copy, static_cast<size_t>(size)) != size) {
        image.clear();
        return JobFileError::Unreadable;
    }
    return JobFileError::None;
}

std::string JobFileErrorText(JobFileError nError, const std::string& strPath) {
    switch (nError) {
    case JobFileError::Gone: return OutputTextFormat(kTextJobFileGone, {strPath});
    case JobFileError::Empty: return OutputTextFormat(kTextJobFileEmpty, {strPath});
    case JobFileError::TooLarge: return OutputTextFormat(kTextJobFileTooLarge, {strPath, std::to_string(kMaxJobFileBytes >> 20)});
    case JobFileError::Unreadable: return OutputTextFormat(kTextJobFileUnreadable, {strPath});
    case JobFileError::None: break;
    }
    return {};
}
