// Controllers on the network and what controllers say about themselves: the test
// controller served over a loopback TCP socket runs the same jobs, stops and status
// reads as over the pseudo-terminal; refused, silent and dropped connections and bad
// addresses end with their sentence in bounded time; greetings and $I answers of
// GRBL 1.1, grblHAL and FluidNC give the kind and the receive buffer the link counts
// against. Every connection stays on 127.0.0.1: the link is put in loopback-only mode
// for the whole test program, so an address elsewhere is refused before a packet leaves.
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/both_wires.h"
#include "link/controller_kind.h"
#include "link/link_fixture.h"
#include "link/pty_controller.h"
#include "link/tcp_port.h"

using namespace dravikon;

namespace {

using Clock = std::chrono::steady_clock;

class LoopbackOnlyEnvironment : public ::testing::Environment {
public:
    void SetUp() override { SetLoopbackOnly(true); }
};
const ::testing::Environment* const g_loopback = ::testing::AddGlobalTestEnvironment(new LoopbackOnlyEnvironment);

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A socket bound to 127.0.0.1 on a port of the system's choosing; listening or not.
struct LoopbackSocket {
    explicit LoopbackSocket(bool bListen) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || (bListen && listen(fd, 4) != 0))
            ADD_FAILURE() << "no loopback socket";
        port = ntohs(a.sin_port);
    }
    ~LoopbackSocket() {
        if (fd >= 0) close(fd);
    }
    std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(port); }
    int fd = -1;
    int port = 0;
};

constexpr const char* kBriskSettings =
    "$22=1\r\n$30=1000\r\n$32=1\r\n$110=6000\r\n$111=6000\r\n$112=600\r\n$120=100\r\n$121=100\r\n$122=100\r\n"
    "$130=300\r\n$131=200\r\n$132=50\r\n";

}  // namespace

// The same tests over both wires (here and in the other files of the link's tests).
INSTANTIATE_TEST_SUITE_P(Wire, OverBothWires, ::testing::Values(PtyController::Wire::Pty, PtyController::Wire::Tcp),
                         [](const auto& info) { return info.param == PtyController::Wire::Tcp ? "Tcp" : "Pty"; });

TEST_P(OverBothWires, AJobStreamsCompletelyByCharacterCounting) {
    PtyController pty(&PtyController::Ok, 1, GetParam());
    Use(pty.SlavePath());
    PenListHandle pens;
    AddLongJob(pens.Address(), 120);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    const auto all = m_inbox.All();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(end.nValue, all.front().nValue);
    EXPECT_EQ(static_cast<int64_t>(pty.LinesReceived()), all.front().nValue);
    EXPECT_LE(pty.MaxBufferFill(), 128u);
    EXPECT_GT(pty.MaxBufferFill(), 64u);
}

TEST_P(OverBothWires, ARefusedLineStopsTheJobWithTheLineAndTheCount) {
    PtyController pty([](const std::string&, int no) { return no == 9 ? "error:20\r\n" : "ok\r\n"; }, 1, GetParam());
    Use(pty.SlavePath());
    PenListHandle pens;
    AddLongJob(pens.Address(), 200);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("line 9"), std::string::npos) << end.text;
    EXPECT_NE(end.text.find("8 of "), std::string::npos) << end.text;
    EXPECT_TRUE(pty.GotFeedHold());
    EXPECT_TRUE(pty.GotReset());
}

