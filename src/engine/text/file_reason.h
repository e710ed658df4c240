// Why a file could not be read or written, in the interface's words.
#pragma once

#include <string>

// The reason for system error nErrno ("" when there is none worth a line).
std::string FileErrorReason(int nErrno);

// The reason a path does not open as a document, found by looking at it: missing,
// a folder, unreadable, empty; "" when the file is there and readable (its content
// is what failed, which the message itself says).
std::string OpenFailureReason(const std::string& strPath);
