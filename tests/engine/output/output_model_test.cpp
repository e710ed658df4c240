// The output dialog's and the destination dialog's rules, without windows.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/document/corvexa_doc.h"
#include "engine/model/pen_list.h"
#include "engine/output/copies_model.h"
#include "engine/output/destination_model.h"
#include "engine/output/output_model.h"
#include "engine/output/output_texts.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/interface_text.h"
#include "support/builders.h"
#include "support/temp_dir.h"

namespace {

uint32_t Word(InterfaceWord w) {
    InterfaceMsgRecord rec;
    ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
    return rec.Get(w);
}

void SetWord(InterfaceWord w, uint32_t v) {
    UpdateInterfaceMsg(g_strInterfaceMsgPath, [w, v](InterfaceMsgRecord& r) { r.Set(w, v); });
}

JobHeader ZeroHeader() {
    JobHeader h;
    std::memset(&h, 0, sizeof h);
    return h;
}

}  // namespace

TEST(OutputModel, HeaderWordsFromTheFields) {
    struct Case {
        const char *rows, *cols, *rowInterval, *feedCount, *feedLength;
        uint32_t nRows, nCols, bCopies;
        double dRowInterval;
        uint32_t nFeedCount;
        double dFeedLength;
    };
    const Case cases[] = {
        {"0", "1", "0", "0", "0", 1, 1, 0, 0.0, 0, 0.0},
        {"", "", "5", "3", "2.5", 1, 1, 0, 5.0, 3, 2.5},
        {"1", "1", "12.7", "-5", "-1", 1, 1, 0, 12.0, 0, 0.0},
        {"2", "1", "10", "9999999", "60000000", 2, 1, 1, 10.0, 5000000, 50000000.0},
        {"1", "3", "x", "12abc", "7", 1, 3, 1, 0.0, 12, 7.0},
    };
    for (const Case& c : cases) {
        COutputModel m;
        m.m_strRows = c.rows;
        m.m_strColumns = c.cols;
        m.m_strRowInterval = c.rowInterval;
        m.m_strColumnInterval = "20.9";
        m.m_strFeedCount = c.feedCount;
        m.m_strFeedLength = c.feedLength;
        m.m_nPortIndex = 2;
        JobHeader h = ZeroHeader();
        m.FillHeader(h);
        SCOPED_TRACE(std::string(c.rows) + "/" + c.cols + "/" + c.rowInterval);
        EXPECT_EQ(h.nRows, c.nRows);
        EXPECT_EQ(h.nColumns, c.nCols);
        EXPECT_EQ(h.bCopies, c.bCopies);
        EXPECT_EQ(h.dRowInterval, c.dRowInterval);
        EXPECT_EQ(h.dColumnInterval, 20.0);
        EXPECT_EQ(h.nFeedCount, c.nFeedCount);
        EXPECT_EQ(h.dFeedLength, c.dFeedLength);
        EXPECT_EQ(h.nPort, 3u);
    }
}

TEST(OutputModel, FeedLengthFollowsRowsAndRowInterval) {
    COutputModel m;
    m.m_strRows = "3";
    m.m_strRowInterval = "12.7";
    m.OnRowsChanged();
    EXPECT_EQ(m.m_strFeedLength, "36.00");
    m.m_strRows = "";
    m.OnRowsChanged();
    EXPECT_EQ(m.m_strFeedLength, "0.00");
}

TEST(OutputModel, ProgressOfTheLink) {
    COutputModel m;
    m.OnProgress(KS_CODE_DONE, 5);  // no total yet: the bar stays
    EXPECT_EQ(m.m_nProgress, 0);
    m.OnProgress(KS_CODE_TOTAL, 0);
    m.OnProgress(KS_CODE_DONE, 3);
    EXPECT_EQ(m.m_nProgress, 0);
    m.OnProgress(KS_CODE_TOTAL, 8);
    m.OnProgress(KS_CODE_DONE, 3);
    EXPECT_EQ(m.m_nProgress, 37);
    m.OnProgress(KS_CODE_IGNORED, 8);
    EXPECT_EQ(m.m_nProgress, 37);
    m.OnProgress(KS_CODE_FINISHED, 8);
    EXPECT_EQ(m.m_nProgress, 100);
    EXPECT_EQ(m.m_strStatus, IText(14, 21));
}

