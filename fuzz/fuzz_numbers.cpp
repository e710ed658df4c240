// The one reader and writer of numbers (layout/number_text.h) against the C library in
// the C locale: every text reads to the value and length strtod and strtoll read (but
// for "nan" and hexadecimal, which it takes for no number), and every value it writes
// reads back the same. A difference aborts.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "layout/number_text.h"

namespace {

locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool Special(const std::string& s) {
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const char a = static_cast<char>(s[i] | 0x20), b = static_cast<char>(s[i + 1] | 0x20);
        if ((a == 'n' && b == 'a') || (a == '0' && b == 'x')) return true;
    }
    return false;
}

void Check(bool b) {
    if (!b) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string cstr(text.c_str());  // strtod stops at a NUL
    size_t used = 0;
    const double v = ParseNumber<double>(cstr, &used);
    if (!Special(cstr)) {
        char* end = nullptr;
        const double expected = strtod_l(cstr.c_str(), &end, CLocale());
        Check(used == static_cast<size_t>(end - cstr.c_str()));
        Check(v == expected || (std::isnan(v) && std::isnan(expected)));
    }
    char* end = nullptr;
    errno = 0;
    const long long whole = strtoll_l(cstr.c_str(), &end, 10, CLocale());
    const long long mine = ParseNumber<long long>(cstr, &used);
    Check(mine == whole);
    Check(used == static_cast<size_t>(end - cstr.c_str()));
    ParseNumber<int>(text);
    ParseNumber<unsigned>(text);
    ParseNumber<float>(text);
    if (std::isfinite(v)) {
        Check(ParseNumber<double>(FormatNumber(v, 17, NumberForm::kGeneral)) == v);
        const std::string fixed = FormatNumber(v, 3);
        Check(fixed.find(',') == std::string::npos);
        ParseNumber<double>(fixed);
    }
    return 0;
}
