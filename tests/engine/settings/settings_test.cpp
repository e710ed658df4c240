#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/settings/reg_msg.h"
#include "engine/settings/startup.h"
#include "engine/text/interface_text.h"
#include "engine/text/language_choice.h"
#include "engine/util/file_io.h"
#include "engine/util/little_endian.h"
#include "layout/data_folder.h"
#include "support/locale_env.h"
#include "support/temp_dir.h"

namespace {

std::vector<uint32_t> Words(const std::string& bytes) {
    std::vector<uint32_t> w;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) w.push_back(GetU32(reinterpret_cast<const uint8_t*>(bytes.data() + i)));
    return w;
}

const uint8_t* U8(const std::string& s, size_t off) { return reinterpret_cast<const uint8_t*>(s.data() + off); }

}  // namespace

TEST(Startup, FreshDirectoryGetsEveryFile) {
    const ScopedSystemLocale locale("zh_CN.UTF-8");
    TempDir dir;
    RunStartupFiles(dir.Path());
    EXPECT_EQ(dir.Read("language"), std::string("\0\0\0\0", 4));  // the first start's choice is kept
    const std::string che1 = dir.Read("che1.txt");
    EXPECT_FALSE(che1.empty());
    // The translated language files differ from the built-in set.
    for (const char* name : {"che2.txt", "jan.txt", "eng.txt"}) EXPECT_NE(dir.Read(name), che1) << name;
    EXPECT_EQ(Words(dir.Read("InterfaceMsg")),
              (std::vector<uint32_t>{0, 0, 1, 3, 0, 0, 0, 1016, 1016, 0, 0, 1200, 1000, 0, 0, 0, 0}));
    EXPECT_EQ(g_strRegMsgPath, dir.File("RegMsg"));
    EXPECT_EQ(g_strInterfaceMsgPath, dir.File("InterfaceMsg"));

    const std::string reg = dir.Read("RegMsg");
    ASSERT_EQ(reg.size(), 55000u);
    for (int r : {0, 1, 456}) {
        const size_t o = static_cast<size_t>(96 * r);
        EXPECT_EQ(reg[o], 6) << r;
        EXPECT_EQ(reg[o + 8], 1) << r;
        EXPECT_EQ(GetU16(U8(reg, o + 40)), 1000) << r;
        EXPECT_EQ(reg[o + 1], 0) << r;
    }
    for (int n = 1; n <= 8; ++n) {
        const size_t o = static_cast<size_t>(50000 + 279 * (n - 1));
        EXPECT_EQ(std::string(reg.data() + o + 24), "未命名") << n;
        EXPECT_EQ(GetU32(U8(reg, o)), 0u);
    }
    EXPECT_EQ(reg[53000], 3);
    EXPECT_EQ(GetU32(U8(reg, 54000)), 1000u);
    EXPECT_EQ(GetU32(U8(reg, 54008)), 1200u);
}

TEST(Startup, LanguageIndexSelectsFile) {
    struct Case {
        std::string index;
        const char* file;
    };
    for (const Case& c : {Case{std::string("\x02\0\0\0", 4), "eng.txt"}, Case{std::string("\x07\0\0\0", 4), "che1.txt"},
                          Case{std::string("\x03", 1), "jan.txt"}, Case{"", "che1.txt"}}) {
        TempDir dir;
        dir.Write("language", c.index);
        dir.Write(c.file, "segment3;\nNo0;[picked];\n");
        RunStartupFiles(dir.Path());
        EXPECT_EQ(IText(3, 0), "picked") << c.file;
    }
    const ScopedSystemLocale locale("zh_CN.UTF-8");
    TempDir none;
    RunStartupFiles(none.Path());
    EXPECT_EQ(IText(3, 0), "文件不存在!");
}

