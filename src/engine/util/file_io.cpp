#include "engine/util/file_io.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileHandle::~FileHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

bool FileHandle::Open(const std::string& strPath, int nFlags, int nMode) {
    if (m_fd >= 0) ::close(m_fd);
    do {
        m_fd = ::open(strPath.c_str(), nFlags | O_CLOEXEC, nMode);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd >= 0) {
        struct stat st;
        if (::fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    return m_fd >= 0;
}

int64_t FileHandle::Size() const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return st.st_size;
}

bool FileHandle::Truncate(int64_t nLength) { return m_fd >= 0 && ::ftruncate(m_fd, nLength) == 0; }

int64_t FileHandle::ReadAt(int64_t nOffset, void* pDst, size_t nBytes) const {
    if (m_fd < 0) return -1;
    size_t done = 0;
    auto* dst = static_cast<char*>(pDst);
    while (done < nBytes) {
        const ssize_t n = ::pread(m_fd, dst + done, nBytes - done, nOffset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? static_cast<int64_t>(done) : -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

bool FileHandle::WriteAt(int64_t nOffset, const void* pSrc, size_t nBytes) {
    if (m_fd < 0) return false;
    size_t done = 0;
    const auto* src = static_cast<const char*>(pSrc);
    while (done < nBytes) {
        const ssize_t n = ::pwrite(m_fd, src + done, nBytes - done, nOffset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadWholeFile(const std::string& strPath, std::string& out) {
    FileHandle f;
    if (!f.Open(strPath, O_RDONLY)) return false;
    out.clear();
    char buf[65536];
    int64_t offset = 0;
    for (;;) {
        const int64_t n = f.ReadAt(offset, buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        offset += n;
    }
    return true;
}

bool WriteWholeFile(const std::string& strPath, std::string_view bytes) {
    FileHandle f;
    if (!f.Open(strPath, O_WRONLY | O_CREAT | O_TRUNC)) return false;
    return f.WriteAt(0, bytes.data(), bytes.size());
}

bool WriteFileAtomically(const std::string& strPath, std::string_view bytes) {
    return WriteFileAtomically(strPath, {bytes});
}

bool WriteFileAtomically(const std::string& strPath, std::initializer_list<std::string_view> pieces) {
    AtomicFile f(strPath);
    for (std::string_view piece : pieces) f.Write(piece);
    return f.Commit();
}

AtomicFile::AtomicFile(std::string strPath) : m_strPath(std::move(strPath)), m_strTemp(m_strPath + ".saving-XXXXXX") {
    // A fresh name beside the target, so that no other file is touched; the new file
    // takes the old one's permissions (a new target: 0666 less the umask).
    m_fd = ::mkostemp(m_strTemp.data(), O_CLOEXEC);
    if (m_fd < 0) return;
    struct stat st;
    mode_t nMode;
    if (::stat(m_strPath.c_str(), &st) == 0) {
        nMode = st.st_mode & 07777;
    } else {
        const mode_t nMask = ::umask(0);
        ::umask(nMask);
        nMode = 0666 & ~nMask;
    }
    m_bOk = ::fchmod(m_fd, nMode) == 0;
}

AtomicFile::~AtomicFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_strTemp.c_str());
    }
}

bool AtomicFile::Write(std::string_view bytes) {
    if (!m_bOk) return false;
    const char* src = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, src, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_bOk = false;
            return false;
        }
        src += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFile::Commit() {
    if (m_fd < 0) return false;
    bool bOk = m_bOk && ::fsync(m_fd) == 0;
    bOk = ::close(m_fd) == 0 && bOk;
    m_fd = -1;
    if (!bOk || ::rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
        ::unlink(m_strTemp.c_str());
        return false;
    }
    return true;
}

bool PathExists(const std::string& strPath) {
    struct stat st;
    return ::stat(strPath.c_str(), &st) == 0;
}

int64_t FileSize(const std::string& strPath) {
    struct stat st;
    if (::stat(strPath.c_str(), &st) != 0) return -1;
    return st.st_size;
}