TEST_P(OverBothWires, StopDuringMotionHoldsThenResetsAndTheNextJobRuns) {
    PtyController pty(&PtyController::Ok, 4, GetParam());
    PtyController::Firmware fw;
    fw.nDecelMs = 300;
    fw.nRunOnMs = 2000;
    pty.SetFirmware(fw);
    pty.SetSettings(kBriskSettings);
    Use(pty.SlavePath());
    PenListHandle pens;
    AddLongJob(pens.Address(), 400);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    ASSERT_TRUE(m_inbox.WaitDone(20));
    const auto start = Clock::now();
    LinkService::Instance().StopNow();
    EXPECT_LT(SecondsSince(start), 5.0);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_STOPPED);
    EXPECT_NE(end.text.find("Stopped by the operator"), std::string::npos) << end.text;
    EXPECT_EQ(end.text.find("reset while still moving"), std::string::npos) << end.text;
    EXPECT_EQ(pty.State(), "Idle");
    // The feed hold went out as a real-time byte at once, ahead of any queued line.
    EXPECT_GE(pty.FirstArrivalMs('!'), 0);
    m_inbox.Clear();
    PenListHandle small;
    AddLongJob(small.Address(), 3);
    ASSERT_EQ(Send(2, small.Get()), 1);
    EXPECT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
}

TEST_P(OverBothWires, TheStatusIsReadWhileIdleAndWhileAJobRuns) {
    PtyController pty(&PtyController::Ok, 5, GetParam());
    pty.SetFirmware(PtyController::Firmware());
    pty.SetSettings(kBriskSettings);
    Use(pty.SlavePath());
    auto& link = LinkService::Instance();
    KS_MachineStatus st{};
    int32_t r = 0;
    for (int i = 0; i < 150 && r != 1; ++i) {
        r = link.GetMachineStatus(2, &st);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(r, 1) << st.szMessage;
    EXPECT_EQ(st.nState, KS_STATE_IDLE);
    EXPECT_STREQ(st.szAxes, "XYZ");
    EXPECT_EQ(st.bLaserMode, 1);
    EXPECT_DOUBLE_EQ(st.dMaxTravel[0], 300);
    PenListHandle pens;
    AddLongJob(pens.Address(), 120);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    ASSERT_TRUE(m_inbox.WaitDone(20));
    bool sawRun = false;
    for (int i = 0; i < 100 && !sawRun; ++i) {
        sawRun = link.GetMachineStatus(2, &st) == 1 && st.nState == KS_STATE_RUN && st.bJobRunning == 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(sawRun) << st.szState;
    EXPECT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
}

// A lost line ends the job at once with the same sentence over both wires.
TEST_P(OverBothWires, ADropMidJobEndsItWithTheLineCount) {
    PtyController pty(&PtyController::Ok, 2, GetParam());
    pty.SetStatusReply("<Idle|MPos:0,0,0>\r\n");
    Use(pty.SlavePath(), 800);
    PenListHandle pens;
    AddLongJob(pens.Address(), 300);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    ASSERT_TRUE(m_inbox.WaitDone(50));
    const auto start = Clock::now();
    pty.Disconnect();
    const Message end = m_inbox.WaitEnd();
    EXPECT_LT(SecondsSince(start), 2.0);  // within the answer timeout (0.8 s) and the stop's bound
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("COM2: "), std::string::npos) << end.text;
    EXPECT_NE(end.text.find(GetParam() == PtyController::Wire::Tcp ? "was lost (the controller was disconnected)" : "lost"),
              std::string::npos)
        << end.text;
    EXPECT_NE(end.text.find(" lines were done"), std::string::npos) << end.text;
}

// The controller's greeting and $I decide the buffer: a grblHAL board that reports
// 1024 bytes gets more than 128 bytes in flight, never more than it has.
TEST_P(OverBothWires, AReportedLargerBufferIsUsedAndNeverExceeded) {
    PtyController pty(&PtyController::Ok, 2, GetParam());
    pty.SetBuildInfo("[VER:1.1f.20230129:]\r\n[OPT:VNMSL,35,1024,3,0]\r\n[FIRMWARE:grblHAL]\r\n");
    Use(pty.SlavePath());
    PenListHandle pens;
    AddLongJob(pens.Address(), 400);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    EXPECT_GT(pty.MaxBufferFill(), 512u);
    EXPECT_LE(pty.MaxBufferFill(), 1024u);
    KS_ControllerInfo who{};
    ASSERT_EQ(LinkService::Instance().GetControllerInfo(2, &who), 1);
    EXPECT_EQ(who.nKind, 2);
    EXPECT_EQ(who.bRecognised, 1);
    EXPECT_STREQ(who.szKind, "grblHAL");
    EXPECT_STREQ(who.szVersion, "1.1f.20230129");
    EXPECT_STREQ(who.szOptions, "VNMSL");
    EXPECT_EQ(who.nRxBuffer, 1024);
    EXPECT_EQ(who.nPlannerBlocks, 35);
    EXPECT_EQ(LinkService::Instance().GetControllerInfo(9, &who), 0);
}

// Claims no controller can have: a sentence, nothing sent.
TEST_P(OverBothWires, ABufferOfZeroOrAGigabyteIsRefusedBeforeAnythingIsSent) {
    const char* const claims[] = {"[VER:1.1f.20230129:]\r\n[OPT:VNMSL,35,0,3,0]\r\n",
                                  "[VER:1.1f.20230129:]\r\n[OPT:VNMSL,35,1000000000,3,0]\r\n"};
    for (const char* claim : claims) {
        SCOPED_TRACE(claim);
        m_inbox.Clear();
        PtyController pty(&PtyController::Ok, 0, GetParam());
        pty.SetBuildInfo(claim);
        Use(pty.SlavePath());
        PenListHandle pens;
        AddLongJob(pens.Address(), 20);
        ASSERT_EQ(Send(2, pens.Get()), 1);
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_FAILED);
        EXPECT_NE(end.text.find("reports a receive buffer of"), std::string::npos) << end.text;
        EXPECT_NE(end.text.find("Nothing was sent."), std::string::npos) << end.text;
        EXPECT_EQ(pty.LinesReceived(), 0);
    }
}

