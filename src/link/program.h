// A machine program: G-code lines, each ending in '\n'. A job with a material feed
// repeats the same block once per feed, so the program is held as a head, a body
// repeated nRepeat times and a tail, and is never expanded in memory. A body longer
// than one block need not be held at all: it is written again, in blocks, each time
// it is read.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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
    std::string strBodyAxes;  // the axes a body written on demand moves (letters, as AxesUsed gives them)
    size_t nBlockBytes = kProgramBlockBytes;
    // The box of every move's target in the program's coordinates (the job's copies,
    // the material feed, the start and the end), mm; bHasBox false for a job file.
    bool bHasBox = false;
    double dMinX = 0, dMinY = 0, dMaxX = 0, dMaxY = 0;
    double dJobMinX = 0, dJobMinY = 0, dJobMaxX = 0, dJobMaxY = 0;  // the copies' moves alone
    bool bFromCurrent = false;  // the program makes the current point its work origin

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

// Walks the lines of any program in order (without their '\n'). A held body is walked
// in place (ProgramCursor). A body written on demand is written on a thread of its
// own one block ahead of the lines walked: the writer's buffer, the block waiting and
// the block being walked are held, never more. The program, and the job it is written
// from, must stay as they are until the walk is destroyed.
class ProgramLines {
public:
    explicit ProgramLines(const Program& program);
    ~ProgramLines();  // stops the writing and waits for it
    ProgramLines(const ProgramLines&) = delete;
    ProgramLines& operator=(const ProgramLines&) = delete;

    // True when Line() is at hand; false at the end, after a failure, and while the
    // next block is still being written (ask again later: it never waits).
    bool HasLine();
    // Every line was walked.
    bool AtEnd();
    std::string_view Line() const { return m_pCursor ? m_pCursor->Line() : m_line; }
    void Next();
    // Why the writing failed ("" while it did not): the walk then has no more lines.
    std::string Error();

private:
    void Produce(const Program& program);
    bool TakeBlock();      // the next block written, if one is waiting
    bool FindLine();       // the line at m_nOffset of the current block

    std::unique_ptr<ProgramCursor> m_pCursor;  // a held body
    // A body written on demand.
    std::string m_block;   // the block walked
    size_t m_nOffset = 0;
    bool m_bHasLine = false;
    std::string_view m_line;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::string> m_ready;   // written, not yet walked: at most one
    bool m_bWritten = false;           // the writer has ended
    bool m_bCancel = false;
    std::string m_strError;
    std::thread m_writer;
};

}  // namespace dravikon
