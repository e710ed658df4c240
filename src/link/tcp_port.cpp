#include "link/tcp_port.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

namespace dravikon {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeepIdleS = 2;         // keep-alive probes after this much silence
constexpr int kKeepIntervalS = 1;     // then one a second
constexpr int kKeepCount = 3;         // a peer that misses three is gone
constexpr int kUserTimeoutMs = 10000; // data unacknowledged this long: the peer is gone

std::mutex g_resolverMutex;
Resolver g_resolver;  // empty: the system's
bool g_bLoopbackOnly = false;

constexpr int kAbortSliceMs = 50;     // waits look at the abort flag this often

bool Aborted(const std::atomic<bool>* pAbort) { return pAbort != nullptr && pAbort->load(); }

int RemainingMs(Clock::time_point deadline) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

// "3.0 s" without the user's locale.
std::string Seconds(int ms) {
    const int tenths = (ms + 50) / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

bool IsLoopback(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (a.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
        if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) return true;
        return IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

bool ValidHostName(const std::string& host) {
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.') return false;
    for (char c : host) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '.') return false;
    }
    return true;
}

bool ValidIpv6(const std::string& host) {
    if (host.empty() || host.size() > 45) return false;
    for (char c : host)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    return true;
}

// What waits for a resolver running on its own thread; the thread keeps it alive
// when the wait gave up.
struct Resolution {
    std::mutex mutex;
    std::condition_variable cv;
    bool bDone = false;
    int nResult = 0;
    std::vector<ResolvedAddress> addresses;
};

// A lookup of the system's resolver. One whose time ran out while the resolver still
// works on it cannot be freed: the resolver's thread (the C library's own, which stays
// loaded with the program) writes into it when it finishes. It is kept, and freed once
// it is done.
struct Lookup {
    gaicb request{};
    addrinfo hints{};
    std::string strHost, strService;
};
std::mutex g_lookupMutex;
std::vector<Lookup*>* g_pUnfinished = new std::vector<Lookup*>;  // never destroyed: see above

void FreeLookup(Lookup* pLookup) {
    if (pLookup->request.ar_result != nullptr) ::freeaddrinfo(pLookup->request.ar_result);
    delete pLookup;
}

void FreeFinishedLookups() {
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    auto& list = *g_pUnfinished;
    for (size_t i = 0; i < list.size();) {
        if (::gai_error(&list[i]->request) == EAI_INPROGRESS) {
            ++i;
            continue;
        }
        FreeLookup(list[i]);
        list[i] = list.back();
        list.pop_back();
    }
}

// The system's resolver without a thread of this library: getaddrinfo_a, waited for
// with gai_suspend until the deadline. 0, an EAI_* code, or 1 when the time ran out.
int SystemResolveWithin(const std::string& host, int port, int nTimeoutMs, std::vector<ResolvedAddress>& out,
                        const std::atomic<bool>* pAbort) {
    FreeFinishedLookups();
    auto* pLookup = new Lookup;
    pLookup->strHost = host;
    pLookup->strService = std::to_string(port);
    pLookup->hints.ai_family = AF_UNSPEC;
    pLookup->hints.ai_socktype = SOCK_STREAM;
    pLookup->hints.ai_flags = AI_NUMERICSERV;
    pLookup->request.ar_name = pLookup->strHost.c_str();
    pLookup->request.ar_service = pLookup->strService.c_str();
    pLookup->request.ar_request = &pLookup->hints;
    gaicb* list[1] = {&pLookup->request};
    const int started = ::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
    if (started != 0) {
        delete pLookup;
        return started;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (::gai_error(&pLookup->request) == EAI_INPROGRESS) {
        const int left = std::min(RemainingMs(deadline), kAbortSliceMs);
        if (left == 0 || Aborted(pAbort)) break;
        timespec wait{left / 1000, static_cast<long>(left % 1000) * 1000000L};
        const gaicb* const waiting[1] = {&pLookup->request};
        ::gai_suspend(waiting, 1, &wait);  // returns on completion, timeout or a signal
    }
    int rc = ::gai_error(&pLookup->request);
    if (rc == EAI_INPROGRESS) {
        if (::gai_cancel(&pLookup->request) == EAI_CANCELED) {
            delete pLookup;
        } else {
            std::lock_guard<std::mutex> lock(g_lookupMutex);
            g_pUnfinished->push_back(pLookup);
        }
        return 1;
    }
    if (rc == 0) {
        for (const addrinfo* a = pLookup->request.ar_result; a != nullptr; a = a->ai_next) {
            if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
            ResolvedAddress r;
            std::memcpy(&r.addr, a->ai_addr, a->ai_addrlen);
            r.nLength = a->ai_addrlen;
            out.push_back(r);
        }
    }
    FreeLookup(pLookup);
    return rc;
}

// Resolves within nTimeoutMs: 0, an EAI_* code, or 1 when the time ran out. A resolver
// put in by a test runs on a thread of its own, waited for as long.
int ResolveWithin(const std::string& host, int port, int nTimeoutMs, std::vector<ResolvedAddress>& out,
                  const std::atomic<bool>* pAbort) {
    Resolver resolver;
    {
        std::lock_guard<std::mutex> lock(g_resolverMutex);
        resolver = g_resolver;
    }
    if (!resolver) return SystemResolveWithin(host, port, nTimeoutMs, out, pAbort);
    auto state = std::make_shared<Resolution>();
    try {
        std::thread([state, resolver, host, port] {
            std::vector<ResolvedAddress> found;
            const int rc = resolver(host, port, found);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->nResult = rc;
            state->addresses = std::move(found);
            state->bDone = true;
            state->cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return EAI_AGAIN;
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    const auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (!state->bDone) {
        if (Clock::now() >= deadline || Aborted(pAbort)) return 1;
        state->cv.wait_for(lock, std::chrono::milliseconds(kAbortSliceMs));
    }
    out = std::move(state->addresses);
    return state->nResult;
}

void SetUp(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    const int idle = kKeepIdleS, interval = kKeepIntervalS, count = kKeepCount;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    const unsigned int user = kUserTimeoutMs;
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &user, sizeof user);
}

// Connects to one address before the deadline: the socket, or -1 with errno's value in nError
// (ETIMEDOUT when the time ran out).
int ConnectOne(const ResolvedAddress& a, Clock::time_point deadline, int& nError, const std::atomic<bool>* pAbort) {
    const int fd = ::socket(a.addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        nError = errno;
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.nLength) == 0) return fd;
    if (errno != EINPROGRESS) {
        nError = errno;
        ::close(fd);
        return -1;
    }
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        const int left = RemainingMs(deadline);
        const int r = left == 0 || Aborted(pAbort) ? 0 : ::poll(&p, 1, std::min(left, kAbortSliceMs));
        if ((r < 0 && errno == EINTR) || (r == 0 && left > 0 && !Aborted(pAbort))) continue;
        if (r <= 0) {
            nError = Aborted(pAbort) ? ECANCELED : ETIMEDOUT;
            ::close(fd);
            return -1;
        }
        break;
    }
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err != 0) {
        nError = err;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool IsTcpDevice(const std::string& strDevice) {
    if (strDevice.size() < 6) return false;
    for (size_t i = 0; i < 6; ++i)
        if (std::tolower(static_cast<unsigned char>(strDevice[i])) != "tcp://"[i]) return false;
    return true;
}

bool ParseTcpAddress(const std::string& strDevice, TcpAddress& address, std::string& strError) {
    const std::string shown = strDevice.size() > 80 ? strDevice.substr(0, 80) + "…" : strDevice;
    if (!IsTcpDevice(strDevice)) {
        strError = "\"" + shown + "\" is not a network address (tcp://HOST:PORT).";
        return false;
    }
    const std::string rest = strDevice.substr(6);
    std::string host, port;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) {
            strError = "The network address \"" + shown + "\" opens a bracket it never closes.";
            return false;
        }
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
        else if (close + 1 < rest.size()) host += '!';  // something follows the bracket: no valid host
        if (!host.empty() && !ValidIpv6(host)) {
            strError = "The network address \"" + shown + "\" has no valid IPv6 address in its brackets.";
            return false;
        }
    } else {
        const size_t colon = rest.rfind(':');
        host = rest.substr(0, colon);
        if (colon != std::string::npos) port = rest.substr(colon + 1);
        if (!host.empty() && !ValidHostName(host)) {
            strError = "The network address \"" + shown + "\" has no valid host name (letters, digits, '-' and '.').";
            return false;
        }
    }
    if (host.empty()) {
        strError = "The network address \"" + shown + "\" names no host (write tcp://HOST:PORT, for instance tcp://192.168.1.20:23).";
        return false;
    }
    if (port.empty()) {
        strError = "The network address \"" + shown + "\" names no port (write tcp://HOST:PORT; controllers usually serve port 23).";
        return false;
    }
    int n = 0;
    const auto r = std::from_chars(port.data(), port.data() + port.size(), n);
    if (r.ec != std::errc() || r.ptr != port.data() + port.size() || n < 1 || n > 65535) {
        strError = "The port \"" + (port.size() > 12 ? port.substr(0, 12) + "…" : port) + "\" of the network address " +
                   "\"" + shown + "\" is not a number from 1 to 65535.";
        return false;
    }
    address.strHost = host;
    address.nPort = n;
    return true;
}

int SystemResolve(const std::string& strHost, int nPort, std::vector<ResolvedAddress>& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(strHost.c_str(), std::to_string(nPort).c_str(), &hints, &list);
    if (rc != 0) return rc;
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        ResolvedAddress r;
        std::memcpy(&r.addr, a->ai_addr, a->ai_addrlen);
        r.nLength = a->ai_addrlen;
        out.push_back(r);
    }
    ::freeaddrinfo(list);
    return 0;
}