// A host name goes through the system's resolver (localhost, from the hosts file): each
// address it gives is tried until one takes the connection.
TEST_F(LinkServiceTest, AHostNameIsResolvedAndEachAddressTried) {
    PtyController tcp(&PtyController::Ok, 0, PtyController::Wire::Tcp);
    const std::string address = tcp.SlavePath();  // tcp://127.0.0.1:PORT
    Use("tcp://localhost:" + address.substr(address.rfind(':') + 1));
    PenListHandle pens;
    AddLongJob(pens.Address(), 10);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    EXPECT_GT(tcp.LinesReceived(), 0);
}

TEST_F(LinkServiceTest, AnOlderGrblIsRefusedWithASentence) {
    struct Case {
        const char* info;    // the $I answer
        const char* status;  // the answer to '?'
        const char* expect;
    };
    const Case cases[] = {
        {"[VER:0.9j.20160726:]\r\n", "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n", "greets as Grbl 0.9j"},
        {"[0.9j.20160726:]\r\n", "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n", "greets as Grbl 0.9j"},
        {"", "<Idle,MPos:0.000,0.000,0.000,WPos:0.000,0.000,0.000>\r\n", "reports its status as GRBL before 1.1 did"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        m_inbox.Clear();
        PtyController pty(&PtyController::Ok);
        pty.SetBuildInfo(c.info);
        pty.SetStatusReply(c.status);
        Use(pty.SlavePath());
        PenListHandle pens;
        AddLongJob(pens.Address(), 5);
        ASSERT_EQ(Send(2, pens.Get()), 1);
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_FAILED);
        EXPECT_NE(end.text.find(c.expect), std::string::npos) << end.text;
        EXPECT_NE(end.text.find("Nothing was sent."), std::string::npos) << end.text;
        EXPECT_EQ(pty.LinesReceived(), 0);
    }
}

