// What the link's service tests share: a receiver that collects messages 1125 and
// 1126 and waits for the end of a transfer, and a fixture with a fresh data folder.
#pragma once

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/gcode_writer.h"
#include "link/link_jobs.h"
#include "link/link_service.h"
#include "support/awaited.h"
#include "support/temp_dir.h"

struct Message {
    uint32_t nMessage;
    int32_t nCode;
    int64_t nValue;
    std::string text;
};

// Collects the link's messages; waits for the end of a transfer or command.
class Inbox {
public:
    static void Receive(void* user, uint32_t, uint32_t msg, int32_t code, int64_t value, const char* text) {
        static_cast<Inbox*>(user)->m_messages.Change(
            [&](std::vector<Message>& v) { v.push_back({msg, code, value, text ? text : ""}); });
    }
    // The final message (code 0, 4 or 5) of message number msg, within 20 s.
    Message WaitEnd(uint32_t msg = KS_MSG_PROGRESS) {
        Message found{0, -1, 0, "timed out"};
        m_messages.WaitFor(std::chrono::seconds(20), [&](const std::vector<Message>& v) {
            for (const Message& m : v)
                if (m.nMessage == msg && (m.nCode == 0 || m.nCode == 4 || m.nCode == 5)) {
                    found = m;
                    return true;
                }
            return false;
        });
        return found;
    }
    // A progress message saying at least atLeast lines are done, within 10 s.
    bool WaitDone(int64_t atLeast) {
        return m_messages.WaitFor(std::chrono::seconds(10), [&](const std::vector<Message>& v) {
            for (const Message& m : v)
                if (m.nCode == KS_CODE_DONE && m.nValue >= atLeast) return true;
            return false;
        });
    }
    std::vector<Message> All() { return m_messages.Get(); }
    void Clear() {
        m_messages.Change([](std::vector<Message>& v) { v.clear(); });
    }

private:
    Awaited<std::vector<Message>> m_messages;
};

class LinkServiceTest : public ::testing::Test {
protected:
    void Use(const std::string& com2, int answerTimeoutMs = 1500) {
        WriteTestProfile(m_dir.Path(), com2, answerTimeoutMs);
        dravikon::LinkService::Instance().SetReceiver(&Inbox::Receive, &m_inbox, m_dir.Path().c_str());
    }
    void TearDown() override {
        dravikon::LinkService::Instance().StopNow();
        dravikon::LinkService::Instance().SetReceiver(nullptr, nullptr, nullptr);
        dravikon::LinkService::Instance().SetBlockBytes(dravikon::kProgramBlockBytes);
    }
    // Sends the job in header h. bKept: as a caller that keeps the job until its last
    // message (KS_JOB_KEPT), with blocks of kSmallBlock bytes, so that even a short
    // job's program streams from many blocks written while it streams.
    static int32_t SendHeader(const JobHeader& h, bool bKept) {
        LinkParams lp = MakeParams(0);
        if (bKept) {
            lp.nZero56 = KS_JOB_KEPT;
            dravikon::LinkService::Instance().SetBlockBytes(kSmallBlock);
        }
        return dravikon::LinkService::Instance().DataProcess(&lp, &h);
    }
    // Sends the job (a long vector job unless given) to COM nPort.
    static int32_t Send(int nPort, PenNode* pens, bool bKept = false) { return SendHeader(MakeHeader(pens, nPort), bKept); }
    // The program of the job in h, held whole, with the profile in use.
    std::string HeldText(const JobHeader& h) const {
        dravikon::Program program;
        std::string err;
        EXPECT_TRUE(dravikon::WriteProgram(h, {1, false}, dravikon::LoadProfile(m_dir.Path() + "/"), program, err)) << err;
        return program.Flatten();
    }
    static constexpr size_t kSmallBlock = 64;
    // Sends a job file's text to COM nPort, behind a header copy.
    int32_t SendText(int nPort, const std::string& text) {
        std::string image(sizeof(JobHeader), '\0');
        JobHeader copy = MakeHeader(nullptr, nPort);
        std::memcpy(image.data(), &copy, sizeof copy);
        image += text;
        LinkParams lp = MakeParams(1, static_cast<uint32_t>(image.size()));
        return dravikon::LinkService::Instance().DataProcess(&lp, image.data());
    }
    static void AddLongJob(PenNode** head, int paths) {
        PenNode* pen = AppendPen(head, 1);
        pen->nKind = 1;
        pen->fSpeedA = 30;
        for (int i = 0; i < paths; ++i) MakePath(pen, {{double(i), 0}, {double(i), 5 + i % 7}});
    }

    TempDir m_dir;
    Inbox m_inbox;
};

