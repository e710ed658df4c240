/*
 * Counts the bytes the controller has been sent but has not yet answered, so that its receive
 * buffer does not overflow. Sent queues a line's size and adds it to the total; OnLine takes the
 * oldest entry off again at an ok or error:. CanSend weighs a new line against that total and
 * holds lines back around one that goes alone. Sent checks nothing itself, so the caller must ask
 * CanSend first.
 */
#include "link/grbl_streamer.h"

#include <cctype>

namespace dravikon {

// A reserve not smaller than the buffer falls back to 0, so that m_nBuffer - m_nReserve cannot
// wrap. With 128 and 2, 126 bytes are usable: 125 characters and the newline.
GrblStreamer::GrblStreamer(size_t nBuffer, size_t nReserve)
    : m_nBuffer(nBuffer), m_nReserve(nReserve < nBuffer ? nReserve : 0) {}

bool GrblStreamer::IsMemoryWrite(std::string_view line) {
    if (line.empty()) return false;
    if (line[0] == '$') {
        // $N=value and $Nx=line write settings; $J= is a jog, $#, $G, $$ are queries.
        return line.size() > 1 && std::isdigit(static_cast<unsigned char>(line[1])) &&
               line.find('=') != std::string_view::npos;
    }
    std::string upper;
    upper.reserve(line.size());
    for (char c : line)
        if (c != ' ') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("G28.1") != std::string::npos || upper.find("G30.1") != std::string::npos) return true;
    for (size_t p = upper.find("G10"); p != std::string::npos; p = upper.find("G10", p + 1)) {
        const size_t after = p + 3;
        if (after < upper.size() && std::isdigit(static_cast<unsigned char>(upper[after]))) continue;  // G100
        if (upper.find('L', after) != std::string::npos) return true;
    }
    return false;
}

bool GrblStreamer::GoesAlone(std::string_view line) {
    return IsMemoryWrite(line) || line == "$C" || line == "$c";
}

bool GrblStreamer::CanSend(std::string_view line) const {
    if (!Fits(line)) return false;
    // Looking at the newest entry is enough: a line that goes alone enters an empty queue, and
    // nothing joins it until it is answered.
    if (!m_pending.empty() && m_pending.back().bSync) return false;
    if (GoesAlone(line)) return m_pending.empty();
    return m_nInFlight + line.size() + 1 <= m_nBuffer - m_nReserve;
}

void GrblStreamer::Sent(std::string_view line) {
    m_pending.push_back({line.size() + 1, GoesAlone(line)});
    m_nInFlight += line.size() + 1;
}

GrblStreamer::Answer GrblStreamer::OnLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    Answer a = Answer::Other;
    if (line == "ok") a = Answer::Ok;
    else if (line.substr(0, 6) == "error:") a = Answer::Error;
    else if (line.substr(0, 6) == "ALARM:") return Answer::Alarm;
    else if (!line.empty() && line.front() == '<' && line.back() == '>') return Answer::Status;
    else if (line.substr(0, 5) == "Grbl " || line.substr(0, 8) == "GrblHAL ") return Answer::Reset;
    else return Answer::Other;
    if (m_pending.empty()) return Answer::Unsolicited;
    m_nInFlight -= m_pending.front().nBytes;
    m_pending.pop_front();
    ++m_nAnswered;
    if (a == Answer::Ok) ++m_nOk;
    return a;
}

}  // namespace dravikon
