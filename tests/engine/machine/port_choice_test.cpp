// The port list of the machine and output dialogs without a window: what each entry
// says, and where a device present goes when it is chosen.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/machine/machine_dlg_model.h"
#include "engine/machine/port_choice.h"
#include "engine/machine/port_texts.h"
#include "engine/machine/recording_link.h"
#include "engine/output/output_model.h"

namespace {

KS_PortInfo Port(int com, const char* device, bool present, const char* target = "", const char* desc = "") {
    KS_PortInfo p{};
    p.nComPort = com;
    p.bPresent = present ? 1 : 0;
    std::snprintf(p.szDevice, sizeof p.szDevice, "%s", device);
    std::snprintf(p.szTarget, sizeof p.szTarget, "%s", target);
    std::snprintf(p.szDescription, sizeof p.szDescription, "%s", desc);
    return p;
}

constexpr const char* kFtdi = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// A link whose machine.ini the test holds: KS_ListPorts from the table, KS_SetPortDevice into it.
class FakePorts : public IPortLink {
public:
    FakePorts() {
        m_com = {"sim", "/dev/ttyUSB0", "/dev/ttyUSB1", "tcp://192.168.1.20:23", "/dev/ttyACM1",
                 "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyAMA0"};
        m_present = {true, true, false, false, false, true, false, false};
    }
    int32_t ListPorts(KS_PortInfo* pTable, int32_t nMax) override {
        std::vector<KS_PortInfo> all;
        bool ftdiMapped = false;
        for (int i = 0; i < 8; ++i) {
            const bool ftdi = m_com[static_cast<size_t>(i)] == kFtdi;
            ftdiMapped |= ftdi;
            all.push_back(Port(i + 1, m_com[static_cast<size_t>(i)].c_str(), ftdi || m_present[static_cast<size_t>(i)],
                               ftdi ? "/dev/ttyUSB3" : "", ftdi ? "FTDI FT232R USB UART A50285BI" : ""));
            std::snprintf(all.back().szMachine, sizeof all.back().szMachine, "%s", m_machine[static_cast<size_t>(i)].c_str());
        }
        if (!ftdiMapped) all.push_back(Port(0, kFtdi, true, "/dev/ttyUSB3", "FTDI FT232R USB UART A50285BI"));
        all.push_back(Port(0, "/dev/ttyACM7", true));
        if (pTable == nullptr) return static_cast<int32_t>(all.size());
        const int32_t n = std::min<int32_t>(nMax, static_cast<int32_t>(all.size()));
        for (int32_t i = 0; i < n; ++i) pTable[i] = all[static_cast<size_t>(i)];
        return n;
    }
    int32_t SetPortDevice(int32_t nPort, const char* pszDevice, char* pszError, int32_t nErrorSize) override {
        m_writes.push_back("COM" + std::to_string(nPort) + "=" + pszDevice);
        if (m_bFail) {
            std::snprintf(pszError, static_cast<size_t>(nErrorSize), "%s", "machine.ini cannot be written in /ro/.");
            return 0;
        }
        m_com[static_cast<size_t>(nPort - 1)] = pszDevice;
        m_present[static_cast<size_t>(nPort - 1)] = true;
        return 1;
    }
    std::vector<std::string> m_com;
    std::vector<bool> m_present;
    std::vector<std::string> m_machine = std::vector<std::string>(8);  // the named machine of each COM entry
    std::vector<std::string> m_writes;
    bool m_bFail = false;
    // The controller's full power and the machine's MaxPower on every port.
    int32_t GetPowerRange(int32_t, int32_t* pFull, int32_t* pMax) override {
        *pFull = m_nFull;
        *pMax = m_nMax;
        return m_nFull >= 0 && m_nFull != m_nMax ? 1 : 0;
    }
    int32_t SetMaxPower(int32_t nPort, int32_t nMaxPower, char* pszError, int32_t nErrorSize) override {
        m_writes.push_back("COM" + std::to_string(nPort) + " MaxPower=" + std::to_string(nMaxPower));
        if (m_bFail) {
            std::snprintf(pszError, static_cast<size_t>(nErrorSize), "%s", "machine.ini cannot be written in /ro/.");
            return 0;
        }
        m_nMax = nMaxPower;
        return 1;
    }
    int32_t m_nFull = -1, m_nMax = 1000;
};

class PortChoiceTexts : public ::testing::Environment {
public:
    void SetUp() override { theInterfaceText.FillBuiltInTexts(); }
};
const ::testing::Environment* const g_texts = ::testing::AddGlobalTestEnvironment(new PortChoiceTexts);

}  // namespace