TEST(Startup, FirstStartSpeaksTheSystemLanguage) {
    struct Case {
        const char* locale;
        int index;
        const char* message;  // text 3.0 in that language
    };
    for (const Case& c : {Case{"de_DE.UTF-8", 2, "The file does not exist!"}, Case{"", 2, "The file does not exist!"},
                          Case{"ja_JP.UTF-8", 3, nullptr}, Case{"zh_TW.UTF-8", 1, nullptr},
                          Case{"zh_HK", 1, nullptr}, Case{"zh_SG.GB2312", 0, "文件不存在!"}}) {
        const ScopedSystemLocale locale(c.locale);
        TempDir dir;
        EXPECT_EQ(RunStartupFiles(dir.Path()).nLanguageIndex, c.index) << c.locale;
        EXPECT_EQ(dir.Read("language"), std::string(1, static_cast<char>(c.index)) + std::string(3, '\0')) << c.locale;
        if (c.message != nullptr) {
            EXPECT_EQ(IText(3, 0), c.message) << c.locale;
        }
        // English names the store's unnamed pens in English too.
        if (c.index == 2) {
            EXPECT_EQ(std::string(dir.Read("RegMsg").data() + 50000 + 24), "Unnamed") << c.locale;
        }
    }
    // A stored choice wins over the locale.
    const ScopedSystemLocale locale("ja_JP.UTF-8");
    TempDir dir;
    dir.Write("language", std::string("\0\0\0\0", 4));
    EXPECT_EQ(RunStartupFiles(dir.Path()).nLanguageIndex, 0);
    EXPECT_EQ(IText(3, 0), "文件不存在!");
}

TEST(LanguageChoice, LocaleNames) {
    for (const auto& [locale, index] : std::vector<std::pair<const char*, int>>{
             {"zh_CN.UTF-8", 0}, {"zh", 0}, {"zh_TW", 1}, {"zh_MO.UTF-8", 1}, {"ja_JP.eucJP", 3}, {"ja", 3},
             {"en_US.UTF-8", 2}, {"C", 2}, {"POSIX", 2}, {"C.UTF-8", 2}, {"", 2}, {"de_DE@euro", 2}, {"zhx", 2}})
        EXPECT_EQ(LanguageIndexForLocale(locale), index) << locale;
}

TEST(RegMsg, OnlyExactLengthIsKept) {
    TempDir dir;
    dir.Write("RegMsg", std::string(54999, 'x'));
    EnsureRegMsg(dir.File("RegMsg"), "n");
    std::string reg = dir.Read("RegMsg");
    ASSERT_EQ(reg.size(), 55000u);
    EXPECT_EQ(reg[0], 6);
    EXPECT_EQ(reg[53000], 3);
    EXPECT_EQ(reg[43872], 'x');  // unused areas are not rewritten

    dir.Write("RegMsg", std::string(55000, 'y'));
    EnsureRegMsg(dir.File("RegMsg"), "n");
    EXPECT_EQ(dir.Read("RegMsg"), std::string(55000, 'y'));

    dir.Write("RegMsg", std::string(60000, 'z'));
    EnsureRegMsg(dir.File("RegMsg"), "n");
    EXPECT_EQ(dir.Read("RegMsg").size(), 55000u);
}

TEST(InterfaceMsg, LengthRules) {
    TempDir dir;
    // A longer file gets the defaults over its first 68 bytes and keeps its length.
    dir.Write("InterfaceMsg", std::string(72, '\x11'));
    EnsureInterfaceMsg(dir.File("InterfaceMsg"));
    std::string bytes = dir.Read("InterfaceMsg");
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(GetU32(U8(bytes, 28)), 1016u);
    EXPECT_EQ(GetU32(U8(bytes, 68)), 0x11111111u);

    // A 68-byte file is left as it is.
    std::string custom(68, '\0');
    custom[8] = 5;
    dir.Write("InterfaceMsg", custom);
    EnsureInterfaceMsg(dir.File("InterfaceMsg"));
    EXPECT_EQ(dir.Read("InterfaceMsg"), custom);
    InterfaceMsgRecord rec;
    EXPECT_TRUE(ReadInterfaceMsg(dir.File("InterfaceMsg"), rec));
    EXPECT_EQ(rec.Get(InterfaceWord::Port), 5u);
}

