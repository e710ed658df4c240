#include "link/link_service.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link/gcode_writer.h"
#include "link/grbl_session.h"
#include "link/grbl_streamer.h"
#include "link/transport.h"

namespace dravikon {
namespace {

constexpr uint64_t kMaxJobFileBytes = uint64_t(4) << 30;

std::string WithSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

std::string LibraryDir() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryDir), &info) == 0 || info.dli_fname == nullptr) return "";
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FixedString(const char* p, size_t n) {
    const void* z = std::memchr(p, 0, n);
    if (z == nullptr) return std::string();
    return std::string(p, static_cast<const char*>(z) - p);
}

int AxisOfLetter(char c) {
    static const char kLetters[] = "XYZABC";
    const char* p = std::strchr(kLetters, c);
    return (p == nullptr || c == '\0') ? -1 : static_cast<int>(p - kLetters);
}

}  // namespace

bool PrepareJobFileText(const char* p, size_t n, std::string& text, std::string& err) {
    text.clear();
    text.reserve(n + 1);
    GrblStreamer limits;
    uint64_t lineNo = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '\r') continue;
        if (c == '\n') {
            if (!limits.Fits(std::string_view(text).substr(lineStart))) {
                err = "Line " + std::to_string(lineNo) + " of the job file is longer than the controller accepts.";
                return false;
            }
            text += '\n';
            lineStart = text.size();
            ++lineNo;
            continue;
        }
        if (c == '?' || c == '!' || c == '~' || c >= 0x80 || (c < 0x20 && c != '\t')) {
            err = "Line " + std::to_string(lineNo) +
                  " of the job file holds a character the controller would take as an immediate command or "
                  "cannot read; the file is not a job file.";
            return false;
        }
        text += static_cast<char>(c);
    }
    if (lineStart < text.size()) {
        if (!limits.Fits(std::string_view(text).substr(lineStart))) {
            err = "Line " + std::to_string(lineNo) + " of the job file is longer than the controller accepts.";
            return false;
        }
        text += '\n';
    }
    return true;
}

bool WriteJobFile(const Program& program, const std::string& path, std::string& err) {
    if (program.ByteCount() > kMaxJobFileBytes) {
        err = "The job would make a job file of " + std::to_string(program.ByteCount() >> 20) +
              " MiB; lower the feed count or the copies.";
        return false;
    }
    const std::string tmp = path + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) {
        err = "The job file " + path + " cannot be written: " + std::strerror(errno) + ".";
        return false;
    }
    bool ok = std::fwrite(program.strHead.data(), 1, program.strHead.size(), f) == program.strHead.size();
    for (uint64_t i = 0; ok && i < program.nRepeat; ++i)
        ok = std::fwrite(program.strBody.data(), 1, program.strBody.size(), f) == program.strBody.size();
    ok = ok && std::fwrite(program.strTail.data(), 1, program.strTail.size(), f) == program.strTail.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (::fsync(fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        err = "The job file " + path + " cannot be written: " + std::strerror(errno) + ".";
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

LinkService& LinkService::Instance() {
    static LinkService service;
    return service;
}

LinkService::~LinkService() {
    // The library is unloaded or the program ends: a running job or command stops the
    // machine (feed hold, soft reset) before the thread is gone. Nobody listens any more.
    {
        std::lock_guard<std::mutex> lock(m_receiverMutex);
        m_pfnReceiver = nullptr;
    }
    while (m_nPosting.load() > 0) std::this_thread::yield();
    StopMonitor();
    m_bStop = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_worker.joinable()) m_worker.join();
}

namespace {
// Initial-exec: kept in the static TLS block, so that no thread gets dynamic TLS for
// this library (which the leak checker of the test builds misreads at exit).
__attribute__((tls_model("initial-exec"))) thread_local bool t_bInReceiver = false;  // this thread is inside a receiver call
}  // namespace

void LinkService::SetReceiver(KS_MessageFn pfn, void* pUser, const char* pszDataDir) {
    {
        std::lock_guard<std::mutex> lock(m_receiverMutex);
        m_pfnReceiver = pfn;
        m_pUser = pUser;
        m_strDataDir = (pszDataDir != nullptr && *pszDataDir) ? WithSlash(pszDataDir) : std::string();
    }
    // Once this returns the old receiver is called no more: a call under way on
    // another thread is waited for (a receiver only hands messages on, so it is short).
    if (!t_bInReceiver)
        while (m_nPosting.load() > 0) std::this_thread::yield();
}

std::string LinkService::DataDir() {
    {
        std::lock_guard<std::mutex> lock(m_receiverMutex);
        if (!m_strDataDir.empty()) return m_strDataDir;
    }
    if (const char* home = std::getenv("CORVEXA_HOME"); home != nullptr && *home) return WithSlash(home);
    const std::string lib = LibraryDir();
    if (!lib.empty() && ::access(lib.c_str(), W_OK) == 0) return lib;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg) base = WithSlash(xdg);
    else if (const char* h = std::getenv("HOME"); h != nullptr && *h) base = WithSlash(h) + ".config/";
    else base = "/tmp/";
    ::mkdir(base.c_str(), 0755);
    const std::string dir = base + "corvexa/";
    ::mkdir(dir.c_str(), 0755);
    return dir;
}

