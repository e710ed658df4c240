#include "link/link_service.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <limits>
#include <new>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "layout/data_folder.h"
#include "link/gcode_writer.h"
#include "link/grbl_session.h"
#include "link/job_file.h"
#include "link/port_list.h"
#include "link/program_check.h"
#include "link/time_estimate.h"
#include "link/transport.h"
#include "link/resume.h"
#include "link/work_area.h"

namespace dravikon {
namespace {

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

std::string Number3(double v) {
    std::string s;
    AppendNumber(s, v);
    return s;
}

std::string FixedString(const char* p, size_t n) {
    const void* z = std::memchr(p, 0, n);
    if (z == nullptr) return std::string();
    return std::string(p, static_cast<const char*>(z) - p);
}

}  // namespace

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
    // No folder named: the one rule of the program and corvexa-cli, for this library's
    // folder (an installed library never writes beside itself).
    std::string dir = WithSlash(ChooseDataFolder(CurrentDataFolderFacts(LibraryDir(), CORVEXA_DATADIR_FROM_LINKDIR)));
    MakeDataFolder(dir);  // a folder that cannot be made fails where a file is written
    return dir;
}

MachineProfile LinkService::Profile(int nPort) { return ProfileForPort(LoadProfile(DataDir()), nPort); }

int LinkService::JobPort(const LinkParams* pParams, const void* pData) {
    if (pParams == nullptr || pData == nullptr) return 0;
    JobHeader header;
    if (pParams->nSource == 1) {
        if (pParams->nImageLength < sizeof(JobHeader)) return 0;
        std::memcpy(&header, pData, sizeof header);
    } else {
        std::memcpy(&header, pData, sizeof header);
    }
    return header.nPort >= 1 && header.nPort <= 8 ? static_cast<int>(header.nPort) : 0;
}

int32_t LinkService::ListPorts(KS_PortInfo* pTable, int32_t nMax) {
    PortScan scan;
    // A folder standing for /dev (its serial/by-id and its ttyUSB*, ttyACM*): the tests' own devices.
    if (const char* dev = std::getenv("CORVEXA_DEV_DIR"); dev != nullptr && *dev == '/') {
        scan.strDevDir = dev;
        scan.strByIdDir = scan.strDevDir + "/serial/by-id";
    }
    const MachineProfile profile = Profile();
    const std::vector<PortEntry> ports = dravikon::ListPorts(profile, scan);
    if (pTable == nullptr) return static_cast<int32_t>(ports.size());
    int32_t n = 0;
    for (const PortEntry& p : ports) {
        if (n >= nMax) break;
        KS_PortInfo& out = pTable[n++];
        out = KS_PortInfo{};
        out.nComPort = p.nComPort;
        out.bPresent = p.bPresent ? 1 : 0;
        std::snprintf(out.szDevice, sizeof out.szDevice, "%s", p.strDevice.c_str());
        std::snprintf(out.szTarget, sizeof out.szTarget, "%s", p.strTarget.c_str());
        std::snprintf(out.szDescription, sizeof out.szDescription, "%s", p.strDescription.c_str());
        if (p.nComPort > 0)
            std::snprintf(out.szMachine, sizeof out.szMachine, "%s", ProfileForPort(profile, p.nComPort).strMachine.c_str());
    }
    return n;
}

int32_t LinkService::GetControllerInfo(int32_t nPort, KS_ControllerInfo* pInfo) {
    if (pInfo == nullptr) return 0;
    *pInfo = KS_ControllerInfo{};
    if (nPort < 1 || nPort > 8) return 0;
    std::lock_guard<std::mutex> lock(m_liveMutex);
    *pInfo = m_live[nPort].controller;
    return pInfo->nKind != 0 ? 1 : 0;
}

int32_t LinkService::ListMachines(KS_MachineInfo* pTable, int32_t nMax) {
    const MachineProfile profile = Profile();
    int32_t n = 0;
    for (const MachineProfile::NamedMachine& m : profile.machines) {
        if (m.nPort < 1 || m.nPort > 8) continue;
        if (pTable != nullptr) {
            if (n >= nMax) break;
            KS_MachineInfo& out = pTable[n];
            out = KS_MachineInfo{};
            out.nPort = m.nPort;
            std::snprintf(out.szName, sizeof out.szName, "%s", m.strName.c_str());
        }
        ++n;
    }
    return n;
}

