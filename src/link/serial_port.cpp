#include "link/serial_port.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "link/machine_profile.h"
#include "link/sim_controller.h"
#include "link/tcp_port.h"

namespace dravikon {
namespace {

bool BaudConstant(int baud, speed_t& out) {
    struct Pair { int n; speed_t s; };
    static const Pair kPairs[] = {
        {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},
        {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800},
        {500000, B500000}, {921600, B921600}, {1000000, B1000000}, {2000000, B2000000},
    };
    for (const Pair& p : kPairs) {
        if (p.n == baud) {
            out = p.s;
            return true;
        }
    }
    return false;
}

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

}  // namespace

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& strDevice, int nBaud, std::string& strError) {
    speed_t speed;
    if (!BaudConstant(nBaud, speed)) {
        strError = "The baud rate " + std::to_string(nBaud) + " of machine.ini is not a standard serial speed.";
        return nullptr;
    }
    int fd = ::open(strDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENXIO || e == ENODEV)
            strError = "The serial device " + strDevice + " does not exist; is the controller plugged in?";
        else if (e == EACCES || e == EPERM)
            strError = "No permission to open the serial device " + strDevice + " (join the dialout group).";
        else if (e == EBUSY)
            strError = "The serial device " + strDevice + " is in use by another program.";
        else
            strError = "The serial device " + strDevice + " cannot be opened: " + std::strerror(e) + ".";
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        strError = "The serial device " + strDevice + " is in use by another program.";
        return nullptr;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        strError = strDevice + " is not a serial device.";
        return nullptr;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CSTOPB | CRTSCTS);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        const int e = errno;
        ::close(fd);
        strError = "The serial device " + strDevice + " cannot be set up: " + std::strerror(e) + ".";
        return nullptr;
    }
    ::ioctl(fd, TIOCEXCL);
    ::tcflush(fd, TCIOFLUSH);
    return std::unique_ptr<SerialPort>(new SerialPort(fd, strDevice));
}

SerialPort::~SerialPort() {
    if (m_fd >= 0) {
        ::tcflush(m_fd, TCIOFLUSH);
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }
}

bool SerialPort::Write(std::string_view bytes, int nTimeoutMs, std::string& strError) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            strError = "The connection to " + m_strDevice + " was lost: " + std::strerror(errno) + ".";
            return false;
        }
        pollfd p{m_fd, POLLOUT, 0};
        const int left = RemainingMs(deadline);
        if (left == 0 || ::poll(&p, 1, left) == 0) {
            strError = "Writing to " + m_strDevice + " timed out.";
            return false;
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            strError = "The connection to " + m_strDevice + " was lost.";
            return false;
        }
    }
    return true;
}

int SerialPort::Read(char* pBuf, size_t nSize, int nTimeoutMs, std::string& strError) {
    pollfd p{m_fd, POLLIN, 0};
    int r = ::poll(&p, 1, nTimeoutMs);
    if (r < 0) return errno == EINTR ? 0 : (strError = "Reading from " + m_strDevice + " failed.", -1);
    if (r == 0) return 0;
    if (p.revents & POLLIN) {
        ssize_t n = ::read(m_fd, pBuf, nSize);
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    }
    strError = "The connection to " + m_strDevice + " was lost (the controller was disconnected).";
    return -1;
}

std::unique_ptr<Transport> OpenPort(const MachineProfile& profile, int nPort, std::string& strError,
                                    const std::atomic<bool>* pAbort) {
    if (nPort < 1 || nPort > 8) {
        strError = "Port " + std::to_string(nPort) + " is not one of COM1 to COM8.";
        return nullptr;
    }
    const std::string dev = profile.Device(nPort);
    if (dev == "sim") return OpenSimulator(profile.nBaud);
    std::unique_ptr<Transport> port;
    if (IsTcpDevice(dev)) port = TcpPort::Open(dev, profile.nConnectTimeoutMs, strError, pAbort);
    else port = SerialPort::Open(dev, profile.nBaud, strError);
    if (!port) strError = "COM" + std::to_string(nPort) + ": " + strError;
    return port;
}

}  // namespace dravikon