// Refused, silent, unresolvable, out-of-range and non-loopback addresses: each ends with
// its sentence within the connect timeout (1 s in the test profile) and a margin.
TEST_F(LinkServiceTest, BadNetworkControllersEndWithTheirSentenceInTime) {
    LoopbackSocket closed(false);   // bound, not listening: connections are refused
    LoopbackSocket silent(true);    // accepts (the kernel does) and never says a word
    SetResolverForTests([](const std::string& host, int port, std::vector<ResolvedAddress>& out) {
        if (host == "slow.example") std::this_thread::sleep_for(std::chrono::seconds(4));
        if (host == "elsewhere.example") return SystemResolve("192.0.2.10", port, out);  // documentation range
        return host == "nowhere.example" || host == "slow.example" ? EAI_NONAME : SystemResolve(host, port, out);
    });
    struct Case {
        std::string address;
        const char* expect;
    };
    const Case cases[] = {
        {closed.Address(), "refuses the connection"},
        {silent.Address(), "No controller answers on COM2"},
        {"tcp://nowhere.example:23", "does not resolve"},
        {"tcp://slow.example:23", "was not resolved within 1.0 s"},
        {"tcp://127.0.0.1:0", "is not a number from 1 to 65535"},
        {"tcp://127.0.0.1:70000", "is not a number from 1 to 65535"},
        {"tcp://", "names no host"},
        {"tcp://:23", "names no host"},
        {"tcp://127.0.0.1", "names no port"},
        {"tcp://bad host!:23", "no valid host name"},
        {"tcp://192.0.2.10:23", "only loopback addresses"},
        {"tcp://elsewhere.example:23", "only loopback addresses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        m_inbox.Clear();
        Use(c.address);
        PenListHandle pens;
        AddLongJob(pens.Address(), 5);
        const auto start = Clock::now();
        ASSERT_EQ(Send(2, pens.Get()), 1);
        const Message end = m_inbox.WaitEnd();
        EXPECT_LT(SecondsSince(start), 2.5);
        EXPECT_EQ(end.nCode, KS_CODE_FAILED);
        EXPECT_NE(end.text.find(c.expect), std::string::npos) << end.text;
        EXPECT_NE(end.text.find("Nothing was sent."), std::string::npos) << end.text;
    }
    SetResolverForTests(nullptr);
}

// A listener whose queue is full answers no new connection at all: the connection
// attempt ends after the connect timeout with its sentence, and a stop ends it at once.
TEST_F(LinkServiceTest, AConnectionNobodyAcceptsEndsInTimeOrAtAStop) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    std::vector<int> fillers;  // connections that fill the queue, never accepted
    for (int i = 0; i < 4; ++i) {
        const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(c);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string address = "tcp://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    Use(address);  // connect timeout 1 s
    PenListHandle pens;
    AddLongJob(pens.Address(), 5);
    auto start = Clock::now();
    ASSERT_EQ(Send(2, pens.Get()), 1);
    Message end = m_inbox.WaitEnd();
    EXPECT_LT(SecondsSince(start), 2.5);
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    const bool timedOut = end.text.find("did not accept the connection within 1.0 s") != std::string::npos ||
                          end.text.find("No controller answers on COM2") != std::string::npos;  // a kernel that queues it anyway
    EXPECT_TRUE(timedOut) << end.text;
    EXPECT_NE(end.text.find("Nothing was sent."), std::string::npos) << end.text;
    // With a long connect timeout a stop ends the attempt at once.
    m_inbox.Clear();
    MachineProfile p = DefaultProfile();
    p.arrDevices[1] = address;
    p.nConnectTimeoutMs = 20000;
    std::ofstream(m_dir.Path() + "machine.ini") << FormatProfile(p);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    start = Clock::now();
    LinkService::Instance().StopNow();
    EXPECT_LT(SecondsSince(start), 1.0);
    end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_STOPPED) << end.text;
    EXPECT_NE(end.text.find("Nothing was sent."), std::string::npos) << end.text;
    for (int c : fillers) close(c);
    close(listener);
}