MachineProfile LinkService::Profile() { return LoadProfile(DataDir()); }

void LinkService::Post(uint32_t nReceiver, uint32_t nMessage, int32_t nCode, int64_t nValue, const std::string& text) {
    KS_MessageFn pfn;
    void* user;
    {
        std::lock_guard<std::mutex> lock(m_receiverMutex);
        pfn = m_pfnReceiver;
        user = m_pUser;
        if (pfn != nullptr) ++m_nPosting;
    }
    if (pfn == nullptr) return;
    t_bInReceiver = true;
    pfn(user, nReceiver, nMessage, nCode, nValue, text.empty() ? nullptr : text.c_str());
    t_bInReceiver = false;
    --m_nPosting;
}

void LinkService::Finish(uint32_t nReceiver, uint32_t nMessage, int32_t nCode, int64_t nValue, const std::string& text) {
    m_final = {true, nReceiver, nMessage, nCode, nValue, text};
}

bool LinkService::Start(int nPort, std::function<void()> work) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bBusy.load()) return false;
    if (m_worker.joinable()) m_worker.join();
    m_bStop = false;
    m_nWorkPort = nPort;
    m_bBusy = true;
    StopMonitor();  // the work takes the port; its session reports the live status meanwhile
    m_final = FinalMessage();
    m_worker = std::thread([this, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            if (!m_final.bSet) Finish(0, KS_MSG_PROGRESS, KS_CODE_FAILED, 0, "The machine link failed unexpectedly.");
        }
        // Idle before the last message, so that its receiver may start the next command.
        const FinalMessage last = m_final;
        {
            std::lock_guard<std::mutex> live(m_liveMutex);
            const int port = m_nWorkPort.load();
            if (port >= 1 && port <= 8) m_live[port].status.bJobRunning = 0;
        }
        m_nWorkPort = 0;
        m_bBusy = false;
        if (last.bSet) Post(last.nReceiver, last.nMessage, last.nCode, last.nValue, last.strText);
    });
    return true;
}

void LinkService::StopNow() {
    m_bStop = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_worker.joinable()) m_worker.join();
    m_bStop = false;
}

