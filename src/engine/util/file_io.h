// Small whole-file and fixed-offset helpers over POSIX files. None of them throws;
// failures come back as false.
#pragma once

#include <cstdint>
#include <climits>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

// Reads the whole file into out. False when it does not open (not a regular file
// included), is larger than nMaxBytes, or a read fails.
bool ReadWholeFile(const std::string& strPath, std::string& out, int64_t nMaxBytes = INT64_MAX);

// Creates or replaces strPath with bytes. False on any failure.
bool WriteWholeFile(const std::string& strPath, std::string_view bytes);

// Writes bytes into a temporary file "<target>.saving-XXXXXX" beside the target (a
// fresh name, the old file's permissions) and renames it over the target only once
// everything is written and flushed; the folder is flushed after the rename. The
// target is strPath with symbolic links followed, so a link stays a link; a target
// that exists but is not a regular file is refused. A failure leaves the old file
// whole and no temporary file behind; SIGINT or SIGTERM that ends the process during
// the save (one it does not handle itself) removes the temporary file first;
// temporary files of the same target left by a save that was killed are removed by
// the next one.
bool WriteFileAtomically(const std::string& strPath, std::string_view bytes);
// The same for a file made of several pieces, written one after the other.
bool WriteFileAtomically(const std::string& strPath, std::initializer_list<std::string_view> pieces);

// A file written piece by piece as WriteFileAtomically writes it: into a temporary
// file beside its target, renamed over the target only by Commit, after everything is
// written and flushed. Destroyed without a successful Commit, it leaves the old file
// whole and no temporary file behind.
class AtomicFile {
public:
    explicit AtomicFile(const std::string& strPath);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // False when the temporary file could not be made or a write failed.
    bool Ok() const;
    // Appends bytes; false (and stays failed) on a failed write.
    bool Write(std::string_view bytes);
    // Flushes and renames the file over its target; false on any failure.
    bool Commit();

private:
    struct State;
    std::unique_ptr<State> m_p;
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

    // Opens with open(2) flags; mode applies when O_CREAT is given. Only regular files
    // (after following links) open: a device, a FIFO, a socket or a folder is refused
    // without blocking, so no reader waits on a pipe or reads an endless device.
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