TEST(TcpAddress, TheFormsOfANetworkPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"tcp://192.168.1.20:23", true, "192.168.1.20", 23},
        {"TCP://fluidnc.local:8080", true, "fluidnc.local", 8080},
        {"tcp://[::1]:23", true, "::1", 23},
        {"tcp://localhost:65535", true, "localhost", 65535},
        {"tcp://host:65536", false, "", 0},
        {"tcp://host:-1", false, "", 0},
        {"tcp://host:23x", false, "", 0},
        {"tcp://host:", false, "", 0},
        {"tcp://[::1:23", false, "", 0},
        {"tcp://[zz]:23", false, "", 0},
        {"tcp://-host:23", false, "", 0},
        {"/dev/ttyUSB0", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TcpAddress a;
        std::string err;
        EXPECT_EQ(ParseTcpAddress(c.text, a, err), c.ok) << err;
        if (c.ok) {
            EXPECT_EQ(a.strHost, c.host);
            EXPECT_EQ(a.nPort, c.port);
        } else {
            EXPECT_FALSE(err.empty());
        }
    }
    EXPECT_TRUE(IsTcpDevice("tcp://x:1"));
    EXPECT_FALSE(IsTcpDevice("sim"));
}

// Greetings and $I answers of the controllers in the field, and what the link takes from
// each: the kind, the version, the receive buffer it counts against, the planner and axes.
TEST(ControllerKind, GreetingsAndBuildInfoGiveTheKindAndTheBuffer) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;   // greeting and $I lines as they arrive
        long long bf;                     // Bf: receive bytes free in the idle report, -1 none
        ControllerKind kind;
        const char* version;
        size_t buffer;                    // 0: refused
        int blocks;
        int axes;
        const char* letters;
    };
    const Case cases[] = {
        {"GRBL 1.1h", {"Grbl 1.1h ['$' for help]", "[VER:1.1h.20190825:]", "[OPT:V,15,128]"}, -1,
         ControllerKind::Grbl, "1.1h.20190825", 128, 15, 0, ""},
        {"GRBL 1.1f, Bf on", {"Grbl 1.1f ['$' for help]", "[VER:1.1f.20170801:]", "[OPT:VL,15,128]"}, 128,
         ControllerKind::Grbl, "1.1f.20170801", 128, 15, 0, ""},
        {"GRBL 1.1 on a Mega", {"[VER:1.1h.20190830:]", "[OPT:VL,15,255]"}, -1, ControllerKind::Grbl, "1.1h.20190830",
         255, 15, 0, ""},
        {"grblHAL", {"GrblHAL 1.1f ['$' or '$HELP' for help]", "[VER:1.1f.20230129:]", "[OPT:VNMSL,35,1024,3,0]",
                     "[AXS:4:XYZA]", "[NEWOPT:ENUMS,RT+,HOME,TC,SED]", "[FIRMWARE:grblHAL]"},
         1023, ControllerKind::GrblHal, "1.1f.20230129", 1024, 35, 4, "XYZA"},
        {"grblHAL, $I without greeting", {"[VER:1.1f.20230129:]", "[OPT:VNMHSL,100,1024,3]", "[FIRMWARE:grblHAL]"}, -1,
         ControllerKind::GrblHal, "1.1f.20230129", 1024, 100, 3, ""},
        {"FluidNC", {"Grbl 3.7.8 [FluidNC v3.7.8 (wifi) '$' for help]", "[VER:3.7 FluidNC v3.7.8:]", "[OPT:PHS]"}, -1,
         ControllerKind::FluidNC, "3.7.8", 128, 0, 0, ""},
        {"FluidNC reporting Bf", {"[VER:3.7 FluidNC v3.7.8:]", "[OPT:PH]"}, 255, ControllerKind::FluidNC, "3.7.8", 255, 0,
         0, ""},
        {"unknown: nothing said", {}, -1, ControllerKind::Unknown, "", 128, 0, 0, ""},
        {"unknown with a small Bf", {"[VER:weird]"}, 100, ControllerKind::Unknown, "weird", 128, 0, 0, ""},
        {"nearly GRBL", {"Grlb 1.1h ['$' for help]", "GRBL1.1h"}, -1, ControllerKind::Unknown, "", 128, 0, 0, ""},
        {"claims 0 bytes", {"[VER:1.1f.20230129:]", "[OPT:VNMSL,35,0,3,0]"}, -1, ControllerKind::Grbl, "1.1f.20230129",
         0, 35, 3, ""},
        {"claims a gigabyte", {"[OPT:V,15,1000000000]"}, -1, ControllerKind::Unknown, "", 0, 15, 0, ""},
        {"claims 1e9 in Bf", {"Grbl 1.1h ['$' for help]"}, 1000000000, ControllerKind::Grbl, "1.1h", 0, 0, 0, ""},
        {"claims 0 free in Bf", {"Grbl 1.1h ['$' for help]"}, 0, ControllerKind::Grbl, "1.1h", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerIdentity id;
        for (const std::string& l : c.lines)
            if (!ReadGreeting(l, id)) ReadBuildInfo(l, id);
        EXPECT_EQ(id.kind, c.kind) << KindName(id.kind);
        EXPECT_EQ(id.strVersion, c.version);
        EXPECT_EQ(id.nPlannerBlocks, c.blocks);
        EXPECT_EQ(id.nAxes, c.axes);
        EXPECT_EQ(id.strAxes, c.letters);
        size_t buffer = 0;
        std::string err;
        const bool ok = ChooseRxBuffer(id, c.bf, ControllerChoice(), "COM2", buffer, err);
        EXPECT_EQ(ok, c.buffer != 0) << err;
        if (c.buffer != 0) EXPECT_EQ(buffer, c.buffer);
        else EXPECT_NE(err.find("The controller on COM2 reports a receive buffer of"), std::string::npos) << err;
        // A controller the link does not know is worked as GRBL 1.1.
        EXPECT_EQ(EffectiveKind(id, ControllerChoice()), c.kind == ControllerKind::Unknown ? ControllerKind::Grbl : c.kind);
    }
    // The profile forces: plain GRBL ignores every report, RxBuffer= is taken as written.
    ControllerIdentity hal;
    ReadBuildInfo("[OPT:VNMSL,35,1024,3,0]", hal);
    ReadBuildInfo("[FIRMWARE:grblHAL]", hal);
    ControllerChoice forced;
    forced.bAuto = false;
    forced.kind = ControllerKind::Grbl;
    size_t buffer = 0;
    std::string err;
    EXPECT_TRUE(ChooseRxBuffer(hal, 1023, forced, "COM2", buffer, err));
    EXPECT_EQ(buffer, 128u);
    EXPECT_EQ(EffectiveKind(hal, forced), ControllerKind::Grbl);
    ControllerChoice sized;
    sized.nRxBuffer = 512;
    ControllerIdentity zero;
    ReadBuildInfo("[OPT:V,15,0]", zero);
    EXPECT_TRUE(ChooseRxBuffer(zero, -1, sized, "COM2", buffer, err));
    EXPECT_EQ(buffer, 512u);
    // An older GRBL is recognised as such.
    ControllerIdentity old;
    EXPECT_TRUE(ReadGreeting("Grbl 0.9j ['$' for help]", old));
    EXPECT_EQ(old.strTooOld, "Grbl 0.9j");
    EXPECT_TRUE(IsOldStatusReport("<Idle,MPos:0.000,0.000,0.000,WPos:0.000,0.000,0.000>"));
    EXPECT_FALSE(IsOldStatusReport("<Idle|MPos:0.000,0.000,0.000|FS:0,0>"));
    Status st;
    EXPECT_FALSE(ParseStatus("<Idle,MPos:0.000,0.000,0.000,WPos:0.000,0.000,0.000>", st));
}