TEST(OutputModel, APictureWithoutGroupsOrPensOffersNoGroupChoice) {
    TempDataDir data;
    CCorvexaDoc doc;
    MakeBitmap(doc, 40, 20, 2000);
    const std::vector<PenColor> colors;
    const std::vector<BlockGroupPair> pairs;
    COutputModel m;
    m.Open(doc, nullptr, colors, pairs, g_strInterfaceMsgPath);
    EXPECT_TRUE(m.m_arrEntries.empty());
    EXPECT_FALSE(m.m_bIncludeGroups);
    EXPECT_FALSE(m.m_en.bIncludeGroups);
    EXPECT_FALSE(m.m_en.bOutGroup);
    EXPECT_FALSE(m.m_en.bEntryList);
    EXPECT_TRUE(m.m_en.bProcess);
    // 20 pixels at 2000 per metre are 10 mm: the intervals are the size + 1 mm.
    EXPECT_EQ(m.m_strRowInterval, "11");
    EXPECT_EQ(m.m_strColumnInterval, "21");
    EXPECT_EQ(m.m_strFeedLength, "11.00");
    ASSERT_EQ(m.m_arrSnapshots.size(), 1u);
}

TEST(OutputModel, APictureWithGroupsListsAllGroupsFirst) {
    TempDataDir data;
    CCorvexaDoc doc;
    MakeBitmap(doc, 40, 20, 2000);
    doc.m_pParams[4].nBlockCount = 1;
    const std::vector<PenColor> colors = {{MakeColor(1, 2, 3), 7, 1, "red"}};
    const std::vector<BlockGroupPair> pairs;
    COutputModel m;
    m.Open(doc, nullptr, colors, pairs, g_strInterfaceMsgPath);
    ASSERT_EQ(m.m_arrEntries.size(), 3u);
    EXPECT_EQ(m.m_arrEntries[0].strText, IText(14, 19));
    EXPECT_EQ(m.m_arrEntries[1].strText, "4");
    EXPECT_EQ(m.m_arrEntries[2].strText, "7" + IText(14, 18) + "(red)");
    m.OnChoice(1);
    EXPECT_TRUE(m.m_en.bEntryList);
    EXPECT_FALSE(m.m_en.bIncludeGroups);
    m.m_nEntry = 2;
    EXPECT_EQ(m.RunOptions().nEntryPen, 7);
    m.m_nEntry = 0;
    EXPECT_EQ(m.RunOptions().nEntryGroup, 0);
    m.OnChoice(0);
    EXPECT_TRUE(m.m_en.bIncludeGroups);
    EXPECT_FALSE(m.m_en.bEntryList);
}

TEST(OutputModel, TheRunDisablesAndThenEnablesTheControls) {
    COutputModel m;
    m.m_nDocKind = DocKind::Vector;
    m.m_bHasEntries = true;
    m.OnProcessStarted();
    EXPECT_EQ(m.m_strStatus, IText(14, 20));
    EXPECT_FALSE(m.m_en.bProcess || m.m_en.bOutput || m.m_en.bPreview || m.m_en.bMirror || m.m_en.bOutAll);
    EXPECT_TRUE(m.m_en.bCancel);
    m.OnTick();
    m.OnTick();
    EXPECT_EQ(m.m_strStatus, "2" + IText(14, 15));
    m.OnRunFinished(true);
    EXPECT_EQ(m.m_strStatus, IText(14, 16));
    EXPECT_TRUE(m.m_bFinished);
    EXPECT_TRUE(m.m_en.bProcess && m.m_en.bOutput && m.m_en.bPreview && m.m_en.bOutGroup);
}

