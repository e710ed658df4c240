// A controller reached over the network: a raw TCP stream to HOST:PORT (FluidNC and
// grblHAL boards serve GRBL's protocol this way, usually on port 23). The stream is
// set up for a conversation of short lines: TCP_NODELAY (a real-time byte leaves at
// once), keep-alive probes and a send timeout, so that a board that drops off the
// network ends the conversation instead of leaving it waiting.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

#include "link/transport.h"

namespace dravikon {

// The parts of "tcp://HOST:PORT". HOST is a name, an IPv4 address or an IPv6 address
// in brackets ("tcp://[::1]:23").
struct TcpAddress {
    std::string strHost;
    int nPort = 0;
};

// True when strDevice names a network controller ("tcp://" in any case).
bool IsTcpDevice(const std::string& strDevice);

// Parses "tcp://HOST:PORT"; false with one sentence in strError (no host, no port,
// a port outside 1..65535, characters no host name has).
bool ParseTcpAddress(const std::string& strDevice, TcpAddress& address, std::string& strError);

// One resolved address of a host.
struct ResolvedAddress {
    sockaddr_storage addr{};
    socklen_t nLength = 0;
};

// Turns a host and port into addresses: 0 and the addresses, or getaddrinfo's error
// code (EAI_*). It may block. TcpPort asks the system's resolver asynchronously
// (getaddrinfo_a, no thread of this library that could outlive it) and waits no longer
// than the connect timeout; a resolver put in by a test runs on a thread of its own.
using Resolver = std::function<int(const std::string& strHost, int nPort, std::vector<ResolvedAddress>& out)>;

// The system's resolver (getaddrinfo, TCP streams, IPv4 and IPv6).
int SystemResolve(const std::string& strHost, int nPort, std::vector<ResolvedAddress>& out);

// For tests: replaces the resolver (null: the system's again).
void SetResolverForTests(Resolver resolver);

// When on, only loopback addresses (127.0.0.0/8, ::1) are connected to; any other
// address is refused before a packet leaves. The environment variable
// CORVEXA_LOOPBACK_ONLY=1 turns it on as well (the test runs set it).
void SetLoopbackOnly(bool bOn);
bool LoopbackOnly();

class TcpPort : public Transport {
public:
    ~TcpPort() override;
    // Resolves and connects within nTimeoutMs; null with one sentence in strError. Gives
    // up within 50 ms when *pAbort turns true (a stop, the port wanted elsewhere).
    static std::unique_ptr<TcpPort> Open(const std::string& strDevice, int nTimeoutMs, std::string& strError,
                                         const std::atomic<bool>* pAbort = nullptr);

    bool Write(std::string_view bytes, int nTimeoutMs, std::string& strError) override;
    int Read(char* pBuf, size_t nSize, int nTimeoutMs, std::string& strError) override;

private:
    TcpPort(int fd, std::string strName) : m_fd(fd), m_strName(std::move(strName)) {}
    int m_fd;
    std::string m_strName;  // HOST:PORT
};

}  // namespace dravikon
