#include "engine/text/shipped_translations.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/settings/startup.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_window.h"
#include "support/locale_env.h"
#include "support/temp_dir.h"

namespace {

CInterfaceText BuiltIn() {
    CInterfaceText t;
    t.FillBuiltInTexts();
    return t;
}

// The table a shipped translation gives when read over the built-in texts.
CInterfaceText Translated(const char* pszFile) {
    CInterfaceText t = BuiltIn();
    t.ReadLanguageBytes(ShippedTranslation(pszFile));
    return t;
}

// The key of a menu text (after the tab), "" when none.
std::string Key(const std::string& s) {
    const size_t n = s.find('\t');
    return n == std::string::npos ? std::string() : s.substr(n + 1);
}

// The %n placeholders of a text, in order.
std::string Placeholders(const std::string& s) {
    std::string out;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '%' && s[i + 1] >= '1' && s[i + 1] <= '9') out += s.substr(i, 2);
    return out;
}

bool IsLanguageName(int s, int e) {
    return s == kWindowSegment && (e == kTextLanguageChe1 || e == kTextLanguageChe2 || e == kTextLanguageJan);
}

bool HasCjk(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0xE3) return true;  // lead bytes of U+3000 and above
    return false;
}

const char* const kShipped[] = {"eng.txt", "che2.txt", "jan.txt"};

// The code points of a UTF-8 text (the texts are valid UTF-8).
std::vector<char32_t> CodePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int nMore = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = nMore == 0 ? c : c & (0x3F >> nMore);
        for (int k = 1; k <= nMore && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(nMore) + 1;
    }
    return out;
}

bool IsCyrillic(char32_t c) { return c >= 0x0400 && c <= 0x052F; }
bool IsKana(char32_t c) { return c >= 0x3040 && c <= 0x30FF; }
bool IsHangul(char32_t c) { return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF); }
bool IsHan(char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

}  // namespace

TEST(ShippedTranslations, EveryTranslationCoversEveryEntry) {
    const CInterfaceText base = BuiltIn();
    for (const char* pszFile : kShipped) {
        ASSERT_FALSE(ShippedTranslation(pszFile).empty()) << pszFile;
        CInterfaceText only;  // the translation alone, over empty texts
        only.ReadLanguageBytes(ShippedTranslation(pszFile));
        for (int s = 0; s < kTextSegments; ++s) {
            for (int e = 0; e < CInterfaceText::SegmentSize(s); ++e) {
                const std::string& strBase = base.Get(s, e);
                const std::string& strOwn = only.Get(s, e);
                const std::string where = std::string(pszFile) + " " + std::to_string(s) + "." + std::to_string(e);
                EXPECT_EQ(strOwn.empty(), strBase.empty()) << where;
                EXPECT_EQ(Key(strOwn), Key(strBase)) << where;
                EXPECT_EQ(Placeholders(strOwn), Placeholders(strBase)) << where;
                EXPECT_EQ(strOwn.find("Shift_"), std::string::npos) << where;
                EXPECT_EQ(strOwn.find("Ctrl_"), std::string::npos) << where;
            }
        }
    }
    EXPECT_TRUE(ShippedTranslation("che1.txt").empty());  // the built-in set
}

TEST(ShippedTranslations, NoMixedLanguage) {
    // The built-in set is Chinese: Latin letters only in units, keys and names.
    const std::regex allowed(
        "mm/min|Page Up/Down|MiB|machine\\.ini|MaxPower|COM|SVG|XML|UTF-8|MB|viewBox|svg|Shift\\+Del|Shift\\+[A-Z]|Ctrl\\+[A-Z0-9]|\\(&[A-Z]\\)|m/min|mm|dpi|RGB|PLT|Corvexa|Brenvolt|Doc|English|[XYZUVW]");
    const CInterfaceText base = BuiltIn();
    const CInterfaceText english = Translated("eng.txt");
    for (int s = 0; s < kTextSegments; ++s) {
        for (int e = 0; e < CInterfaceText::SegmentSize(s); ++e) {
            const std::string strRest = std::regex_replace(base.Get(s, e), allowed, "");
            EXPECT_FALSE(std::regex_search(strRest, std::regex("[A-Za-z]"))) << s << "." << e << " " << base.Get(s, e);
            if (!IsLanguageName(s, e)) {
                EXPECT_FALSE(HasCjk(english.Get(s, e))) << s << "." << e << " " << english.Get(s, e);
            }
        }
    }
    EXPECT_EQ(english.Get(17, 0), "Remove Block\tShift+D");
    EXPECT_EQ(Translated("jan.txt").Get(22, 0), "ファイル(&F)");
    EXPECT_EQ(Translated("che2.txt").Get(22, 0), "檔案(&F)");
}

