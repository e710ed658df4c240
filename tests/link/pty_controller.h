// A scripted controller on a pseudo-terminal: the link opens the slave side as a
// serial device; this side answers each complete line through a responder, after
// an optional delay, and answers '?' with a status report when one is set. It
// records every byte and how full the controller's receive buffer got.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class PtyController {
public:
    // Returns the answer to one line, e.g. "ok\r\n" ("" answers nothing).
    using Responder = std::function<std::string(const std::string& line, int nLineNo)>;

    explicit PtyController(Responder responder, int nAnswerDelayMs = 0);
    ~PtyController();

    const std::string& SlavePath() const { return m_strSlave; }
    void SetStatusReply(const std::string& s);
    std::string Received() const;         // every byte, real-time commands included
    std::string ReceivedLines() const;    // without the real-time commands
    size_t MaxBufferFill() const { return m_nMaxFill.load(); }
    bool GotFeedHold() const { return m_bHold.load(); }
    bool GotReset() const { return m_bReset.load(); }
    int LinesReceived() const { return m_nLines.load(); }
    void Disconnect();                    // closes the controller's side

    static std::string Ok(const std::string&, int) { return "ok\r\n"; }

private:
    void Run();

    Responder m_responder;
    int m_nDelayMs;
    int m_master = -1;
    int m_slave = -1;
    std::string m_strSlave;
    mutable std::mutex m_mutex;
    std::string m_received, m_lines, m_partial, m_status = "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n";
    struct Pending { std::string line; int no; long long due; size_t bytes; };
    std::deque<Pending> m_pending;
    size_t m_nUnanswered = 0;
    long long m_nLastDue = 0;
    std::atomic<size_t> m_nMaxFill{0};
    std::atomic<bool> m_bHold{false}, m_bReset{false}, m_bQuit{false};
    std::atomic<int> m_nLines{0};
    std::thread m_thread;
};
