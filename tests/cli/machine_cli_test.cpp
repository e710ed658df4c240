// corvexa-cli unlock, home and status, and a send stopped by SIGTERM or SIGHUP, against
// the simulated controller and a pseudo-terminal controller that behaves as the firmware.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "link/machine_profile.h"
#include "link/pty_controller.h"
#include "support/temp_dir.h"

namespace {

// A data folder whose COM2 is the pseudo-terminal at device.
std::string DataDirWith(const TempDir& dir, const std::string& device) {
    dravikon::MachineProfile p = dravikon::DefaultProfile();
    p.arrDevices[1] = device;
    p.nConnectTimeoutMs = 1000;
    p.nAnswerTimeoutMs = 1500;
    const std::string data = dir.File("data");
    std::filesystem::create_directories(data);
    dir.Write("data/machine.ini", dravikon::FormatProfile(p));
    return data;
}

}  // namespace

TEST(CliMachine, StatusUnlockAndHomeOnTheSimulator) {
    TempDir dir;
    const std::string data = dir.File("data");
    const CliRun status = RunCli({"--data-dir", data, "status", "--port", "1"});
    ASSERT_EQ(status.nStatus, 0) << status.strErr;
    const nlohmann::json j = nlohmann::json::parse(status.strOut);
    EXPECT_EQ(j["state"], "Idle");
    EXPECT_EQ(j["axes"], "XYZ");
    EXPECT_EQ(j["machinePosition"].size(), 3u);
    EXPECT_EQ(j["settings"]["homingEnabled"], false);
    EXPECT_EQ(j["settings"]["maxPower"], 1000.0);
    EXPECT_EQ(j["settings"]["maxTravel"]["X"], 400.0);  // the simulated controller is a 400 x 400 mm laser bed
    EXPECT_EQ(j["settings"]["maxTravel"]["Z"], 200.0);
    const CliRun unlock = RunCli({"--data-dir", data, "unlock", "--port", "1"});
    ASSERT_EQ(unlock.nStatus, 0) << unlock.strErr;
    EXPECT_NE(unlock.strOut.find("was not locked"), std::string::npos) << unlock.strOut;
    const CliRun home = RunCli({"--data-dir", data, "home", "--port", "1"});
    EXPECT_EQ(home.nStatus, 1);
    EXPECT_NE(home.strErr.find("error:5 \u2014 homing is not enabled in the settings ($22)"), std::string::npos)
        << home.strErr;
    const CliRun missing = RunCli({"--data-dir", data, "status", "--port", "2"});
    EXPECT_EQ(missing.nStatus, 1);
    EXPECT_NE(missing.strErr.find("does not exist"), std::string::npos) << missing.strErr;
}

TEST(CliMachine, AMachineLeftInAlarmIsRecoveredFromTheCommandLine) {
    PtyController pty([](const std::string& l, int) { return std::string(l == "$H" ? "ALARM:9\r\n" : "ok\r\n"); });
    PtyController::Firmware fw;
    fw.strState = "Alarm";
    pty.SetFirmware(fw);
    TempDir dir;
    const std::string data = DataDirWith(dir, pty.SlavePath());
    const CliRun status = RunCli({"--data-dir", data, "status", "--port", "2"});
    ASSERT_EQ(status.nStatus, 0) << status.strErr;
    EXPECT_EQ(nlohmann::json::parse(status.strOut)["state"], "Alarm");
    const CliRun send = RunCli({"--data-dir", data, "send", dir.Write("a.gcode", "G0 X1\n"), "--port", "2"});
    EXPECT_EQ(send.nStatus, 1);
    EXPECT_NE(send.strErr.find("unlock it ($X)"), std::string::npos) << send.strErr;
    const CliRun home = RunCli({"--data-dir", data, "home", "--port", "2"});
    EXPECT_EQ(home.nStatus, 1);
    EXPECT_NE(home.strErr.find("ALARM:9 \u2014 homing could not find the limit switch"), std::string::npos)
        << home.strErr;
    const CliRun unlock = RunCli({"--data-dir", data, "unlock", "--port", "2"});
    ASSERT_EQ(unlock.nStatus, 0) << unlock.strErr;
    EXPECT_NE(unlock.strOut.find("is unlocked"), std::string::npos) << unlock.strOut;
    EXPECT_EQ(pty.State(), "Idle");
}

