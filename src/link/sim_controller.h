// The built-in simulated controller: speaks GRBL 1.1's serial protocol in process.
// Bytes reach it at the emulated line rate into a 128-byte receive buffer (bytes that
// do not fit are lost and counted, as on the real board); each complete line is
// executed and answered with ok or error:N; real-time commands (? ! ~ 0x18 0x85) act
// at once. It keeps machine position, work offsets G54..G59, G28/G30 points and
// settings, so that jogging, anchors and position reads behave as on a machine.
// Program moves take no time; jogs ($J=) move in time as the firmware runs them:
// accelerating at the axis acceleration ($120..) to the feed (limited by $110..),
// planned to stop at the end of what is queued, reported as Jog with the position
// advancing, and a jog cancel (0x85) or a feed hold decelerates to a stop and drops
// the rest. A jog that finds the planner's 15 blocks full waits, and is answered, when
// one has run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <chrono>

#include "link/transport.h"

namespace dravikon {

// What the machine remembers between connections. It is a stock three-axis board:
// X Y Z, the controller's default settings, homing off ($22=0).
struct SimMachine {
    SimMachine();
    std::mutex mutex;
    double mpos[6] = {};
    double wcs[6][6] = {};   // G54..G59
    double g28[6] = {};
    double g30[6] = {};
    int nActiveWcs = 0;      // 0 = G54
    bool bAlarm = false;
    bool bCheck = false;     // G-code check mode ($C): lines are checked, nothing moves
    std::string strSettings[160];  // "" = no such setting
};

// The machine behind device "sim" in this process.
std::shared_ptr<SimMachine> SharedSimMachine();

class SimController : public Transport {
public:
    struct Options {
        int nBaud = 115200;
        size_t nRxBuffer = 128;
        uint64_t nFailAtLine = 0;   // 1-based line that answers error:nFailCode (0: none)
        int nFailCode = 20;
        bool bSilent = false;       // never answers anything
        bool bRecord = false;       // keeps every byte received
    };

    SimController(std::shared_ptr<SimMachine> machine, Options options);
    ~SimController() override;

    bool Write(std::string_view bytes, int nTimeoutMs, std::string& strError) override;
    int Read(char* pBuf, size_t nSize, int nTimeoutMs, std::string& strError) override;

    // Observations for tests and benchmarks.
    size_t MaxRxFill() const;
    uint64_t Overflows() const;
    uint64_t LinesExecuted() const;
    std::string Received() const;   // with bRecord

private:
    void Run();
    void Deliver(char c);
    void Execute(std::string line);
    void ExecuteReady();  // the complete lines of the receive buffer, unless a jog waits for the planner
    std::string ExecuteGcode(const std::string& strLine);
    std::string ExecuteSystem(const std::string& line);
    void SoftReset();
    std::string StatusReport();
    bool Move(const double* target, const bool* given, bool bAbsolute, bool bMachine);
    // Queues a jog move to the machine position end at feed mm/min (limited by the axis rates).
    void QueueJog(const double* end, double dFeed);
    // Advances the jog motion to now.
    void TickJog(std::chrono::steady_clock::time_point now);
    bool Jogging() const { return !m_jogs.empty(); }

    struct JogMove {
        double end[3];      // machine position, mm
        double dRate;       // mm/s
        double dAccel;      // mm/s²
    };

    std::shared_ptr<SimMachine> m_machine;
    Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_wire;     // sent by the host, not yet arrived
    size_t m_nWireHead = 0;
    std::string m_rx;       // receive buffer
    std::string m_out;      // answers not yet read by the host
    std::string m_received;
    size_t m_nMaxRx = 0;
    uint64_t m_nOverflows = 0;
    uint64_t m_nLines = 0;
    bool m_bHold = false;
    int m_nFeedOverride = 100;     // percent, 10..200
    int m_nRapidOverride = 100;    // 100, 50 or 25
    int m_nSpindleOverride = 100;  // percent, 10..200
    bool m_bFeedSet = false;
    bool m_bAbsolute = true;
    bool m_bQuit = false;
    std::vector<JogMove> m_jogs;  // queued jog moves, the running one first
    double m_dJogSpeed = 0;       // mm/s along the running move
    bool m_bJogCancel = false;    // decelerating to a stop, then the queue is dropped
    std::chrono::steady_clock::time_point m_tJog{};
    std::thread m_thread;
};

// Opens a connection to the process's simulated controller.
std::unique_ptr<Transport> OpenSimulator(int nBaud);

}  // namespace dravikon