int32_t LinkService::GetPowerRange(int32_t nPort, int32_t* pFullPower, int32_t* pMaxPower) {
    if (nPort < 1 || nPort > 8) return 0;
    double full = -1;
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        full = m_live[nPort].dFullPower;
    }
    const MachineProfile profile = Profile(nPort);
    if (pMaxPower != nullptr) *pMaxPower = profile.nMaxPower;
    if (pFullPower != nullptr) *pFullPower = full >= 0 && full < 2e9 ? static_cast<int32_t>(std::lround(full)) : -1;
    PowerUse use;
    use.bFromProfile = true;
    use.nMaxPower = profile.nMaxPower;
    return PowerRangeProblem(use, full, "COM" + std::to_string(nPort)).empty() ? 0 : 1;
}

int32_t LinkService::SetMaxPower(int32_t nPort, int32_t nMaxPower, std::string& strError) {
    if (nPort < 1 || nPort > 8 || nMaxPower < 1 || nMaxPower > 1000000) {
        strError = "MaxPower must be 1 to 1000000 for a port COM1 to COM8.";
        return 0;
    }
    const MachineProfile profile = Profile(nPort);
    if (!UpdateMachineKeys(DataDir(), {{"MaxPower", std::to_string(nMaxPower)}}, profile.strMachine)) {
        strError = "machine.ini in " + DataDir() + " cannot be written.";
        return 0;
    }
    return 1;
}

int32_t LinkService::SetPortDevice(int32_t nPort, const char* pszDevice, std::string& strError) {
    if (pszDevice == nullptr) {
        strError = "No device was given for the port.";
        return 0;
    }
    return WritePortDevice(DataDir(), nPort, pszDevice, strError) ? 1 : 0;
}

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

int32_t LinkService::Pause() {
    std::lock_guard<std::mutex> lock(m_jobMutex);
    if (m_pJobSession == nullptr) return 0;
    m_bPaused = true;  // before the hold: no line follows it
    std::string err;
    m_pJobSession->Realtime('!', err);
    return 1;
}

int32_t LinkService::GetResumePoint(int64_t* pLine, int64_t* pLines) {
    ResumePoint point;
    const bool ok = LoadResumePoint(DataDir(), point) && point.bExact && point.nLine > 0;
    if (pLine != nullptr) *pLine = ok ? static_cast<int64_t>(point.nLine) : 0;
    if (pLines != nullptr) *pLines = ok ? static_cast<int64_t>(point.nLines) : 0;
    return ok ? 1 : 0;
}

int32_t LinkService::GetRunLine(int64_t* pExecuted, int64_t* pLines, int32_t* pExact) {
    int64_t executed = 0, lines = 0;
    int32_t exact = 0, result = 0;
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        if (m_pJobSession != nullptr) {
            const JobMemory& memory = m_runMemory;
            exact = m_bRunPlanner.load() ? 1 : 0;
            const uint64_t answered = m_nRunAnswered.load();
            const uint64_t streamed = exact != 0 ? m_nRunExecuted.load() : (answered > 15 ? answered - 15 : 0);
            // The streamed program's lines after the preamble are the job's from its first line.
            const uint64_t done = memory.nFirstLine - 1 + (streamed > memory.nPreamble ? streamed - memory.nPreamble : 0);
            executed = static_cast<int64_t>(std::min(done, memory.nLines));
            lines = static_cast<int64_t>(memory.nLines);
            result = 1;
        }
    }
    if (pExecuted != nullptr) *pExecuted = executed;
    if (pLines != nullptr) *pLines = lines;
    if (pExact != nullptr) *pExact = exact;
    return result;
}

