// The ports a machine really has: pseudo-terminals behind fake stable names in a test
// folder appear with their names and descriptions beside the COM entries; a device
// chosen for a COM entry is written into machine.ini, the rest of the file kept, and
// read back as that port's device.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "link/link_fixture.h"
#include "link/port_list.h"
#include "link/pty_controller.h"
#include "support/temp_dir.h"

using namespace dravikon;

namespace {

// dir/dev/serial/by-id and dir/dev, as /dev holds them.
PortScan TestScan(const TempDir& dir) {
    std::filesystem::create_directories(dir.File("dev/serial/by-id"));
    PortScan scan;
    scan.strDevDir = dir.File("dev");
    scan.strByIdDir = dir.File("dev/serial/by-id");
    scan.bDescribe = false;
    return scan;
}

const PortEntry* Find(const std::vector<PortEntry>& ports, const std::string& device) {
    for (const PortEntry& p : ports)
        if (p.strDevice == device) return &p;
    return nullptr;
}

}  // namespace

TEST(PortList, DevicesPresentAppearByStableNameBesideTheComEntries) {
    TempDir dir;
    const PortScan scan = TestScan(dir);
    PtyController ftdi(&PtyController::Ok), ch340(&PtyController::Ok), bare(&PtyController::Ok);
    const std::string ftdiName = scan.strByIdDir + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    const std::string chName = scan.strByIdDir + "/usb-1a86_USB_Serial-if00-port0";
    std::filesystem::create_symlink(ftdi.SlavePath(), ftdiName);
    std::filesystem::create_symlink(ch340.SlavePath(), chName);
    std::filesystem::create_symlink("/nonexistent/ttyUSB9", scan.strByIdDir + "/usb-Gone_Adapter-if00-port0");
    std::filesystem::create_symlink(bare.SlavePath(), scan.strDevDir + "/ttyACM7");      // no stable name
    std::filesystem::create_symlink(ch340.SlavePath(), scan.strDevDir + "/ttyUSB3");     // has one: listed once
    std::filesystem::create_symlink(bare.SlavePath(), scan.strDevDir + "/console-ish");  // not a serial name

    MachineProfile profile = DefaultProfile();
    profile.arrDevices[1] = chName;                   // COM2 by its stable name
    profile.arrDevices[2] = "tcp://127.0.0.1:23";     // COM3 on the network
    const std::vector<PortEntry> ports = ListPorts(profile, scan);

    ASSERT_GE(ports.size(), 10u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ports[static_cast<size_t>(i)].nComPort, i + 1);
    EXPECT_TRUE(ports[0].bPresent);  // sim
    EXPECT_TRUE(ports[1].bPresent);
    EXPECT_EQ(ports[1].strTarget, std::filesystem::canonical(ch340.SlavePath()).string());
    EXPECT_EQ(ports[1].strDescription, "1a86 USB Serial");
    EXPECT_FALSE(ports[2].bPresent);  // a network entry is not probed
    // The devices no COM entry opens follow, stable names first.
    ASSERT_EQ(ports.size(), 10u);
    EXPECT_EQ(ports[8].strDevice, ftdiName);
    EXPECT_EQ(ports[8].nComPort, 0);
    EXPECT_TRUE(ports[8].bPresent);
    EXPECT_EQ(ports[8].strDescription, "FTDI FT232R USB UART A50285BI");
    EXPECT_EQ(ports[9].strDevice, scan.strDevDir + "/ttyACM7");
    EXPECT_EQ(Find(ports, scan.strDevDir + "/ttyUSB3"), nullptr);
    EXPECT_EQ(Find(ports, scan.strByIdDir + "/usb-Gone_Adapter-if00-port0"), nullptr);
}

