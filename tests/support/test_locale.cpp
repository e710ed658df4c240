// Every test program: with CORVEXA_TEST_COMMA_LOCALE=1 the program starts in the
// locale of its environment (LC_ALL, as the window's start-up takes it), which must
// have a decimal comma; a run that could not get one stops at once instead of passing
// in the C locale. Without the variable the program stays in the C locale.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const bool kLocaleSet = [] {
    const char* want = std::getenv("CORVEXA_TEST_COMMA_LOCALE");
    if (want == nullptr || std::strcmp(want, "1") != 0) return false;
    const char* name = std::setlocale(LC_ALL, "");
    const std::lconv* conv = std::localeconv();
    if (name == nullptr || conv == nullptr || std::strcmp(conv->decimal_point, ",") != 0) {
        std::fprintf(stderr, "test locale: LC_ALL=%s gives no decimal comma (LOCPATH=%s)\n",
                     std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "", std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "");
        std::_Exit(2);
    }
    return true;
}();

}  // namespace