// Every enable of the dialog, one row per state: the document kind, the output
// choice, whether the group list has entries and whether a run is going. Each row is
// reached through the model's own handlers (choice, Process, the worker's report).
TEST(OutputModel, OneRuleEnablesEveryControl) {
    struct Row {
        DocKind kind;
        int nChoice;
        bool bEntries, bRunning;
        // 1054 include groups, 1061 out group, 1055 list, 1059 process, the rest
        // (mirror, 1053, 1060, 1259, 1300, path order, fields and port), Cancel
        bool bInclude, bOutGroup, bList, bProcess, bRest, bCancel;
    };
    const Row rows[] = {
        {DocKind::None, 0, false, false, /**/ false, false, false, false, true, true},
        {DocKind::Vector, 0, true, false, /**/ true, true, false, true, true, true},
        {DocKind::Vector, 1, true, false, /**/ false, true, true, true, true, true},
        {DocKind::Vector, 0, false, false, /**/ false, true, false, true, true, true},
        {DocKind::Bitmap, 0, false, false, /**/ false, false, false, true, true, true},
        {DocKind::Bitmap, 0, true, false, /**/ true, true, false, true, true, true},
        {DocKind::Bitmap, 1, true, false, /**/ false, true, true, true, true, true},
        {DocKind::Vector, 0, true, true, /**/ false, false, false, false, false, true},
        {DocKind::Bitmap, 1, true, true, /**/ false, false, false, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(r.kind) << " choice " << r.nChoice << " entries "
                                        << r.bEntries << " running " << r.bRunning);
        COutputModel m;
        m.m_nDocKind = r.kind;
        m.m_bHasEntries = r.bEntries;
        m.OnChoice(r.nChoice);
        if (r.bRunning) m.OnProcessStarted();
        const OutputEnables& en = m.m_en;
        EXPECT_EQ(en.bIncludeGroups, r.bInclude);
        EXPECT_EQ(en.bOutGroup, r.bOutGroup);
        EXPECT_EQ(en.bEntryList, r.bList);
        EXPECT_EQ(en.bProcess, r.bProcess);
        for (bool b : {en.bMirror, en.bOutAll, en.bOutput, en.bPreview, en.bPathEditor, en.bPathOrder, en.bFields})
            EXPECT_EQ(b, r.bRest);
        EXPECT_EQ(en.bCancel, r.bCancel);
        const OutputEnables derived = DeriveOutputEnables({r.kind, r.nChoice, r.bEntries, r.bRunning});
        EXPECT_TRUE(derived == en);
        if (r.bRunning) {
            // Back from the worker the controls are those of the same state at rest.
            m.OnRunFinished(true);
            const OutputEnables rest = DeriveOutputEnables({r.kind, r.nChoice, r.bEntries, false});
            EXPECT_TRUE(rest == m.m_en);
            EXPECT_TRUE(m.m_en.bOutGroup && m.m_en.bProcess);
        }
    }
}

TEST(OutputModel, ADrawingWithPensOffersIncludeGroupAtOpening) {
    TempDataDir data;
    CCorvexaDoc doc;
    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 1016;
    const std::vector<PenColor> colors = {{MakeColor(1, 2, 3), 1, 1, "one"}};
    COutputModel m;
    m.Open(doc, nullptr, colors, {}, g_strInterfaceMsgPath);
    EXPECT_TRUE(m.m_en.bIncludeGroups);
    EXPECT_TRUE(m.m_en.bOutGroup);
    EXPECT_FALSE(m.m_en.bEntryList);
}

TEST(OutputModel, SettingsWordsComeAndGo) {
    TempDataDir data;
    SetWord(InterfaceWord::Mirror, 1);
    SetWord(InterfaceWord::PathOrder, 7);
    SetWord(InterfaceWord::Port, 12);
    CCorvexaDoc doc;
    COutputModel m;
    m.Open(doc, nullptr, {}, {}, g_strInterfaceMsgPath);
    EXPECT_TRUE(m.m_bMirror);
    EXPECT_EQ(m.m_nPathOrder, 2);
    EXPECT_EQ(m.m_nPortIndex, 7);
    EXPECT_FALSE(m.m_en.bProcess);  // nothing loaded
    m.m_bMirror = false;
    m.m_nPathOrder = 1;
    m.m_nPortIndex = 0;
    ASSERT_TRUE(m.WriteSettings(g_strInterfaceMsgPath));
    EXPECT_EQ(Word(InterfaceWord::Mirror), 0u);
    EXPECT_EQ(Word(InterfaceWord::PathOrder), 1u);
    EXPECT_EQ(Word(InterfaceWord::Port), 1u);
}

TEST(DestinationModel, AnEmptyJobLeavesOnlyOutputFromAFile) {
    TempDataDir data;
    JobHeader h = ZeroHeader();
    CDestinationModel m;
    m.Open(h, true, g_strInterfaceMsgPath);
    EXPECT_FALSE(m.m_bOutEnabled);
    EXPECT_FALSE(m.m_bSavedEnabled);
    EXPECT_FALSE(m.m_bSwitchEnabled);
    EXPECT_EQ(m.OnOut(), DestinationResult::None);
    std::string err;
    EXPECT_TRUE(m.OnFileChosen(false, "/tmp/old.out", err));
    EXPECT_EQ(m.m_nResult, DestinationResult::FromFile);
    EXPECT_STREQ(h.szFileName, "old.out");
    EXPECT_STREQ(h.szFilePath, "/tmp/old.out");
}

