#include "cli/link_run.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>
#include <functional>
#include <memory>
#include <mutex>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "cli/cli_context.h"
#include "engine/job/placement.h"
#include "engine/settings/data_dir.h"

namespace {

// h:mm:ss, or "-:--:--" when not known.
std::string Clock(double s) {
    if (!(s >= 0) || !std::isfinite(s) || s > 360000) return "-:--:--";
    const long long t = std::llround(s);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", t / 3600, (t / 60) % 60, t % 60);
    return buf;
}

// The progress line: a bar, line n of N, the share done and the time left. The time
// left is the running time estimated before the send (dEstimate, 0 unknown) for the
// lines still to go, and once a tenth is done the pace so far.
void DrawBar(long long done, long long total, double dElapsed = -1, double dEstimate = 0) {
    const int width = 30;
    const double share = total > 0 ? std::min(1.0, static_cast<double>(done) / static_cast<double>(total)) : 0.0;
    const int filled = static_cast<int>(share * width);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), ' ');
    double left = -1;
    if (dElapsed >= 0 && share >= 0.1) left = dElapsed * (1 - share) / share;
    else if (dEstimate > 0) left = dEstimate * (1 - share);
    if (share >= 1) left = 0;
    std::fprintf(stderr, "\r[%s] line %lld of %lld, %3d%%, %s left ", bar.c_str(), done, total,
                 static_cast<int>(share * 100), Clock(left).c_str());
    std::fflush(stderr);
}

struct LinkState {
    std::mutex mutex;
    std::condition_variable cv;
    uint32_t message = KS_MSG_PROGRESS;  // the message number waited for
    long long total = 0, done = 0;
    int code = -1;  // last code 0, 4 or 5
    std::string text;
    bool changed = false;
};

void OnMessage(void* user, uint32_t, uint32_t msg, int32_t code, int64_t value, const char* text) {
    auto* s = static_cast<LinkState*>(user);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (msg != s->message) return;
    if (code == KS_CODE_TOTAL) s->total = value;
    else if (code == KS_CODE_DONE) s->done = value;
    else if (code == KS_CODE_FINISHED || code == KS_CODE_STOPPED || code == KS_CODE_FAILED) {
        s->code = code;
        if (code == KS_CODE_FINISHED) s->done = value;
        s->text = text != nullptr ? text : "";
    }
    s->changed = true;
    s->cv.notify_all();
}

std::atomic<int> g_signal{0};
extern "C" void OnStopSignal(int sig) { g_signal = sig; }
std::atomic<int> g_pauseSignal{0};  // SIGTSTP pauses a job, SIGCONT resumes it
extern "C" void OnPauseSignal(int sig) { g_pauseSignal = sig; }

// While a job is sent: SIGTSTP (Ctrl+Z) pauses it instead of suspending the program,
// SIGCONT resumes it; the old handlers come back after.
class PauseSignals {
public:
    PauseSignals() {
        g_pauseSignal = 0;
        struct sigaction sa {};
        sa.sa_handler = &OnPauseSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTSTP, &sa, &m_old[0]);
        sigaction(SIGCONT, &sa, &m_old[1]);
    }
    ~PauseSignals() {
        sigaction(SIGTSTP, &m_old[0], nullptr);
        sigaction(SIGCONT, &m_old[1], nullptr);
    }
    PauseSignals(const PauseSignals&) = delete;
    PauseSignals& operator=(const PauseSignals&) = delete;

private:
    struct sigaction m_old[2] {};
};