void SetResolverForTests(Resolver resolver) {
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    g_resolver = std::move(resolver);
}

void SetLoopbackOnly(bool bOn) {
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    g_bLoopbackOnly = bOn;
}

bool LoopbackOnly() {
    {
        std::lock_guard<std::mutex> lock(g_resolverMutex);
        if (g_bLoopbackOnly) return true;
    }
    const char* env = std::getenv("CORVEXA_LOOPBACK_ONLY");
    return env != nullptr && std::strcmp(env, "1") == 0;
}

std::unique_ptr<TcpPort> TcpPort::Open(const std::string& strDevice, int nTimeoutMs, std::string& strError,
                                       const std::atomic<bool>* pAbort) {
    TcpAddress address;
    if (!ParseTcpAddress(strDevice, address, strError)) return nullptr;
    const std::string name = (address.strHost.find(':') != std::string::npos ? "[" + address.strHost + "]" : address.strHost) +
                             ":" + std::to_string(address.nPort);
    const auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    std::vector<ResolvedAddress> addresses;
    const int rc = ResolveWithin(address.strHost, address.nPort, nTimeoutMs, addresses, pAbort);
    if (Aborted(pAbort)) {
        strError = "The connection to " + name + " was closed.";
        return nullptr;
    }
    if (rc == 1) {
        strError = "The host name \"" + address.strHost + "\" was not resolved within " + Seconds(nTimeoutMs) +
                   "; check the network and its name server.";
        return nullptr;
    }
    if (rc != 0 || addresses.empty()) {
        strError = "The host name \"" + address.strHost + "\" does not resolve (" +
                   (rc != 0 ? std::string(::gai_strerror(rc)) : std::string("no address")) + "); check the name in machine.ini.";
        return nullptr;
    }
    int nError = 0;
    bool bRefusedOnly = false;  // every address refused as not loopback
    for (const ResolvedAddress& a : addresses) {
        if (LoopbackOnly() && !IsLoopback(a.addr)) {
            bRefusedOnly = true;
            continue;
        }
        bRefusedOnly = false;
        const int fd = ConnectOne(a, deadline, nError, pAbort);
        if (fd >= 0) {
            SetUp(fd);
            return std::unique_ptr<TcpPort>(new TcpPort(fd, name));
        }
        if (RemainingMs(deadline) == 0 || Aborted(pAbort)) break;
    }
    if (Aborted(pAbort)) {
        strError = "The connection to " + name + " was closed.";
        return nullptr;
    }
    if (bRefusedOnly) {
        strError = "The network controller " + name + " is not on this computer, and only loopback addresses are allowed here.";
    } else if (nError == ECONNREFUSED) {
        strError = "The network controller " + name + " refuses the connection (nothing listens on that port); is it on, and is the port right?";
    } else if (nError == ETIMEDOUT) {
        strError = "The network controller " + name + " did not accept the connection within " + Seconds(nTimeoutMs) + ".";
    } else {
        strError = "The network controller " + name + " cannot be reached: " + std::strerror(nError) + ".";
    }
    return nullptr;
}

