// What the link's service tests share: a receiver that collects messages 1125 and
// 1126 and waits for the end of a transfer, and a fixture with a fresh data folder.
#pragma once

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
    }
    // Sends the job (a long vector job unless given) to COM nPort.
    int32_t Send(int nPort, PenNode* pens) {
        JobHeader h = MakeHeader(pens, nPort);
        LinkParams lp = MakeParams(0);
        return dravikon::LinkService::Instance().DataProcess(&lp, &h);
    }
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