TEST(DestinationModel, FileDialogsStartAtTheDrawing) {
    const std::pair<const char*, const char*> cases[] = {
        {"/work/jobs/plate.plt", "/work/jobs/plate.out"},
        {"/work/jobs/logo.v2.svg", "/work/jobs/logo.v2.out"},
        {"/work/jobs/noext", "/work/jobs/noext.out"},
        {"/work/.hidden", "/work/.hidden.out"},
        {"plate.dxf", "plate.out"},
        {"", ""},
        {"/work/jobs/", ""},
    };
    for (const auto& [doc, start] : cases) EXPECT_EQ(JobFileStartPath(doc), start) << doc;
}

TEST(DestinationModel, SavedThenCancelledThenOutSendsToTheMachine) {
    TempDataDir data;
    JobHeader h = ZeroHeader();
    CDestinationModel m;
    m.Open(h, false, g_strInterfaceMsgPath);
    m.OnSavedPressed();
    EXPECT_EQ(h.nDestination, 2u);  // the save dialog was cancelled: the dialog stays
    EXPECT_EQ(m.OnOut(), DestinationResult::ToMachine);
    EXPECT_EQ(h.nDestination, 0u);
}

TEST(DestinationModel, OnlyCancelStoresTheSwitch) {
    TempDataDir data;
    JobHeader h = ZeroHeader();
    {
        CDestinationModel m;
        m.Open(h, false, g_strInterfaceMsgPath);
        EXPECT_EQ(h.nCurrentPosition, 0u);
        m.OnSwitch(true);
        EXPECT_EQ(h.nCurrentPosition, 1u);
        m.OnOut();
        EXPECT_EQ(Word(InterfaceWord::CurrentPosition), 0u);
    }
    {
        CDestinationModel m;
        m.Open(h, false, g_strInterfaceMsgPath);
        m.OnSwitch(true);
        m.OnSwitch(false);
        EXPECT_EQ(h.nCurrentPosition, 2u);
        m.OnSwitch(true);
        ASSERT_TRUE(m.OnCancel(g_strInterfaceMsgPath));
        EXPECT_EQ(Word(InterfaceWord::CurrentPosition), 1u);
    }
    CDestinationModel m;
    m.Open(h, false, g_strInterfaceMsgPath);
    EXPECT_TRUE(m.m_bSwitch);
    EXPECT_EQ(h.nCurrentPosition, 1u);
}

TEST(DestinationModel, NamesLongerThanTheHeaderFieldsAreRefused) {
    TempDataDir data;
    JobHeader h = ZeroHeader();
    CDestinationModel m;
    m.Open(h, false, g_strInterfaceMsgPath);
    const std::string name49(45, 'n');
    struct Case {
        std::string path;
        bool bOk;
    };
    const Case cases[] = {
        {"/tmp/" + name49 + ".out", true},               // 49 bytes of name
        {"/tmp/" + name49 + "x.out", false},             // 50
        {"/" + std::string(144, 'd') + "/a.out", false}, // 151 bytes of path
        {"/" + std::string(141, 'd') + "/a.out", true},  // 148
    };
    for (const Case& c : cases) {
        std::string err;
        SCOPED_TRACE(c.path.size());
        EXPECT_EQ(m.OnFileChosen(true, c.path, err), c.bOk);
        EXPECT_EQ(err.empty(), c.bOk);
        if (!c.bOk) EXPECT_NE(err.find(c.path.substr(c.path.rfind('/') + 1)), std::string::npos);
        else EXPECT_EQ(std::string(h.szFilePath), c.path);
    }
}

