#include "cli/json_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

namespace {

std::string Ours(double v) {
    char buf[kJsonDoubleRoom];
    return {buf, WriteJsonDouble(buf, v)};
}

std::string Library(double v) {
    char buf[64];
    return {buf, nlohmann::detail::to_chars(buf, buf + sizeof buf, v)};
}

double FromBits(uint64_t bits) {
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Counts the values of which the text differs from the library's, showing the first few.
class Comparison {
public:
    void Check(double v) {
        if (!std::isfinite(v)) return;
        ++m_nChecked;
        for (const double d : {v, -v}) {
            const std::string ours = Ours(d), library = Library(d);
            if (ours != library && ++m_nDiffering <= 5)
                ADD_FAILURE() << "bits " << std::hex << std::bit_cast<uint64_t>(d) << ": " << ours << " against "
                              << library;
        }
    }
    size_t Checked() const { return m_nChecked; }
    size_t Differing() const { return m_nDiffering; }

private:
    size_t m_nChecked = 0;
    size_t m_nDiffering = 0;
};

}  // namespace

// Every kind of double a document holds, and the awkward ones of the format: the
// text is the library's own, byte for byte.
TEST(JsonNumber, WritesTheLibrarysDigitsForEveryKindOfDouble) {
    std::mt19937_64 rng(17);
    struct Kind {
        const char* name;
        std::function<double(uint64_t)> make;
    };
    const Kind kinds[] = {
        {"any bits", [](uint64_t b) { return FromBits(b); }},
        {"reduced plot units", [](uint64_t b) { return static_cast<double>(b % 800000) / static_cast<double>(2 + (b >> 40) % 600); }},
        {"three decimals", [](uint64_t b) { return static_cast<double>(static_cast<int64_t>(b % 200000000) - 100000000) / 1000.0; }},
        {"whole numbers", [](uint64_t b) { return static_cast<double>(b >> (b % 64)); }},
        {"floats widened", [](uint64_t b) { return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(b))); }},
        {"unit interval", [](uint64_t b) { return static_cast<double>(b >> 11) * 0x1p-53; }},
        {"scaled by 40", [](uint64_t b) { return static_cast<double>(b % 1000000) * 1e-4 * 40.0; }},
        {"subnormal", [](uint64_t b) { return FromBits(b & ((uint64_t{1} << 52) - 1)); }},
    };
    Comparison cmp;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (int i = 0; i < 60000; ++i) cmp.Check(kind.make(rng()));
    }
    // Powers of two (where the lower neighbour is nearer) and powers of ten, with the
    // doubles next to them.
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        for (const double d : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)}) cmp.Check(d);
    }
    for (int k = -323; k <= 308; ++k) {
        const double p = std::pow(10.0, k);
        for (const double d : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)}) cmp.Check(d);
    }
    // The edges of the layouts: 1e15 and 1e-4 switch to exponents.
    for (const double d : {0.0, 1.0, 0.1, 1e15, 999999999999999.0, 1e16, 0.0001, 0.00009999999999999999, 1e-5, 5e-324,
                           std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), 9007199254740993.0,
                           1.7976931348623157e308, 2.2250738585072009e-308})
        cmp.Check(d);
    EXPECT_GT(cmp.Checked(), 480000u);  // less what is not finite
    EXPECT_EQ(cmp.Differing(), 0u);
    // And the way the serializer frames them.
    for (const double d : {-0.0, 12.0, -3.5e-7, 1e300}) EXPECT_EQ(Ours(d), nlohmann::json(d).dump());
}