// A controller left in feed hold is resumed with cycle start ('~'); one that is not held
// is left as it is.
TEST(CliMachine, AHeldMachineIsResumedFromTheCommandLine) {
    PtyController pty(&PtyController::Ok);
    PtyController::Firmware fw;
    fw.strState = "Hold:0";
    pty.SetFirmware(fw);
    TempDir dir;
    const std::string data = DataDirWith(dir, pty.SlavePath());
    const CliRun send = RunCli({"--data-dir", data, "send", dir.Write("a.gcode", "G0 X1\n"), "--port", "2"});
    EXPECT_EQ(send.nStatus, 1);
    EXPECT_NE(send.strErr.find("resume it (cycle start)"), std::string::npos) << send.strErr;
    const CliRun resume = RunCli({"--data-dir", data, "resume", "--port", "2"});
    ASSERT_EQ(resume.nStatus, 0) << resume.strErr;
    EXPECT_NE(resume.strOut.find("resumed"), std::string::npos) << resume.strOut;
    EXPECT_GE(pty.FirstArrivalMs('~'), 0);
    EXPECT_NE(pty.State().rfind("Hold", 0), 0u) << pty.State();
    const CliRun again = RunCli({"--data-dir", data, "resume", "--port", "2"});
    ASSERT_EQ(again.nStatus, 0) << again.strErr;
    EXPECT_NE(again.strOut.find("is not in feed hold"), std::string::npos) << again.strOut;
}

TEST(CliMachine, TerminationSignalsStopTheMachineLikeCtrlC) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        PtyController pty(&PtyController::Ok, 5);
        PtyController::Firmware fw;
        fw.nDecelMs = 200;
        fw.nRunOnMs = 2000;  // the planner holds motion: moving whatever the test machine's load
        pty.SetFirmware(fw);
        pty.SetSettings("$110=6000\r\n$111=6000\r\n$112=600\r\n$120=100\r\n$121=100\r\n$122=100\r\n");
        TempDir dir;
        const std::string data = DataDirWith(dir, pty.SlavePath());
        std::string job;
        for (int i = 0; i < 600; ++i) job += "G1 X" + std::to_string(i % 50) + " F3000\n";
        CliProcess cli({"--data-dir", data, "send", dir.Write("long.gcode", job), "--port", "2"});
        ASSERT_TRUE(pty.WaitForLines(
            [](const std::string& lines) { return std::count(lines.begin(), lines.end(), '\n') > 40; }, 10000));
        ASSERT_EQ(pty.State(), "Run");
        kill(cli.Pid(), sig);
        const CliRun run = cli.Wait();
        EXPECT_EQ(run.nStatus, 1);
        EXPECT_NE(run.strErr.find("Stopped by the operator"), std::string::npos) << run.strErr;
        EXPECT_TRUE(pty.GotFeedHold());
        EXPECT_TRUE(pty.GotReset());
        EXPECT_EQ(pty.State(), "Idle");  // held to a stop before the reset: no ALARM:3
        EXPECT_LT(pty.LinesReceived(), 600);
    }
}

// SIGTSTP (Ctrl+Z) pauses a send with a feed hold instead of suspending the program,
// and no line goes out until SIGCONT resumes it; the job then completes, every line
// once. The same over a serial line and over a network connection (on 127.0.0.1).
class CliOverBothWires : public ::testing::TestWithParam<PtyController::Wire> {
protected:
    void SetUp() override { ::setenv("CORVEXA_LOOPBACK_ONLY", "1", 1); }
    void TearDown() override { ::unsetenv("CORVEXA_LOOPBACK_ONLY"); }
};

INSTANTIATE_TEST_SUITE_P(Wire, CliOverBothWires, ::testing::Values(PtyController::Wire::Pty, PtyController::Wire::Tcp),
                         [](const auto& info) { return info.param == PtyController::Wire::Tcp ? "Tcp" : "Pty"; });

