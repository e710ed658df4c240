// The link end to end against a pseudo-terminal controller and the simulator:
// streaming, refusals, stops, silence, disconnects, job files and machine commands.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/gcode_writer.h"
#include "link/grbl_session.h"
#include "link/link_jobs.h"
#include "link/link_fixture.h"
#include "link/link_service.h"
#include "link/pty_controller.h"
#include "link/sim_controller.h"
#include "link/time_estimate.h"
#include "support/temp_dir.h"

using namespace dravikon;


TEST_F(LinkServiceTest, JobStreamsCompletelyWithoutOverfillingTheBuffer) {
    PtyController pty(&PtyController::Ok, 1);
    Use(pty.SlavePath());
    PenListHandle pens;
    AddLongJob(pens.Address(), 120);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    const auto all = m_inbox.All();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().nCode, KS_CODE_TOTAL);
    EXPECT_EQ(end.nValue, all.front().nValue);
    EXPECT_LE(pty.MaxBufferFill(), 128u);
    EXPECT_GT(pty.MaxBufferFill(), 64u);  // it was used, not fed line by line
    EXPECT_EQ(static_cast<int64_t>(pty.LinesReceived()), all.front().nValue);
}

// A job its caller keeps streams from blocks written while it streams: the same lines
// in the same order as the program held whole, each feed writing the body again.
TEST_F(LinkServiceTest, AKeptJobStreamsFromBlocksTheLinesOfTheHeldProgram) {
    PtyController pty(&PtyController::Ok);
    pty.SetStatusReply("<Idle|MPos:0.000,0.000,0.000,0.000|FS:0,0>\r\n");  // four axes: the feed goes to A
    Use(pty.SlavePath());
    PenListHandle pens;
    AddLongJob(pens.Address(), 1500);
    JobHeader h = MakeHeader(pens.Get(), 2);
    h.nRows = 2;
    h.dRowInterval = 20;
    h.nFeedCount = 2;
    h.dFeedLength = 10;
    const std::string held = HeldText(h);
    ASSERT_GT(held.size(), 1000 * kSmallBlock);
    ASSERT_EQ(SendHeader(h, true), 1);
    const Message end = m_inbox.WaitEnd();
    ASSERT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    EXPECT_EQ(end.nValue, std::count(held.begin(), held.end(), '\n'));
    EXPECT_TRUE(pty.ReceivedLines() == held) << pty.ReceivedLines().size() << " bytes of " << held.size();
    EXPECT_LE(pty.MaxBufferFill(), 128u);
    EXPECT_GT(pty.MaxBufferFill(), 64u);
}

TEST_F(LinkServiceTest, ControllerErrorStopsTheJobWithItsMessage) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "held");
        m_inbox.Clear();
        PtyController pty([](const std::string&, int no) { return no == 9 ? "error:20\r\n" : "ok\r\n"; }, 1);
        Use(pty.SlavePath());
        PenListHandle pens;
        AddLongJob(pens.Address(), 200);
        ASSERT_EQ(Send(2, pens.Get(), kept), 1);
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_FAILED);
        EXPECT_NE(end.text.find("line 9"), std::string::npos) << end.text;
        EXPECT_NE(end.text.find("error:20 (unsupported"), std::string::npos) << end.text;
        EXPECT_NE(end.text.find("8 of "), std::string::npos) << end.text;
        EXPECT_TRUE(pty.GotFeedHold());
        EXPECT_TRUE(pty.GotReset());
        EXPECT_LT(pty.LinesReceived(), 40);
    }
}

