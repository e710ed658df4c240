// Small whole-file and fixed-offset helpers over POSIX files. None of them throws;
// failures come back as false.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Reads the whole file into out. False when it does not open or a read fails.
bool ReadWholeFile(const std::string& strPath, std::string& out);

// Creates or replaces strPath with bytes. False on any failure.
bool WriteWholeFile(const std::string& strPath, std::string_view bytes);

// Writes bytes into a temporary file beside strPath (a fresh name, the old file's
// permissions) and renames it over strPath only once everything is written and
// flushed, so that a failure leaves the old file whole and no temporary file behind.
bool WriteFileAtomically(const std::string& strPath, std::string_view bytes);
// The same for a file made of several pieces, written one after the other.
bool WriteFileAtomically(const std::string& strPath, std::initializer_list<std::string_view> pieces);

// A file written piece by piece into a temporary file beside its target and renamed
// over it only by Commit, after everything is written and flushed; destroyed without
// a successful Commit, it leaves the old file whole and no temporary file behind.
class AtomicFile {
public:
    explicit AtomicFile(std::string strPath);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // False when the temporary file could not be made or a write failed.
    bool Ok() const { return m_bOk; }
    // Appends bytes; false (and stays failed) on a failed write.
    bool Write(std::string_view bytes);
    // Flushes and renames the file over its target; false on any failure.
    bool Commit();

private:
    std::string m_strPath, m_strTemp;
    int m_fd = -1;
    bool m_bOk = false;
};

// True when a file (or folder) exists at strPath.
bool PathExists(const std::string& strPath);

// Size of the file in bytes, or -1 when it cannot be examined.
int64_t FileSize(const std::string& strPath);

// A file descriptor closed on scope exit.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    ~FileHandle();

    // Opens with open(2) flags; mode applies when O_CREAT is given.
    bool Open(const std::string& strPath, int nFlags, int nMode = 0644);
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    int64_t Size() const;
    bool Truncate(int64_t nLength);
    // Reads up to nBytes at nOffset; returns the count read (-1 on error).
    int64_t ReadAt(int64_t nOffset, void* pDst, size_t nBytes) const;
    // Writes all nBytes at nOffset; false on a short or failed write.
    bool WriteAt(int64_t nOffset, const void* pSrc, size_t nBytes);

private:
    int m_fd = -1;
};
