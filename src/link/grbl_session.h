// One conversation with a GRBL controller over a transport: the greeting, single
// commands, status and offset queries, stopping, and streaming a whole program by
// character counting. Every wait is bounded by progress: answers, or status reports
// that show the machine doing something (a new state, a new position, a new feed).
// Reports that repeat themselves are no sign of life.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/controller_kind.h"
#include "link/grbl_protocol.h"
#include "link/machine_profile.h"
#include "link/program.h"
#include "link/transport.h"

namespace dravikon {

struct StreamStats {
    double dSeconds = 0;          // from the first line sent to the last answer
    double dAverageFill = 0;      // time-averaged share of the receive buffer in use until the last line went out
    uint64_t nBytes = 0;          // program bytes sent
};

enum class StreamEnd { Finished, Stopped, Failed };

// What the connection is for, and so which states of the controller it accepts.
enum class Greeting {
    Work,      // jobs and machine commands: not in alarm, asleep, held or behind an open door
    Recovery,  // unlock and home: alarm accepted
    Watch,     // status only: every state accepted
};

class GrblSession {
public:
    GrblSession(std::unique_ptr<Transport> transport, const MachineProfile& profile, std::string strName);

    // Greets the controller: a status report must come within the connect timeout,
    // then the settings ($$) are read. The states the purpose does not accept refuse
    // the connection. False with one sentence in strError.
    bool Connect(std::string& strError, Greeting purpose = Greeting::Work);

    // Sends one line and waits for its answer; the other lines that come before it
    // (informational [...] lines, settings) go to pInfo. False with the controller's
    // message (or the timeout) in strError.
    // nQuietMs (0: the answer timeout) is how long the controller may stay silent
    // without progress before the command counts as unanswered.
    bool Command(const std::string& strCommand, std::string& strError, std::vector<std::string>* pInfo = nullptr,
                 int nQuietMs = 0);

    // Asks for a status report and waits up to nTimeoutMs (0: the answer timeout).
    bool QueryStatus(Status& status, std::string& strError, int nTimeoutMs = 0);

    // Waits until the machine has done everything it was given: Idle, or Check (in
    // check mode nothing moves). Alarm and Sleep end the wait at once, Hold and Door
    // after the profile's pause timeout, anything else once progress stops for the
    // answer timeout. False with one sentence in strError; stops early on pStop.
    bool WaitIdle(std::string& strError, const std::atomic<bool>* pStop);

    // Stops the machine without losing its position: feed hold, waits for the hold
    // to complete (Hold:0, bounded by the deceleration time from the controller's
    // settings plus a margin), then a soft reset. Returns "" when the hold completed,
    // else a sentence saying the controller was reset while still moving.
    std::string Halt();

    // The jog-cancel real-time command (0x85): a running $J= jog stops at once. It may
    // come from another thread while the session's own thread reads and writes.
    bool JogCancel(std::string& strError);
    // A real-time byte ('!' feed hold, '~' cycle start) from any thread, at once,
    // as JogCancel sends its byte.
    bool Realtime(char c, std::string& strError) { return SendRealtime(c, strError); }
    // While *pPause is true, Stream sends no program line (the operator's pause: the
    // caller has sent '!'), and a feed hold does not end the job however long it lasts.
    void SetPause(const std::atomic<bool>* pPause) { m_pPause = pPause; }
    // Reads what the controller says for up to nMs, asking for a status report every
    // nPollMs (LastStatus follows them). False when the connection failed or the
    // controller raised an alarm (strError says which).
    bool Listen(int nMs, int nPollMs, std::string& strError);
    uint64_t Reports() const { return m_nReports; }   // status reports received so far

    // Streams the program. A body written on demand is written again while it streams,
    // one block ahead of the lines sent (ProgramLines): the program and its job must
    // stay as they are until this returns. pfnProgress(done, total) comes with the
    // answered line count. On Failed or Stopped strMessage says why and how far the
    // job got.
    StreamEnd Stream(const Program& program, const std::atomic<bool>& stop,
                     const std::function<void(uint64_t, uint64_t)>& pfnProgress, std::string& strMessage,
                     StreamStats* pStats = nullptr);

    // After Stream: the lines the controller has executed, by the planner count of its
    // status reports (Bf:): answered lines less the blocks still in its planner. Only
    // known when the reports carry the count (PlannerKnown); StreamAnswered() is the
    // lines answered.
    uint64_t StreamExecuted() const { return m_nExecuted; }
    uint64_t StreamAnswered() const { return m_nStreamDone; }
    bool PlannerKnown() const { return m_bPlannerKnown; }
    int PlannerBlocks() const { return m_nPlannerBlocks; }

    // Every wait also ends when *pAbort turns true (a stop, or the session is being
    // closed); Halt still completes.
    void SetAbort(const std::atomic<bool>* pAbort) { m_pAbort = pAbort; }
    // Called on this session's thread after each status report and each alarm.
    void SetObserver(std::function<void(const GrblSession&)> fn) { m_observer = std::move(fn); }