// Stopped mid-stream, a kept job ends as a held one does, and once its last message
// has come the link has let go of the job: its pens are as they were and may go.
TEST_F(LinkServiceTest, StopNowHoldsResetsAndSaysHowFar) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "held");
        m_inbox.Clear();
        PtyController pty(&PtyController::Ok, 5);
        Use(pty.SlavePath());
        auto pens = std::make_unique<PenListHandle>();
        AddLongJob(pens->Address(), 400);
        const JobHeader h = MakeHeader(pens->Get(), 2);
        const std::string held = HeldText(h);
        ASSERT_EQ(SendHeader(h, kept), 1);
        ASSERT_TRUE(m_inbox.WaitDone(10));
        LinkService::Instance().StopNow();
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_STOPPED);
        EXPECT_NE(end.text.find("Stopped by the operator"), std::string::npos) << end.text;
        EXPECT_TRUE(pty.GotFeedHold());
        EXPECT_TRUE(pty.GotReset());
        EXPECT_EQ(LinkService::Instance().Busy(), 0);
        const std::string sent = pty.ReceivedLines();
        EXPECT_GT(sent.size(), 0u);
        EXPECT_LT(sent.size(), held.size());
        EXPECT_EQ(held.compare(0, sent.size(), sent), 0);  // the program's first lines, in order
        EXPECT_TRUE(HeldText(h) == held);  // the job is intact
        pens.reset();  // freed at once: nothing of the link reads it any more
    }
}

TEST_F(LinkServiceTest, BadControllersEndWithAClearMessage) {
    struct Case {
        const char* name;
        std::string status;                        // answer to '?'
        PtyController::Responder responder;
        bool disconnectAfter50;
        const char* expect;
    };
    const Case cases[] = {
        {"silent", "", [](const std::string&, int) { return std::string(); }, false, "No controller answers"},
        {"garbage", "\x01\xfe\x7f??\r\n", [](const std::string&, int) { return std::string("\x02\xff\r\n"); }, false,
         "not as a GRBL controller"},
        {"stops answering", "<Idle|MPos:0,0,0>\r\n",
         [](const std::string&, int no) { return no < 5 ? std::string("ok\r\n") : std::string(); }, false,
         "stopped answering"},
        {"resets", "<Idle|MPos:0,0,0>\r\n",
         [](const std::string&, int no) { return no == 6 ? std::string("\r\nGrbl 1.1h ['$' for help]\r\n") : std::string("ok\r\n"); },
         false, "reset itself"},
        {"alarm", "<Alarm|MPos:0,0,0>\r\n", &PtyController::Ok, false, "alarm state"},
        {"disconnects", "<Idle|MPos:0,0,0>\r\n", &PtyController::Ok, true, "lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_inbox.Clear();
        PtyController pty(c.responder, c.disconnectAfter50 ? 2 : 0);
        pty.SetStatusReply(c.status);
        Use(pty.SlavePath(), 800);
        PenListHandle pens;
        AddLongJob(pens.Address(), 300);
        ASSERT_EQ(Send(2, pens.Get()), 1);
        if (c.disconnectAfter50) {
            ASSERT_TRUE(m_inbox.WaitDone(50));
            pty.Disconnect();
        }
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_FAILED);
        EXPECT_NE(end.text.find(c.expect), std::string::npos) << end.text;
        EXPECT_TRUE(end.text.find("Nothing was sent") != std::string::npos ||
                    end.text.find(" lines were done") != std::string::npos)
            << end.text;
        LinkService::Instance().StopNow();
    }
}

TEST_F(LinkServiceTest, MissingOrBusyDeviceIsReported) {
    PtyController pty(&PtyController::Ok);
    const int fd = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::pair<std::string, const char*> cases[] = {
        {"/dev/corvexa-no-such-device", "does not exist"},
        {pty.SlavePath(), "in use by another program"},
    };
    for (const auto& [device, expect] : cases) {
        m_inbox.Clear();
        Use(device);
        PenListHandle pens;
        AddLongJob(pens.Address(), 3);
        ASSERT_EQ(Send(2, pens.Get()), 1);
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_FAILED);
        EXPECT_NE(end.text.find(expect), std::string::npos) << end.text;
        EXPECT_NE(end.text.find("COM2"), std::string::npos) << end.text;
    }
    close(fd);
}