TEST_P(CliOverBothWires, SigtstpPausesASendAndSigcontResumesIt) {
    PtyController pty(&PtyController::Ok, 5, GetParam());
    PtyController::Firmware fw;
    fw.nDecelMs = 50;
    pty.SetFirmware(fw);
    TempDir dir;
    const std::string data = DataDirWith(dir, pty.SlavePath());
    std::string job;
    for (int i = 0; i < 300; ++i) job += "G1 X" + std::to_string(i % 50) + " F3000\n";
    CliProcess cli({"--data-dir", data, "send", dir.Write("long.nc", job), "--port", "2"});
    ASSERT_TRUE(pty.WaitForLines(
        [](const std::string& lines) { return std::count(lines.begin(), lines.end(), '\n') > 20; }, 10000));
    kill(cli.Pid(), SIGTSTP);
    for (int i = 0; i < 200 && pty.FirstArrivalMs('!') < 0; ++i) usleep(10000);
    ASSERT_GE(pty.FirstArrivalMs('!'), 0);
    usleep(300000);
    const int held = pty.LinesReceived();
    usleep(2500000);  // longer than the answer timeout: the paused job waits
    EXPECT_EQ(pty.LinesReceived(), held);
    kill(cli.Pid(), SIGCONT);
    const CliRun run = cli.Wait();
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_GE(pty.FirstArrivalMs('~'), 0);
    EXPECT_EQ(pty.LinesReceived(), 300);
    EXPECT_EQ(pty.ReceivedLines(), job);
    EXPECT_NE(run.strErr.find("Paused"), std::string::npos) << run.strErr;
    EXPECT_NE(run.strErr.find("Resumed"), std::string::npos) << run.strErr;
    EXPECT_FALSE(pty.GotReset());
}

// A controller whose full power ($30) is not the profile's MaxPower: the send is refused
// before anything moves, with both values and the fix; with MaxPower set to match it runs.
TEST(CliMachine, APowerRangeThatDiffersFromTheControllersIsRefused) {
    PtyController pty(&PtyController::Ok);
    std::string settings = PtyController::kStockSettings;
    settings.replace(settings.find("$30=1000"), 8, "$30=255");
    pty.SetSettings(settings);
    TempDir dir;
    const std::string data = DataDirWith(dir, pty.SlavePath());
    const std::string plot = CORVEXA_FIXTURES "/plt/inkscape-shapes.plt";
    const CliRun refused = RunCli({"--data-dir", data, "send", plot, "--port", "2"});
    EXPECT_EQ(refused.nStatus, 1);
    EXPECT_NE(refused.strErr.find("S255 ($30=255), but machine.ini writes full power as S1000"), std::string::npos)
        << refused.strErr;
    EXPECT_NE(refused.strErr.find("Set MaxPower=255 under [Machine] in machine.ini"), std::string::npos) << refused.strErr;
    EXPECT_EQ(pty.ReceivedLines().find("M4"), std::string::npos) << pty.ReceivedLines();
    // status shows both; --match-power writes the controller's as MaxPower of the machine on the port.
    const CliRun status = RunCli({"--data-dir", data, "status", "--port", "2"});
    ASSERT_EQ(status.nStatus, 0) << status.strErr;
    const nlohmann::json before = nlohmann::json::parse(status.strOut)["powerRange"];
    EXPECT_EQ(before["fullPower"], 255);
    EXPECT_EQ(before["maxPower"], 1000);
    EXPECT_EQ(before["matches"], false);
    EXPECT_EQ(nlohmann::json::parse(status.strOut)["power"], 0.0);  // the laser's power now, as before
    {
        std::ofstream ini(data + "/machine.ini", std::ios::app);
        ini << "\n[Machine:Diode]\nPort=2\nMaxPower=100\n";
    }
    const CliRun match = RunCli({"--data-dir", data, "status", "--machine", "Diode", "--match-power"});
    ASSERT_EQ(match.nStatus, 0) << match.strErr;
    EXPECT_EQ(nlohmann::json::parse(match.strOut)["powerRange"]["written"], true);
    const dravikon::MachineProfile profile = dravikon::LoadProfile(data + "/");
    EXPECT_EQ(profile.nMaxPower, 1000);  // the default machine as it was
    EXPECT_EQ(dravikon::ProfileForPort(profile, 2).nMaxPower, 255);
    const CliRun sent = RunCli({"--data-dir", data, "send", plot, "--machine", "Diode"});
    ASSERT_EQ(sent.nStatus, 0) << sent.strErr;
    EXPECT_NE(pty.ReceivedLines().find("S255"), std::string::npos);
}

