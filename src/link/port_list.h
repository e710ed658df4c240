// The ports a machine really has: the serial devices present, by their stable names
// (/dev/serial/by-id/… — the same name for the same adapter after every reboot and in
// every USB socket) with the adapter's description, beside the COM1..COM8 entries of
// machine.ini; and the writing of a chosen device into an entry, so that the port
// number (1..8) every caller uses keeps working.
#pragma once

#include <string>
#include <vector>

#include "link/machine_profile.h"

namespace dravikon {

// Where the devices are looked for. Tests point both at folders of their own.
struct PortScan {
    std::string strByIdDir = "/dev/serial/by-id";  // stable names: links to the devices
    std::string strDevDir = "/dev";                // ttyUSB*, ttyACM* without a stable name
    bool bDescribe = true;                         // ask libserialport for the adapter's description
};

struct PortEntry {
    int nComPort = 0;          // 1..8: the COM entry that opens this device; 0 none
    bool bPresent = false;     // the device exists now (always true for "sim"; unknown, false, for tcp://)
    std::string strDevice;     // the COM entry's text, or the stable name of a device present
    std::string strTarget;     // the device the name leads to ("/dev/ttyUSB0"), "" when it is the name itself
    std::string strDescription;  // the adapter's description, "" unknown
};

// COM1..COM8 of the profile first (each with what is known of its device), then every
// serial device present that no COM entry opens, stable names first.
std::vector<PortEntry> ListPorts(const MachineProfile& profile, const PortScan& scan);

// A description from a stable name: "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" →
// "FTDI FT232R USB UART A50285BI".
std::string DescribeByIdName(const std::string& strName);

// Checks a device text for a COM entry: "sim", a tcp://HOST:PORT address, or an absolute
// device path; false with one sentence.
bool CheckPortDevice(const std::string& strDevice, std::string& strError);

// Writes COM nPort = strDevice into strDir + "machine.ini", every other line as it
// was (a missing file is written with the defaults first). False with one sentence.
bool WritePortDevice(const std::string& strDir, int nPort, const std::string& strDevice, std::string& strError);

}  // namespace dravikon