TEST(PortList, AChosenDeviceIsWrittenIntoItsComEntryAndReadBack) {
    TempDir dir;
    const std::string ini = "; my notes\r\n[Ports]\r\nCOM1=sim\r\nCOM2 = /dev/ttyUSB0\r\nCOM3=/dev/ttyUSB1\r\n"
                            "[Machine]\r\nMaxPower=255\r\nSomethingElse=kept\r\n[Machine:Diode]\r\nPort=2\r\nCOM2=x\r\n";
    dir.Write("machine.ini", ini);
    std::string err;
    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    ASSERT_TRUE(WritePortDevice(dir.Path(), 2, byId, err)) << err;
    std::string text = dir.Read("machine.ini");
    EXPECT_NE(text.find("COM2=" + byId + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("; my notes\r\n"), std::string::npos);
    EXPECT_NE(text.find("SomethingElse=kept\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Machine:Diode]\r\nPort=2\r\nCOM2=x\r\n"), std::string::npos);  // a machine's lines stay
    MachineProfile p = LoadProfile(dir.Path());
    EXPECT_EQ(p.Device(2), byId);
    EXPECT_EQ(p.Device(3), "/dev/ttyUSB1");
    EXPECT_EQ(p.nMaxPower, 255);
    // An entry the file lacks goes into [Ports]; a network address is taken as written.
    ASSERT_TRUE(WritePortDevice(dir.Path(), 7, "tcp://192.168.1.20:23", err)) << err;
    EXPECT_EQ(LoadProfile(dir.Path()).Device(7), "tcp://192.168.1.20:23");
    EXPECT_EQ(LoadProfile(dir.Path()).Device(2), byId);
    // A missing file is written with the defaults and the entry.
    TempDir empty;
    ASSERT_TRUE(WritePortDevice(empty.Path(), 4, "/dev/ttyACM3", err)) << err;
    EXPECT_EQ(LoadProfile(empty.Path()).Device(4), "/dev/ttyACM3");
    EXPECT_EQ(LoadProfile(empty.Path()).Device(1), "sim");

    // Bad entries: a sentence, and the file as it was.
    text = dir.Read("machine.ini");
    const std::pair<int, std::string> bad[] = {
        {0, "/dev/ttyUSB0"}, {9, "/dev/ttyUSB0"}, {2, ""}, {2, "ttyUSB0"}, {2, "tcp://:23"},
        {2, "tcp://host:99999"}, {2, "/dev/tty\nCOM1=/dev/evil"}, {2, "/dev/a;b"}, {2, std::string(300, '/')},
    };
    for (const auto& [port, device] : bad) {
        SCOPED_TRACE(device);
        err.clear();
        EXPECT_FALSE(WritePortDevice(dir.Path(), port, device, err));
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(dir.Read("machine.ini"), text);
    }
}

TEST(PortList, AStableNameSaysWhatTheAdapterIs) {
    const std::pair<const char*, const char*> cases[] = {
        {"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "FTDI FT232R USB UART A50285BI"},
        {"usb-1a86_USB2.0-Serial-if00-port0", "1a86 USB2.0-Serial"},
        {"usb-Espressif_USB_JTAG_serial_debug_unit_7C:DF:A1:00:11:22-if00", "Espressif USB JTAG serial debug unit 7C:DF:A1:00:11:22"},
        {"pci-Some_Card-if01", "Some Card"},
        {"plain", "plain"},
    };
    for (const auto& [name, expect] : cases) EXPECT_EQ(DescribeByIdName(name), expect) << name;
}

// The library's entry points list the same and write the same, from the data folder
// in use, with the scanned folder given by CORVEXA_DEV_DIR.
TEST_F(LinkServiceTest, TheEntryPointsListPortsAndWriteAChoice) {
    Use("/dev/null");
    const PortScan scan = TestScan(m_dir);
    PtyController pty(&PtyController::Ok);
    const std::string name = scan.strByIdDir + "/usb-Prolific_PL2303-if00-port0";
    std::filesystem::create_symlink(pty.SlavePath(), name);
    ::setenv("CORVEXA_DEV_DIR", scan.strDevDir.c_str(), 1);
    auto& link = LinkService::Instance();
    const int32_t count = link.ListPorts(nullptr, 0);
    EXPECT_EQ(count, 9);
    std::vector<KS_PortInfo> table(static_cast<size_t>(count));
    ASSERT_EQ(link.ListPorts(table.data(), count), count);
    EXPECT_STREQ(table[8].szDevice, name.c_str());
    EXPECT_EQ(table[8].nComPort, 0);
    EXPECT_EQ(table[8].bPresent, 1);
    EXPECT_STREQ(table[8].szDescription, "Prolific PL2303");
    std::string err;
    ASSERT_EQ(link.SetPortDevice(5, name.c_str(), err), 1) << err;
    ASSERT_EQ(link.ListPorts(table.data(), count), 8);  // now COM5 opens it
    EXPECT_STREQ(table[4].szDevice, name.c_str());
    EXPECT_STREQ(table[4].szDescription, "Prolific PL2303");
    // And the port number reaches it: a job on COM5 runs on the pseudo-terminal.
    PenListHandle pens;
    AddLongJob(pens.Address(), 5);
    ASSERT_EQ(Send(5, pens.Get()), 1);
    EXPECT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    EXPECT_GT(pty.LinesReceived(), 0);
    ::unsetenv("CORVEXA_DEV_DIR");
}