TEST(ShippedTranslations, MissingFileIsWrittenFromTheTranslation) {
    const ScopedSystemLocale locale("zh_CN.UTF-8");
    TempDir dir;
    dir.Write("jan.txt", "segment22;\nNo0;[mine];\n");
    StartupResult r = RunStartupFiles(dir.Path());
    EXPECT_EQ(r.nLanguageIndex, 0);
    // An existing file keeps its bytes; the missing ones come from their translations.
    EXPECT_EQ(dir.Read("jan.txt"), "segment22;\nNo0;[mine];\n");
    EXPECT_EQ(dir.Read("eng.txt"), ShippedTranslation("eng.txt"));
    EXPECT_EQ(dir.Read("che2.txt"), ShippedTranslation("che2.txt"));
    EXPECT_EQ(dir.Read("che1.txt"), BuiltIn().FormatLanguageFile());
    CInterfaceText readBack;
    readBack.ReadLanguageFile(dir.File("eng.txt"));
    EXPECT_EQ(readBack.Get(22, 0), "&File");
    EXPECT_EQ(readBack.Get(kWindowSegment, kTextFitToWindow), "&Fit to Window\tCtrl+0");
    // The written English file is what the program then shows.
    dir.Write("language", std::string("\x02\0\0\0", 4));
    RunStartupFiles(dir.Path());
    EXPECT_EQ(IText(3, 0), "The file does not exist!");
    theInterfaceText.FillBuiltInTexts();
}

