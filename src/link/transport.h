// The byte pipe to a controller: a serial port or the built-in simulator. Every
// call has a timeout; nothing waits for ever.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace dravikon {

struct MachineProfile;

class Transport {
public:
    virtual ~Transport() = default;
    // Writes all bytes within nTimeoutMs; false with one sentence in strError.
    virtual bool Write(std::string_view bytes, int nTimeoutMs, std::string& strError) = 0;
    // Reads what arrives within nTimeoutMs: the count, 0 on timeout, -1 when the
    // device went away (strError says so).
    virtual int Read(char* pBuf, size_t nSize, int nTimeoutMs, std::string& strError) = 0;
};

// Opens the device of port nPort (1..8) as the profile maps it: "sim" is the built-in
// simulated controller, "tcp://HOST:PORT" a controller on the network, anything else
// a serial device (or pseudo-terminal).
// A network connection still being set up gives up when *pAbort turns true.
std::unique_ptr<Transport> OpenPort(const MachineProfile& profile, int nPort, std::string& strError,
                                    const std::atomic<bool>* pAbort = nullptr);

}  // namespace dravikon
