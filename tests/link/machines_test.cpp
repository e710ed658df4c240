// Several machines in one profile: [Machine:NAME] sections give a machine its port and
// the settings in which it differs from the default machine; a job or command on that
// port uses them, every other port the default machine; a profile written before
// opens as it did.
#include <fstream>

#include <gtest/gtest.h>

#include "link/link_fixture.h"
#include "link/pty_controller.h"

using namespace dravikon;

namespace {

constexpr const char* kTwoMachines =
    "\n[Machine:Diode]\nPort=3\nMaxPower=255\nMaxRateX=3000\nAccelX=200\nController=grbl\nCOM1=/dev/evil\n"
    "\n[Machine:CO2 cutter]\nPort=COM5\nMaxPower=10000\nDefaultSpeed=50\n"
    "\n[Machine:No port]\nMaxPower=1\n"
    "\n[Machine:diode]\nPort=4\nMaxPower=2\n"        // the same name again: left out
    "\n[Machine:Shadow]\nPort=3\nMaxPower=3\n";     // a second machine on COM3: the first wins

bool SameProfile(const MachineProfile& a, const MachineProfile& b) {
    bool same = a.nBaud == b.nBaud && a.nMaxPower == b.nMaxPower && a.dDefaultSpeed == b.dDefaultSpeed &&
                a.dDefaultHitTime == b.dDefaultHitTime && a.dDotLength == b.dDotLength &&
                a.bDepthDrivesZ == b.bDepthDrivesZ && a.bSetLaserMode == b.bSetLaserMode &&
                a.nAnswerTimeoutMs == b.nAnswerTimeoutMs && a.nConnectTimeoutMs == b.nConnectTimeoutMs &&
                a.nPauseTimeoutMs == b.nPauseTimeoutMs && a.motion.dJunctionDeviation == b.motion.dJunctionDeviation &&
                a.motion.nPlannerBlocks == b.motion.nPlannerBlocks && a.controller.bAuto == b.controller.bAuto;
    for (int i = 0; i < 8; ++i) same = same && a.arrDevices[i] == b.arrDevices[i];
    for (int i = 0; i < 7; ++i) same = same && a.arrAxis[i] == b.arrAxis[i];
    for (int i = 0; i < 6; ++i)
        same = same && a.motion.arrMaxRate[i] == b.motion.arrMaxRate[i] && a.motion.arrAccel[i] == b.motion.arrAccel[i];
    return same;
}

}  // namespace

TEST(Machines, ANamedMachineDiffersFromTheDefaultOnItsPortOnly) {
    MachineProfile base = DefaultProfile();
    base.nMaxPower = 1000;
    const MachineProfile p = ParseProfile(FormatProfile(base) + kTwoMachines);
    EXPECT_EQ(p.nMaxPower, 1000);  // the default machine is as written
    EXPECT_EQ(p.Device(1), "sim");
    ASSERT_EQ(p.machines.size(), 4u);  // Diode, CO2 cutter, No port, Shadow
    EXPECT_EQ(p.machines[0].strName, "Diode");
    EXPECT_EQ(p.machines[0].nPort, 3);
    EXPECT_EQ(p.machines[1].nPort, 5);
    EXPECT_EQ(p.machines[2].nPort, 0);

    const MachineProfile diode = ProfileForPort(p, 3);
    EXPECT_EQ(diode.strMachine, "Diode");
    EXPECT_EQ(diode.nMaxPower, 255);
    EXPECT_DOUBLE_EQ(diode.motion.arrMaxRate[0], 3000);
    EXPECT_DOUBLE_EQ(diode.motion.arrAccel[0], 200);
    EXPECT_DOUBLE_EQ(diode.motion.arrMaxRate[1], base.motion.arrMaxRate[1]);  // the rest is the default machine's
    EXPECT_FALSE(diode.controller.bAuto);
    EXPECT_EQ(diode.Device(1), "sim");  // a machine section changes no COM entry
    const MachineProfile co2 = ProfileForPort(p, 5);
    EXPECT_EQ(co2.nMaxPower, 10000);
    EXPECT_DOUBLE_EQ(co2.dDefaultSpeed, 50);
    for (int port : {0, 1, 2, 4, 6, 7, 8, 9}) {
        SCOPED_TRACE(port);
        const MachineProfile other = ProfileForPort(p, port);
        EXPECT_TRUE(other.strMachine.empty());
        EXPECT_TRUE(SameProfile(other, p));
    }
    ASSERT_NE(FindMachine(p, "co2 CUTTER"), nullptr);
    EXPECT_EQ(FindMachine(p, "co2 CUTTER")->nPort, 5);
    EXPECT_EQ(FindMachine(p, "Laser"), nullptr);
    // Written back, the machines come back.
    const MachineProfile again = ParseProfile(FormatProfile(p));
    ASSERT_EQ(again.machines.size(), 4u);
    EXPECT_EQ(ProfileForPort(again, 3).nMaxPower, 255);
}