TEST_F(LinkServiceTest, JobFileThenSendFromFilePutsTheSameBytesOnTheWire) {
    PenListHandle pens;
    AddVectorPen(pens.Address());
    AddRasterPen(pens.Address());
    std::string direct;
    {
        PtyController pty(&PtyController::Ok);
        Use(pty.SlavePath());
        ASSERT_EQ(Send(2, pens.Get()), 1);
        ASSERT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
        direct = pty.ReceivedLines();
    }
    // Into a job file.
    m_inbox.Clear();
    JobHeader h = MakeHeader(pens.Get(), 2);
    h.nDestination = 2;
    const std::string path = m_dir.File("job.out");
    std::strcpy(h.szFileName, "job.out");
    std::strcpy(h.szFilePath, path.c_str());
    LinkParams lp = MakeParams(0);
    ASSERT_EQ(LinkService::Instance().DataProcess(&lp, &h), 1);
    ASSERT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    const std::string file = m_dir.Read("job.out");
    EXPECT_EQ(file, direct);
    // From the job file, behind a header copy.
    m_inbox.Clear();
    PtyController pty(&PtyController::Ok);
    Use(pty.SlavePath());
    std::string image(sizeof(JobHeader), '\0');
    JobHeader copy = MakeHeader(nullptr, 2);
    std::memcpy(image.data(), &copy, sizeof copy);
    image += file;
    LinkParams lp1 = MakeParams(1, static_cast<uint32_t>(image.size()));
    ASSERT_EQ(LinkService::Instance().DataProcess(&lp1, image.data()), 1);
    ASSERT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    EXPECT_EQ(pty.ReceivedLines(), direct);
}

// A program longer than one block goes into the job file and into the estimate
// written on demand: the same bytes and figures as the program held whole, and the
// line count the messages give is its own.
TEST_F(LinkServiceTest, ALongProgramIsWrittenAndTimedInBlocks) {
    Use("sim");
    PenListHandle pens;
    AddLongJob(pens.Address(), 60000);
    JobHeader h = MakeHeader(pens.Get(), 2);
    h.nRows = 2;
    h.nFeedCount = 2;
    h.dFeedLength = 10;
    Program held;
    std::string err;
    const MachineProfile profile = LoadProfile(m_dir.Path() + "/");
    ASSERT_TRUE(WriteProgram(h, {1, false}, profile, held, err)) << err;
    ASSERT_GT(held.strBody.size(), kProgramBlockBytes);

    h.nDestination = 2;
    const std::string path = m_dir.File("long.out");
    std::strcpy(h.szFileName, "long.out");
    std::strcpy(h.szFilePath, path.c_str());
    LinkParams lp = MakeParams(0);
    ASSERT_EQ(LinkService::Instance().DataProcess(&lp, &h), 1);
    const Message end = m_inbox.WaitEnd();
    ASSERT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    EXPECT_EQ(static_cast<uint64_t>(end.nValue), held.LineCount());
    EXPECT_TRUE(m_dir.Read("long.out") == held.Flatten());

    KS_JobEstimate est{};
    ASSERT_EQ(LinkService::Instance().EstimateJob(&lp, &h, &est, err), 1) << err;
    const ProgramEstimate expect = EstimateProgram(held, profile.motion);
    EXPECT_EQ(est.nLines, expect.nLines);
    EXPECT_DOUBLE_EQ(est.dSeconds, expect.dSeconds);
    EXPECT_DOUBLE_EQ(est.dCutMm, expect.dCutMm);
    EXPECT_DOUBLE_EQ(est.dTravelMm, expect.dTravelMm);
}

TEST_F(LinkServiceTest, UnsafeJobFilesAreRefusedBeforeAnythingIsSent) {
    Use("sim");
    const std::pair<std::string, const char*> cases[] = {
        {"G0 X1\nG1 X2 F100 !\n", "immediate command"},
        {"G0 X1\n" + std::string(200, '1') + "\n", "longer than the controller accepts"},
        {"", "empty"},
    };
    for (const auto& [text, expect] : cases) {
        m_inbox.Clear();
        std::string image(sizeof(JobHeader), '\0');
        JobHeader copy = MakeHeader(nullptr, 1);
        std::memcpy(image.data(), &copy, sizeof copy);
        image += text;
        LinkParams lp = MakeParams(1, static_cast<uint32_t>(image.size()));
        EXPECT_EQ(LinkService::Instance().DataProcess(&lp, image.data()), 0);
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_FAILED);
        EXPECT_NE(end.text.find(expect), std::string::npos) << end.text;
    }
}