bool LinkService::MakeProgram(const LinkParams* pParams, const void* pData, const MachineProfile& profile,
                              JobHeader& header, Program& program, std::string& err) {
    if (pParams->nSource == 1) {
        if (pParams->nImageLength < sizeof(JobHeader)) {
            err = "The job-file image is shorter than its header.";
            return false;
        }
        std::memcpy(&header, pData, sizeof header);
        header.pFirstPen = nullptr;
        const char* bytes = static_cast<const char*>(pData) + sizeof(JobHeader);
        if (!PrepareJobFileText(bytes, pParams->nImageLength - sizeof(JobHeader), program.strHead, err)) return false;
        if (program.strHead.empty()) {
            err = "The job file is empty.";
            return false;
        }
        return true;
    }
    if (pParams->nSource == 0) {
        std::memcpy(&header, pData, sizeof header);
        JobOptions options;
        options.nAnchor = static_cast<int>(pParams->nAnchor);
        options.bShortestPath = pParams->bShortestPath == 1;
        try {
            return WriteProgram(header, options, profile, program, err);
        } catch (const std::bad_alloc&) {
            err = "Not enough memory to make the job's program.";
            return false;
        }
    }
    err = "Unknown job source " + std::to_string(pParams->nSource) + ".";
    return false;
}

int32_t LinkService::EstimateJob(const LinkParams* pParams, const void* pData, KS_JobEstimate* pOut, std::string& err) {
    if (pParams == nullptr || pData == nullptr || pOut == nullptr) {
        err = "No job was handed over.";
        return 0;
    }
    const MachineProfile profile = Profile();
    JobHeader header;
    Program program;
    if (!MakeProgram(pParams, pData, profile, header, program, err)) return 0;
    const ProgramEstimate e = EstimateProgram(program, profile.motion);
    pOut->nLines = e.nLines;
    pOut->dCutMm = e.dCutMm;
    pOut->dTravelMm = e.dTravelMm;
    pOut->dSeconds = e.dSeconds;
    return 1;
}

int32_t LinkService::DataProcess(const LinkParams* pParams, const void* pData) {
    const uint32_t receiver = pParams != nullptr ? pParams->nReceiver : 0;
    const uint32_t message = (pParams != nullptr && pParams->nMessage != 0) ? pParams->nMessage : uint32_t{KS_MSG_PROGRESS};
    auto refuse = [&](const std::string& why) {
        Post(receiver, message, KS_CODE_FAILED, 0, why);
        return 0;
    };
    if (pParams == nullptr || pData == nullptr) return refuse("No job was handed over.");
    if (m_bBusy.load()) return refuse("The machine link is busy with another transfer.");

    const MachineProfile profile = Profile();
    JobHeader header;
    Program program;
    std::string err;
    if (!MakeProgram(pParams, pData, profile, header, program, err)) return refuse(err);

    if (header.nDestination == 2) {
        const std::string path = FixedString(header.szFilePath, sizeof header.szFilePath);
        if (path.empty()) return refuse("The job file has no name.");
        const uint64_t total = program.LineCount();
        Post(receiver, message, KS_CODE_TOTAL, static_cast<int64_t>(total), "");
        if (!WriteJobFile(program, path, err)) return refuse(err);
        Post(receiver, message, KS_CODE_DONE, static_cast<int64_t>(total), "");
        Post(receiver, message, KS_CODE_FINISHED, static_cast<int64_t>(total), "");
        return 1;
    }
    const int port = static_cast<int>(header.nPort);
    auto shared = std::make_shared<Program>(std::move(program));
    if (!Start(port, [this, shared, port, receiver, message] { RunJob(std::move(*shared), port, receiver, message); }))
        return refuse("The machine link is busy with another transfer.");
    return 1;
}

namespace {

// The sentence refusing work that moves axes the controller lacks, or "".
std::string MissingAxes(const GrblSession& session, const MachineProfile& profile, const std::string& used,
                        const char* pszWhat) {
    const ControllerInfo& info = session.Info();
    if (info.nAxes <= 0) return "";
    std::string missing;
    for (char c : used)
        if (info.strAxes.find(c) == std::string::npos) missing += c;
    if (missing.empty()) return "";
    std::string out = "The controller on " + session.Name() + " has the axes " + info.strAxes + "; " + pszWhat + " " +
                      missing + ", which it lacks";
    if (missing.find(profile.arrAxis[6]) != std::string::npos)
        out += std::string(" (the material feed goes to AxisFeed=") + profile.arrAxis[6] + " in machine.ini)";
    return out + ".";
}

}  // namespace