// End to end, each kind of controller greeting the link over the pseudo-terminal: the
// kind, version and buffer it is worked with and the settings read from it.
TEST_F(LinkServiceTest, EachKindOfControllerIsReadAsItSaysItIs) {
    struct Case {
        const char* name;
        const char* banner;     // written when the controller starts ("" none)
        const char* info;       // its $I answer
        const char* status;     // its status report
        const char* settings;   // its $$ listing
        int32_t kind;
        int32_t recognised;
        const char* version;
        int32_t buffer;
        const char* axes;
        int32_t laserMode;
        double maxPower;
    };
    const Case cases[] = {
        {"GRBL 1.1h", "", "[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\n", "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n",
         "$30=1000\r\n$32=1\r\n", 1, 1, "1.1h.20190825", 128, "XYZ", 1, 1000},
        {"grblHAL, four axes", "", "[VER:1.1f.20230129:]\r\n[OPT:VNMSL,35,1024,4,0]\r\n[AXS:4:XYZA]\r\n[FIRMWARE:grblHAL]\r\n",
         "<Idle|MPos:0.000,0.000,0.000,0.000|Bf:35,1023|FS:0,0>\r\n", "$30=255\r\n$32=1\r\n", 2, 1, "1.1f.20230129", 1024,
         "XYZA", 1, 255},
        {"FluidNC with Bf", "", "[VER:3.7 FluidNC v3.7.8:]\r\n[OPT:PHS]\r\n[MSG: Machine: laser]\r\n",
         "<Idle|MPos:0.000,0.000,0.000|Bf:15,255|FS:0,0>\r\n", "$30=1000\r\n$32=0\r\n", 3, 1, "3.7.8", 255, "XYZ", 0, 1000},
        {"unknown, no $I", "", "", "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n", "$30=100\r\n", 1, 0, "", 128, "XYZ", -1, 100},
    };
    // One controller per port, COM2..COM5: asking another port moves the status connection there.
    std::vector<std::unique_ptr<PtyController>> ptys;
    MachineProfile profile = DefaultProfile();
    profile.nConnectTimeoutMs = 1000;
    for (size_t i = 0; i < std::size(cases); ++i) {
        ptys.push_back(std::make_unique<PtyController>(&PtyController::Ok));
        ptys.back()->SetBuildInfo(cases[i].info);
        ptys.back()->SetStatusReply(cases[i].status);
        ptys.back()->SetSettings(cases[i].settings);
        profile.arrDevices[1 + i] = ptys.back()->SlavePath();
    }
    std::ofstream(m_dir.Path() + "machine.ini") << FormatProfile(profile);
    auto& link = LinkService::Instance();
    link.SetReceiver(&Inbox::Receive, &m_inbox, m_dir.Path().c_str());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int port = static_cast<int>(i) + 2;
        SCOPED_TRACE(c.name);
        KS_MachineStatus st{};
        int32_t r = 0;
        for (int k = 0; k < 150 && r != 1; ++k) {
            r = link.GetMachineStatus(port, &st);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(r, 1) << st.szMessage;
        KS_ControllerInfo who{};
        ASSERT_EQ(link.GetControllerInfo(port, &who), 1);
        EXPECT_EQ(who.nKind, c.kind);
        EXPECT_EQ(who.bRecognised, c.recognised);
        EXPECT_STREQ(who.szVersion, c.version);
        EXPECT_EQ(who.nRxBuffer, c.buffer);
        EXPECT_STREQ(st.szAxes, c.axes);
        EXPECT_EQ(st.bLaserMode, c.laserMode);
        EXPECT_DOUBLE_EQ(st.dMaxPower, c.maxPower);
    }
}

// machine.ini: Controller= and RxBuffer= are read and written; bad values keep the default.
TEST(ControllerKind, TheProfileForcesAKindAndABuffer) {
    MachineProfile p = ParseProfile("[Machine]\nController=grblHAL\nRxBuffer=1024\n");
    EXPECT_FALSE(p.controller.bAuto);
    EXPECT_EQ(p.controller.kind, ControllerKind::GrblHal);
    EXPECT_EQ(p.controller.nRxBuffer, 1024);
    const MachineProfile back = ParseProfile(FormatProfile(p));
    EXPECT_FALSE(back.controller.bAuto);
    EXPECT_EQ(back.controller.kind, ControllerKind::GrblHal);
    EXPECT_EQ(back.controller.nRxBuffer, 1024);
    const MachineProfile bad = ParseProfile("Controller=marlin\nRxBuffer=1000000000\n");
    EXPECT_TRUE(bad.controller.bAuto);
    EXPECT_EQ(bad.controller.nRxBuffer, 0);
    EXPECT_EQ(ParseProfile("RxBuffer=16\n").controller.nRxBuffer, 0);
    EXPECT_TRUE(DefaultProfile().controller.bAuto);
}