// While a send runs the controls that would start another run are off and Pause,
// Stop and the overrides on; its last message brings the controls back.
TEST(OutputModel, ASendDisablesAnotherRunUntilItsLastMessage) {
    COutputModel m;
    EXPECT_FALSE(m.m_en.bPause);
    EXPECT_EQ(m.CloseQuestion(), "");
    m.OnSendStarted(3);
    EXPECT_TRUE(m.Sending());
    EXPECT_FALSE(m.m_en.bProcess || m.m_en.bOutput || m.m_en.bPreview || m.m_en.bPathEditor || m.m_en.bFields ||
                 m.m_en.bStartFrom);
    EXPECT_TRUE(m.m_en.bPause && m.m_en.bStop && m.m_en.bOverrides);
    EXPECT_FALSE(m.m_en.bResume);
    EXPECT_EQ(m.CloseQuestion(), RunTextFormat(kRunCloseWhileRunning, {"3"}));
    m.OnPaused(true);
    EXPECT_TRUE(m.m_en.bResume);
    EXPECT_FALSE(m.m_en.bPause);
    m.OnPaused(false);
    EXPECT_TRUE(m.m_en.bPause);
    // The one enable rule: a send, paused or not, leaves only Cancel and the run controls.
    OutputEnableInputs in;
    in.nDocKind = DocKind::Vector;
    in.bSending = true;
    in.bPaused = true;
    const OutputEnables paused = DeriveOutputEnables(in);
    EXPECT_TRUE(paused.bCancel && paused.bResume && paused.bStop && paused.bOverrides);
    EXPECT_FALSE(paused.bPause || paused.bProcess || paused.bOutput || paused.bMirror || paused.bStartFrom);
    for (int32_t code : {KS_CODE_FINISHED, KS_CODE_STOPPED, KS_CODE_FAILED}) {
        m.OnSendStarted(1);
        m.OnProgress(KS_CODE_DONE, 5);
        EXPECT_TRUE(m.Sending());
        m.OnProgress(code, 5);
        EXPECT_FALSE(m.Sending());
        EXPECT_TRUE(m.m_en == DeriveOutputEnables(OutputEnableInputs{}));  // the rule without a send
        EXPECT_FALSE(m.m_en.bPause || m.m_en.bStop || m.m_en.bOverrides);
    }
}

// The override bytes of each button, the value shown from the controller's Ov: field,
// and 100 presses that send no more than the 10..200 % the controller keeps.
TEST(OutputModel, OverrideBytesAndTheValueShown) {
    COutputModel m;
    EXPECT_EQ(m.OnOverride(OverrideKind::Feed, OverrideStep::Plus10), 0);  // no send: nothing
    m.OnSendStarted(1);
    struct Press {
        OverrideKind kind;
        OverrideStep step;
        uint8_t byte;
        int shown;
    } const presses[] = {
        {OverrideKind::Feed, OverrideStep::Plus10, 0x91, 110},  {OverrideKind::Feed, OverrideStep::Plus1, 0x93, 111},
        {OverrideKind::Feed, OverrideStep::Minus1, 0x94, 110},  {OverrideKind::Feed, OverrideStep::Minus10, 0x92, 100},
        {OverrideKind::Feed, OverrideStep::Reset, 0x90, 100},   {OverrideKind::Power, OverrideStep::Minus10, 0x9B, 90},
        {OverrideKind::Power, OverrideStep::Minus1, 0x9D, 89},  {OverrideKind::Power, OverrideStep::Plus1, 0x9C, 90},
        {OverrideKind::Power, OverrideStep::Plus10, 0x9A, 100}, {OverrideKind::Power, OverrideStep::Reset, 0x99, 100},
    };
    for (const Press& p : presses) {
        EXPECT_EQ(m.OnOverride(p.kind, p.step), p.byte);
        EXPECT_EQ(m.OverrideShown(p.kind), p.shown);
    }
    const int32_t reported[3] = {130, 100, 70};
    m.OnOverrideReport(reported);
    EXPECT_EQ(m.OverrideShown(OverrideKind::Feed), 130);
    EXPECT_EQ(m.OverrideShown(OverrideKind::Power), 70);
    EXPECT_EQ(m.m_strOverrides, RunTextFormat(kRunFeedShown, {"130"}) + "   " + RunTextFormat(kRunPowerShown, {"70"}));
    int sent = 0;
    for (int i = 0; i < 100; ++i) sent += m.OnOverride(OverrideKind::Feed, OverrideStep::Plus10) != 0 ? 1 : 0;
    EXPECT_EQ(sent, 7);  // 130 to 200
    EXPECT_EQ(m.OverrideShown(OverrideKind::Feed), 200);
    EXPECT_EQ(m.m_strOverrideNote, RunTextFormat(kRunOverrideBound));
    sent = 0;
    for (int i = 0; i < 100; ++i) sent += m.OnOverride(OverrideKind::Power, OverrideStep::Minus1) != 0 ? 1 : 0;
    EXPECT_EQ(sent, 60);  // 70 to 10
    const int32_t none[3] = {0, 0, 0};  // a report without Ov: keeps what is shown
    m.OnOverrideReport(none);
    EXPECT_EQ(m.OverrideShown(OverrideKind::Power), 10);
}