std::unique_ptr<GrblSession> LinkService::OpenSession(const MachineProfile& profile, int nPort, Greeting purpose,
                                                      const std::atomic<bool>* pAbort, std::string& err) {
    std::unique_ptr<Transport> transport = OpenPort(profile, nPort, err);
    if (!transport) return nullptr;
    auto session = std::make_unique<GrblSession>(std::move(transport), profile, "COM" + std::to_string(nPort));
    session->SetAbort(pAbort);
    session->SetObserver([this, nPort](const GrblSession& g) {
        KS_MachineStatus st{};
        const Status& r = g.LastStatus();
        const ControllerInfo& info = g.Info();
        st.bConnected = 1;
        st.nState = StateCode(r.strState);
        st.nSubState = r.nSubState;
        std::snprintf(st.szState, sizeof st.szState, "%s", r.strState.c_str());
        st.nAxes = info.nAxes;
        std::snprintf(st.szAxes, sizeof st.szAxes, "%s", info.strAxes.c_str());
        for (int i = 0; i < 6; ++i) {
            st.dMachinePos[i] = r.mpos[i];
            st.dWorkPos[i] = r.mpos[i] - r.wco[i];
        }
        st.dFeed = r.dFeed;
        st.dPower = r.dPower;
        st.nLastAlarm = g.LastAlarm();
        st.bHomingEnabled = info.Has(22) ? (info.Get(22, 0) != 0 ? 1 : 0) : -1;
        st.bLaserMode = info.Has(32) ? (info.Get(32, 0) != 0 ? 1 : 0) : -1;
        st.dMaxPower = info.Get(30, 0);
        for (int a = 0; a < 3; ++a) {
            st.dMaxTravel[a] = info.Get(130 + a, 0);
            st.dMaxRate[a] = info.Get(110 + a, 0);
            st.dAcceleration[a] = info.Get(120 + a, 0);
        }
        std::snprintf(st.szMessage, sizeof st.szMessage, "%s", g.LastMessage().c_str());
        if (nPort < 1 || nPort > 8) return;
        std::lock_guard<std::mutex> lock(m_liveMutex);
        // An alarm raised during an earlier command on the port stays known while it holds.
        if (st.nLastAlarm == 0 && st.nState == KS_STATE_ALARM) st.nLastAlarm = m_live[nPort].status.nLastAlarm;
        st.bJobRunning = (m_bBusy.load() && m_nWorkPort.load() == nPort) ? 1 : 0;
        m_live[nPort].status = st;
        m_live[nPort].nResult = 1;
        m_live[nPort].tReport = std::chrono::steady_clock::now();
    });
    if (!session->Connect(err, purpose)) return nullptr;
    return session;
}

void LinkService::SetLive(int nPort, int32_t nResult, const std::string& strMessage) {
    if (nPort < 1 || nPort > 8) return;
    std::lock_guard<std::mutex> lock(m_liveMutex);
    LiveStatus& live = m_live[nPort];
    live.nResult = nResult;
    live.status.bConnected = 0;
    live.status.bJobRunning = 0;
    std::snprintf(live.status.szMessage, sizeof live.status.szMessage, "%s", strMessage.c_str());
}

