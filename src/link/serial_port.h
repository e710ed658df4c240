// A serial device over POSIX termios: raw 8N1 at the profile's baud rate, opened
// exclusively, with DTR left alone on close so that an open does not reset the board.
// Pseudo-terminals open the same way.
#pragma once

#include <memory>
#include <string>

#include "link/transport.h"

namespace dravikon {

class SerialPort : public Transport {
public:
    ~SerialPort() override;
    // Opens strDevice; null with one sentence in strError (missing, busy, no permission).
    static std::unique_ptr<SerialPort> Open(const std::string& strDevice, int nBaud, std::string& strError);

    bool Write(std::string_view bytes, int nTimeoutMs, std::string& strError) override;
    int Read(char* pBuf, size_t nSize, int nTimeoutMs, std::string& strError) override;

private:
    SerialPort(int fd, std::string strDevice) : m_fd(fd), m_strDevice(std::move(strDevice)) {}
    int m_fd;
    std::string m_strDevice;
};

}  // namespace dravikon
