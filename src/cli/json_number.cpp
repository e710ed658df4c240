#include "cli/json_number.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

// The steps are the library's Grisu2 (nlohmann/detail/conversions/to_chars.hpp): the
// same boundaries, cached powers, rounded products, digit test and final rounding, so
// the digits are the same. Two things are done faster: the products are one 128-bit
// multiplication each, and the digits of the integral part are written at once
// instead of one division per digit (see GenerateDigits).
namespace {

namespace dtoa = nlohmann::detail::dtoa_impl;

constexpr int kMantissaBits = 52;
constexpr int kExponentBias = 1075;  // an exponent field E stands for 2^(E - kExponentBias) units
constexpr uint64_t kHiddenBit = uint64_t{1} << kMantissaBits;

// The upper 64 bits of a × b rounded half up: the library's diyfp::mul.
uint64_t MulRounded(uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b + (uint64_t{1} << 63);
    return static_cast<uint64_t>(product >> 64);
}

// The digits of a number V with M- <= V <= M+ (all three with the exponent e, -60 <= e
// <= -32, w the value itself) into buf; returns their count and adds the power of ten
// of the last digit to decExp.
//
// The library writes the integral part p1 = M+ div 2^-e one digit at a time and stops
// after the first digit where rest = (the digits left of p1) × 2^-e + p2 <= delta. When
// delta < 2^-e, that can only hold where the digits left are all zero and p2 <= delta:
// it stops at the last nonzero digit of p1 if p2 <= delta (where its rounding step can
// move nothing, one unit there being 2^-e or more), and never otherwise. So p1 is
// written whole and the test is made once. The fractional part follows as the
// library writes it.
int GenerateDigits(char* buf, int& decExp, uint64_t mMinus, uint64_t w, uint64_t mPlus, int e) {
    const int shift = -e;
    const uint64_t one = uint64_t{1} << shift;
    uint64_t delta = mPlus - mMinus;
    uint64_t dist = mPlus - w;
    if (delta >= one) {
        int len = 0;
        dtoa::grisu2_digit_gen(buf, len, decExp, dtoa::diyfp(mMinus, e), dtoa::diyfp(w, e), dtoa::diyfp(mPlus, e));
        return len;
    }
    const auto p1 = static_cast<uint32_t>(mPlus >> shift);
    uint64_t p2 = mPlus & (one - 1);
    int len = static_cast<int>(std::to_chars(buf, buf + 10, p1).ptr - buf);
    if (p2 <= delta) {
        while (buf[len - 1] == '0') {  // p1 > 0: its first digit is not zero
            --len;
            ++decExp;
        }
        return len;
    }
    int m = 0;
    for (;;) {
        p2 *= 10;
        buf[len++] = static_cast<char>('0' + (p2 >> shift));
        p2 &= one - 1;
        ++m;
        delta *= 10;
        dist *= 10;
        if (p2 <= delta) break;
    }
    decExp -= m;
    dtoa::grisu2_round(buf, len, dist, delta, p2, one);
    return len;
}

}  // namespace

char* WriteJsonDouble(char* p, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    if ((bits >> 63) != 0) {
        *p++ = '-';
        bits &= ~(uint64_t{1} << 63);
    }
    if (bits == 0) {
        std::memcpy(p, "0.0", 3);
        return p + 3;
    }
    const uint64_t nExp = bits >> kMantissaBits;
    const uint64_t nFrac = bits & (kHiddenBit - 1);
    // v = f × 2^e; its neighbours' midpoints are m+ and m-, nearer below at a power of two.
    const uint64_t f = nExp == 0 ? nFrac : nFrac | kHiddenBit;
    const int e = nExp == 0 ? 1 - kExponentBias : static_cast<int>(nExp) - kExponentBias;
    uint64_t plus = 2 * f + 1;
    int ePlus = e - 1;
    const bool bLowerCloser = nFrac == 0 && nExp > 1;
    uint64_t minus = bLowerCloser ? 4 * f - 1 : 2 * f - 1;
    const int eMinus = bLowerCloser ? e - 2 : e - 1;
    const int nShift = std::countl_zero(plus);
    plus <<= nShift;
    ePlus -= nShift;
    minus <<= eMinus - ePlus;
    const uint64_t w = f << std::countl_zero(f);  // normalised, with the exponent of m+
    const dtoa::cached_power c = dtoa::get_cached_power_for_binary_exponent(ePlus);
    int decExp = -c.k;
    const int len = GenerateDigits(p, decExp, MulRounded(minus, c.f) + 1, MulRounded(w, c.f),
                                   MulRounded(plus, c.f) - 1, ePlus + c.e + 64);
    return dtoa::format_buffer(p, len, decExp, -4, 15);
}
