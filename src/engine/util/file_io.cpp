#include "engine/util/file_io.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

FileHandle::~FileHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

bool FileHandle::Open(const std::string& strPath, int nFlags, int nMode) {
    if (m_fd >= 0) ::close(m_fd);
    // Without blocking, so that a FIFO does not wait for a writer before it is refused.
    const bool bAddedNonBlock = (nFlags & O_NONBLOCK) == 0;
    do {
        m_fd = ::open(strPath.c_str(), nFlags | O_CLOEXEC | O_NONBLOCK, nMode);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) return false;
    struct stat st;
    const bool bRegular = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!bRegular || (bAddedNonBlock && ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
        ::close(m_fd);
        m_fd = -1;
        errno = bRegular ? errno : EINVAL;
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

bool ReadWholeFile(const std::string& strPath, std::string& out, int64_t nMaxBytes) {
    FileHandle f;
    if (!f.Open(strPath, O_RDONLY)) return false;
    const int64_t nSize = f.Size();
    if (nSize < 0 || nSize > nMaxBytes) return false;
    out.clear();
    out.reserve(static_cast<size_t>(nSize));
    char buf[65536];
    int64_t offset = 0;
    for (;;) {
        const int64_t n = f.ReadAt(offset, buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) break;
        if (n > nMaxBytes - offset) return false;  // grew while read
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

namespace {

constexpr char kTempMark[] = ".saving-";  // a temporary file is "<target>.saving-XXXXXX"
constexpr size_t kTempRandom = 6;         // the characters mkostemp puts for the X's

// The file a save of strPath writes: symbolic links followed to their end (a link
// that leads nowhere yet gives the path it names), so that the link stays a link.
std::string FollowLinks(const std::string& strPath) {
    std::string p = strPath;
    for (int nHop = 0; nHop < 40; ++nHop) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) break;
        target.resize(static_cast<size_t>(n));
        const size_t nSlash = p.rfind('/');
        p = target[0] == '/' || nSlash == std::string::npos ? target : p.substr(0, nSlash + 1) + target;
    }
    return p;
}

// Folder and name of a path ("." for a bare name).
void SplitPath(const std::string& strPath, std::string& strDir, std::string& strName) {
    const size_t nSlash = strPath.rfind('/');
    strDir = nSlash == std::string::npos ? "." : nSlash == 0 ? "/" : strPath.substr(0, nSlash);
    strName = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// Removes what earlier saves of the target left behind when they were ended
// between making their temporary file and renaming it.
void RemoveStaleTemporaries(const std::string& strDir, const std::string& strName) {
    DIR* pDir = ::opendir(strDir.c_str());
    if (pDir == nullptr) return;
    const std::string strPrefix = strName + kTempMark;
    while (const dirent* e = ::readdir(pDir)) {
        const std::string_view name(e->d_name);
        if (name.size() != strPrefix.size() + kTempRandom || name.substr(0, strPrefix.size()) != strPrefix) continue;
        const std::string_view tail = name.substr(strPrefix.size());
        if (!std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(pDir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(pDir), e->d_name, 0);
    }
    ::closedir(pDir);
}

// The temporary file of the save under way, removed when SIGINT or SIGTERM ends the
// process before the rename. The handler then ends the process by the signal.
char g_szSaving[PATH_MAX + 16];
volatile sig_atomic_t g_bSaving = 0;
struct sigaction g_oldInt, g_oldTerm;
std::mutex g_saveMutex;  // one save at a time owns the slot and the handlers

void OnSignalWhileSaving(int nSignal) {
    if (g_bSaving) ::unlink(g_szSaving);
    g_bSaving = 0;
    ::sigaction(nSignal, nSignal == SIGINT ? &g_oldInt : &g_oldTerm, nullptr);
    ::raise(nSignal);  // delivered to the old disposition once this handler returns
}

class SignalGuard {
public:
    explicit SignalGuard(const std::string& strTemp) {
        if (strTemp.size() >= sizeof g_szSaving) return;
        std::memcpy(g_szSaving, strTemp.c_str(), strTemp.size() + 1);
        struct sigaction sa {};
        sa.sa_handler = OnSignalWhileSaving;
        sigemptyset(&sa.sa_mask);
        sigaddset(&sa.sa_mask, SIGINT);
        sigaddset(&sa.sa_mask, SIGTERM);
        g_bSaving = 1;
        // Only a signal that would end the process as it stands: one the process
        // ignores ends nothing, and one it handles (the window program quits in its
        // own time) lets the save finish.
        for (int nSignal : {SIGINT, SIGTERM}) {
            struct sigaction& old = nSignal == SIGINT ? g_oldInt : g_oldTerm;
            if (::sigaction(nSignal, nullptr, &old) == 0 && (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_DFL)
                m_bInstalled = (::sigaction(nSignal, &sa, nullptr) == 0) || m_bInstalled;
        }
    }
    ~SignalGuard() {
        if (!m_bInstalled) return;
        // Signals blocked while the old handlers go back and the slot is emptied.
        sigset_t block, old;
        sigemptyset(&block);
        sigaddset(&block, SIGINT);
        sigaddset(&block, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &block, &old);
        ::sigaction(SIGINT, &g_oldInt, nullptr);
        ::sigaction(SIGTERM, &g_oldTerm, nullptr);
        g_bSaving = 0;
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

private:
    bool m_bInstalled = false;
};

}  // namespace

bool WriteFileAtomically(const std::string& strPath, std::initializer_list<std::string_view> pieces) {
    AtomicFile f(strPath);
    for (std::string_view piece : pieces) f.Write(piece);
    return f.Commit();
}

struct AtomicFile::State {
    std::string strTarget, strDir, strTemp;
    std::unique_lock<std::mutex> lock{g_saveMutex, std::defer_lock};  // one save at a time
    std::optional<SignalGuard> guard;
    int fd = -1;
    bool bOk = false;
};

AtomicFile::AtomicFile(const std::string& strPath) : m_p(std::make_unique<State>()) {
    State& s = *m_p;
    s.strTarget = FollowLinks(strPath);
    struct stat st;
    const bool bExists = ::stat(s.strTarget.c_str(), &st) == 0;
    if (bExists && !S_ISREG(st.st_mode)) {  // a device, a FIFO or a folder is never replaced
        errno = EINVAL;
        return;
    }
    std::string strName;
    SplitPath(s.strTarget, s.strDir, strName);
    s.lock.lock();
    RemoveStaleTemporaries(s.strDir, strName);
    // A fresh name beside the target, so that no other file is touched; the new file
    // takes the old one's permissions (a new target: 0666 less the umask).
    s.strTemp = s.strTarget + kTempMark + std::string(kTempRandom, 'X');
    s.fd = ::mkostemp(s.strTemp.data(), O_CLOEXEC);
    if (s.fd < 0) return;
    s.guard.emplace(s.strTemp);
    mode_t nMode;
    if (bExists) {
        nMode = st.st_mode & 07777;
    } else {
        const mode_t nMask = ::umask(0);
        ::umask(nMask);
        nMode = 0666 & ~nMask;
    }
    s.bOk = ::fchmod(s.fd, nMode) == 0;
}

AtomicFile::~AtomicFile() {
    if (m_p->fd >= 0) {
        ::close(m_p->fd);
        ::unlink(m_p->strTemp.c_str());
    }
}

bool AtomicFile::Ok() const { return m_p->bOk; }

bool AtomicFile::Write(std::string_view bytes) {
    State& s = *m_p;
    if (!s.bOk) return false;
    const char* src = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(s.fd, src, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            s.bOk = false;
            return false;
        }
        src += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFile::Commit() {
    State& s = *m_p;
    if (s.fd < 0) return false;
    bool bOk = s.bOk && ::fsync(s.fd) == 0;
    bOk = ::close(s.fd) == 0 && bOk;
    s.fd = -1;
    if (!bOk || ::rename(s.strTemp.c_str(), s.strTarget.c_str()) != 0) {
        ::unlink(s.strTemp.c_str());
        s.bOk = false;
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int nDir = ::open(s.strDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nDir >= 0) {
        ::fsync(nDir);
        ::close(nDir);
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
