// A machine program: G-code lines, each ending in '\n'. A job with a material feed
// repeats the same block once per feed, so the program is held as a head, a body
// repeated nRepeat times and a tail, and is never expanded in memory. A body longer
// than one block need not be held at all: it is written again, in blocks, each time
// it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dravikon {

// Receives a program's text in order, in blocks that each end with a line's '\n';
// false stops the writing.
using TextSink = std::function<bool(std::string_view)>;

// The size of the blocks a body written on demand is handed on in (a block goes out
// at the first line end past it), and the longest body written on demand is held.
constexpr size_t kProgramBlockBytes = size_t(2) << 20;

struct Program {
    std::string strHead;
    std::string strBody;
    std::string strTail;
    uint64_t nRepeat = 1;
    // A body written on demand (strBody then stays empty): writes the body through the
    // sink in blocks of about nBlock bytes and returns false when the sink stopped it.
    // It reads the job the program was made from, which must stay as it was meanwhile.
    // Its bytes and lines were counted when the program was made.
    std::function<bool(const TextSink&, size_t nBlock)> fnBody;
    uint64_t nBodyBytes = 0;
    uint64_t nBodyLines = 0;
    size_t nBlockBytes = kProgramBlockBytes;

    bool BodyHeld() const { return !fnBody; }
    uint64_t BodyBytes() const;
    uint64_t BodyLines() const;
    uint64_t LineCount() const;
    uint64_t ByteCount() const;
    // One round of the body, then the whole program (head, nRepeat rounds, tail),
    // through sink; false when the sink stopped it.
    bool WriteBody(const TextSink& sink) const;
    bool Write(const TextSink& sink) const;
    // The whole text; only for programs that fit comfortably in memory.
    std::string Flatten() const;
};

// Walks the lines of a program whose body is held, in order (without their '\n').
class ProgramCursor {
public:
    explicit ProgramCursor(const Program& program) : m_program(program) { Skip(); }
    bool AtEnd() const { return m_nPart > 2; }
    std::string_view Line() const { return m_line; }
    void Next();

private:
    const std::string& Part() const;
    void Skip();  // moves to the next available line from the current offset

    const Program& m_program;
    int m_nPart = 0;          // 0 head, 1 body, 2 tail, 3 end
    uint64_t m_nBodyRound = 0;
    size_t m_nOffset = 0;
    std::string_view m_line;
};

}  // namespace dravikon
