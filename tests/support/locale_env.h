// Sets the system locale a test's first start sees (LANG, with LC_ALL and LC_MESSAGES
// cleared) for the helper's lifetime, and puts the old values back afterwards.
#pragma once

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

class ScopedSystemLocale {
public:
    explicit ScopedSystemLocale(const char* pszLang) {
        for (size_t i = 0; i < kNames.size(); ++i) {
            const char* pszOld = std::getenv(kNames[i]);
            if (pszOld != nullptr) m_aOld[i] = pszOld;
            ::unsetenv(kNames[i]);
        }
        ::setenv("LANG", pszLang, 1);
    }
    ScopedSystemLocale(const ScopedSystemLocale&) = delete;
    ScopedSystemLocale& operator=(const ScopedSystemLocale&) = delete;
    ~ScopedSystemLocale() {
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (m_aOld[i]) ::setenv(kNames[i], m_aOld[i]->c_str(), 1);
            else ::unsetenv(kNames[i]);
        }
    }

private:
    static constexpr std::array<const char*, 3> kNames = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::array<std::optional<std::string>, 3> m_aOld;
};
