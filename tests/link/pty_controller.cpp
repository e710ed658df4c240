#include "link/pty_controller.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

PtyController::PtyController(Responder responder, int nAnswerDelayMs)
    : m_responder(std::move(responder)), m_nDelayMs(nAnswerDelayMs) {
    termios tio{};
    cfmakeraw(&tio);
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, &tio, nullptr) != 0) throw std::runtime_error("openpty failed");
    m_strSlave = name;
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_thread = std::thread([this] { Run(); });
}

PtyController::~PtyController() {
    m_bQuit = true;
    m_thread.join();
    if (m_master >= 0) close(m_master);
    if (m_slave >= 0) close(m_slave);
}

void PtyController::SetStatusReply(const std::string& s) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = s;
}

std::string PtyController::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::string PtyController::ReceivedLines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

void PtyController::Disconnect() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_master >= 0) close(m_master);
    if (m_slave >= 0) close(m_slave);
    m_master = m_slave = -1;
}

void PtyController::Run() {
    while (!m_bQuit) {
        int fd;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            fd = m_master;
        }
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 1);
        std::string out;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_master < 0) continue;
            char buf[512];
            ssize_t n = (p.revents & POLLIN) ? read(m_master, buf, sizeof buf) : 0;
            for (ssize_t i = 0; i < n; ++i) {
                const char c = buf[i];
                m_received += c;
                if (c == '?') {
                    out += m_status;
                    continue;
                }
                if (c == '!') { m_bHold = true; continue; }
                if (c == '~') continue;
                if (c == '\x18') { m_bReset = true; m_pending.clear(); m_nUnanswered = 0; m_partial.clear(); continue; }
                m_lines += c;
                ++m_nUnanswered;
                if (m_nUnanswered > m_nMaxFill) m_nMaxFill = m_nUnanswered;
                if (c == '\n') {
                    const int no = ++m_nLines;
                    m_nLastDue = std::max(m_nLastDue, NowMs()) + m_nDelayMs;
                    m_pending.push_back({m_partial, no, m_nLastDue, m_partial.size() + 1});
                    m_partial.clear();
                } else {
                    m_partial += c;
                }
            }
            const long long now = NowMs();
            while (!m_pending.empty() && m_pending.front().due <= now) {
                Pending pl = m_pending.front();
                m_pending.pop_front();
                m_nUnanswered -= pl.bytes;
                out += m_responder(pl.line, pl.no);
            }
            if (!out.empty()) {
                ssize_t w = write(m_master, out.data(), out.size());
                (void)w;
            }
        }
    }
}