    const ControllerInfo& Info() const { return m_info; }
    // What the controller said about itself in its greeting and $I, and the receive
    // buffer characters are counted against (128 unless the controller reports more).
    const ControllerIdentity& Identity() const { return m_identity; }
    ControllerKind Kind() const { return EffectiveKind(m_identity, m_profile.controller); }
    size_t RxBuffer() const { return m_nRxBuffer; }
    const Status& LastStatus() const { return m_status; }
    // A status report of this session carried the work offset (WCO:); LastStatus()
    // then has it.
    bool WcoKnown() const { return m_bWcoKnown; }
    // Asks for status reports until one carries the work offset (GRBL sends it at
    // least every tenth report while idle), at most nReports. False when none did.
    bool ReadWorkOffset(std::string& strError, int nReports = 12);
    bool HasStatus() const { return m_bHasStatus; }
    int LastAlarm() const { return m_nLastAlarm; }
    const std::string& LastMessage() const { return m_strMessage; }  // the last [MSG:...] text
    const std::string& Name() const { return m_strName; }

    // The deceleration time from the current feed (or the fastest axis rate) at the
    // slowest axis acceleration, milliseconds.
    int DecelerationMs() const;
    // How long a homing cycle may take: the travel of every axis at the seek rate
    // ($130..$132 over $25), one and a half times over, plus 10 s; milliseconds.
    int HomingMs() const;

private:
    using Clock = std::chrono::steady_clock;
    // Next complete line from the controller within nTimeoutMs: 1 line, 0 timeout, -1 gone.
    int ReadLine(std::string& line, int nTimeoutMs, std::string& strError);
    // Notes what a line says about the controller (status, alarm, message, progress).
    void Observe(const std::string& line);
    // Reads and forgets what arrives within nMs (bounded even when the controller floods).
    void Drain(int nMs);
    // Reads $I and settles the controller's kind and receive buffer; false with the
    // sentence for a controller too old or claiming a buffer no controller has.
    bool Identify(const std::string& state, std::string& strError);
    // The greeting is over: the observer hears from now on, starting with this state.
    void Greeted();
    bool SendRealtime(char c, std::string& strError);
    // Sends '?' when the last one went out at least nEveryMs ago.
    bool Poll(int nEveryMs, std::string& strError);
    uint64_t ReportsOwed() const;  // '?' sent and not yet answered
    // The session is asked to end (a stop or a close); never while it halts the machine.
    bool Aborted() const { return !m_bHalting && m_pAbort != nullptr && m_pAbort->load(); }
    bool OperatorPause() const { return m_pPause != nullptr && m_pPause->load(); }
    int64_t MsSinceProgress() const;
    // The sentence for a state that ends a wait (Alarm, Sleep, a long Hold or Door), or "".
    std::string StateProblem(int64_t nPausedMs) const;
    // Halt, as a note to append to a sentence: "" or " " and Halt's sentence.
    std::string HaltNote();

    // The steps of Stream over one call's state. Each returns false when the job ends,
    // with the reason in the state.
    struct StreamRun;
    // Sends the lines that fit the controller's receive buffer.
    bool SendWhatFits(StreamRun& run);
    // Reads one line from the controller (waiting up to 20 ms) and takes it in.
    bool ReadAnswer(StreamRun& run);
    // Asks for status reports; answers owed without progress end the job.
    bool WatchProgress(StreamRun& run);
    // Every line is answered: waits until the machine has done them all.
    StreamEnd FinishStream(StreamRun& run, const std::atomic<bool>& stop,
                           const std::function<void(uint64_t, uint64_t)>& pfnProgress, std::string& strMessage,
                           StreamStats* pStats);

    std::unique_ptr<Transport> m_transport;
    MachineProfile m_profile;
    std::string m_strName;
    std::string m_buffer;
    uint64_t m_nGarbage = 0;
    uint64_t m_nBytesIn = 0;
    uint64_t m_nPolls = 0;       // '?' sent
    uint64_t m_nReports = 0;     // status reports received
    const std::atomic<bool>* m_pAbort = nullptr;
    const std::atomic<bool>* m_pPause = nullptr;
    std::function<void(const GrblSession&)> m_observer;
    ControllerInfo m_info;
    ControllerIdentity m_identity;
    size_t m_nRxBuffer = kStockRxBuffer;
    long long m_nGreetingBf = -1;   // Bf: receive bytes free in the idle report of the greeting
    Status m_status;
    bool m_bHasStatus = false;
    bool m_bWcoKnown = false;
    uint64_t m_nExecuted = 0;      // lines executed (planner count), during and after Stream
    uint64_t m_nStreamDone = 0;    // lines answered
    bool m_bPlannerKnown = false;  // a status report carried Bf:
    int m_nPlannerBlocks = 0;      // the most planner blocks reported free
    bool m_bStreaming = false;     // inside Stream
    bool m_bGreeted = false;
    bool m_bHalting = false;
    int m_nLastAlarm = 0;
    std::string m_strMessage;
    Clock::time_point m_tProgress = Clock::now();
    Clock::time_point m_tPaused = Clock::now();   // when the state last turned Hold or Door
    Clock::time_point m_tPoll = Clock::now() - std::chrono::seconds(1);
    Clock::time_point m_tDisabled = Clock::now() - std::chrono::hours(1);  // last [MSG:Disabled]
    bool m_bAwaitReset = false;  // check mode left: the controller's greeting is still to come
};

}  // namespace dravikon