TEST(PortChoice, TheListShowsEachComEntryThenTheDevicesPresent) {
    FakePorts link;
    CPortChoice ports;
    ports.Fill(&link);
    ASSERT_EQ(ports.Count(), 10u);
    const std::string sim = PText(PortText::Simulated), absent = PText(PortText::Absent), net = PText(PortText::Network);
    EXPECT_EQ(ports.ItemText(0), "COM1  (" + sim + ")");
    EXPECT_EQ(ports.ItemText(1), "COM2  /dev/ttyUSB0");
    EXPECT_EQ(ports.ItemText(2), "COM3  /dev/ttyUSB1 (" + absent + ")");
    EXPECT_EQ(ports.ItemText(3), "COM4  tcp://192.168.1.20:23 (" + net + ")");
    EXPECT_EQ(ports.ItemText(8), "FTDI FT232R USB UART A50285BI (/dev/ttyUSB3)");
    EXPECT_EQ(ports.ItemText(9), "/dev/ttyACM7");
    EXPECT_EQ(ports.ItemDevice(8), std::string(kFtdi) + " \u2192 /dev/ttyUSB3");
    // A named machine's port carries its name.
    KS_PortInfo named = Port(3, "/dev/ttyUSB1", true, "", "CH340");
    std::snprintf(named.szMachine, sizeof named.szMachine, "%s", "Diode");
    EXPECT_EQ(CPortChoice::TextOf(named), "COM3  Diode: CH340 (/dev/ttyUSB1)");
    // Without the library: the eight COM entries and nothing else.
    CPortChoice none;
    none.Fill(nullptr);
    ASSERT_EQ(none.Count(), 8u);
    EXPECT_EQ(none.ItemText(4), "COM5");
}

TEST(PortChoice, ADeviceChosenGoesIntoTheFirstEntryWhoseDeviceIsNotThere) {
    FakePorts link;
    CPortChoice ports;
    ports.Fill(&link);
    std::string err;
    EXPECT_EQ(ports.Choose(&link, 1, 1, err), 2);  // a COM entry is that port, nothing written
    EXPECT_TRUE(link.m_writes.empty());
    EXPECT_EQ(ports.Choose(&link, 8, 2, err), 3);  // COM3's device is missing; COM4 is on the network
    ASSERT_EQ(link.m_writes.size(), 1u);
    EXPECT_EQ(link.m_writes[0], std::string("COM3=") + kFtdi);
    EXPECT_EQ(ports.Count(), 9u);  // read again: the adapter is COM3 now
    EXPECT_EQ(ports.ItemText(2), "COM3  FTDI FT232R USB UART A50285BI (/dev/ttyUSB3)");
    EXPECT_NE(ports.Note().find("COM3"), std::string::npos);
    // Every entry in use: the port in use takes it, never the simulator's COM1.
    for (size_t i = 1; i < 8; ++i) link.m_present[i] = true;
    link.m_com[3] = "/dev/ttyACM0";
    ports.Fill(&link);
    EXPECT_EQ(ports.EntryForDevice(5), 5);
    EXPECT_EQ(ports.EntryForDevice(1), 8);
    // A write that fails: the sentence, and the port in use stays.
    link.m_bFail = true;
    EXPECT_EQ(ports.Choose(&link, 8, 5, err), 0);
    EXPECT_NE(err.find("machine.ini cannot be written"), std::string::npos) << err;
    EXPECT_EQ(ports.Choose(&link, 99, 5, err), 0);
}

TEST(PortChoice, TheControllerInWords) {
    KS_ControllerInfo hal{};
    hal.nKind = 2;
    hal.bRecognised = 1;
    hal.nRxBuffer = 1024;
    std::snprintf(hal.szKind, sizeof hal.szKind, "%s", "grblHAL");
    std::snprintf(hal.szVersion, sizeof hal.szVersion, "%s", "1.1f.20230129");
    std::string expect = PText(PortText::ControllerKnown);
    expect.replace(expect.find("%1"), 2, "grblHAL");
    expect.replace(expect.find("%2"), 2, "1.1f.20230129");
    expect.replace(expect.find("%3"), 2, "1024");
    EXPECT_EQ(ControllerInWords(hal), expect);
    KS_ControllerInfo unknown{};
    unknown.nKind = 1;
    unknown.nRxBuffer = 128;
    EXPECT_NE(ControllerInWords(unknown).find("128"), std::string::npos);
    EXPECT_EQ(ControllerInWords(unknown).find("%1"), std::string::npos);
}

TEST(PortChoice, TheMachineAndOutputDialogsTakeTheChosenPort) {
    RecordingLink machineLink;  // lists nothing: the COM entries only
    CPortChoice onlyCom;
    onlyCom.Fill(&machineLink);
    EXPECT_EQ(onlyCom.Count(), 8u);

    FakePorts link;
    COutputModel out;
    out.m_ports.Fill(&link);
    out.m_nPortIndex = 0;
    std::string err;
    ASSERT_TRUE(out.OnPortChosen(&link, 8, err)) << err;
    EXPECT_EQ(out.m_nPortIndex, 2);  // COM3
    JobHeader h{};
    out.m_strRows = out.m_strColumns = "1";
    out.FillHeader(h);
    EXPECT_EQ(h.nPort, 3u);
    ASSERT_TRUE(out.OnPortChosen(&link, 1, err));
    EXPECT_EQ(out.m_nPortIndex, 1);
}