void LinkService::RunJob(Program program, int nPort, uint32_t receiver, uint32_t message) {
    const MachineProfile profile = Profile();
    const uint64_t total = program.LineCount();
    Post(receiver, message, KS_CODE_TOTAL, static_cast<int64_t>(total), "");
    std::string err;
    std::unique_ptr<GrblSession> session = OpenSession(profile, nPort, Greeting::Work, &m_bStop, err);
    if (!session) {
        if (m_bStop.load()) Finish(receiver, message, KS_CODE_STOPPED, 0, "Stopped by the operator. Nothing was sent.");
        else Finish(receiver, message, KS_CODE_FAILED, 0, err + " Nothing was sent.");
        return;
    }
    const std::string missing = MissingAxes(
        *session, profile, AxesUsed(program.strHead) + AxesUsed(program.strBody) + AxesUsed(program.strTail),
        "the job moves");
    if (!missing.empty()) {
        Finish(receiver, message, KS_CODE_FAILED, 0, missing + " Nothing was sent.");
        return;
    }
    std::string msg;
    uint64_t last = 0;
    const StreamEnd end = session->Stream(
        program, m_bStop,
        [&](uint64_t done, uint64_t) {
            last = done;
            Post(receiver, message, KS_CODE_DONE, static_cast<int64_t>(done), "");
        },
        msg);
    switch (end) {
        case StreamEnd::Finished:
            Finish(receiver, message, KS_CODE_FINISHED, static_cast<int64_t>(total), "");
            break;
        case StreamEnd::Stopped:
            Finish(receiver, message, KS_CODE_STOPPED, static_cast<int64_t>(last), msg);
            break;
        case StreamEnd::Failed:
            Finish(receiver, message, KS_CODE_FAILED, static_cast<int64_t>(last), msg);
            break;
    }
}

void LinkService::RunCommand(int nPort, Greeting purpose,
                             const std::function<bool(GrblSession&, std::string&, std::string&)>& body) {
    Post(0, KS_MSG_MACHINE, KS_CODE_DONE, 0, "");
    const MachineProfile profile = Profile();
    std::string err, text;
    std::unique_ptr<GrblSession> session = OpenSession(profile, nPort, purpose, &m_bStop, err);
    if (!session || !body(*session, err, text)) {
        if (m_bStop.load()) {
            const std::string note = session ? session->Halt() : std::string();
            Finish(0, KS_MSG_MACHINE, KS_CODE_STOPPED, 0, "Stopped by the operator." + (note.empty() ? "" : " " + note));
        } else {
            Finish(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, err);
        }
        return;
    }
    Finish(0, KS_MSG_MACHINE, KS_CODE_FINISHED, 0, text);
}

namespace {

// Reads the offsets ($#), the active coordinate system ($G) and the status.
struct MachinePoints {
    double wcs[6][6] = {};
    double g28[6] = {}, g30[6] = {};
    int nActive = 0;  // 0 = G54
    Status status;
};

bool ReadPoints(GrblSession& s, MachinePoints& pts, std::string& err) {
    if (!s.QueryStatus(pts.status, err)) return false;
    std::vector<std::string> info;
    if (!s.Command("$#", err, &info) || !s.Command("$G", err, &info)) return false;
    for (const std::string& line : info) {
        std::string name;
        double v[6];
        int n = 0;
        if (const int wcs = ParseActiveWcs(line); wcs != 0) {
            pts.nActive = wcs - 54;
        } else if (ParseOffsetLine(line, name, v, n)) {
            double* dst = nullptr;
            if (name.size() == 3 && name[0] == 'G' && name[1] == '5' && name[2] >= '4' && name[2] <= '9')
                dst = pts.wcs[name[2] - '4'];
            else if (name == "G28") dst = pts.g28;
            else if (name == "G30") dst = pts.g30;
            if (dst != nullptr)
                for (int i = 0; i < n; ++i) dst[i] = v[i];
        }
    }
    return true;
}

// "G53 G0 X.. Y.." moving the listed axes (profile letters) to machine values.
std::string MachineMove(const MachineProfile& profile, const double* values, const bool* axes) {
    std::string line = "G53 G0";
    for (int k = 0; k < 6; ++k) {
        if (!axes[k]) continue;
        const int c = AxisOfLetter(profile.arrAxis[k]);
        if (c < 0) continue;
        line += ' ';
        line += profile.arrAxis[k];
        AppendNumber(line, values[c]);
    }
    return line;
}

}  // namespace