// The keys of a terminal on standard input while a job is sent, read one at a time
// without echo: p pauses, r resumes, s stops. The terminal's mode comes back after.
class TerminalKeys {
public:
    TerminalKeys() {
        if (::isatty(STDIN_FILENO) != 1 || ::tcgetattr(STDIN_FILENO, &m_old) != 0) return;
        termios raw = m_old;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        m_bOn = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    ~TerminalKeys() {
        if (m_bOn) ::tcsetattr(STDIN_FILENO, TCSANOW, &m_old);
    }
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;
    bool On() const { return m_bOn; }
    // The next key pressed, 0 none.
    char Key() const {
        if (!m_bOn) return 0;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        char c = 0;
        if (::poll(&p, 1, 0) == 1 && ::read(STDIN_FILENO, &c, 1) == 1) return c;
        return 0;
    }

private:
    termios m_old{};
    bool m_bOn = false;
};

// Ctrl+C, a closed terminal (SIGHUP) and a service stop or logout (SIGTERM) all stop
// the machine the same way while the link works; the old handlers come back after.
class StopSignals {
public:
    StopSignals() {
        g_signal = 0;
        struct sigaction sa {};
        sa.sa_handler = &OnStopSignal;
        sigemptyset(&sa.sa_mask);
        for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &sa, &m_old[i]);
    }
    ~StopSignals() {
        for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &m_old[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    static constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];
    struct sigaction m_old[kCount] {};
};

// Starts the link's work with start() and waits for its last message; a stop signal
// stops it. Throws CliError with the link's sentence unless it finished.
LinkOutcome WaitForLink(LinkLibrary& lib, uint32_t nMessage, const std::function<int32_t()>& start, bool bProgress,
                        std::string* pText, bool bPausable = false, double dEstimate = 0) {
    LinkState state;
    state.message = nMessage;
    lib.pfnSetReceiver(&OnMessage, &state, g_strDataDir.c_str());
    StopSignals signals;
    std::unique_ptr<PauseSignals> pauseSignals;
    std::unique_ptr<TerminalKeys> keys;
    if (bPausable) {
        pauseSignals = std::make_unique<PauseSignals>();
        keys = std::make_unique<TerminalKeys>();
        if (bProgress && keys->On()) std::fprintf(stderr, "Keys: p pauses, r resumes, s stops.\n");
    }
    start();
    const auto started = std::chrono::steady_clock::now();
    bool stopAsked = false;
    bool paused = false;
    auto idleSince = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(state.mutex);
    while (state.code < 0) {
        state.cv.wait_for(lock, std::chrono::milliseconds(50));
        if (g_signal != 0 && !stopAsked) {
            stopAsked = true;
            lock.unlock();
            lib.pfnStopNow();
            lock.lock();
        }
        if (bPausable) {
            const char key = keys->Key();
            const int sig = g_pauseSignal.exchange(0);
            if (key == 's' || key == 'S') g_signal = SIGINT;
            bool changed = false;
            if ((key == 'p' || key == 'P' || sig == SIGTSTP) && !paused) {
                lock.unlock();
                paused = lib.pfnPause() != 0;
                lock.lock();
                changed = paused;
            } else if ((key == 'r' || key == 'R' || sig == SIGCONT) && paused) {
                lock.unlock();
                paused = lib.pfnResume() == 0;
                lock.lock();
                changed = !paused;
            }
            if (changed && bProgress) {
                std::fprintf(stderr, paused ? "\nPaused (feed hold): r or SIGCONT resumes, s or Ctrl+C stops.\n"
                                            : "\nResumed.\n");
                state.changed = true;
            }
            if (g_signal != 0 && !stopAsked) continue;  // the stop is taken at the top of the loop
        }
        if (bProgress && state.changed && state.code < 0)
            DrawBar(state.done, state.total,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), dEstimate);
        state.changed = false;
        // The link always ends with a last message; this only guards against a broken one.
        if (lib.pfnGetDataStatus() != 0) idleSince = std::chrono::steady_clock::now();
        else if (state.code < 0 && std::chrono::steady_clock::now() - idleSince > std::chrono::seconds(3)) {
            state.code = KS_CODE_FAILED;
            state.text = "The machine link ended without a result.";
        }
    }
    const LinkOutcome out{state.total, state.done};
    const int code = state.code;
    const std::string text = state.text;
    lock.unlock();
    lib.pfnSetReceiver(nullptr, nullptr, nullptr);
    if (bProgress) {
        if (code == KS_CODE_FINISHED) DrawBar(out.nTotal, out.nTotal);
        std::fputc('\n', stderr);
    }
    if (code != KS_CODE_FINISHED) throw CliError(text.empty() ? "The machine link failed." : text);
    if (pText != nullptr) *pText = text;
    return out;
}

}  // namespace

void AddCopyOptions(CLI::App* cmd, CopyCliOptions& o) {
    cmd->add_option("--rows", o.nRows, "Rows of copies")->check(CLI::Range(1, 100000));
    cmd->add_option("--cols", o.nColumns, "Columns of copies")->check(CLI::Range(1, 100000));
    cmd->add_option("--row-interval", o.dRowInterval, "Step from one row of copies to the next, millimetres (whole)")
        ->check(CLI::Range(0.0, 1000000.0));
    cmd->add_option("--col-interval", o.dColumnInterval, "Step from one column of copies to the next, millimetres (whole)")
        ->check(CLI::Range(0.0, 1000000.0));
    cmd->add_option("--feed-count", o.nFeedCount, "Material feeds: the job runs this many times, each followed by a feed")
        ->check(CLI::Range(0LL, 5000000LL));
    cmd->add_option("--feed-length", o.dFeedLength, "Length of one material feed, millimetres")
        ->check(CLI::Range(0.0, 50000000.0));
    cmd->add_flag("--current-position", o.bCurrentPosition, "Start from the machine's current point (it becomes the origin)");
    cmd->add_option("--start-from", o.strStartFrom,
                    "Where the anchor point goes: absolute (its place in the work area), current (the head's "
                    "position), origin (the user origin of machine.ini)")
        ->check(CLI::IsMember({"absolute", "current", "origin"}));
}

void ApplyCopyOptions(const CopyCliOptions& o, JobHeader& h) {
    h.nRows = static_cast<uint32_t>(std::max(1, o.nRows));
    h.nColumns = static_cast<uint32_t>(std::max(1, o.nColumns));
    h.bCopies = (h.nRows > 1 || h.nColumns > 1) ? 1 : 0;
    h.dRowInterval = std::trunc(o.dRowInterval);
    h.dColumnInterval = std::trunc(o.dColumnInterval);
    h.nFeedCount = static_cast<uint32_t>(std::clamp(o.nFeedCount, 0LL, 5000000LL));
    h.dFeedLength = std::clamp(o.dFeedLength, 0.0, 50000000.0);
    h.nCurrentPosition = o.bCurrentPosition ? 1 : 0;
}

