#include "engine/text/language_choice.h"

#include <gtest/gtest.h>

#include "engine/settings/startup.h"
#include "engine/text/interface_text.h"
#include "support/temp_dir.h"

TEST(LanguageChoice, WritesTheIndexTheNextStartReads) {
    for (int n = 0; n < kLanguageCount; ++n) {
        TempDir dir;
        dir.Write("language", "old and long content");
        ASSERT_TRUE(WriteLanguageIndex(dir.Path(), n));
        EXPECT_EQ(dir.Read("language"), std::string(1, static_cast<char>(n)) + std::string(3, '\0'));
        EXPECT_EQ(RunStartupFiles(dir.Path()).strLanguageFile, dir.File(LanguageFileName(n)));
    }
    theInterfaceText.FillBuiltInTexts();
}

TEST(LanguageChoice, RefusesWhatItCannotWrite) {
    TempDir dir;
    dir.Write("language", std::string("\x02\0\0\0", 4));
    EXPECT_FALSE(WriteLanguageIndex(dir.Path(), 4));
    EXPECT_FALSE(WriteLanguageIndex(dir.Path(), -1));
    EXPECT_FALSE(WriteLanguageIndex(dir.File("no/such/folder/"), 1));
    EXPECT_EQ(dir.Read("language"), std::string("\x02\0\0\0", 4));
}