int32_t LinkService::JobProgram(const LinkParams* pParams, const void* pData, KS_TextFn pfnText, void* pUser,
                                std::string& strError) {
    if (pParams == nullptr || pData == nullptr || pfnText == nullptr) {
        strError = "No job was handed over.";
        return 0;
    }
    const MachineProfile profile = Profile(JobPort(pParams, pData));
    JobHeader header;
    Program program;
    if (!MakeProgram(pParams, pData, profile, header, program, strError, false)) return 0;
    try {
        program.Write([&](std::string_view block) {
            return pfnText(pUser, block.data(), static_cast<int64_t>(block.size())) != 0;
        });
    } catch (const std::bad_alloc&) {
        strError = "Not enough memory to make the job's program.";
        return 0;
    }
    return 1;
}

int32_t LinkService::Override(uint8_t nByte) {
    const bool feed = nByte >= 0x90 && nByte <= 0x94, power = nByte >= 0x99 && nByte <= 0x9D;
    if (!feed && !power) return 0;
    std::lock_guard<std::mutex> lock(m_jobMutex);
    if (m_pJobSession == nullptr) return 0;
    std::string err;
    return m_pJobSession->Realtime(static_cast<char>(nByte), err) ? 1 : 0;
}

int32_t LinkService::Resume() {
    std::lock_guard<std::mutex> lock(m_jobMutex);
    if (m_pJobSession == nullptr) return 0;
    std::string err;
    m_pJobSession->Realtime('~', err);
    m_bPaused = false;
    return 1;
}

void LinkService::StopNow() {
    m_bStop = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_worker.joinable()) m_worker.join();
    m_bStop = false;
}

bool LinkService::MakeProgram(const LinkParams* pParams, const void* pData, const MachineProfile& profile,
                              JobHeader& header, Program& program, std::string& strError, bool bHoldStreamed) const {
    if (pParams->nSource == 1) {
        if (pParams->nImageLength < sizeof(JobHeader)) {
            strError = "The job-file image is shorter than its header.";
            return false;
        }
        std::memcpy(&header, pData, sizeof header);
        header.pFirstPen = nullptr;
        const char* bytes = static_cast<const char*>(pData) + sizeof(JobHeader);
        if (!PrepareJobFileText(bytes, pParams->nImageLength - sizeof(JobHeader), program.strHead, strError)) return false;
        if (program.strHead.empty()) {
            strError = "The job file is empty.";
            return false;
        }
        // Where its moves go, read from its lines, for the check against the work area.
        program.bHasBox = ProgramPositions(program, program.dMinX, program.dMinY, program.dMaxX, program.dMaxY,
                                           program.bFromCurrent);
        return true;
    }
    if (pParams->nSource == 0) {
        std::memcpy(&header, pData, sizeof header);
        JobOptions options;
        options.nAnchor = static_cast<int>(pParams->nAnchor);
        options.bShortestPath = pParams->bShortestPath == 1;
        options.nStart = (pParams->nZero56 & KS_START_USER_ORIGIN) != 0 ? StartFrom::UserOrigin : StartFrom::Absolute;
        const bool kept = (pParams->nZero56 & KS_JOB_KEPT) != 0;
        const bool hold = bHoldStreamed && header.nDestination != 2 && !kept;
        const size_t block = m_nBlockBytes.load();
        try {
            const bool ok = WriteProgram(header, options, profile, program, strError, kMaxBodyBytes,
                                         hold ? std::numeric_limits<uint64_t>::max() : uint64_t{block});
            program.nBlockBytes = block;
            return ok;
        } catch (const std::bad_alloc&) {
            strError = "Not enough memory to make the job's program.";
            return false;
        }
    }
    strError = "Unknown job source " + std::to_string(pParams->nSource) + ".";
    return false;
}