void AddPortOptions(CLI::App* cmd, PortCliOptions& opts, bool bRequired) {
    cmd->add_option("--port", opts.nPort, "Port 1..8 (COM1..COM8 of machine.ini)")->check(CLI::Range(1, 8));
    cmd->add_option("--machine", opts.strMachine,
                    std::string("A named machine of machine.ini ([Machine:NAME]); it runs on its port") +
                        (bRequired ? "; --port or --machine is needed" : ""));
}

int ResolvePort(LinkLibrary& lib, const PortCliOptions& opts) {
    if (opts.nPort != 0 && !opts.strMachine.empty()) throw CliBadArgument("--port and --machine exclude each other.");
    if (opts.strMachine.empty()) return opts.nPort;
    lib.pfnSetReceiver(nullptr, nullptr, g_strDataDir.c_str());
    const int32_t n = lib.pfnListMachines(nullptr, 0);
    std::vector<KS_MachineInfo> machines(static_cast<size_t>(n > 0 ? n : 0));
    const int32_t got = n > 0 ? lib.pfnListMachines(machines.data(), n) : 0;
    std::string names;
    for (int32_t i = 0; i < got; ++i) {
        const KS_MachineInfo& m = machines[static_cast<size_t>(i)];
        if (strcasecmp(m.szName, opts.strMachine.c_str()) == 0) return m.nPort;
        names += std::string(names.empty() ? "" : ", ") + m.szName;
    }
    throw CliError("machine.ini has no machine \"" + opts.strMachine + "\" (" +
                   (names.empty() ? std::string("it names none; add a [Machine:NAME] section with its Port=")
                                  : "its machines: " + names) +
                   ").");
}

void LoadLink(LinkLibrary& lib) {
    std::string err;
    if (!lib.Load("", err)) throw CliError(std::string(LinkLibrary::kLoadError) + ": " + err);
}

LinkParams MakeLinkParams(uint32_t nSource, uint32_t nAnchor, bool bShortest) {
    LinkParams lp;
    std::memset(&lp, 0, sizeof lp);
    std::strncpy(lp.szCaller, "corvexa-cli", sizeof lp.szCaller - 1);
    lp.nSource = nSource;
    lp.bShortestPath = bShortest ? 1 : 0;
    lp.nAnchor = nAnchor;
    lp.nReceiver = 1;
    lp.nMessage = KS_MSG_PROGRESS;
    return lp;
}

void ApplyStartFrom(const CopyCliOptions& o, JobHeader& h, LinkParams& lp) {
    const bool current = o.strStartFrom == "current" || (o.strStartFrom.empty() && o.bCurrentPosition);
    if (o.bCurrentPosition && !o.strStartFrom.empty() && o.strStartFrom != "current")
        throw CliError("--current-position and --start-from " + o.strStartFrom + " contradict each other.");
    h.nCurrentPosition = current ? 1 : 0;
    if (o.strStartFrom == "origin") lp.nZero56 |= KS_START_USER_ORIGIN;
}

namespace {
// The running time of a job (source 0) to be sent, for the time left; 0 when unknown.
double EstimateSeconds(LinkLibrary& lib, const LinkParams& params, const void* pData) {
    if (params.nSource != 0) return 0;
    KS_JobEstimate est{};
    char why[256] = {};
    lib.pfnSetReceiver(nullptr, nullptr, g_strDataDir.c_str());
    if (lib.pfnEstimateJob(&params, pData, &est, why, sizeof why) == 0) return 0;
    CloseRings(static_cast<const JobHeader*>(pData)->pFirstPen);
    return est.dSeconds;
}
}  // namespace

LinkOutcome RunLinkJob(LinkLibrary& lib, const LinkParams& params, const void* pData, bool bProgress) {
    const double estimate = bProgress ? EstimateSeconds(lib, params, pData) : 0;
    return WaitForLink(lib, KS_MSG_PROGRESS, [&] { return lib.pfnDataProcess(&params, pData); }, bProgress, nullptr,
                       bProgress, estimate);
}

LinkOutcome RunLinkJobFrom(LinkLibrary& lib, const LinkParams& params, const void* pData, bool bProgress,
                           long long nFromLine) {
    if (nFromLine < 0) return RunLinkJob(lib, params, pData, bProgress);
    return WaitForLink(
        lib, KS_MSG_PROGRESS, [&] { return lib.pfnResumeJob(&params, pData, nFromLine); }, bProgress, nullptr,
        bProgress, 0);
}

std::string RunMachineCommand(LinkLibrary& lib, const std::function<int32_t()>& start) {
    std::string text;
    WaitForLink(lib, KS_MSG_MACHINE, start, false, &text);
    return text;
}
