// Character counting against the controller's receive buffer, with no I/O: the
// caller asks whether a line may go, says when it went, and hands over every line
// the controller answers. Lines that write the controller's memory go alone: they
// wait until everything before them is answered, and nothing follows them before
// their own answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace dravikon {

class GrblStreamer {
public:
    // nBuffer: the controller's receive buffer; nReserve: bytes kept free for
    // real-time commands.
    explicit GrblStreamer(size_t nBuffer = 128, size_t nReserve = 2);

    // True when the line (without its '\n') may be sent now.
    bool CanSend(std::string_view line) const;
    // True when the line can ever be sent (it fits the usable buffer).
    bool Fits(std::string_view line) const { return line.size() + 1 <= m_nBuffer - m_nReserve; }
    // Records that the line and its '\n' went out.
    void Sent(std::string_view line);

    enum class Answer { Other, Ok, Error, Alarm, Status, Reset, Unsolicited };
    // Classifies one line from the controller; ok and error: answer the oldest line
    // (Unsolicited when no line waits for an answer).
    Answer OnLine(std::string_view line);

    size_t InFlightBytes() const { return m_nInFlight; }
    size_t PendingLines() const { return m_pending.size(); }
    uint64_t Answered() const { return m_nAnswered; }  // ok and error: answers
    uint64_t Completed() const { return m_nOk; }       // lines answered ok

    // Lines that write the controller's memory: G10 L2/L20, G28.1, G30.1, $x=...
    static bool IsMemoryWrite(std::string_view line);
    // Lines that go alone: memory writes and $C (check mode on or off; off resets the controller).
    static bool GoesAlone(std::string_view line);

private:
    struct Pending {
        size_t nBytes;
        bool bSync;
    };
    size_t m_nBuffer;
    size_t m_nReserve;
    size_t m_nInFlight = 0;
    uint64_t m_nAnswered = 0;
    uint64_t m_nOk = 0;
    std::deque<Pending> m_pending;
};

}  // namespace dravikon