int32_t LinkService::EstimateJob(const LinkParams* pParams, const void* pData, KS_JobEstimate* pOut, std::string& strError) {
    if (pParams == nullptr || pData == nullptr || pOut == nullptr) {
        strError = "No job was handed over.";
        return 0;
    }
    const MachineProfile profile = Profile(JobPort(pParams, pData));
    JobHeader header;
    Program program;
    if (!MakeProgram(pParams, pData, profile, header, program, strError, false)) return 0;
    ProgramEstimate e;
    try {
        e = EstimateProgram(program, profile.motion);  // a long body is written again as it is timed
    } catch (const std::bad_alloc&) {
        strError = "Not enough memory to make the job's program.";
        return 0;
    }
    pOut->nLines = e.nLines;
    pOut->dCutMm = e.dCutMm;
    pOut->dTravelMm = e.dTravelMm;
    pOut->dSeconds = e.dSeconds;
    pOut->dNeedBytesPerSecond = e.dPeakBytesPerSecond;
    pOut->dLineBytesPerSecond = SerialBytesPerSecond(profile.nBaud);
    pOut->dFittingSpeed = 0;
    if (pOut->dLineBytesPerSecond > 0 && e.dPeakBytesPerSecond > pOut->dLineBytesPerSecond && e.dPeakFeed > 0)
        pOut->dFittingSpeed = std::floor(e.dPeakFeed / 60.0 * pOut->dLineBytesPerSecond / e.dPeakBytesPerSecond * 10.0) / 10.0;
    return 1;
}

int32_t LinkService::JobPlacement(const LinkParams* pParams, const void* pData, KS_Placement* pOut,
                                  std::string& strError) {
    if (pParams == nullptr || pData == nullptr || pOut == nullptr || pParams->nSource != 0) {
        strError = "No job was handed over.";
        return 0;
    }
    JobHeader header;
    std::memcpy(&header, pData, sizeof header);
    const MachineProfile profile = Profile(static_cast<int>(header.nPort));
    JobOptions options;
    options.nAnchor = static_cast<int>(pParams->nAnchor);
    options.bShortestPath = pParams->bShortestPath == 1;
    options.nStart = (pParams->nZero56 & KS_START_USER_ORIGIN) != 0 ? StartFrom::UserOrigin : StartFrom::Absolute;
    Program program;
    try {
        // Nothing of the body is held: the box comes from measuring it.
        if (!WriteProgram(header, options, profile, program, strError, kMaxBodyBytes, 0)) return 0;
    } catch (const std::bad_alloc&) {
        strError = "Not enough memory to make the job's program.";
        return 0;
    }
    *pOut = KS_Placement{};
    pOut->bFromCurrent = program.bFromCurrent ? 1 : 0;
    const StartFrom start = header.nCurrentPosition == 1 ? StartFrom::Current : options.nStart;
    AnchorTarget(profile, options.nAnchor, start, pOut->dAnchorX, pOut->dAnchorY, strError);
    pOut->dMinX = program.dJobMinX;
    pOut->dMinY = program.dJobMinY;
    pOut->dMaxX = program.dJobMaxX;
    pOut->dMaxY = program.dJobMaxY;
    const MachineFrame& f = profile.frame;
    pOut->nOrigin = static_cast<int32_t>(f.nOrigin);
    if (f.Known()) {
        pOut->bHasWorkArea = 1;
        pOut->dAreaMinX = f.MinX();
        pOut->dAreaMinY = f.MinY();
        pOut->dAreaMaxX = f.MaxX();
        pOut->dAreaMaxY = f.MaxY();
    }
    return 1;
}

int32_t LinkService::AnchorPoint(int32_t nAnchor, double* pX, double* pY) {
    double x = 0, y = 0;
    std::string err;
    const bool ok = AnchorTarget(Profile(), nAnchor, StartFrom::Absolute, x, y, err);
    if (pX != nullptr) *pX = ok ? x : 0.0;
    if (pY != nullptr) *pY = ok ? y : 0.0;
    return ok ? 1 : 0;
}