// A job 1 mm wider than the controller's travel is refused before a line goes out.
TEST(CliMachine, AJobTooWideForTheWorkAreaIsRefusedAndNothingIsSent) {
    PtyController pty(&PtyController::Ok, 1);
    pty.SetFirmware(PtyController::Firmware{});
    pty.SetSettings("$20=1\r\n$130=100.000\r\n$131=100.000\r\n$132=50.000\r\n");
    TempDir dir;
    dravikon::MachineProfile p = dravikon::FreshProfile();
    p.arrDevices[1] = pty.SlavePath();
    p.nConnectTimeoutMs = 1000;
    p.nAnswerTimeoutMs = 1500;
    std::filesystem::create_directories(dir.File("data"));
    dir.Write("data/machine.ini", dravikon::FormatProfile(p));
    // 101 mm wide at 1016 units per inch, anchor 7: from the front-left corner.
    const std::string plt = dir.Write("wide.plt", "IN;SP1;PU0,0;PD4040,0,4040,1016,0,1016,0,0;PU;SP0;");
    const CliRun run = RunCli({"--data-dir", dir.File("data"), "send", plt, "--port", "2", "--anchor", "7"});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_NE(run.strErr.find("would leave the work area (the controller's soft limits): it reaches 1 mm beyond its "
                              "right edge"),
              std::string::npos)
        << run.strErr;
    EXPECT_NE(run.strErr.find("Nothing was sent."), std::string::npos) << run.strErr;
    EXPECT_EQ(pty.ReceivedLines(), "");
    // The controller's travel is kept as the work area.
    EXPECT_NE(dir.Read("data/machine.ini").find("Width=100\nHeight=100\n"), std::string::npos);
}

