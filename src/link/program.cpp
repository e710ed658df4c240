#include "link/program.h"

#include <algorithm>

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

}  // namespace dravikon
