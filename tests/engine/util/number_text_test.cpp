// The one reader and writer of numbers: the C locale's strtod/strtoll and printf, in
// every locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <string>

#include "layout/number_text.h"

namespace {

locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// The locale for the comma tests, or "" when the machine has none.
std::string CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8"}) {
        const locale_t loc = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
        if (loc == static_cast<locale_t>(nullptr)) continue;
        freelocale(loc);
        return name;
    }
    return {};
}

// Sets LC_ALL for the test and puts the old one back.
class CommaLocaleScope {
public:
    CommaLocaleScope() : m_old(std::setlocale(LC_ALL, nullptr)) {
        m_name = CommaLocale();
        if (!m_name.empty()) std::setlocale(LC_ALL, m_name.c_str());
    }
    ~CommaLocaleScope() { std::setlocale(LC_ALL, m_old.c_str()); }
    bool Active() const { return !m_name.empty(); }

private:
    std::string m_old, m_name;
};

const char* const kReals[] = {
    "12.5", " \t-3.25x", "+0.5", ".5", "5.", "-.5e2", "1e3", "1E-3", "1e", "1e+", "12,5", "0.000", "-0",
    "  +7", "+-1", "-+1", "--1", "", " ", "x1", ".", "-.", "inf", "-Infinity", "1e400", "-1e400", "1e-400",
    "123456789012345678901234567890", "0.1e-320", "4.9e-324", "1.7976931348623157e308", "00012.50", "9.9.9",
    "1e99999999999999999999", "-1e-99999999999999999999", "123451e40012345678901234567890e-10",
};

}  // namespace

TEST(NumberText, RealsReadAsTheCLocaleReadsThem) {
    for (const char* text : kReals) {
        char* end = nullptr;
        const double expected = strtod_l(text, &end, CLocale());
        size_t used = 99;
        const double v = ParseNumber<double>(text, &used);
        EXPECT_EQ(used, static_cast<size_t>(end - text)) << '"' << text << '"';
        if (std::isnan(expected)) continue;
        EXPECT_EQ(v, expected) << '"' << text << '"';
        EXPECT_EQ(std::signbit(v), std::signbit(expected)) << '"' << text << '"';
    }
}

TEST(NumberText, NaNAndHexadecimalAreNoNumbers) {
    size_t used = 99;
    EXPECT_EQ(ParseNumber<double>("nan", &used), 0.0);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(ParseNumber<double>("0x10", &used), 0.0);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(ParseNumber<float>("1e300"), std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(ParseNumber<float>("0.25"), 0.25f);
}

TEST(NumberText, WholeNumbersReadLikeStrtollAndSaturate) {
    struct Case {
        const char* text;
        long long value;
        size_t used;
    };
    const Case cases[] = {
        {" \t-12x", -12, 5}, {"--1", 0, 0}, {"+7", 7, 2}, {"12.9", 12, 2}, {"1e3", 1, 1}, {"", 0, 0},
        {"9223372036854775807", 9223372036854775807LL, 19},
        {"9223372036854775808", 9223372036854775807LL, 19},
        {"-9223372036854775808", -9223372036854775807LL - 1, 20},
        {"-99999999999999999999999", -9223372036854775807LL - 1, 24},
    };
    for (const Case& c : cases) {
        size_t used = 99;
        EXPECT_EQ(ParseNumber<long long>(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
    EXPECT_EQ(ParseNumber<int>("2147483648"), 2147483647);
    EXPECT_EQ(ParseNumber<int>("-2147483649"), -2147483647 - 1);
    EXPECT_EQ(ParseNumber<unsigned>("-5"), 0u);
    EXPECT_EQ(ParseNumber<unsigned>("4294967296"), 4294967295u);
}

TEST(NumberText, FormatWritesWhatPrintfWritesInTheCLocale) {
    const double values[] = {0.0, -0.0, 0.5, -0.5, 12.5, 2.675, 1e-7, 123456.789, -1e300, 1.7976931348623157e308,
                             std::numeric_limits<double>::infinity(), 1.0 / 3.0, 1000000.0, 0.0001234};
    const locale_t old = uselocale(CLocale());
    for (double v : values) {
        for (int places : {0, 1, 2, 3, 6, 17}) {
            char buf[512];
            std::snprintf(buf, sizeof buf, "%.*f", places, v);
            EXPECT_EQ(FormatNumber(v, places), buf) << v << " " << places;
            std::snprintf(buf, sizeof buf, "%.*g", places, v);
            EXPECT_EQ(FormatNumber(v, places, NumberForm::kGeneral), buf) << v << " " << places;
        }
    }
    uselocale(old);
}

// The same under a comma-decimal locale: the C library changes, these do not.
TEST(NumberText, ACommaLocaleChangesNothing) {
    CommaLocaleScope scope;
    if (!scope.Active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    ASSERT_STREQ(buf, "0,5") << "the locale has a decimal comma";
    EXPECT_EQ(FormatNumber(12.5, 3), "12.500");
    EXPECT_EQ(FormatNumber(0.5, 6, NumberForm::kGeneral), "0.5");
    EXPECT_EQ(ParseNumber<double>("12.5"), 12.5);
    size_t used = 0;
    EXPECT_EQ(ParseNumber<double>("12,5", &used), 12.0);
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(ParseNumber<long long>("1.000"), 1);
}