// A profile of today without machine sections: the same profile for every port.
TEST(Machines, AProfileWrittenBeforeOpensUnchanged) {
    const std::string before =
        "; Corvexa machine profile.\n[Ports]\nCOM1=sim\nCOM2=/dev/ttyUSB0\n[Machine]\nBaud=115200\nMaxPower=255\n"
        "DefaultSpeed=12.5\n[Axes]\nAxisFeed=B\n[Motion]\nMaxRateX=900\n";
    const MachineProfile p = ParseProfile(before);
    EXPECT_TRUE(p.machines.empty());
    EXPECT_EQ(p.nMaxPower, 255);
    EXPECT_DOUBLE_EQ(p.dDefaultSpeed, 12.5);
    EXPECT_EQ(p.arrAxis[6], 'B');
    EXPECT_DOUBLE_EQ(p.motion.arrMaxRate[0], 900);
    for (int port = 0; port <= 8; ++port) EXPECT_TRUE(SameProfile(ProfileForPort(p, port), p)) << port;
    EXPECT_EQ(FormatProfile(DefaultProfile()), FormatProfile(ParseProfile(FormatProfile(DefaultProfile()))));
}

// End to end: the program on the named machine's port carries its power; the
// library lists the machines.
TEST_F(LinkServiceTest, AJobOnANamedMachinesPortUsesItsSettings) {
    PtyController diode(&PtyController::Ok), other(&PtyController::Ok);
    diode.SetSettings("$30=255\r\n$32=1\r\n");  // its board's full power is its MaxPower
    MachineProfile p = DefaultProfile();
    p.arrDevices[1] = other.SlavePath();
    p.arrDevices[2] = diode.SlavePath();
    p.nBaud = 1000000;
    p.nConnectTimeoutMs = 1000;
    std::ofstream(m_dir.Path() + "machine.ini") << FormatProfile(p) << kTwoMachines;
    LinkService::Instance().SetReceiver(&Inbox::Receive, &m_inbox, m_dir.Path().c_str());
    for (int port : {2, 3}) {
        SCOPED_TRACE(port);
        m_inbox.Clear();
        PenListHandle pens;
        AddVectorPen(pens.Address());
        ASSERT_EQ(Send(port, pens.Get()), 1);
        EXPECT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    }
    EXPECT_NE(diode.ReceivedLines().find("S255"), std::string::npos) << diode.ReceivedLines();
    EXPECT_EQ(diode.ReceivedLines().find("S1000"), std::string::npos);
    EXPECT_NE(other.ReceivedLines().find("S1000"), std::string::npos) << other.ReceivedLines();

    auto& link = LinkService::Instance();
    ASSERT_EQ(link.ListMachines(nullptr, 0), 3);  // those with a port
    KS_MachineInfo machines[3];
    ASSERT_EQ(link.ListMachines(machines, 3), 3);
    EXPECT_STREQ(machines[0].szName, "Diode");
    EXPECT_EQ(machines[0].nPort, 3);
    EXPECT_STREQ(machines[1].szName, "CO2 cutter");
    EXPECT_EQ(machines[1].nPort, 5);
    KS_PortInfo ports[16];
    ASSERT_GE(link.ListPorts(ports, 16), 8);
    EXPECT_STREQ(ports[2].szMachine, "Diode");
    EXPECT_STREQ(ports[1].szMachine, "");
}