TEST_F(LinkServiceTest, MachineCommandsSendTheirLines) {
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        std::vector<std::string> lines;
    };
    auto& link = LinkService::Instance();
    const Case cases[] = {
        {"jog", [&] { return link.SoloAxisMove(1, 12, 0, 0, 10, 2); }, {"$J=G91 G21 X12 F600"}},
        {"jog feed axis with light", [&] { return link.SoloAxisMove(7, -3, 1, 1250, 200, 2); },
         {"G91 G21", "M3", "G1 A-3 F12000 S125", "M5", "G90"}},
        {"set anchor", [&] { return link.SetPos(0, 1, 2); }, {"G10 L20 P0 X0 Y0"}},
        {"select anchor 3", [&] { return link.SetPos(2, 3, 2); }, {"G56"}},
        {"home from current", [&] { return link.SetPos(5, 1, 2); }, {"G28.1"}},
        {"home from machine origin", [&] { return link.SetPos(3, 1, 2); }, {"M5", "G53 G0 X0 Y0", "G28.1"}},
        {"number anchor 2", [&] { return link.SetPos(1, 2, 2); }, {"$#", "$G", "G10 L2 P2 X1.5 Y-2 Z0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_inbox.Clear();
        PtyController pty([](const std::string& line, int) {
            if (line == "$#") return std::string("[G54:1.500,-2.000,0.000]\r\n[G55:0,0,0]\r\n[G28:0,0,0]\r\n[G30:0,0,0]\r\nok\r\n");
            if (line == "$G") return std::string("[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]\r\nok\r\n");
            return std::string("ok\r\n");
        });
        pty.SetStatusReply("<Idle|MPos:0.000,0.000,0.000,0.000|FS:0,0>\r\n");  // four axes: the feed axis A exists
        std::string settings = PtyController::kStockSettings;
        settings.replace(settings.find("$32=0"), 5, "$32=1");  // laser mode: a move with the light may run
        pty.SetSettings(settings);
        Use(pty.SlavePath());
        ASSERT_EQ(c.call(), 1);
        const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
        EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
        std::string expect;
        for (const std::string& l : c.lines) expect += l + "\n";
        EXPECT_EQ(pty.ReceivedLines(), expect);
        const auto all = m_inbox.All();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front().nCode, KS_CODE_DONE);  // 1126 "running" first
    }
}

TEST_F(LinkServiceTest, SimulatorJogAnchorAndPositionRead) {
    Use("sim");
    auto& link = LinkService::Instance();
    auto run = [&](int32_t accepted) {
        ASSERT_EQ(accepted, 1);
        const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
        ASSERT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
        m_inbox.Clear();
    };
    run(link.SetPos(2, 1, 1));                        // G54
    run(link.SoloAxisMove(1, -5, 0, 0, 10, 1));       // X -5
    run(link.SoloAxisMove(2, 7, 0, 0, 10, 1));        // Y +7
    const KS_PosRecord before[KS_POS_TABLE_SIZE] = {};
    run(link.LookMachinePos(1));
    KS_PosRecord t0[KS_POS_TABLE_SIZE];
    ASSERT_EQ(link.GetMachinePosData(t0, nullptr), 1);
    (void)before;
    run(link.SetPos(0, 1, 1));                        // the current point becomes the anchor
    run(link.SoloAxisMove(1, 3, 0, 0, 10, 1));
    run(link.LookMachinePos(1));
    KS_PosRecord t[KS_POS_TABLE_SIZE];
    int32_t count = 0;
    ASSERT_EQ(link.GetMachinePosData(t, &count), 1);
    EXPECT_EQ(count, KS_POS_TABLE_SIZE);
    EXPECT_EQ(link.GetMachinePosData(t, &count), 0);  // nothing fresh any more
    EXPECT_EQ(t[1].nKind, 1);
    EXPECT_EQ(t[1].nNumber, 0u);
    EXPECT_DOUBLE_EQ(t[1].dAxis[0], t0[8].dAxis[0]);  // anchor = where the head was
    EXPECT_DOUBLE_EQ(t[1].dAxis[1], t0[8].dAxis[1]);
    EXPECT_DOUBLE_EQ(t[8].dAxis[0], t0[8].dAxis[0] + 3);  // machine position moved on
    EXPECT_DOUBLE_EQ(t[9].dAxis[0], 3);                   // work position from the anchor
    EXPECT_DOUBLE_EQ(t[2].dAxis[0], t[1].dAxis[0]);       // G54 is the current anchor
}