// corvexa-cli ports: the COM entries and the devices present (a pseudo-terminal behind
// a fake stable name in a test folder); --port with --device writes the choice.
TEST(CliMachine, PortsListsDevicesAndWritesAChoice) {
    TempDir dir;
    const std::string data = DataDirWith(dir, "/dev/ttyUSB0");
    std::filesystem::create_directories(dir.File("dev/serial/by-id"));
    PtyController pty(&PtyController::Ok);
    const std::string name = dir.File("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    std::filesystem::create_symlink(pty.SlavePath(), name);
    ::setenv("CORVEXA_DEV_DIR", dir.File("dev").c_str(), 1);
    const CliRun list = RunCli({"--data-dir", data, "ports"});
    ASSERT_EQ(list.nStatus, 0) << list.strErr;
    const nlohmann::json j = nlohmann::json::parse(list.strOut);
    ASSERT_EQ(j["ports"].size(), 9u) << list.strOut;
    EXPECT_EQ(j["ports"][0]["device"], "sim");
    EXPECT_EQ(j["ports"][0]["port"], 1);
    EXPECT_EQ(j["ports"][8]["device"], name);
    EXPECT_TRUE(j["ports"][8]["port"].is_null());
    EXPECT_EQ(j["ports"][8]["present"], true);
    EXPECT_EQ(j["ports"][8]["description"], "FTDI FT232R USB UART A50285BI");

    const CliRun set = RunCli({"--data-dir", data, "ports", "--port", "4", "--device", name});
    ASSERT_EQ(set.nStatus, 0) << set.strErr;
    const nlohmann::json after = nlohmann::json::parse(set.strOut);
    EXPECT_EQ(after["ports"].size(), 8u);
    EXPECT_EQ(after["ports"][3]["device"], name);
    EXPECT_EQ(after["ports"][3]["description"], "FTDI FT232R USB UART A50285BI");
    EXPECT_EQ(dravikon::LoadProfile(data + "/").Device(4), name);

    const CliRun bad = RunCli({"--data-dir", data, "ports", "--port", "4", "--device", "tcp://:23"});
    EXPECT_EQ(bad.nStatus, 1);
    EXPECT_NE(bad.strErr.find("names no host"), std::string::npos) << bad.strErr;
    const CliRun half = RunCli({"--data-dir", data, "ports", "--port", "4"});
    EXPECT_NE(half.nStatus, 0);
    ::unsetenv("CORVEXA_DEV_DIR");
    EXPECT_EQ(dravikon::LoadProfile(data + "/").Device(4), name);
}

// --machine NAME: a named machine of machine.ini runs on its port with its settings.
TEST(CliMachine, AMachineIsChosenByItsName) {
    TempDir dir;
    const std::string data = DataDirWith(dir, "/dev/ttyUSB0");
    {
        std::ofstream ini(data + "/machine.ini", std::ios::app);
        ini << "\n[Machine:Diode]\nPort=1\nMaxPower=255\n";
    }
    const std::string plot = CORVEXA_FIXTURES "/plt/inkscape-shapes.plt";
    const CliRun plain = RunCli({"--data-dir", data, "gcode", plot});
    ASSERT_EQ(plain.nStatus, 0) << plain.strErr;
    EXPECT_NE(plain.strOut.find("S1000"), std::string::npos);
    const CliRun diode = RunCli({"--data-dir", data, "gcode", plot, "--machine", "diode"});
    ASSERT_EQ(diode.nStatus, 0) << diode.strErr;
    EXPECT_NE(diode.strOut.find("S255"), std::string::npos);
    EXPECT_EQ(diode.strOut.find("S1000"), std::string::npos);

    const CliRun status = RunCli({"--data-dir", data, "status", "--machine", "Diode"});
    ASSERT_EQ(status.nStatus, 0) << status.strErr;
    const nlohmann::json st = nlohmann::json::parse(status.strOut);
    EXPECT_EQ(st["port"], 1);
    EXPECT_EQ(st["controller"]["kind"], "GRBL");
    EXPECT_EQ(st["controller"]["recognised"], true);
    EXPECT_EQ(st["controller"]["rxBuffer"], 128);
    EXPECT_EQ(st["controller"]["plannerBlocks"], 15);
    const CliRun ports = RunCli({"--data-dir", data, "ports"});
    ASSERT_EQ(ports.nStatus, 0) << ports.strErr;
    EXPECT_EQ(nlohmann::json::parse(ports.strOut)["ports"][0]["machine"], "Diode");

    const CliRun unknown = RunCli({"--data-dir", data, "send", plot, "--machine", "CO2"});
    EXPECT_EQ(unknown.nStatus, 1);
    EXPECT_NE(unknown.strErr.find("no machine \"CO2\" (its machines: Diode)"), std::string::npos) << unknown.strErr;
    const CliRun both = RunCli({"--data-dir", data, "status", "--machine", "Diode", "--port", "1"});
    EXPECT_EQ(both.nStatus, 2) << both.strErr;
    const CliRun neither = RunCli({"--data-dir", data, "unlock"});
    EXPECT_EQ(neither.nStatus, 2) << neither.strErr;
}

// A controller on the network: the test controller served on 127.0.0.1 only takes a
// job from corvexa-cli as over a serial line; the run is held to loopback addresses.
TEST(CliMachine, SendsToANetworkController) {
    ::setenv("CORVEXA_LOOPBACK_ONLY", "1", 1);
    PtyController tcp(&PtyController::Ok, 0, PtyController::Wire::Tcp);
    TempDir dir;
    const std::string data = DataDirWith(dir, tcp.SlavePath());
    const std::string plot = CORVEXA_FIXTURES "/plt/inkscape-shapes.plt";
    const CliRun run = RunCli({"--data-dir", data, "send", plot, "--port", "2"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const nlohmann::json j = nlohmann::json::parse(run.strOut);
    EXPECT_EQ(j["lines"], tcp.LinesReceived());
    EXPECT_GT(tcp.LinesReceived(), 10);
    // An address elsewhere is refused before anything leaves this computer.
    const std::string away = DataDirWith(dir, "tcp://192.0.2.7:23");
    const CliRun refused = RunCli({"--data-dir", away, "send", plot, "--port", "2"});
    EXPECT_EQ(refused.nStatus, 1);
    EXPECT_NE(refused.strErr.find("only loopback addresses"), std::string::npos) << refused.strErr;
    ::unsetenv("CORVEXA_LOOPBACK_ONLY");
}
