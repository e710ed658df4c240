// A machine program: G-code lines, each ending in '\n'. A job with a material feed
// repeats the same block once per feed, so the program is held as a head, a body
// repeated nRepeat times and a tail, and is never expanded in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dravikon {

struct Program {
    std::string strHead;
    std::string strBody;
    std::string strTail;
    uint64_t nRepeat = 1;

    uint64_t LineCount() const;
    uint64_t ByteCount() const;
    // The whole text; only for programs that fit comfortably in memory.
    std::string Flatten() const;
};

// Walks the lines of a program in order (without their '\n').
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
