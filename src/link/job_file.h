// Job files: the G-code a job writes instead of streaming it, and the same text
// handed back to be streamed later.
#pragma once

#include <cstddef>
#include <string>

#include "link/program.h"

namespace dravikon {

// Checks a job file's text before it is streamed: printable G-code lines of at most
// 79 characters once the controller has dropped spaces and comments, without
// characters the controller takes as immediate commands. A line ends at LF, CR or
// CR LF, as on the controller; the text comes back with LF line ends. False with one
// sentence in strError.
bool PrepareJobFileText(const char* pBytes, size_t nSize, std::string& strText, std::string& strError);

// Writes a program into a job file (through a temporary file renamed over it); a
// program beyond 1 GiB (the most a job file is read back to be sent) is refused. False with one sentence in strError.
bool WriteJobFile(const Program& program, const std::string& strPath, std::string& strError);

}  // namespace dravikon