int32_t LinkService::SoloAxisMove(int32_t nAxis, double dDistance, int32_t bLight, int32_t nIntensity, double dSpeed,
                                  int32_t nPort) {
    if (nAxis < 1 || nAxis > 7 || !std::isfinite(dDistance) || !std::isfinite(dSpeed)) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "The move asks for an unknown axis or an invalid distance.");
        return 0;
    }
    const MachineProfile profile = Profile();
    const char letter = profile.arrAxis[nAxis - 1];
    const double feed = (dSpeed > 0 ? dSpeed : profile.dDefaultSpeed) * 60.0;
    const int power = static_cast<int>(std::lround(std::clamp(nIntensity, 0, 10000) / 10000.0 * profile.nMaxPower));
    std::vector<std::string> lines;
    std::string move;
    move += letter;
    AppendNumber(move, dDistance);
    move += " F";
    AppendNumber(move, feed);
    if (bLight == 1) {
        lines = {"G91 G21", "M3", "G1 " + move + " S" + std::to_string(power), "M5", "G90"};
    } else {
        lines = {"$J=G91 G21 " + move};
    }
    const bool ok = Start(nPort, [this, lines, nPort, profile] {
        RunCommand(nPort, Greeting::Work, [&](GrblSession& s, std::string& err, std::string&) {
            std::string used;
            for (const std::string& l : lines) used += AxesUsed(l);
            err = MissingAxes(s, profile, used, "the move is along");
            if (!err.empty()) return false;
            for (const std::string& l : lines)
                if (!s.Command(l, err)) return false;
            return s.WaitIdle(err, &m_bStop);
        });
    });
    if (!ok) Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "The machine link is busy.");
    return ok ? 1 : 0;
}

int32_t LinkService::SetPos(int32_t nCommand, int32_t nValue, int32_t nPort) {
    if (nCommand < 0 || nCommand > 13) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "Unknown point command " + std::to_string(nCommand) + ".");
        return 0;
    }
    if ((nCommand == 1 || nCommand == 2) && (nValue < 1 || nValue > 4)) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "Anchor points are numbered 1 to 4.");
        return 0;
    }
    if ((nCommand == 12 || nCommand == 13) && (nValue < 1 || nValue > 2)) {
        Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0,
             "A GRBL controller keeps two home points (G28 and G30); home point " + std::to_string(nValue) +
                 " does not exist.");
        return 0;
    }
    if (nCommand == 13) {
        m_nHomePoint = nValue;
        Post(0, KS_MSG_MACHINE, KS_CODE_DONE, 0, "");
        Post(0, KS_MSG_MACHINE, KS_CODE_FINISHED, 0, "");
        return 1;
    }
    const MachineProfile profile = Profile();
    const int home = m_nHomePoint.load();
    const bool ok = Start(nPort, [this, nCommand, nValue, nPort, profile, home] {
        RunCommand(nPort, Greeting::Work, [&](GrblSession& s, std::string& err, std::string&) {
            const std::string store = home == 1 ? "G28.1" : "G30.1";
            auto moveThenStore = [&](const std::string& move, const std::string& storeLine) {
                return s.Command("M5", err) && s.Command(move, err) && s.WaitIdle(err, &m_bStop) &&
                       s.Command(storeLine, err);
            };
            MachinePoints pts;
            switch (nCommand) {
                case 0:
                    return s.Command("G10 L20 P0 X0 Y0", err);
                case 1: {
                    if (!ReadPoints(s, pts, err)) return false;
                    const bool axes[6] = {true, true, true, false, false, false};
                    std::string line = "G10 L2 P" + std::to_string(nValue);
                    line += MachineMove(profile, pts.wcs[pts.nActive], axes).substr(6);
                    return s.Command(line, err);
                }
                case 2:
                    return s.Command("G5" + std::to_string(3 + nValue), err);
                case 3:
                    return moveThenStore("G53 G0 X0 Y0", store);
                case 4:
                    return moveThenStore("G0 X0 Y0", store);
                case 5:
                    return s.Command(store, err);
                case 12: {
                    if (nValue == home) return true;
                    if (!ReadPoints(s, pts, err)) return false;
                    const bool axes[6] = {true, true, true, false, false, false};
                    return moveThenStore(MachineMove(profile, home == 1 ? pts.g28 : pts.g30, axes),
                                         nValue == 1 ? "G28.1" : "G30.1");
                }
                default: {  // 6..11: one axis of the current position, the others kept
                    if (!ReadPoints(s, pts, err)) return false;
                    const int keep = nCommand - 6;
                    bool axes[6] = {};
                    const int nAxes = std::max(3, std::min(6, pts.status.nAxes));
                    for (int k = 0; k < nAxes; ++k) axes[k] = k != keep;
                    return moveThenStore(MachineMove(profile, home == 1 ? pts.g28 : pts.g30, axes), store);
                }
            }
        });
    });
    if (!ok) Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "The machine link is busy.");
    return ok ? 1 : 0;
}

