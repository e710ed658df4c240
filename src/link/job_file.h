// Job files: the G-code a job writes instead of streaming it, and the same text
// handed back to be streamed later.
#pragma once

#include <cstddef>
#include <string>

#include "link/program.h"

namespace dravikon {

// Checks a job file's text before it is streamed: printable G-code lines that fit
// the controller's buffer, without characters the controller takes as immediate
// commands. Carriage returns are dropped. False with one sentence in strError.
bool PrepareJobFileText(const char* pBytes, size_t nSize, std::string& strText, std::string& strError);

// Writes a program into a job file (through a temporary file renamed over it); a
// program beyond 4 GiB is refused. False with one sentence in strError.
bool WriteJobFile(const Program& program, const std::string& strPath, std::string& strError);

}  // namespace dravikon
