// The import-precision dialog's rules without its window: the stored word chooses the
// radio, the edit follows "other", OK stores the choice limited to 1..2000.
#include <gtest/gtest.h>

#include "engine/params/precision_model.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "support/temp_dir.h"

namespace {

uint32_t StoredPrecision() {
    InterfaceMsgRecord rec;
    ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
    return rec.Get(InterfaceWord::PltPrecision);
}

}  // namespace

TEST(PrecisionModel, TheStoredWordChoosesTheRadioAndTheEditFollowsOther) {
    struct Row {
        uint32_t nStored;
        int nChoice;
        const char* pszOther;
    };
    for (const Row& r : {Row{1000, CPrecisionModel::k1000, "1000"}, Row{1016, CPrecisionModel::k1016, "1016"},
                         Row{300, CPrecisionModel::kOther, "300"}}) {
        SCOPED_TRACE(r.nStored);
        TempDataDir data;
        UpdateInterfaceMsg(g_strInterfaceMsgPath, [&r](InterfaceMsgRecord& rec) { rec.Set(InterfaceWord::PltPrecision, r.nStored); });
        CPrecisionModel m;
        m.Open(g_strInterfaceMsgPath);
        for (int n = 0; n < 3; ++n) EXPECT_EQ(m.ChoiceState(n).bChecked, n == r.nChoice);
        EXPECT_EQ(m.OtherState().strText, r.pszOther);
        EXPECT_EQ(m.OtherState().bEnabled, r.nChoice == CPrecisionModel::kOther);
        EXPECT_EQ(m.UnitsPerInch(), static_cast<int>(r.nStored));
    }
}

TEST(PrecisionModel, OkStoresTheChoiceLimitedToTheWordsRange) {
    struct Row {
        int nChoice;
        const char* pszTyped;
        int nUnits;
        uint32_t nStored;
    };
    const Row rows[] = {
        {CPrecisionModel::kOther, "5000", 5000, 2000}, {CPrecisionModel::kOther, "0", 0, 1},
        {CPrecisionModel::kOther, "abc", 0, 1},        {CPrecisionModel::kOther, "750", 750, 750},
        {CPrecisionModel::k1016, "750", 1016, 1016},   {CPrecisionModel::k1000, "", 1000, 1000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.nChoice << " " << r.pszTyped);
        TempDataDir data;
        CPrecisionModel m;
        m.Open(g_strInterfaceMsgPath);
        m.OnChoice(r.nChoice);
        EXPECT_TRUE(m.OnOk(r.pszTyped, g_strInterfaceMsgPath));
        EXPECT_EQ(m.UnitsPerInch(), r.nUnits);
        EXPECT_EQ(StoredPrecision(), r.nStored);
    }
}