// While a send runs: the head in preview millimetres about the anchor's place, and the
// status line with line n of N, the share, elapsed and left.
TEST(OutputModel, TheHeadAndTheTimeLeftWhileSending) {
    COutputModel m;
    KS_Placement placed{};
    placed.bHasWorkArea = 1;
    placed.dAnchorX = 400;
    placed.dAnchorY = 400;
    placed.dAreaMaxX = placed.dAreaMaxY = 400;
    m.SetPlacement(true, placed);
    m.OnSendStatus(true, 1, 2, 1, 100);  // not sending: nothing
    EXPECT_FALSE(m.HeadKnown());
    m.OnSendStarted(1);
    m.OnProgress(KS_CODE_TOTAL, 1000);
    m.OnProgress(KS_CODE_DONE, 50);
    m.OnSendStatus(true, 350, 380, 10, 100);
    ASSERT_TRUE(m.HeadKnown());
    EXPECT_DOUBLE_EQ(m.m_dHeadX, -50);
    EXPECT_DOUBLE_EQ(m.m_dHeadY, 20);  // 20 mm below the anchor, down the screen
    // A twentieth done: the estimate for the rest, 95 s.
    EXPECT_EQ(m.m_strStatus, RunTextFormat(kRunProgress, {"50", "1000", "5", "0:00:10", "0:01:35"}));
    m.OnProgress(KS_CODE_DONE, 250);
    m.OnSendStatus(false, 0, 0, 50, 100);  // a quarter in 50 s: the pace says 150 s more
    EXPECT_FALSE(m.HeadKnown());
    EXPECT_EQ(m.m_strStatus, RunTextFormat(kRunProgress, {"250", "1000", "25", "0:00:50", "0:02:30"}));
    m.OnProgress(KS_CODE_FINISHED, 1000);
    EXPECT_FALSE(m.HeadKnown());
}

TEST(OutputModel, TheDestinationsAnswerChoosesTheRoute) {
    struct Row {
        DestinationResult nResult;
        uint32_t nDestination;
        OutputRoute nRoute;
        bool bStreams;
    };
    const Row rows[] = {
        {DestinationResult::None, 0, OutputRoute::None, false},
        {DestinationResult::ToMachine, 0, OutputRoute::JobToMachine, true},
        {DestinationResult::ToMachine, 2, OutputRoute::JobToFile, false},
        {DestinationResult::ToFile, 2, OutputRoute::JobToFile, false},
        {DestinationResult::ToFile, 0, OutputRoute::None, false},
        {DestinationResult::FromFile, 0, OutputRoute::FileToMachine, true},
        {DestinationResult::FromFile, 2, OutputRoute::FileToMachine, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "result " << static_cast<int>(r.nResult) << " destination " << r.nDestination);
        JobHeader h = ZeroHeader();
        h.nDestination = r.nDestination;
        EXPECT_EQ(RouteOf(r.nResult, h), r.nRoute);
        EXPECT_EQ(Streams(r.nRoute), r.bStreams);
    }
}

TEST(OutputModel, TheFiguresTakeTheCopyWordsAndThePortOfTheFieldsAndKeepTheRest) {
    COutputModel m;
    m.m_strRows = "2";
    m.m_strColumns = "3";
    m.m_strRowInterval = "15";
    m.m_strColumnInterval = "25";
    m.m_strFeedCount = "4";
    m.m_strFeedLength = "30";
    m.m_nPortIndex = 5;
    JobHeader copies = ZeroHeader();
    m.FillHeader(copies);
    JobHeader h = ZeroHeader();
    h.nPort = 1;
    h.nDestination = 2;
    h.nCurrentPosition = 1;
    TakeCopyWords(h, copies);
    EXPECT_EQ(h.nRows, 2u);
    EXPECT_EQ(h.nColumns, 3u);
    EXPECT_EQ(h.bCopies, 1u);
    EXPECT_EQ(h.dRowInterval, 15.0);
    EXPECT_EQ(h.dColumnInterval, 25.0);
    EXPECT_EQ(h.nFeedCount, 4u);
    EXPECT_EQ(h.dFeedLength, 30.0);
    EXPECT_EQ(h.nPort, 6u);  // the machine chosen
    // The destination and the start are not copy words.
    EXPECT_EQ(h.nDestination, 2u);
    EXPECT_EQ(h.nCurrentPosition, 1u);
}

