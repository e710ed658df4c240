#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/settings/startup.h"
#include "engine/text/language_choice.h"
#include "engine/util/file_io.h"

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvexa-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    m_strPath = tmpl + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(m_strPath, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_strPath, ec);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
    const std::string path = File(name);
    if (!WriteWholeFile(path, bytes)) throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TempDir::Read(std::string_view name) const {
    std::string out;
    ReadWholeFile(File(name), out);
    return out;
}

TempDataDir::TempDataDir() {
    // Tests speak the built-in set whatever the machine's locale, unless they choose.
    WriteLanguageIndex(Path(), 0);
    RunStartupFiles(Path());
}