int32_t LinkService::LookMachinePos(int32_t nPort) {
    const MachineProfile profile = Profile();
    const bool ok = Start(nPort, [this, nPort, profile] {
        RunCommand(nPort, Greeting::Work, [&](GrblSession& s, std::string& err, std::string&) {
            MachinePoints pts;
            if (!ReadPoints(s, pts, err)) return false;
            KS_PosRecord t[KS_POS_TABLE_SIZE] = {};
            auto fill = [&](KS_PosRecord& r, uint8_t kind, uint32_t number, const double* v) {
                r.nKind = kind;
                r.nNumber = number;
                for (int k = 0; k < 6; ++k) {
                    const int c = AxisOfLetter(profile.arrAxis[k]);
                    r.dAxis[k] = c >= 0 ? v[c] : 0.0;
                }
            };
            double wpos[6];
            for (int i = 0; i < 6; ++i) wpos[i] = pts.status.mpos[i] - pts.status.wco[i];
            fill(t[0], 0, 0, m_nHomePoint.load() == 1 ? pts.g28 : pts.g30);
            fill(t[1], 1, 0, pts.wcs[pts.nActive]);
            for (int n = 1; n <= 4; ++n) fill(t[1 + n], 1, static_cast<uint32_t>(n), pts.wcs[n - 1]);
            fill(t[6], 0, 1, pts.g28);
            fill(t[7], 0, 2, pts.g30);
            fill(t[8], 2, 0, pts.status.mpos);
            fill(t[9], 3, 0, wpos);
            std::lock_guard<std::mutex> lock(m_tableMutex);
            std::memcpy(m_table, t, sizeof t);
            m_bFresh = true;
            return true;
        });
    });
    if (!ok) Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "The machine link is busy.");
    return ok ? 1 : 0;
}

int32_t LinkService::GetMachinePosData(KS_PosRecord* pTable, int32_t* pCount) {
    std::lock_guard<std::mutex> lock(m_tableMutex);
    if (!m_bFresh || pTable == nullptr) return 0;
    std::memcpy(pTable, m_table, sizeof m_table);
    if (pCount != nullptr) *pCount = KS_POS_TABLE_SIZE;
    m_bFresh = false;
    return 1;
}

int32_t LinkService::Unlock(int32_t nPort) {
    const bool ok = Start(nPort, [this, nPort] {
        RunCommand(nPort, Greeting::Recovery, [&](GrblSession& s, std::string& err, std::string& text) {
            const bool locked = s.LastStatus().strState == "Alarm";
            std::vector<std::string> info;
            if (!s.Command("$X", err, &info)) return false;
            if (!locked) {
                text = "The controller on " + s.Name() + " was not locked; nothing changed.";
                return true;
            }
            text = "The controller on " + s.Name() + " is unlocked";
            if (!s.LastMessage().empty()) text += " (it says \"" + s.LastMessage() + "\")";
            text += "; home it before relying on its position.";
            return true;
        });
    });
    if (!ok) Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "The machine link is busy.");
    return ok ? 1 : 0;
}

