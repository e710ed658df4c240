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
#include <mutex>

#include <unistd.h>

#include "cli/cli_context.h"
#include "engine/settings/data_dir.h"

namespace {

void DrawBar(long long done, long long total) {
    const int width = 30;
    const double share = total > 0 ? std::min(1.0, static_cast<double>(done) / static_cast<double>(total)) : 0.0;
    const int filled = static_cast<int>(share * width);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), ' ');
    std::fprintf(stderr, "\r[%s] %3d%% %lld/%lld lines", bar.c_str(), static_cast<int>(share * 100), done, total);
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
                        std::string* pText) {
    LinkState state;
    state.message = nMessage;
    lib.pfnSetReceiver(&OnMessage, &state, g_strDataDir.c_str());
    StopSignals signals;
    start();
    bool stopAsked = false;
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
        if (bProgress && state.changed && state.code < 0) DrawBar(state.done, state.total);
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

LinkOutcome RunLinkJob(LinkLibrary& lib, const LinkParams& params, const void* pData, bool bProgress) {
    return WaitForLink(lib, KS_MSG_PROGRESS, [&] { return lib.pfnDataProcess(&params, pData); }, bProgress, nullptr);
}

std::string RunMachineCommand(LinkLibrary& lib, const std::function<int32_t()>& start) {
    std::string text;
    WaitForLink(lib, KS_MSG_MACHINE, start, false, &text);
    return text;
}