int32_t LinkService::SetUserOrigin(int32_t nPort) {
    const std::string machine = Profile(nPort).strMachine;
    return StartCommand(nPort, Greeting::Work, [this, machine](GrblSession& s, std::string& strError,
                                                               std::string& strText) {
        Status st;
        if (!s.QueryStatus(st, strError) || !s.ReadWorkOffset(strError)) return false;
        const Status& last = s.LastStatus();
        const double x = last.mpos[0] - last.wco[0], y = last.mpos[1] - last.wco[1];
        const std::string xs = Number3(x), ys = Number3(y);
        if (!UpdateWorkArea(DataDir(), {{"UserOriginX", xs}, {"UserOriginY", ys}}, machine)) {
            strError = "The user origin could not be written into machine.ini.";
            return false;
        }
        strText = "The user origin is now X " + xs + ", Y " + ys + " mm (work coordinates); jobs started from the "
                  "user origin put their anchor point there.";
        return true;
    });
}

namespace {

// Where a job's messages go: its receiver id and message number (1125 unless it names one).
uint32_t JobReceiver(const LinkParams* pParams) { return pParams != nullptr ? pParams->nReceiver : 0; }
uint32_t JobMessage(const LinkParams* pParams) {
    return (pParams != nullptr && pParams->nMessage != 0) ? pParams->nMessage : uint32_t{KS_MSG_PROGRESS};
}

}  // namespace

int32_t LinkService::RefuseJob(const LinkParams* pParams, const std::string& strWhy) {
    Post(JobReceiver(pParams), JobMessage(pParams), KS_CODE_FAILED, 0, strWhy);
    return 0;
}

int32_t LinkService::DataProcess(const LinkParams* pParams, const void* pData, int64_t nFromLine) {
    const uint32_t receiver = JobReceiver(pParams);
    const uint32_t message = JobMessage(pParams);
    auto refuse = [&](const std::string& why) { return RefuseJob(pParams, why); };
    if (pParams == nullptr || pData == nullptr) return refuse("No job was handed over.");
    if (m_bBusy.load()) return refuse("The machine link is busy with another transfer.");

    const MachineProfile profile = Profile(JobPort(pParams, pData));
    JobHeader header;
    std::memset(&header, 0, sizeof header);
    Program program;
    std::string strError;
    if (!MakeProgram(pParams, pData, profile, header, program, strError, true))
        return refuse(strError + (header.nDestination == 2 ? "" : " Nothing was sent."));
    // Nothing goes out, to the machine or into a file, that the controller would stop at.
    const bool fromFile = pParams->nSource == 1;
    if (!CheckBeforeSending(program, profile, fromFile ? "the job file" : "the program", strError))
        return refuse(strError + (header.nDestination == 2 ? " Nothing was written." : " Nothing was sent."));

    if (header.nDestination == 2) {
        const std::string path = FixedString(header.szFilePath, sizeof header.szFilePath);
        if (path.empty()) return refuse("The job file has no name.");
        const uint64_t total = program.LineCount();
        Post(receiver, message, KS_CODE_TOTAL, static_cast<int64_t>(total), "");
        if (!WriteJobFile(program, path, strError)) return refuse(strError);
        Post(receiver, message, KS_CODE_DONE, static_cast<int64_t>(total), "");
        Post(receiver, message, KS_CODE_FINISHED, static_cast<int64_t>(total), "");
        return 1;
    }
    const int port = static_cast<int>(header.nPort);
    JobMemory memory;
    memory.nLines = program.LineCount();
    memory.power.bFromProfile = !fromFile;
    memory.power.nMaxPower = profile.nMaxPower;
    memory.power.strMachine = profile.strMachine;
    if (fromFile) memory.power.dHighestS = HighestPower(program.strHead);
    if (nFromLine >= 0) {
        memory.strHash = ProgramHash(program);  // else worked out only when the job stops
        uint64_t line = static_cast<uint64_t>(nFromLine);
        if (nFromLine == 0) {
            ResumePoint point;
            if (!LoadResumePoint(DataDir(), point))
                return refuse("No stopped job is remembered to resume. Nothing was sent.");
            if (point.strHash != memory.strHash)
                return refuse("The job changed since it stopped at line " + std::to_string(point.nLine) +
                              " (its program is not the one that ran); start it from the first line, or from a "
                              "line of your choice. Nothing was sent.");
            if (!point.bExact)
                return refuse("The controller reported no planner count (Bf: in its status reports; $10=3 turns it "
                              "on), so the line the job stopped at is not known exactly: it had answered " +
                              std::to_string(point.nAnswered) + " lines and executed at least " +
                              std::to_string(point.nLine > 0 ? point.nLine - 1 : 0) +
                              "; resume from a line of your choice. Nothing was sent.");
            line = point.nLine;
        }
        Program resumed;
        uint64_t preamble = 0;
        if (!ResumedProgram(program, line, resumed, preamble, strError)) return refuse(strError + " Nothing was sent.");
        program = std::move(resumed);
        memory.nFirstLine = line;
        memory.nPreamble = preamble;
    }
    auto shared = std::make_shared<Program>(std::move(program));
    if (!Start(port, [this, shared, port, receiver, message, memory] {
            RunJob(std::move(*shared), port, receiver, message, memory);
        }))
        return refuse("The machine link is busy with another transfer.");
    return 1;
}