TcpPort::~TcpPort() {
    if (m_fd >= 0) ::close(m_fd);
}

bool TcpPort::Write(std::string_view bytes, int nTimeoutMs, std::string& strError) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            // Reset or closed by the peer, or given up by keep-alive: the same sentence as a read finds.
            strError = "The connection to " + m_strName + " was lost (the controller was disconnected).";
            return false;
        }
        pollfd p{m_fd, POLLOUT, 0};
        const int left = RemainingMs(deadline);
        if (left == 0 || ::poll(&p, 1, left) == 0) {
            strError = "Writing to " + m_strName + " timed out.";
            return false;
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            strError = "The connection to " + m_strName + " was lost (the controller was disconnected).";
            return false;
        }
    }
    return true;
}

int TcpPort::Read(char* pBuf, size_t nSize, int nTimeoutMs, std::string& strError) {
    pollfd p{m_fd, POLLIN, 0};
    const int r = ::poll(&p, 1, nTimeoutMs);
    if (r < 0) return errno == EINTR ? 0 : (strError = "Reading from " + m_strName + " failed.", -1);
    if (r == 0) return 0;
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(m_fd, pBuf, nSize, 0);
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    }
    strError = "The connection to " + m_strName + " was lost (the controller was disconnected).";
    return -1;
}

}  // namespace dravikon
