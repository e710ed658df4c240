// Job files written earlier, read back to be sent again: the image the machine link
// takes is a 320-byte header copy followed by the file's bytes.
#pragma once

#include <cstdint>
#include <string>

#include "layout/job_blocks.h"

// The largest job file that is sent (the link takes its length in 32 bits).
inline constexpr int64_t kMaxJobFileBytes = int64_t(1) << 30;

// Why a job file was not read.
enum class JobFileError {
    None,
    Gone,        // it does not exist (any more)
    Empty,       // it holds no bytes
    TooLarge,    // larger than kMaxJobFileBytes
    Unreadable,  // it exists but could not be read whole
};

// Reads the job file strPath behind a header copy whose first two words are 0 and
// whose name, path and port are those of header; image becomes that copy and the
// bytes. The program's contents are the link's to check.
JobFileError ReadJobFileImage(const std::string& strPath, const JobHeader& header, std::string& image);

// The sentence for a job-file error (in the selected language).
std::string JobFileErrorText(JobFileError nError, const std::string& strPath);