std::string LinkService::MissingAxes(const GrblSession& session, const MachineProfile& profile, const std::string& strUsed,
                                     const char* pszWhat) {
    const ControllerInfo& info = session.Info();
    if (info.nAxes <= 0) return "";
    std::string missing;
    for (char c : strUsed)
        if (info.strAxes.find(c) == std::string::npos) missing += c;
    if (missing.empty()) return "";
    std::string out = "The controller on " + session.Name() + " has the axes " + info.strAxes + "; " + pszWhat + " " +
                      missing + ", which it lacks";
    if (missing.find(profile.arrAxis[6]) != std::string::npos)
        out += std::string(" (the material feed goes to AxisFeed=") + profile.arrAxis[6] + " in machine.ini)";
    return out + ".";
}

std::unique_ptr<GrblSession> LinkService::OpenSession(const MachineProfile& profile, int nPort, Greeting purpose,
                                                      const std::atomic<bool>* pAbort, std::string& strError) {
    if (nPort >= 1 && nPort <= 8) {  // what an earlier greeting said no longer counts
        std::lock_guard<std::mutex> lock(m_liveMutex);
        m_live[nPort].dFullPower = -1;
    }
    std::unique_ptr<Transport> transport = OpenPort(profile, nPort, strError, pAbort);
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
        for (int i = 0; i < 3; ++i) st.nOverride[i] = r.nOverride[i];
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
        KS_ControllerInfo who{};
        who.nKind = static_cast<int32_t>(g.Kind());
        who.bRecognised = g.Identity().kind != ControllerKind::Unknown ? 1 : 0;
        who.nRxBuffer = static_cast<int32_t>(g.RxBuffer());
        who.nPlannerBlocks = g.Identity().nPlannerBlocks;
        std::snprintf(who.szKind, sizeof who.szKind, "%s", KindName(g.Kind()));
        std::snprintf(who.szVersion, sizeof who.szVersion, "%s", g.Identity().strVersion.c_str());
        std::snprintf(who.szOptions, sizeof who.szOptions, "%s", g.Identity().strOptions.c_str());
        m_nRunExecuted.store(g.StreamExecuted());
        m_nRunAnswered.store(g.StreamAnswered());
        m_bRunPlanner.store(g.PlannerKnown());
        if (nPort < 1 || nPort > 8) return;
        std::lock_guard<std::mutex> lock(m_liveMutex);
        // An alarm raised during an earlier command on the port stays known while it holds.
        if (st.nLastAlarm == 0 && st.nState == KS_STATE_ALARM) st.nLastAlarm = m_live[nPort].status.nLastAlarm;
        st.bJobRunning = (m_bBusy.load() && m_nWorkPort.load() == nPort) ? 1 : 0;
        m_live[nPort].status = st;
        m_live[nPort].controller = who;
        if (info.Has(30)) m_live[nPort].dFullPower = info.Get(30, -1);
        m_live[nPort].nResult = 1;
        m_live[nPort].tReport = std::chrono::steady_clock::now();
    });
    if (!session->Connect(strError, purpose)) return nullptr;
    if (nPort >= 1 && nPort <= 8) {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        m_live[nPort].dFullPower = session->Info().Get(30, -1);
    }
    KeepTravel(*session, profile);
    return session;
}

