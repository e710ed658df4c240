// A data directory with the start-up files, made once per benchmark process.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/settings/startup.h"

inline const std::string& BenchDataDir() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/corvexa-bench-XXXXXX";
        std::string d = mkdtemp(tmpl);
        d += "/";
        RunStartupFiles(d);
        return d;
    }();
    return dir;
}
