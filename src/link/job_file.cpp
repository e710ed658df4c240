#include "link/job_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include <unistd.h>

#include "link/grbl_streamer.h"
#include "link/program_check.h"

namespace dravikon {
namespace {

// The largest job file the program reads back to send (engine/output/job_file.h), and
// so the largest it writes.
constexpr uint64_t kMaxJobFileBytes = uint64_t(1) << 30;

}  // namespace

bool PrepareJobFileText(const char* pBytes, size_t nSize, std::string& strText, std::string& strError) {
    strText.clear();
    strText.reserve(nSize + 1);
    uint64_t lineNo = 1;
    size_t lineStart = 0;
    // A line ends at LF, at CR, or at CR LF (one end), as the controller ends lines.
    const GrblStreamer limits;
    auto endLine = [&]() {
        const std::string_view line = std::string_view(strText).substr(lineStart);
        // The controller keeps 79 characters of a line, and the line as sent, comments
        // and spaces included, must fit its receive buffer.
        if (GrblLineText(line).size() > kMaxGrblLineChars || !limits.Fits(line)) {
            strError = "Line " + std::to_string(lineNo) + " of the job file is longer than the controller accepts (" +
                       std::to_string(kMaxGrblLineChars) + " characters without spaces and comments).";
            return false;
        }
        strText += '\n';
        lineStart = strText.size();
        ++lineNo;
        return true;
    };
    for (size_t i = 0; i < nSize; ++i) {
        const unsigned char c = static_cast<unsigned char>(pBytes[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < nSize && pBytes[i + 1] == '\n') ++i;
            if (!endLine()) return false;
            continue;
        }
        if (c == '?' || c == '!' || c == '~' || c >= 0x80 || (c < 0x20 && c != '\t')) {
            strError = "Line " + std::to_string(lineNo) +
                  " of the job file holds a character the controller would take as an immediate command or "
                  "cannot read; the file is not a job file.";
            return false;
        }
        strText += static_cast<char>(c);
    }
    return lineStart >= strText.size() || endLine();
}

bool WriteJobFile(const Program& program, const std::string& strPath, std::string& strError) {
    if (program.ByteCount() > kMaxJobFileBytes) {
        strError = "The job would make a job file of " + std::to_string(program.ByteCount() >> 20) +
              " MiB, more than the 1 GiB a job file may hold; lower the feed count or the copies.";
        return false;
    }
    const std::string tmp = strPath + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) {
        strError = "The job file " + strPath + " cannot be written: " + std::strerror(errno) + ".";
        return false;
    }
    // The program comes in blocks; a body written on demand is never held whole.
    bool ok = false;
    try {
        ok = program.Write([f](std::string_view block) { return std::fwrite(block.data(), 1, block.size(), f) == block.size(); });
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        std::remove(tmp.c_str());
        strError = "Not enough memory to make the job's program.";
        return false;
    }
    ok = (std::fflush(f) == 0) && ok;
    ok = (::fsync(fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), strPath.c_str()) != 0) {
        strError = "The job file " + strPath + " cannot be written: " + std::strerror(errno) + ".";
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace dravikon