TEST(ShippedTranslations, LanguageIndexOfAnyLengthOrContent) {
    struct Case {
        std::string bytes;
        int nIndex;
        const char* pszFile;
    };
    const Case cases[] = {
        {"", 0, "che1.txt"},
        {std::string("\x03", 1), 3, "jan.txt"},
        {std::string("\x01\0\0\0garbage after", 17), 1, "che2.txt"},
        {"\xff\xff\xff\xff", -1, "che1.txt"},
        {std::string(100000, '\x02'), 0x02020202, "che1.txt"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.Write("language", c.bytes);
        const StartupResult r = RunStartupFiles(dir.Path());
        EXPECT_EQ(r.nLanguageIndex, c.nIndex) << c.bytes.size();
        EXPECT_EQ(r.strLanguageFile, dir.File(c.pszFile));
    }
    theInterfaceText.FillBuiltInTexts();
}

TEST(ShippedTranslations, DamagedTranslationKeepsTheBuiltInWording) {
    // What a damaged file would give: the entries it still holds, built-in elsewhere.
    CInterfaceText t = BuiltIn();
    const std::string_view eng = ShippedTranslation("eng.txt");
    t.ReadLanguageBytes(eng.substr(0, eng.find("segment22;")));  // cut off before segment 22, however long the rest
    EXPECT_EQ(t.Get(0, 0), "Parameter Settings");
    EXPECT_EQ(t.Get(22, 0), BuiltIn().Get(22, 0));
}

TEST(ShippedTranslations, NothingOfAnotherLanguageShows) {
    // What a user of each shipped set sees, the built-in wording of any entry it
    // lacks included: no Cyrillic caption, no script of another language, and the one
    // product name.
    struct Case {
        const char* file;
        bool (*foreign)(char32_t);
    };
    const Case cases[] = {
        {"eng.txt", [](char32_t c) { return IsCyrillic(c) || IsKana(c) || IsHan(c) || IsHangul(c); }},
        {"che2.txt", [](char32_t c) { return IsCyrillic(c) || IsKana(c) || IsHangul(c); }},
        {"jan.txt", [](char32_t c) { return IsCyrillic(c) || IsHangul(c); }},
    };
    for (const Case& c : cases) {
        const CInterfaceText t = Translated(c.file);
        for (int s = 0; s < kTextSegments; ++s) {
            for (int e = 0; e < CInterfaceText::SegmentSize(s); ++e) {
                if (IsLanguageName(s, e)) continue;
                const std::string& strText = t.Get(s, e);
                for (char32_t cp : CodePoints(strText))
                    EXPECT_FALSE(c.foreign(cp)) << c.file << " " << s << "." << e << " " << strText;
                EXPECT_EQ(strText.find("Brenvolt"), std::string::npos) << c.file << " " << s << "." << e;
            }
        }
    }
}

TEST(ShippedTranslations, SheetPagesHaveNamesOfTheirOwn) {
    // The tabs of each property sheet: the pen sheet, the whole settings, the groups.
    const int kSheets[][3] = {{5, 6, 7}, {8, 9, 10}, {11, 12, 13}};
    for (const char* pszFile : kShipped) {
        const CInterfaceText t = Translated(pszFile);
        for (const auto& sheet : kSheets) {
            EXPECT_NE(t.Get(sheet[0], 0), t.Get(sheet[1], 0)) << pszFile << " " << sheet[0];
            EXPECT_NE(t.Get(sheet[1], 0), t.Get(sheet[2], 0)) << pszFile << " " << sheet[1];
            EXPECT_NE(t.Get(sheet[0], 0), t.Get(sheet[2], 0)) << pszFile << " " << sheet[0];
        }
    }
}

TEST(ShippedTranslations, NumericFieldsNameTheirUnit) {
    // The labels of the sheets' and the output dialog's numeric fields that have no unit
    // label beside them: depths, the pen's slope, the feed length (millimetres), the
    // hit time (milliseconds) and the custom speeds (metres per minute).
    struct Label {
        int nSegment, nEntry;
        const char* pszUnit;
    };
    const Label kLabels[] = {
        {7, 5, "mm"}, {7, 6, "mm"}, {7, 7, "mm"},  {9, 6, "mm"},   {9, 7, "mm"},    {13, 9, "mm"},
        {13, 10, "mm"}, {14, 5, "mm"}, {6, 11, "mm"}, {8, 8, "mm"}, {9, 3, "m/min"}, {13, 6, "m/min"},
    };
    for (const char* pszFile : kShipped) {
        const CInterfaceText t = Translated(pszFile);
        for (const Label& l : kLabels)
            EXPECT_NE(t.Get(l.nSegment, l.nEntry).find(l.pszUnit), std::string::npos)
                << pszFile << " " << l.nSegment << "." << l.nEntry << " " << t.Get(l.nSegment, l.nEntry);
    }
}

TEST(ShippedTranslations, AnOlderLanguageFileShowsNewTextsInItsOwnLanguage) {
    // An English file written before later segments were added, and one entry of the
    // user's own: the user's entry wins, what the file lacks comes in English.
    TempDir dir;
    dir.Write("language", std::string("\x02\0\0\0", 4));
    dir.Write("eng.txt", "segment22;\nNo0;[My &File];\n");
    EXPECT_EQ(RunStartupFiles(dir.Path()).nLanguageIndex, 2);
    EXPECT_EQ(IText(22, 0), "My &File");
    const CInterfaceText english = Translated("eng.txt");
    EXPECT_EQ(IText(3, 0), english.Get(3, 0));
    for (int s = kBaseTextSegments; s < kTextSegments; ++s)
        for (int e = 0; e < CInterfaceText::SegmentSize(s); ++e) EXPECT_EQ(IText(s, e), english.Get(s, e)) << s << "." << e;
    // The built-in set has no shipped translation: its file reads over the built-in texts.
    dir.Write("language", std::string("\0\0\0\0", 4));
    dir.Write("che1.txt", "segment22;\nNo0;[Mine];\n");
    RunStartupFiles(dir.Path());
    EXPECT_EQ(IText(22, 0), "Mine");
    EXPECT_EQ(IText(3, 0), BuiltIn().Get(3, 0));
    theInterfaceText.FillBuiltInTexts();
}
