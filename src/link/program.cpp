#include "link/program.h"

#include <algorithm>
#include <new>

namespace dravikon {

namespace {
uint64_t Lines(const std::string& s) { return static_cast<uint64_t>(std::count(s.begin(), s.end(), '\n')); }
}  // namespace

uint64_t Program::BodyBytes() const { return fnBody ? nBodyBytes : strBody.size(); }

uint64_t Program::BodyLines() const { return fnBody ? nBodyLines : Lines(strBody); }

uint64_t Program::LineCount() const { return Lines(strHead) + nRepeat * BodyLines() + Lines(strTail); }

uint64_t Program::ByteCount() const { return strHead.size() + nRepeat * BodyBytes() + strTail.size(); }

bool Program::WriteBody(const TextSink& sink) const {
    if (fnBody) return fnBody(sink, nBlockBytes);
    return strBody.empty() || sink(strBody);
}

bool Program::Write(const TextSink& sink) const {
    if (!strHead.empty() && !sink(strHead)) return false;
    for (uint64_t i = 0; i < nRepeat; ++i)
        if (!WriteBody(sink)) return false;
    return strTail.empty() || sink(strTail);
}

std::string Program::Flatten() const {
    std::string out;
    Write([&out](std::string_view block) {
        out += block;
        return true;
    });
    return out;
}

const std::string& ProgramCursor::Part() const {
    return m_nPart == 0 ? m_program.strHead : m_nPart == 1 ? m_program.strBody : m_program.strTail;
}

void ProgramCursor::Skip() {
    while (m_nPart <= 2) {
        const std::string& s = Part();
        const bool bodyDone = m_nPart == 1 && m_nBodyRound >= m_program.nRepeat;
        if (!bodyDone && m_nOffset < s.size()) {
            size_t e = s.find('\n', m_nOffset);
            if (e == std::string::npos) e = s.size();
            m_line = std::string_view(s).substr(m_nOffset, e - m_nOffset);
            return;
        }
        m_nOffset = 0;
        if (m_nPart == 1 && !bodyDone && ++m_nBodyRound < m_program.nRepeat && !s.empty()) continue;
        ++m_nPart;
    }
    m_line = {};
}

void ProgramCursor::Next() {
    if (AtEnd()) return;
    m_nOffset += m_line.size() + 1;
    Skip();
}

ProgramLines::ProgramLines(const Program& program) {
    if (program.BodyHeld()) {
        m_pCursor = std::make_unique<ProgramCursor>(program);
        return;
    }
    m_writer = std::thread([this, &program] { Produce(program); });
}

ProgramLines::~ProgramLines() {
    if (!m_writer.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bCancel = true;
    }
    m_cv.notify_all();
    m_writer.join();
}

void ProgramLines::Produce(const Program& program) {
    std::string why;
    try {
        program.Write([this](std::string_view block) {
            {
                // One block waits at most: the next is copied once the last was taken.
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait(lock, [this] { return m_bCancel || m_ready.empty(); });
                if (m_bCancel) return false;
            }
            std::string copy(block);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ready.push_back(std::move(copy));
            return true;
        });
    } catch (const std::bad_alloc&) {
        why = "Not enough memory to make the job's program.";
    } catch (...) {
        why = "The job's program could not be written.";
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strError = std::move(why);
    m_bWritten = true;
}

bool ProgramLines::TakeBlock() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_ready.empty()) return false;
        m_block = std::move(m_ready.front());
        m_ready.pop_front();
    }
    m_cv.notify_all();
    m_nOffset = 0;
    return true;
}

bool ProgramLines::FindLine() {
    if (m_nOffset >= m_block.size()) return false;
    size_t e = m_block.find('\n', m_nOffset);
    if (e == std::string::npos) e = m_block.size();
    m_line = std::string_view(m_block).substr(m_nOffset, e - m_nOffset);
    return true;
}

bool ProgramLines::HasLine() {
    if (m_pCursor) return !m_pCursor->AtEnd();
    while (!m_bHasLine) {
        if (FindLine()) m_bHasLine = true;
        else if (!TakeBlock()) return false;
    }
    return true;
}

bool ProgramLines::AtEnd() {
    if (m_pCursor) return m_pCursor->AtEnd();
    if (HasLine()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bWritten && m_ready.empty() && m_strError.empty();
}

void ProgramLines::Next() {
    if (m_pCursor) {
        m_pCursor->Next();
        return;
    }
    if (!HasLine()) return;
    m_nOffset += m_line.size() + 1;
    m_bHasLine = false;
    HasLine();
}

std::string ProgramLines::Error() {
    if (m_pCursor) return "";
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strError;
}

}  // namespace dravikon