std::string LinkService::OutsideWorkAreaNow(GrblSession& session, const MachineProfile& profile, const char* pszWhat,
                                            double dMinX, double dMinY, double dMaxX, double dMaxY, bool bFromCurrent,
                                            bool bMachine) {
    if (!profile.frame.Set()) return "";
    MachineFrame area;
    std::string err;
    if (!CheckedWorkArea(profile, session.Info(), area, err)) return err;
    if (!session.ReadWorkOffset(err)) return err;
    const Status& st = session.LastStatus();
    const double ox = bMachine ? 0.0 : bFromCurrent ? st.mpos[0] : st.wco[0];
    const double oy = bMachine ? 0.0 : bFromCurrent ? st.mpos[1] : st.wco[1];
    const MachineBox box{dMinX + ox, dMinY + oy, dMaxX + ox, dMaxY + oy};
    std::string out = OutsideWorkArea(box, area, pszWhat, session.Info().Get(20, 0) != 0);
    const bool newTravel = std::fabs(area.dWidth - profile.frame.dWidth) >= 0.0005 ||
                           std::fabs(area.dHeight - profile.frame.dHeight) >= 0.0005;
    if (!out.empty() && newTravel)
        out += " The work area was " + Number3(profile.frame.dWidth) + " x " + Number3(profile.frame.dHeight) +
               " mm in machine.ini; the controller's travel ($130, $131) is now kept there: place the job again.";
    return out;
}

std::string LinkService::JobOutsideWorkArea(GrblSession& session, const MachineProfile& profile,
                                            const Program& program) {
    if (!program.bHasBox) return "";
    return OutsideWorkAreaNow(session, profile, "The job", program.dMinX, program.dMinY, program.dMaxX, program.dMaxY,
                              program.bFromCurrent, false);
}

