// What reaches the document on OK and what Cancel restores.
#include <gtest/gtest.h>

#include <cstring>

#include "../view/view_fixtures.h"
#include "engine/params/sheet_results.h"
#include "engine/view/view_model.h"

namespace {

bool SameRecords(const ParamRecord* a, const ParamRecord* b) {
    return std::memcmp(a, b, kParamBlockBytes) == 0;
}

class PenResults : public ::testing::Test {
protected:
    void SetUp() override {
        MakeVectorDoc(doc, {{{0, 0}, {10, 10}}, {{0, 0}, {5, 5}}});
        view.OnInitialUpdate();
    }
    CCorvexaDoc doc;
    CViewModel view{doc};
};

TEST_F(PenResults, WholeSettingsLimitDepthsAndCompensation) {
    ParamRecord& w = view.Params()[2];
    w.nDepthMost = 12000;
    w.nDepthLeast = 0x8001;  // top bit set: a negative word
    w.fRepair = -1.0f;
    w.fSpeed = 9.0f;
    w.nNo = 77;
    w.nMethod = 12;
    view.Params()[3].nMethod = 9;  // pen 3 is not in the table
    CommitPenSheet(view, true);
    const ParamRecord& d = doc.m_pParams[2];
    EXPECT_EQ(d.nDepthMost, 10000);
    EXPECT_EQ(d.nDepthLeast, 0);
    EXPECT_FLOAT_EQ(d.fRepair, -0.6f);
    EXPECT_EQ(d.nMethod, 12);
    EXPECT_EQ(d.fSpeed, 0.0f) << "speed, number and sequence are not copied";
    EXPECT_EQ(d.nNo, 0);
    EXPECT_EQ(doc.m_pParams[3].nMethod, 0);
    EXPECT_EQ(view.Params()[2].nDepthMost, 10000) << "limited in the working table too";
}

TEST_F(PenResults, ImportSettingsCopyWithoutLimits) {
    view.Params()[1].nDepthMost = 12000;
    view.Params()[1].fRepair = -1.0f;
    CommitPenSheet(view, false);
    EXPECT_EQ(doc.m_pParams[1].nDepthMost, 12000);
    EXPECT_FLOAT_EQ(doc.m_pParams[1].fRepair, -1.0f);
}

TEST_F(PenResults, CancelRestoresRecordsAndColours) {
    const std::vector<PenColor> saved = view.PenColors();
    std::unique_ptr<ParamRecord[]> before(new ParamRecord[kParamRecordCount]);
    std::memcpy(before.get(), doc.m_pParams.get(), kParamBlockBytes);
    view.Params()[1].nMethod = 6;
    view.Params()[2].fCarveSpeed = 4.0f;
    view.PenColors()[0].strName = "changed";
    RevertPenSheet(view, saved);
    EXPECT_TRUE(SameRecords(view.Params(), doc.m_pParams.get()));
    EXPECT_TRUE(SameRecords(doc.m_pParams.get(), before.get()));
    EXPECT_EQ(view.PenColors()[0].strName, "");
}

TEST_F(PenResults, PensWithoutARecordAreSkipped) {
    view.PenColors().push_back(PenColor{0, 457, 3, "far"});
    view.PenColors().push_back(PenColor{0, 0xFFFFFFFFu, 4, "farther"});
    CommitPenSheet(view, true);
    RevertPenSheet(view, view.PenColors());
    EXPECT_EQ(view.PenColors().size(), 4u);
}

class GroupResults : public ::testing::Test {
protected:
    void SetUp() override {
        MakeBitmapDoc(doc, 100, 100);
        doc.m_arrGroupRects = {CDRect(0, 0, 10, 10), CDRect(20, 20, 30, 30)};
        doc.m_arrGroupPairs = {{1, 1}};
        doc.m_pParams[1].nBlockCount = 1;
        doc.m_pParams[2].nBlockCount = 1;
        doc.m_pParams[2].nPrecision = 300;
        view.OnInitialUpdate();
    }
    CCorvexaDoc doc;
    CViewModel view{doc};
};

TEST_F(GroupResults, OkCopiesCountsAndTheRecordsOfUsedGroups) {
    view.Params()[1].nBlockCount = 0;
    view.Params()[2].nBlockCount = 0;
    view.Params()[2].nPrecision = 50;  // unused now: only its count is copied
    view.Params()[3].nBlockCount = 2;
    view.Params()[3].fSpeed = 8.0f;
    view.Params()[0].fSpeed = 5.0f;  // record 0 is not the group sheet's
    CommitGroupSheet(view, {{1, 3}, {2, 3}});
    EXPECT_EQ(doc.m_pParams[2].nBlockCount, 0);
    EXPECT_EQ(doc.m_pParams[2].nPrecision, 300);
    EXPECT_EQ(doc.m_pParams[3].fSpeed, 8.0f);
    EXPECT_EQ(doc.m_pParams[0].fSpeed, 0.0f);
    ASSERT_EQ(view.Pairs().size(), 2u);
    EXPECT_EQ(view.Pairs()[1].nGroup, 3);
}

TEST_F(GroupResults, CancelLeavesDocumentAndPairs) {
    std::unique_ptr<ParamRecord[]> before(new ParamRecord[kParamRecordCount]);
    std::memcpy(before.get(), doc.m_pParams.get(), kParamBlockBytes);
    view.Params()[1].fIncline = 2.0f;
    view.Params()[4].nBlockCount = 3;
    RevertGroupSheet(view);
    EXPECT_TRUE(SameRecords(view.Params(), doc.m_pParams.get()));
    EXPECT_TRUE(SameRecords(doc.m_pParams.get(), before.get()));
    ASSERT_EQ(view.Pairs().size(), 1u);
}

}  // namespace
