// A fresh temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>
#include <string_view>

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    // The folder, with a trailing '/'.
    const std::string& Path() const { return m_strPath; }
    std::string File(std::string_view name) const { return m_strPath + std::string(name); }

    // Writes a file in the folder and returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    // Reads a file of the folder ("" when missing).
    std::string Read(std::string_view name) const;

private:
    std::string m_strPath;
};

// Sets up the data directory of a test: the start-up file steps in a fresh folder
// whose language choice is the built-in set (index 0).
class TempDataDir : public TempDir {
public:
    TempDataDir();
};
