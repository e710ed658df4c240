/*
 * Turns SIGTERM and SIGHUP into an ordinary event: the handler writes one byte to a socket pair,
 * and a notifier on the other end leaves the event loop.
 */
#include "ui/app/quit_signals.h"

#include <csignal>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_fds[2] = {-1, -1};  // the handler writes to [0], the event loop reads [1]

// A handler may interrupt any code, so it makes just one async-signal-safe call and leaves Qt
// alone.
extern "C" void OnQuitSignal(int) {
    const char c = 1;
    const ssize_t n = ::write(g_fds[0], &c, 1);
    (void)n;
}

}  // namespace

CQuitSignals::CQuitSignals(QObject* pParent) : QObject(pParent) {
    // Non-blocking ends let the read loop below stop once the socket is drained. Without a pair no
    // handler is installed.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) return;
    m_pNotifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [] {
        char buf[16];
        while (::read(g_fds[1], buf, sizeof buf) > 0) {}
        QCoreApplication::exit(0);  // every event loop returns, modal ones too, without questions
    });
    struct sigaction sa {};
    sa.sa_handler = &OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

CQuitSignals::~CQuitSignals() {
    // Default handling returns before the sockets close, so no late signal writes to a closed
    // descriptor.
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    if (g_fds[0] >= 0) ::close(g_fds[0]);
    if (g_fds[1] >= 0) ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}