TEST_F(LinkServiceTest, AMoveAlongAnAxisTheSimulatorLacksIsRefused) {
    Use("sim");
    ASSERT_EQ(LinkService::Instance().SoloAxisMove(4, 5, 0, 0, 10, 1), 1);  // U = A on a three-axis board
    const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("has the axes XYZ; the move is along A, which it lacks"), std::string::npos) << end.text;
}

TEST_F(LinkServiceTest, HomePointsBeyondTwoAreRefused) {
    Use("sim");
    EXPECT_EQ(LinkService::Instance().SetPos(13, 3, 1), 0);
    const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("two home points"), std::string::npos) << end.text;
}

TEST(SimController, StreamsAJobWithoutOverflowAndAnswersEveryLine) {
    auto machine = std::make_shared<SimMachine>();
    SimController::Options o;
    o.nBaud = 1000000;
    auto sim = std::make_unique<SimController>(machine, o);
    SimController* raw = sim.get();
    MachineProfile profile = TestProfile();
    GrblSession session(std::move(sim), profile, "sim");
    std::string err;
    ASSERT_TRUE(session.Connect(err)) << err;
    PenListHandle pens;
    AddVectorPen(pens.Address());
    AddRasterPen(pens.Address());
    JobHeader h = MakeHeader(pens.Get());
    h.nRows = 3;
    Program p;
    ASSERT_TRUE(WriteProgram(h, {1, false}, profile, p, err));
    std::atomic<bool> stop{false};
    std::string msg;
    EXPECT_EQ(session.Stream(p, stop, [](uint64_t, uint64_t) {}, msg), StreamEnd::Finished) << msg;
    EXPECT_EQ(raw->Overflows(), 0u);
    EXPECT_LE(raw->MaxRxFill(), 128u);
    EXPECT_EQ(raw->LinesExecuted(), p.LineCount() + 2);  // the greeting's "$$" and "$I" first
    EXPECT_DOUBLE_EQ(machine->mpos[0], 0.0);  // the program ends at the anchor
}

TEST(SimController, ErrorLineStopsTheStream) {
    SimController::Options o;
    o.nBaud = 1000000;
    o.nFailAtLine = 14;  // program line 12, after the greeting's "$$" and "$I"
    MachineProfile profile = TestProfile();
    GrblSession session(std::make_unique<SimController>(std::make_shared<SimMachine>(), o), profile, "sim");
    std::string err;
    ASSERT_TRUE(session.Connect(err)) << err;
    PenListHandle pens;
    AddRasterPen(pens.Address());
    JobHeader h = MakeHeader(pens.Get());
    Program p;
    ASSERT_TRUE(WriteProgram(h, {7, false}, profile, p, err));
    std::atomic<bool> stop{false};
    std::string msg;
    EXPECT_EQ(session.Stream(p, stop, [](uint64_t, uint64_t) {}, msg), StreamEnd::Failed);
    EXPECT_NE(msg.find("line 12"), std::string::npos) << msg;
    EXPECT_NE(msg.find("11 of"), std::string::npos) << msg;
}