TEST(InterfaceMsg, ShortFileReadsDefaultsAndWriterCoversItsStart) {
    TempDir dir;
    dir.Write("InterfaceMsg", std::string(10, '\x7f'));
    InterfaceMsgRecord rec;
    EXPECT_TRUE(ReadInterfaceMsg(dir.File("InterfaceMsg"), rec));
    EXPECT_EQ(rec.aWords, InterfaceMsgRecord::Defaults().aWords);
    EXPECT_TRUE(UpdateInterfaceMsg(dir.File("InterfaceMsg"), [](InterfaceMsgRecord& r) { r.Set(InterfaceWord::PltPrecision, 2000); }));
    const std::vector<uint32_t> w = Words(dir.Read("InterfaceMsg"));
    ASSERT_EQ(w.size(), 17u);
    EXPECT_EQ(w[7], 2000u);
    EXPECT_EQ(w[2], 1u);

    // Missing: not read, never created.
    EXPECT_FALSE(ReadInterfaceMsg(dir.File("none"), rec));
    EXPECT_FALSE(UpdateInterfaceMsg(dir.File("none"), [](InterfaceMsgRecord&) {}));
    EXPECT_FALSE(PathExists(dir.File("none")));
}

TEST(Settings, UnwritableFilesAreSilent) {
    // A folder below a regular file can be neither made nor written, by root either.
    TempDir dir;
    dir.Write("file", "x");
    const std::string blocked = dir.File("file/data/");
    {
        const ScopedSystemLocale locale("zh_CN.UTF-8");
        RunStartupFiles(blocked);
        EXPECT_FALSE(PathExists(blocked + "RegMsg"));
        EXPECT_EQ(dir.Read("file"), "x");
        EXPECT_EQ(IText(3, 0), "文件不存在!");
    }
    // On an English system the program speaks English though it could write nothing.
    const ScopedSystemLocale locale("en_US.UTF-8");
    RunStartupFiles(blocked);
    EXPECT_EQ(IText(3, 0), "The file does not exist!");
    theInterfaceText.FillBuiltInTexts();
}

TEST(DataDir, OverrideIsCreatedAndBadOneReported) {
    TempDir dir;
    std::string chosen, error;
    ASSERT_TRUE(ResolveDataDir(dir.File("a/b"), chosen, error));
    EXPECT_EQ(chosen, dir.File("a/b/"));
    EXPECT_TRUE(PathExists(chosen));
    dir.Write("file", "x");
    EXPECT_FALSE(ResolveDataDir(dir.File("file/sub"), chosen, error));
    EXPECT_NE(error.find("file/sub"), std::string::npos);
}

// The program, corvexa-cli and the machine link choose the folder by one rule.
TEST(DataFolder, OneRuleForEveryBinary) {
    struct Case {
        const char* pszName;
        DataFolderFacts facts;
        const char* pszFolder;
    };
    const Case cases[] = {
        {"home_wins", {"/h", "/opt/bin/", true, false, "/x", "/u"}, "/h"},
        {"build_folder_writable", {"", "/b/bin/", true, false, "/x", "/u"}, "/b/bin/"},
        {"build_folder_read_only", {"", "/b/bin/", false, false, "/x", "/u"}, "/x/corvexa"},
        {"installed_never_beside_itself", {"", "/usr/lib/corvexa/", true, true, "/x", "/u"}, "/x/corvexa"},
        {"relative_xdg_ignored", {"", "/usr/bin/", true, true, "cfg", "/u"}, "/u/.config/corvexa"},
        {"nothing_known", {"", "", false, false, "", ""}, "/tmp/corvexa"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseDataFolder(c.facts), c.pszFolder) << c.pszName;
}

// A binary is installed when the shared data folder lies at its place beside it; the
// link's and the executable's places differ only in the relative path.
TEST(DataFolder, InstalledWhenTheSharedDataLiesBeside) {
    TempDir dir;
    ASSERT_TRUE(MakeDataFolder(dir.File("lib/corvexa")));
    const std::string own = dir.File("lib/corvexa/");
    EXPECT_FALSE(CurrentDataFolderFacts(own, "../../share/corvexa").bInstalled);
    ASSERT_TRUE(MakeDataFolder(dir.File("share/corvexa")));
    const DataFolderFacts f = CurrentDataFolderFacts(own, "../../share/corvexa");
    EXPECT_TRUE(f.bInstalled);
    EXPECT_TRUE(f.bOwnDirWritable);
    EXPECT_NE(ChooseDataFolder(f), own);
}