TEST(OutputModel, ASendStartsFromNothingWithTheStartChosen) {
    struct Row {
        int nStartFrom;
        uint32_t nCurrentPosition;
        bool bUserOrigin;
    };
    const Row rows[] = {{kStartAbsolute, 0, false}, {kStartCurrent, 1, false}, {kStartUserOrigin, 0, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.nStartFrom);
        COutputModel m;
        m.m_nProgress = 60;
        m.m_nProgressTotal = 900;
        m.m_nStartFrom = r.nStartFrom;
        JobHeader h = ZeroHeader();
        const LinkParams lp = m.JobLinkParams(h, 7);
        EXPECT_EQ(lp.nSource, 0u);
        EXPECT_EQ(lp.nAnchor, 7u);
        EXPECT_EQ(lp.nReceiver, kOutputReceiverId);
        EXPECT_EQ(h.nCurrentPosition, r.nCurrentPosition);
        EXPECT_EQ((lp.nZero56 & KS_START_USER_ORIGIN) != 0, r.bUserOrigin);
        m.m_strStatus = "earlier";
        m.OnSendRequested();
        EXPECT_EQ(m.m_strStatus, IText(14, 20));
        EXPECT_EQ(m.m_nProgress, 0);
        EXPECT_EQ(m.m_nProgressTotal, 0);
    }
}

TEST(OutputModel, ThePreviewShowsThePensOfTheLastRunsEntry) {
    CCorvexaDoc doc;
    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 1016;
    doc.m_nAnchor = 5;
    PenListHandle view;
    MakePen(view.Address(), 1, {{0, 0}, {100, 0}});
    MakePen(view.Address(), 2, {{0, 0}, {0, 200}});
    struct Row {
        int nChoice;  // 0 everything, 1 the entry of the list
        int nEntry;   // pen 1 or pen 2 in the list
        int nPen;     // the pens previewed: 0 all of the view's, else that pen alone
    };
    const Row rows[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "choice " << r.nChoice << " entry " << r.nEntry);
        COutputModel m;
        m.m_nDocKind = DocKind::Vector;
        m.m_arrEntries = {{OutputEntry::Pen, 1, "1"}, {OutputEntry::Pen, 2, "2"}};
        m.m_bHasEntries = true;
        m.OnChoice(r.nChoice);
        m.m_nEntry = r.nEntry;
        m.m_strRows = "3";
        m.m_strColumns = "x";
        m.m_strRowInterval = "12.5";
        m.OnProcessStarted();
        m.OnRunFinished(true);
        PenListHandle copy;
        const CopiesInput in = m.CopiesPreview(doc, view.Get(), copy);
        EXPECT_EQ(in.nAnchor, 5);
        EXPECT_EQ(in.nRows, 3);
        EXPECT_EQ(in.nColumns, 0);
        EXPECT_EQ(in.dRowInterval, 12.5);
        EXPECT_EQ(in.pSnapshots, &m.m_arrSnapshots);
        if (r.nPen == 0) {
            EXPECT_EQ(in.pPens, view.Get());
            EXPECT_FALSE(copy);
        } else {
            ASSERT_NE(in.pPens, nullptr);
            EXPECT_EQ(in.pPens, copy.Get());
            EXPECT_EQ(in.pPens->nPen, r.nPen);
            EXPECT_EQ(in.pPens->pNext, in.pPens);  // that pen alone
        }
    }
}

TEST(OutputModel, ThePitchesChosenInTheCopiesDialogBecomeWholeFields) {
    CopiesInput in;
    in.nRows = 2;
    in.nColumns = 2;
    CCopiesModel copies(in);
    copies.m_strRows = "4";
    copies.m_strColumns = "3";
    copies.m_strRowPitch = "12.9";
    copies.m_strColumnPitch = "7";
    COutputModel m;
    m.OnCopiesAccepted(copies);
    EXPECT_EQ(m.m_strRows, "4");
    EXPECT_EQ(m.m_strColumns, "3");
    EXPECT_EQ(m.m_strRowInterval, "12");
    EXPECT_EQ(m.m_strColumnInterval, "7");
    EXPECT_EQ(m.m_strFeedLength, "48.00");  // rows x row interval
}

