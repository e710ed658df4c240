// Numbers as text, the same in every locale: the one reader and the one writer of
// numbers for programs, controller answers, settings files, typed fields and the
// command line. The C library's readers and printf follow LC_NUMERIC, which the
// window sets from the user's locale at start-up (a comma-decimal locale reads "12.5"
// as 12 and writes 0.5 as "0,5"); these never look at the locale: the decimal point
// is always '.', there is no digit grouping. No dependencies: the engine, the machine
// link and the command line all include this header.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

// Reads the number at the start of text as strtod (floating T) or strtoll (integral
// T) read it in the C locale: leading blanks (space, tab, CR, LF, VT, FF), an
// optional sign, then for a floating T decimal digits with an optional point and
// exponent ("12.5", ".5", "-3e2") or "inf"/"infinity"; for an integral T decimal
// digits. A value beyond T's range gives the nearest value T holds (±infinity for a
// floating T; a decimal too small to hold gives 0). Text that is no number, "nan"
// and hexadecimal give 0 (hexadecimal reads its leading "0"). *pUsed, when given,
// receives how many characters the number took, 0 when there is none.
template <class T>
T ParseNumber(std::string_view text, size_t* pUsed = nullptr) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if (pUsed != nullptr) *pUsed = 0;
    size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < text.size() && blank(text[i])) ++i;
    const size_t signAt = i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
    if constexpr (std::is_integral_v<T>) {
        using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
        const size_t first = i;
        constexpr Wide kMax = static_cast<Wide>(std::numeric_limits<T>::max());
        // The magnitude saturates one above the largest value, so that the most
        // negative value of a signed T still reads exactly.
        constexpr unsigned long long kCap = static_cast<unsigned long long>(kMax) + (std::is_signed_v<T> ? 1 : 0);
        unsigned long long n = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            const auto d = static_cast<unsigned>(text[i] - '0');
            n = n > (kCap - d) / 10 ? kCap : n * 10 + d;
        }
        if (i == first) return T{0};
        if (pUsed != nullptr) *pUsed = i;
        if constexpr (std::is_signed_v<T>) {
            if (bNegative) return n >= kCap ? std::numeric_limits<T>::min() : static_cast<T>(-static_cast<long long>(n));
            return n > static_cast<unsigned long long>(kMax) ? std::numeric_limits<T>::max() : static_cast<T>(n);
        } else {
            if (bNegative) return T{0};  // strtoull would wrap; nothing negative fits
            return n > kMax ? std::numeric_limits<T>::max() : static_cast<T>(n);
        }
    } else {
        // from_chars reads the C locale's grammar but no '+' and no blanks.
        if (i < text.size() && (text[i] == '+' || text[i] == '-') && i > signAt) return T{0};  // "+-1"
        const char* p = text.data() + (bNegative ? signAt : i);
        const char* end = text.data() + text.size();
        double v = 0.0;
        const auto r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec == std::errc::invalid_argument) return T{0};
        if (r.ec == std::errc::result_out_of_range) {
            // Too large or too small for a double: which of the two the digits tell,
            // the power of ten of the first non-zero digit against zero.
            long long nPower = 0;
            bool bDigit = false, bPoint = false;
            const char* q = text.data() + i;
            for (; q < r.ptr && *q != 'e' && *q != 'E'; ++q) {
                if (*q == '.') {
                    bPoint = true;
                } else if (!bDigit && *q == '0') {
                    if (bPoint) --nPower;
                } else {
                    if (!bDigit && bPoint) --nPower;
                    if (!bPoint) ++nPower;
                    bDigit = true;
                }
            }
            if (q < r.ptr) nPower += ParseNumber<int>(std::string_view(q + 1, static_cast<size_t>(r.ptr - q - 1)));
            v = nPower > 0 ? std::numeric_limits<double>::infinity() : 0.0;
            if (bNegative) v = -v;
        }
        if (std::isnan(v)) return T{0};
        if (pUsed != nullptr) *pUsed = static_cast<size_t>(r.ptr - text.data());
        if constexpr (!std::is_same_v<T, double>) {
            if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
                return v < 0 ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        }
        return static_cast<T>(v);
    }
}

// How FormatNumber writes: printf's "%.*f" (kFixed, nPlaces decimals) or "%.*g"
// (kGeneral, nPlaces significant digits), in the C locale.
enum class NumberForm { kFixed, kGeneral };

// v as text, always with '.' as the decimal point: exactly what printf writes in the C
// locale for "%.*f" (or "%.*g") with nPlaces (0..100; outside, clamped).
inline std::string FormatNumber(double v, int nPlaces, NumberForm form = NumberForm::kFixed) {
    if (nPlaces < 0) nPlaces = 0;
    if (nPlaces > 100) nPlaces = 100;
    char buf[420];  // the largest double has 309 digits before the point
    const auto r = std::to_chars(buf, buf + sizeof buf, v,
                                 form == NumberForm::kFixed ? std::chars_format::fixed : std::chars_format::general,
                                 form == NumberForm::kGeneral && nPlaces == 0 ? 1 : nPlaces);
    if (r.ec != std::errc()) return {};
    return std::string(buf, r.ptr);
}