// The machine list: the default machine, then each named machine by its port. Choosing
// one sets the port the job and the machine dialog's moves run on (and so that
// machine's settings); the default machine keeps a port no named machine has.
TEST(PortChoice, AMachineChosenSetsItsPort) {
    FakePorts link;
    link.m_machine[2] = "Diode";
    link.m_machine[4] = "CO2 cutter";
    CPortChoice ports;
    ports.Fill(&link);
    ASSERT_EQ(ports.MachineCount(), 3u);
    EXPECT_EQ(ports.MachineText(0), PText(PortText::DefaultMachine));
    std::string diode = PText(PortText::MachineOnPort);
    diode.replace(diode.find("%1"), 2, "Diode");
    diode.replace(diode.find("%2"), 2, "COM3");
    EXPECT_EQ(ports.MachineText(1), diode);
    EXPECT_NE(ports.MachineText(2).find("CO2 cutter"), std::string::npos);
    EXPECT_EQ(ports.MachineText(3), "");
    struct Case {
        int pos, current, port;
    };
    const Case cases[] = {
        {1, 1, 3}, {2, 3, 5},  // a named machine: its own port
        {0, 2, 2},             // the default machine keeps a port of its own
        {0, 3, 1}, {0, 5, 1},  // ... but leaves a named machine's for the first free entry
        {7, 2, 0}, {-1, 2, 0}, // no such entry
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(ports.MachinePort(c.pos, c.current, err), c.port) << c.pos << " from COM" << c.current;
    }
    EXPECT_EQ(ports.MachinePosition(3), 1);
    EXPECT_EQ(ports.MachinePosition(5), 2);
    EXPECT_EQ(ports.MachinePosition(1), 0);

    // Both dialogs' models follow the choice; the output dialog's job header gets the port.
    COutputModel out;
    out.m_ports.Fill(&link);
    out.m_nPortIndex = 1;
    std::string err;
    ASSERT_TRUE(out.OnMachineChosen(1, err)) << err;
    EXPECT_EQ(out.m_nPortIndex, 2);
    EXPECT_EQ(out.MachinePos(), 1);
    JobHeader h{};
    out.m_strRows = out.m_strColumns = "1";
    out.FillHeader(h);
    EXPECT_EQ(h.nPort, 3u);
    ASSERT_TRUE(out.OnMachineChosen(0, err));
    EXPECT_EQ(out.m_nPortIndex, 0);
    EXPECT_EQ(out.MachinePos(), 0);

    // Every entry a named machine's: the default machine has no port; the port stays.
    for (size_t i = 0; i < 8; ++i) link.m_machine[i] = "M" + std::to_string(i);
    out.m_ports.Fill(&link);
    out.m_nPortIndex = 3;
    EXPECT_FALSE(out.OnMachineChosen(0, err));
    EXPECT_EQ(err, PText(PortText::NoDefaultPort));
    EXPECT_EQ(out.m_nPortIndex, 3);
    EXPECT_EQ(out.m_ports.MachineCount(), 9u);
}

// The fix offered after a refusal for the power range: asked only when the link says
// the controller's $30 and the machine's MaxPower differ; yes writes the controller's.
TEST(PortChoice, ThePowerFixMakesMaxPowerTheControllersFullPower) {
    FakePorts link;
    CPowerFix fix;
    EXPECT_FALSE(fix.Check(&link, 2));  // no $30 known
    EXPECT_EQ(fix.Apply(&link), "");
    link.m_nFull = 1000;
    EXPECT_FALSE(fix.Check(&link, 2));  // they agree
    EXPECT_FALSE(fix.Check(nullptr, 2));
    link.m_nFull = 255;
    EXPECT_FALSE(fix.Check(&link, 9));
    ASSERT_TRUE(fix.Check(&link, 2));
    std::string question = PText(PortText::PowerFixQuestion);
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"%1", "COM2"}, {"%2", "255"}, {"%3", "1000"}})
        for (size_t at = question.find(key); at != std::string::npos; at = question.find(key)) question.replace(at, 2, value);
    EXPECT_EQ(fix.Question(), question);
    link.m_bFail = true;
    EXPECT_NE(fix.Apply(&link).find("machine.ini cannot be written"), std::string::npos);
    EXPECT_EQ(link.m_nMax, 1000);
    link.m_bFail = false;
    const std::string done = fix.Apply(&link);
    EXPECT_NE(done.find("255"), std::string::npos) << done;
    EXPECT_NE(done.find("COM2"), std::string::npos) << done;
    EXPECT_EQ(link.m_nMax, 255);
    EXPECT_EQ(link.m_writes.back(), "COM2 MaxPower=255");
    EXPECT_EQ(fix.Apply(&link), "");  // done once
    EXPECT_FALSE(fix.Check(&link, 2));
}
