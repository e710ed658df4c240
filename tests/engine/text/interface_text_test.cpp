#include <gtest/gtest.h>

#include "engine/text/interface_text.h"
#include "support/temp_dir.h"

namespace {

CInterfaceText BuiltIn() {
    CInterfaceText t;
    t.FillBuiltInTexts();
    return t;
}

// Every entry that differs between two tables, as "S.E".
std::vector<std::string> Differences(const CInterfaceText& a, const CInterfaceText& b) {
    std::vector<std::string> out;
    for (int s = 0; s < kTextSegments; ++s)
        for (int e = 0; e < CInterfaceText::SegmentSize(s); ++e)
            if (a.Get(s, e) != b.Get(s, e)) out.push_back(std::to_string(s) + "." + std::to_string(e));
    return out;
}

}  // namespace

TEST(InterfaceText, TableShape) {
    int total = 0;
    for (int s = 0; s < kBaseTextSegments; ++s) total += CInterfaceText::SegmentSize(s);
    EXPECT_EQ(total, 328);
    EXPECT_EQ(CInterfaceText::SegmentSize(20), 62);
    const CInterfaceText t = BuiltIn();
    EXPECT_EQ(t.Get(3, 0), "文件不存在!");
    EXPECT_EQ(t.Get(5, 8), "未命名");
    EXPECT_EQ(t.Get(19, 0), "图象文件");
    EXPECT_EQ(t.Get(22, 27), "Brenvolt");
    // The built-in set is Chinese throughout, menu keys in the platform's form.
    EXPECT_EQ(t.Get(17, 0), "删除块\tShift+D");
    EXPECT_EQ(t.Get(18, 1), "恢复鼠标\tShift+C");
    EXPECT_EQ(t.Get(3, 14), "");
    EXPECT_EQ(t.Get(38, 0), "");
    EXPECT_EQ(t.Get(3, 15), "");
}

TEST(InterfaceText, FileFormat) {
    const std::string text = BuiltIn().FormatLanguageFile();
    EXPECT_EQ(text.substr(0, 32), "segment0;\nNo0;[参数设置];\nse");
    EXPECT_NE(text.find("segment3;\nNo0;[文件不存在!];\nNo1;"), std::string::npos);
    EXPECT_NE(text.find("No14;[];\nsegment4;\n"), std::string::npos);
    const size_t last = text.find("segment23;\n");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(text.find("No12;[];\n", last), std::string::npos);
    // Added segments follow the original table, each with all of its entries.
    for (int s = kBaseTextSegments; s < kTextSegments; ++s) {
        const bool bListed = text.find("segment" + std::to_string(s) + ";\n") != std::string::npos;
        EXPECT_EQ(bListed, CInterfaceText::SegmentSize(s) > 0) << s;
    }
}