TEST(OutputModel, EveryControlShowsItsValueWithItsEnable) {
    COutputModel m;
    m.m_nDocKind = DocKind::Vector;
    m.m_arrEntries = {{OutputEntry::Pen, 1, "1 (one)"}};
    m.m_bHasEntries = true;
    m.m_ports.Fill(nullptr);
    m.m_nPortIndex = 3;
    m.m_nPathOrder = 2;
    m.m_bMirror = true;
    m.m_strRows = "2";
    m.m_nStartFrom = kStartCurrent;
    m.OnChoice(0);
    for (bool bRunning : {false, true}) {
        SCOPED_TRACE(bRunning);
        if (bRunning) m.OnProcessStarted();
        const OutputControlStates st = m.ControlStates();
        EXPECT_EQ(st.rows.strText, "2");
        for (const EditState* e : {&st.rows, &st.columns, &st.rowInterval, &st.columnInterval, &st.feedCount, &st.feedLength})
            EXPECT_EQ(e->bEnabled, !bRunning);
        EXPECT_TRUE(st.mirror.bChecked);
        EXPECT_EQ(st.mirror.bEnabled, !bRunning);
        EXPECT_TRUE(st.outAll.bChecked);
        EXPECT_FALSE(st.outGroup.bChecked);
        EXPECT_EQ(st.outGroup.bEnabled, !bRunning);
        EXPECT_EQ(st.includeGroups.bEnabled, !bRunning);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(st.order[i].bChecked, i == 2);
            EXPECT_EQ(st.order[i].bEnabled, !bRunning);
        }
        EXPECT_EQ(st.entries.arrEntries, std::vector<std::string>{"1 (one)"});
        EXPECT_EQ(st.entries.nCurSel, 0);
        EXPECT_FALSE(st.entries.bEnabled);  // everything, not one entry
        ASSERT_EQ(st.port.arrEntries.size(), 8u);
        EXPECT_EQ(st.port.arrEntries[3], "COM4");
        EXPECT_EQ(st.port.nCurSel, 3);
        EXPECT_EQ(st.port.bEnabled, !bRunning);
        EXPECT_EQ(st.machine.arrEntries.size(), m.m_ports.MachineCount());
        EXPECT_EQ(st.machine.nCurSel, m.MachinePos());
        EXPECT_EQ(st.machine.bEnabled, !bRunning);
        ASSERT_EQ(st.startFrom.arrEntries.size(), 3u);
        EXPECT_EQ(st.startFrom.arrEntries[1], RunTextFormat(kRunStartCurrent));
        EXPECT_EQ(st.startFrom.nCurSel, kStartCurrent);
        EXPECT_EQ(st.startFrom.bEnabled, !bRunning);
    }
}

TEST(OutputModel, ALinkReportEndsTheSendAndSaysWhyItStopped) {
    struct Row {
        int32_t nCode;
        bool bLast, bSaid, bStillSending;
    };
    const Row rows[] = {
        {KS_CODE_TOTAL, false, false, true}, {KS_CODE_DONE, false, false, true},
        {KS_CODE_FINISHED, true, false, false}, {KS_CODE_STOPPED, true, true, false},
        {KS_CODE_FAILED, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.nCode);
        COutputModel m;
        m.m_nDocKind = DocKind::Vector;
        m.OnSendStarted(1);
        m.m_strStatus = "sending";
        const std::string said = m.OnLinkReport(r.nCode, 10, "port lost");
        EXPECT_EQ(COutputModel::IsLastMessage(r.nCode), r.bLast);
        EXPECT_EQ(m.Sending(), r.bStillSending);
        EXPECT_EQ(m.m_en.bProcess, !r.bStillSending);
        if (r.bSaid) {
            EXPECT_EQ(said, OutputTextFormat(kTextLinkReports, {"port lost"}));
            EXPECT_TRUE(m.m_strStatus.empty());
        } else {
            EXPECT_TRUE(said.empty());
        }
    }
}
