// A scripted controller on a pseudo-terminal: the link opens the slave side as a
// serial device; this side answers each complete line through a responder, after
// an optional delay, and answers '?' with a status report. It records every byte and
// how full the controller's receive buffer got. It lists its settings for "$$" itself,
// as the firmware does, without counting that line.
//
// With SetFirmware it also keeps the controller's states as the firmware does: Run
// while lines are in motion (the position advancing), a feed hold that decelerates
// for a while before Hold:0, a soft reset during motion that raises ALARM:3, alarm
// lock-out (error:9) and $X, check mode ($C).
//
// Served over TCP (Wire::Tcp) the same controller listens on 127.0.0.1 only, on a
// port of the system's choosing; SlavePath() is then "tcp://127.0.0.1:PORT". It
// takes one connection at a time and a new one after the link closes its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <ostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PtyController {
public:
    // Returns the answer to one line, e.g. "ok\r\n" ("" answers nothing).
    using Responder = std::function<std::string(const std::string& line, int nLineNo)>;

    struct Firmware {
        int nAxes = 3;               // values in the position field
        int nDecelMs = 150;          // a feed hold takes this long to complete; < 0 never
        int nRunOnMs = 100;          // motion left after the last answer
        std::string strState = "Idle";  // state at start: Idle, Alarm, Check, Sleep, Door:0…
        bool bSilentWhileHoming = false;  // no status report while a $H is under way
        int nPlannerFree = -1;       // >= 0: reports carry Bf:, this many blocks free while moving, 15 at rest
    };

    enum class Wire { Pty, Tcp };
    explicit PtyController(Responder responder, int nAnswerDelayMs = 0, Wire wire = Wire::Pty);
    ~PtyController();

    const std::string& SlavePath() const { return m_strSlave; }
    void SetStatusReply(const std::string& s);   // a fixed status report (without SetFirmware)
    void SetFirmware(const Firmware& fw);
    void SetSettings(const std::string& s);       // the "$$" listing, "$n=v\r\n" lines
    void SetBuildInfo(const std::string& s);      // the "$I" answer before its "ok" (GRBL 1.1h's by default)
    std::string State() const;                    // the firmware state, "Hold:0" etc.
    std::string Received() const;         // every byte, real-time commands included
    std::string ReceivedLines() const;    // without the real-time commands and the "$$" and "$I" of the greeting
    // Waits until ready(ReceivedLines()) holds, at most nTimeoutMs; false when the time ran out.
    bool WaitForLines(const std::function<bool(const std::string&)>& ready, int nTimeoutMs) const;
    size_t MaxBufferFill() const { return m_nMaxFill.load(); }
    bool GotFeedHold() const { return m_bHold.load(); }
    bool GotReset() const { return m_bReset.load(); }
    int LinesReceived() const { return m_nLines.load(); }
    void Disconnect();                    // closes the controller's side (over TCP: the listener too)
    int Connections() const { return m_nConnections.load(); }  // over TCP: connections accepted
    void Write(const std::string& s);     // sends bytes unasked (a banner, an alarm)
    void SetFlood(bool b) { m_bFlood = b; }  // a status report every millisecond, unasked
    // Lines that arrived more than nGraceMs after the controller first sent ALARM:.
    int LinesAfterAlarm(int nGraceMs) const;

    // Steady-clock milliseconds when real-time byte c first arrived, -1 never.
    long long FirstArrivalMs(char c) const;
    // Steady-clock milliseconds of every arrival of real-time byte c.
    std::vector<long long> ArrivalsMs(char c) const;
    // Steady-clock milliseconds when the last line starting with prefix arrived, -1 never.
    long long LastLineMs(const std::string& strPrefix) const;

    // Jogs that move in time: each "$J=" line (X words, relative) adds its distance to
    // the queue, which the head runs down at the lower of its F and dMaxRate (mm/min,
    // the controller's $110), reported as Jog with the X position advancing; 0x85
    // drops the queue at once. The other lines are answered as without it.
    void SetJogMotion(double dMaxRate);
    double JogQueuedMm() const;      // jog distance received and not yet run
    double JogQueuedSeconds() const; // the same in seconds at the rate it runs
    double JogPosition() const;      // X, millimetres
    long long LastMotionMs() const;  // when the head last moved, -1 never
    static std::string Ok(const std::string&, int) { return "ok\r\n"; }
    // Answers program lines as the g-code parser of a stock GRBL 1.1 (three axes, laser
    // mode) answers them: ok, or the error number it gives for an unknown or unsupported
    // word or command, a bad number, a modal-group conflict, a negative feed or power,
    // a feed move without any feed rate, a dwell without P or a line too long. Spindle
    // M3/M4/M5, coolant M8/M9 (and M7 with bMist, as a controller built with M7), the
    // program ends and settings lines ($...) are taken. Each responder keeps its own
    // modal state.
    static Responder Grbl11Responder(bool bMist);
    static const char* const kStockSettings;

private:
    void Run();
    void WriteLocked(const std::string& out);
    bool AcceptLocked();   // over TCP: takes a waiting connection as the controller's side
    std::string StatusLocked(long long now);
    void RealtimeLocked(char c, long long now, std::string& out);
    std::string LineLocked(const std::string& line, int no, long long now);

    Responder m_responder;
    int m_nDelayMs;
    int m_master = -1;
    int m_slave = -1;
    std::string m_strSlave;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_linesCv;  // a line has arrived
    std::vector<std::pair<char, long long>> m_realtime;  // real-time bytes and when they came
    std::string m_received, m_lines, m_partial, m_status = "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n";
    std::string m_settings;
    std::string m_buildInfo;
    Wire m_wire = Wire::Pty;
    int m_listen = -1;            // over TCP: the listening socket
    std::atomic<int> m_nConnections{0};
    struct Pending { std::string line; int no; long long due; size_t bytes; };
    std::deque<Pending> m_pending;
    size_t m_nUnanswered = 0;
    long long m_nLastDue = 0;
    // The firmware's state.
    bool m_bFirmware = false;
    Firmware m_fw;
    std::string m_strState = "Idle";
    long long m_nMotionEnd = 0;    // moves run until then
    long long m_nHoldDone = 0;     // a hold started decelerating completes then (-1 never)
    long long m_nHoldStart = 0;
    long long m_nResetUntil = 0;   // a reset under way: lines are lost until then, then the greeting
    double m_dX = 0;               // advances while in motion
    int m_nReports = 0;            // status reports sent
    bool m_bJog = false;           // SetJogMotion
    double m_dJogMaxRate = 0;      // mm/min
    double m_dJogQueue = 0;        // mm, signed
    double m_dJogRate = 0;         // mm/min of the running jog
    long long m_nLastMotion = -1;
    long long m_nJogTick = 0;
    void TickJogLocked(long long now);
    long long m_nLastTick = 0;
    std::atomic<size_t> m_nMaxFill{0};
    std::atomic<bool> m_bHold{false}, m_bReset{false}, m_bQuit{false};
    std::atomic<int> m_nLines{0};
    std::atomic<bool> m_bFlood{false};
    std::vector<long long> m_lineTimes;   // arrival of each line
    long long m_nAlarmAt = 0;             // first ALARM: sent
    std::thread m_thread;
};

// The wire by its name in test messages.
inline void PrintTo(PtyController::Wire w, std::ostream* os) { *os << (w == PtyController::Wire::Tcp ? "Tcp" : "Pty"); }