TEST(InterfaceText, WrittenFileReadsBackUnchanged) {
    TempDir dir;
    const CInterfaceText t = BuiltIn();
    t.WriteLanguageFile(dir.File("x.txt"));
    CInterfaceText r;
    r.ReadLanguageFile(dir.File("x.txt"));
    EXPECT_TRUE(Differences(t, r).empty());
    // An existing file is left alone.
    dir.Write("y.txt", "keep");
    t.WriteLanguageFile(dir.File("y.txt"));
    EXPECT_EQ(dir.Read("y.txt"), "keep");
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> changed;  // "S.E" -> new text
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadLanguage : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadLanguage, ChangesOnlyWhatTheRulesAllow) {
    const ReadCase& c = GetParam();
    CInterfaceText t = BuiltIn();
    t.ReadLanguageBytes(c.bytes);
    const CInterfaceText base = BuiltIn();
    std::vector<std::string> expected;
    for (auto& [key, text] : c.changed) {
        expected.push_back(key);
        const int s = std::stoi(key.substr(0, key.find('.')));
        const int e = std::stoi(key.substr(key.find('.') + 1));
        EXPECT_EQ(t.Get(s, e), text) << key;
    }
    EXPECT_EQ(Differences(base, t), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLanguage,
    testing::Values(
        ReadCase{"one_entry", "segment3;\nNo0;[Gone!];\n", {{"3.0", "Gone!"}}},
        ReadCase{"empty_brackets_keep", "segment3;\nNo2;[];\n", {}},
        ReadCase{"entry_beyond_segment", "segment3;\nNo99;[x];\n", {}},
        ReadCase{"segment0_entry_unchecked", "segment0;\nNo99;[Sheet];\n", {{"0.0", "Sheet"}}},
        ReadCase{"bracket_cuts", "segment3;\nNo1;[ab]cd];\n", {{"3.1", "ab"}}},
        ReadCase{"segment_out_of_range", "segment99;\nNo0;[y];\n", {}},
        ReadCase{"added_segment", "segment24;\nNo0;[x];\nNo999;[y];\n", {{"24.0", "x"}}},
        ReadCase{"digit_found_past_the_word", "segment-1;\nNo0;[one];\n", {{"1.0", "one"}}},
        ReadCase{"no_digit_skipped", "segment;\nNo;[x];\n", {}},
        ReadCase{"No_without_digit", "segment5;\nNoNaming No8;[Unnamed];\n", {{"5.8", "Unnamed"}}},
        ReadCase{"multi_line_text", "segment3;\nNo4;[a\nb];\n", {{"3.4", "a\nb"}}},
        ReadCase{"last_byte_outside", "segment3;\nNo0;[ab]", {}},
        ReadCase{"missing_close", "segment3;\nNo0;[abc\n", {}},
        ReadCase{"later_entry_wins", "segment3;\nNo0;[a];\nNo0;[b];\n", {{"3.0", "b"}}},
        ReadCase{"garbage", std::string("\x00\xff\x01segmentsegment7No", 19), {}},
        ReadCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InterfaceText, BlockAndEntryLimits) {
    // Only the first 99 segment blocks count.
    std::string bytes;
    for (int i = 0; i < 99; ++i) bytes += "segment4;\n";
    bytes += "segment3;\nNo0;[late];\n";
    CInterfaceText t = BuiltIn();
    t.ReadLanguageBytes(bytes);
    EXPECT_EQ(t.Get(3, 0), "文件不存在!");

    // Only the first 199 entries of a block count.
    bytes = "segment20;\n";
    for (int i = 0; i < 199; ++i) bytes += "No0;[x];\n";
    bytes += "No1;[late];\n";
    t.ReadLanguageBytes(bytes);
    EXPECT_EQ(t.Get(20, 0), "x");
    EXPECT_EQ(t.Get(20, 1), "左上角");
}

TEST(InterfaceText, NonUtf8FileIsReadAsGb18030) {
    TempDir dir;
    // "文件" in GB18030 is CE C4 BC FE.
    dir.Write("g.txt", std::string("segment3;\nNo0;[\xCE\xC4\xBC\xFE];\n"));
    CInterfaceText t = BuiltIn();
    t.ReadLanguageFile(dir.File("g.txt"));
    EXPECT_EQ(t.Get(3, 0), "文件");
    t.ReadLanguageFile(dir.File("missing.txt"));
    EXPECT_EQ(t.Get(3, 0), "文件");
}

TEST(InterfaceText, LanguageIndexChoosesFile) {
    EXPECT_STREQ(LanguageFileName(0), "che1.txt");
    EXPECT_STREQ(LanguageFileName(1), "che2.txt");
    EXPECT_STREQ(LanguageFileName(2), "eng.txt");
    EXPECT_STREQ(LanguageFileName(3), "jan.txt");
    EXPECT_STREQ(LanguageFileName(7), "che1.txt");
    EXPECT_STREQ(LanguageFileName(-1), "che1.txt");
}
