// One conversation with a GRBL controller over a transport: the greeting, single
// commands, status and offset queries, and streaming a whole program by character
// counting. Every wait is bounded; the controller is "gone" when neither answers nor
// status reports arrive within the profile's answer timeout.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

class GrblSession {
public:
    GrblSession(std::unique_ptr<Transport> transport, const MachineProfile& profile, std::string strName);

    // Greets the controller: a status report must come within the connect timeout
    // and the machine must not be in alarm. False with one sentence in strError.
    bool Connect(std::string& strError);

    // Sends one line and waits for its answer; informational lines ([...]) go to
    // pInfo. False with the controller's message (or the timeout) in strError.
    bool Command(const std::string& line, std::string& strError, std::vector<std::string>* pInfo = nullptr);

    // Asks for a status report.
    bool QueryStatus(Status& status, std::string& strError);

    // Waits until the machine reports Idle (moves done); stops early on pStop.
    bool WaitIdle(std::string& strError, const std::atomic<bool>* pStop);

    // Feed hold, then soft reset: the machine stops and drops what it holds.
    void Halt();

    // Streams the program. pfnProgress(done, total) comes with the answered line
    // count. On Failed or Stopped strMessage says why and how far the job got.
    StreamEnd Stream(const Program& program, const std::atomic<bool>& stop,
                     const std::function<void(uint64_t, uint64_t)>& pfnProgress, std::string& strMessage,
                     StreamStats* pStats = nullptr);

private:
    // Next complete line from the controller within nTimeoutMs: 1 line, 0 timeout, -1 gone.
    int ReadLine(std::string& line, int nTimeoutMs, std::string& strError);
    bool SendRealtime(char c, std::string& strError);

    std::unique_ptr<Transport> m_transport;
    MachineProfile m_profile;
    std::string m_strName;
    std::string m_buffer;
    uint64_t m_nGarbage = 0;
};

}  // namespace dravikon