void LinkService::KeepTravel(const GrblSession& session, const MachineProfile& profile) {
    const ControllerInfo& info = session.Info();
    const double w = info.Get(130, 0), h = info.Get(131, 0);
    if (!profile.frame.Set() || !(w > 0) || !(h > 0)) return;
    if (std::fabs(w - profile.frame.dWidth) < 0.0005 && std::fabs(h - profile.frame.dHeight) < 0.0005) return;
    std::string ws, hs;
    AppendNumber(ws, w);
    AppendNumber(hs, h);
    UpdateWorkArea(DataDir(), {{"Width", ws}, {"Height", hs}}, profile.strMachine);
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

void LinkService::RunJob(Program program, int nPort, uint32_t receiver, uint32_t message, const JobMemory& memory) {
    const MachineProfile profile = Profile(nPort);
    const uint64_t total = program.LineCount();
    Post(receiver, message, KS_CODE_TOTAL, static_cast<int64_t>(total), "");
    std::string strError;
    std::unique_ptr<GrblSession> session = OpenSession(profile, nPort, Greeting::Work, &m_bStop, strError);
    if (!session) {
        if (m_bStop.load()) Finish(receiver, message, KS_CODE_STOPPED, 0, "Stopped by the operator. Nothing was sent.");
        else Finish(receiver, message, KS_CODE_FAILED, 0, strError + " Nothing was sent.");
        return;
    }
    const std::string body = program.BodyHeld() ? AxesUsed(program.strBody) : program.strBodyAxes;
    const std::string missing =
        MissingAxes(*session, profile, AxesUsed(program.strHead) + body + AxesUsed(program.strTail), "the job moves");
    if (!missing.empty()) {
        Finish(receiver, message, KS_CODE_FAILED, 0, missing + " Nothing was sent.");
        return;
    }
    if (const std::string power = PowerRangeProblem(memory.power, session->Info().Get(30, -1), session->Name());
        !power.empty()) {
        Finish(receiver, message, KS_CODE_FAILED, 0, power + " Nothing was sent.");
        return;
    }
    if (const std::string outside = JobOutsideWorkArea(*session, profile, program); !outside.empty()) {
        Finish(receiver, message, KS_CODE_FAILED, 0, outside + " Nothing was sent.");
        return;
    }
    std::string msg;
    uint64_t last = 0;
    m_bPaused = false;
    session->SetPause(&m_bPaused);
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_nRunExecuted.store(0);
        m_nRunAnswered.store(0);
        m_bRunPlanner.store(false);
        m_runMemory = memory;
        m_pJobSession = session.get();
    }
    struct Clear {
        LinkService& self;
        ~Clear() {
            std::lock_guard<std::mutex> lock(self.m_jobMutex);
            self.m_pJobSession = nullptr;
            self.m_bPaused = false;
        }
    } clear{*this};
    const StreamEnd end = session->Stream(
        program, m_bStop,
        [&](uint64_t done, uint64_t) {
            last = done;
            Post(receiver, message, KS_CODE_DONE, static_cast<int64_t>(done), "");
        },
        msg);
    // Where the job may go on: the first line of the job's own program the controller
    // had not executed (a resumed job counts from its first line, after its preamble).
    if (end == StreamEnd::Finished) {
        ForgetResumePoint(DataDir());
    } else {
        const uint64_t executed = session->StreamExecuted(), answered = session->StreamAnswered();
        auto toJob = [&](uint64_t n) { return n > memory.nPreamble ? memory.nFirstLine + (n - memory.nPreamble) : memory.nFirstLine; };
        ResumePoint point;
        // The program and its job are as they were until the last message.
        point.strHash = memory.strHash.empty() ? ProgramHash(program) : memory.strHash;
        point.nLines = memory.nLines;
        point.nPort = nPort;
        point.bExact = session->PlannerKnown();
        point.nAnswered = toJob(answered) - 1;
        // Without a planner count only the planner's size bounds it: at least the
        // answered lines less a full planner were executed.
        const uint64_t lower = answered > 15 ? answered - 15 : 0;
        point.nLine = std::min(toJob(point.bExact ? executed : lower), memory.nLines);
        SaveResumePoint(DataDir(), point);
        if (point.bExact && !msg.empty())
            msg += " It can go on from line " + std::to_string(point.nLine) + " (send it again with --resume).";
    }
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

void LinkService::RunCommand(int nPort, Greeting purpose, const CommandBody& body) {
    Post(0, KS_MSG_MACHINE, KS_CODE_DONE, 0, "");
    const MachineProfile profile = Profile(nPort);
    std::string strError, text;
    std::unique_ptr<GrblSession> session = OpenSession(profile, nPort, purpose, &m_bStop, strError);
    if (!session || !body(*session, strError, text)) {
        if (m_bStop.load()) {
            const std::string note = session ? session->Halt() : std::string();
            Finish(0, KS_MSG_MACHINE, KS_CODE_STOPPED, 0, "Stopped by the operator." + (note.empty() ? "" : " " + note));
        } else {
            Finish(0, KS_MSG_MACHINE, KS_CODE_FAILED, 0, strError);
        }
        return;
    }
    Finish(0, KS_MSG_MACHINE, KS_CODE_FINISHED, 0, text);
}

int32_t LinkService::StartCommand(int nPort, Greeting purpose, CommandBody body) {
    const bool ok = Start(nPort, [this, nPort, purpose, body = std::move(body)] { RunCommand(nPort, purpose, body); });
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
        const MachineProfile profile = Profile(nPort);
        std::string strError;
        std::unique_ptr<GrblSession> session = OpenSession(profile, nPort, Greeting::Watch, &m_bMonitorQuit, strError);
        if (!session) {
            if (wanted()) SetLive(nPort, -1, strError);
            pause(kMonitorRetryMs);
            continue;
        }
        while (wanted()) {
            Status st;
            if (!session->QueryStatus(st, strError, profile.nAnswerTimeoutMs)) {
                if (wanted()) SetLive(nPort, -1, "The controller on COM" + std::to_string(nPort) + " stopped answering.");
                break;
            }
            pause(kMonitorPollMs);
        }
    }
    SetLive(nPort, 0, "");
}

}  // namespace dravikon