int32_t LinkService::Home(int32_t nPort) {
    const bool ok = Start(nPort, [this, nPort] {
        RunCommand(nPort, Greeting::Recovery, [&](GrblSession& s, std::string& err, std::string& text) {
            // The controller may not report while it homes: allow the whole cycle.
            if (!s.Command("$H", err, nullptr, s.HomingMs())) return false;
            Status st;
            if (!s.QueryStatus(st, err)) return false;
            text = "The controller on " + s.Name() + " is homed; it reports " + st.strState + " at machine position";
            for (int a = 0; a < std::max(1, std::min(st.nAxes, 6)); ++a) {
                text += ' ';
                text += "XYZABC"[a];
                AppendNumber(text, st.mpos[a]);
            }
            text += '.';
            return true;
        });
    });
    if (!ok) Post(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, "The machine link is busy.");
    return ok ? 1 : 0;
}

namespace {

constexpr int64_t kMonitorKeepMs = 2000;   // the kept connection closes this long after the last call
constexpr int kMonitorPollMs = 200;        // five status reports a second
constexpr int kMonitorRetryMs = 1000;

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int32_t LinkService::GetMachineStatus(int32_t nPort, KS_MachineStatus* pStatus) {
    if (pStatus == nullptr) return -1;
    if (nPort < 1 || nPort > 8) {
        *pStatus = KS_MachineStatus{};
        std::snprintf(pStatus->szMessage, sizeof pStatus->szMessage, "Ports are numbered 1 to 8.");
        return -1;
    }
    m_nLastAsked = SteadyMs();
    {
        std::lock_guard<std::mutex> lock(m_monitorMutex);
        const bool working = m_bBusy.load() && m_nWorkPort.load() == nPort;
        if (!working && (m_nMonitorPort != nPort || !m_monitor.joinable() || m_bMonitorQuit.load())) StartMonitor(nPort);
    }
    std::lock_guard<std::mutex> lock(m_liveMutex);
    const LiveStatus& live = m_live[nPort];
    *pStatus = live.status;
    const auto age = std::chrono::steady_clock::now() - live.tReport;
    pStatus->nAgeMs = live.nResult == 1
                          ? static_cast<int32_t>(std::min<int64_t>(
                                std::chrono::duration_cast<std::chrono::milliseconds>(age).count(), INT32_MAX))
                          : 0;
    return live.nResult;
}

// Called with m_monitorMutex held.
void LinkService::StartMonitor(int nPort) {
    m_bMonitorQuit = true;
    if (m_monitor.joinable()) m_monitor.join();
    m_bMonitorQuit = false;
    m_nMonitorPort = nPort;
    SetLive(nPort, 0, "Connecting to COM" + std::to_string(nPort) + "\u2026");
    m_monitor = std::thread([this, nPort] {
        try {
            RunMonitor(nPort);
        } catch (...) {
            SetLive(nPort, -1, "The status connection to COM" + std::to_string(nPort) + " failed unexpectedly.");
        }
        m_bMonitorQuit = true;  // ended by itself: the next call starts a new one
    });
}

void LinkService::StopMonitor() {
    std::lock_guard<std::mutex> lock(m_monitorMutex);
    m_bMonitorQuit = true;
    if (m_monitor.joinable()) m_monitor.join();
    m_nMonitorPort = 0;
}

void LinkService::RunMonitor(int nPort) {
    auto wanted = [&] { return !m_bMonitorQuit.load() && SteadyMs() - m_nLastAsked.load() < kMonitorKeepMs; };
    auto pause = [&](int ms) {
        for (int waited = 0; waited < ms && wanted(); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    while (wanted()) {
        const MachineProfile profile = Profile();
        std::string err;
        std::unique_ptr<GrblSession> session = OpenSession(profile, nPort, Greeting::Watch, &m_bMonitorQuit, err);
        if (!session) {
            if (wanted()) SetLive(nPort, -1, err);
            pause(kMonitorRetryMs);
            continue;
        }
        while (wanted()) {
            Status st;
            if (!session->QueryStatus(st, err, profile.nAnswerTimeoutMs)) {
                if (wanted()) SetLive(nPort, -1, "The controller on COM" + std::to_string(nPort) + " stopped answering.");
                break;
            }
            pause(kMonitorPollMs);
        }
    }
    SetLive(nPort, 0, "");
}

}  // namespace dravikon
