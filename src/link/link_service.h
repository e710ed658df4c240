// The library's one instance behind the C entry points: it owns the transfer
// thread (one job or machine command at a time), the registered receiver, the
// position table and the data folder holding machine.ini. Its members are defined in
// link_service.cpp (messages, the transfer thread, jobs, sessions, the status
// connection), machine_commands.cpp (the single machine commands) and
// link_motion.cpp (jogging, framing).
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "layout/dravikon.h"
#include "link/grbl_session.h"
#include "link/machine_profile.h"
#include "link/program.h"

namespace dravikon {

class LinkService {
public:
    static LinkService& Instance();
    ~LinkService();

    // nFromLine: -1 the whole job; 0 from the remembered line; n from line n.
    int32_t DataProcess(const LinkParams* pParams, const void* pData, int64_t nFromLine = -1);
    // Refuses a job: message code 5 with strWhy to the job's receiver; returns 0.
    int32_t RefuseJob(const LinkParams* pParams, const std::string& strWhy);
    // The figures of the program DataProcess would make; 0 with the reason in strError.
    int32_t EstimateJob(const LinkParams* pParams, const void* pData, KS_JobEstimate* pOut, std::string& strError);
    // The box of the program's moves and the work area; 0 with the reason in strError.
    int32_t JobPlacement(const LinkParams* pParams, const void* pData, KS_Placement* pOut, std::string& strError);
    // The head's work position becomes the operator's origin in machine.ini.
    int32_t SetUserOrigin(int32_t nPort);
    // The work coordinates of anchor point nAnchor of a job placed in the work area.
    int32_t AnchorPoint(int32_t nAnchor, double* pX, double* pY);
    void StopNow();
    // The operator's pause and resume of a running job: '!' or '~' at once; while
    // paused no program line is sent. 1 when a job runs, else 0.
    int32_t Pause();
    int32_t Resume();
    // The remembered resume point (resume.ini): 1 with its line and the program's lines.
    int32_t GetResumePoint(int64_t* pLine, int64_t* pLines);
    // The running job's executed lines of its own program (KS_GetRunLine).
    int32_t GetRunLine(int64_t* pExecuted, int64_t* pLines, int32_t* pExact);
    // The program of a job through pfnText (KS_JobProgram).
    int32_t JobProgram(const LinkParams* pParams, const void* pData, KS_TextFn pfnText, void* pUser,
                       std::string& strError);
    // An override real-time byte to the running job's controller; 0 for another byte.
    int32_t Override(uint8_t nByte);
    int32_t Paused() const { return m_bPaused.load() ? 1 : 0; }
    int32_t Busy() const { return m_bBusy.load() ? 1 : 0; }
    int32_t SetPos(int32_t nCommand, int32_t nValue, int32_t nPort);
    int32_t SoloAxisMove(int32_t nAxis, double dDistance, int32_t bLight, int32_t nIntensity, double dSpeed,
                         int32_t nPort);
    int32_t LookMachinePos(int32_t nPort);
    int32_t GetMachinePosData(KS_PosRecord* pTable, int32_t* pCount);
    void SetReceiver(KS_MessageFn pfn, void* pUser, const char* pszDataDir);
    int32_t GetMachineStatus(int32_t nPort, KS_MachineStatus* pStatus);
    int32_t Unlock(int32_t nPort);
    int32_t Home(int32_t nPort);
    int32_t CycleStart(int32_t nPort);
    int32_t JogStart(int32_t nAxis, int32_t nDirection, double dSpeed, int32_t nPort);
    void JogStop();
    int32_t Frame(double dMinX, double dMinY, double dMaxX, double dMaxY, int32_t nIntensity, double dSpeed,
                  int32_t nPort);

    // The ports of the profile and the serial devices present (KS_ListPorts), and the
    // writing of a device into a COM entry (KS_SetPortDevice).
    int32_t ListPorts(KS_PortInfo* pTable, int32_t nMax);
    int32_t SetPortDevice(int32_t nPort, const char* pszDevice, std::string& strError);
    // The controller last greeted on a port (KS_GetControllerInfo).
    int32_t GetControllerInfo(int32_t nPort, KS_ControllerInfo* pInfo);
    // The named machines with a port (KS_ListMachines).
    int32_t ListMachines(KS_MachineInfo* pTable, int32_t nMax);
    // The controller's full power ($30) last greeted on nPort against the MaxPower of
    // its machine (KS_GetPowerRange), and writing that MaxPower (KS_SetMaxPower).
    int32_t GetPowerRange(int32_t nPort, int32_t* pFullPower, int32_t* pMaxPower);
    int32_t SetMaxPower(int32_t nPort, int32_t nMaxPower, std::string& strError);

    // The data folder in use (with a trailing '/').
    std::string DataDir();
    // The block a body written on demand goes in, and the longest body held when it
    // need not be (kProgramBlockBytes; tests use small blocks).
    void SetBlockBytes(size_t nBytes) { m_nBlockBytes = nBytes > 0 ? nBytes : kProgramBlockBytes; }

private:
    LinkService() = default;
    // The program of a job (source 0) or a job-file image (source 1). A job's body
    // longer than a block is written on demand from the caller's job, in blocks,
    // unless bHoldStreamed and the job is streamed (destination other than 2) without
    // KS_JOB_KEPT: that stream runs after the call returns, when the caller's job may
    // be gone, so its program is held whole.
    bool MakeProgram(const LinkParams* pParams, const void* pData, const MachineProfile& profile, JobHeader& header,
                     Program& program, std::string& strError, bool bHoldStreamed) const;
    void Post(uint32_t nReceiver, uint32_t nMessage, int32_t nCode, int64_t nValue, const std::string& text);
    // The last message of the running work; sent once the link is idle again.
    void Finish(uint32_t nReceiver, uint32_t nMessage, int32_t nCode, int64_t nValue, const std::string& text);
    // Starts work on port nPort on the transfer thread; false when busy.
    bool Start(int nPort, std::function<void()> work);
    // What a streamed job remembers when it stops: its program's hash, its lines, and
    // where the program streamed starts in it (a resumed job: its first line, after
    // the preamble's lines).
    struct JobMemory {
        std::string strHash;
        uint64_t nLines = 0;
        uint64_t nFirstLine = 1;
        uint64_t nPreamble = 0;
        PowerUse power;  // the S words of the program, checked against the controller's $30
    };
    void RunJob(Program program, int nPort, uint32_t nReceiver, uint32_t nMessage, const JobMemory& memory);
    // A machine command's work on an open session: false with the reason in strError;
    // strText is the text of its last message on success.
    using CommandBody = std::function<bool(GrblSession& session, std::string& strError, std::string& strText)>;
    // Opens the port, greets the controller and runs body; the last 1126 message
    // carries body's text (strText) on success, the reason on failure.
    void RunCommand(int nPort, Greeting purpose, const CommandBody& body);
    // Runs a machine command on the transfer thread (RunCommand): 1, or 0 with a
    // failure message when the link is busy.
    int32_t StartCommand(int nPort, Greeting purpose, CommandBody body);
    // The profile of the machine on port nPort (0: the default machine).
    MachineProfile Profile(int nPort = 0);
    // The port a job's header names (0 when it names none of 1..8).
    static int JobPort(const LinkParams* pParams, const void* pData);
    // The sentence refusing work that moves the axes used (letters) which the
    // controller lacks, or "". pszWhat says what moves them ("the job moves").
    // The sentence refusing a move with the laser on (pszWhat: "frame with the laser
    // on") on a controller that does not report laser mode ($32=1), or "": without it
    // the laser burns while the head stands and turns corners.
    static std::string LaserModeProblem(const GrblSession& session, const char* pszWhat);
    // The sentence refusing laser work written with the profile's MaxPower on a
    // controller whose full power ($30) differs, or "".
    static std::string PowerProblem(const GrblSession& session, const MachineProfile& profile);
    static std::string MissingAxes(const GrblSession& session, const MachineProfile& profile, const std::string& strUsed,
                                   const char* pszWhat);
    // The sentence refusing a job whose moves would leave the machine's work area (or
    // whose place on the machine is not known), or "" (also for profiles without an
    // origin corner, and job files).
    std::string JobOutsideWorkArea(GrblSession& session, const MachineProfile& profile, const Program& program);
    // The same for a box of moves: work coordinates (from the current point when
    // bFromCurrent), or machine coordinates when bMachine. pszWhat names the work.
    std::string OutsideWorkAreaNow(GrblSession& session, const MachineProfile& profile, const char* pszWhat,
                                   double dMinX, double dMinY, double dMaxX, double dMaxY, bool bFromCurrent,
                                   bool bMachine);
    // Keeps the controller's travel ($130, $131) as the work area of a profile that
    // has an origin corner.
    void KeepTravel(const GrblSession& session, const MachineProfile& profile);
    // Opens and greets port nPort for this service's work: the session reports its
    // status into the port's live status. Null with one sentence in strError.
    std::unique_ptr<GrblSession> OpenSession(const MachineProfile& profile, int nPort, Greeting purpose,
                                                   const std::atomic<bool>* pAbort, std::string& strError);
    // The kept status connection (KS_GetMachineStatus while nothing else runs).
    void StartMonitor(int nPort);
    void StopMonitor();
    void RunMonitor(int nPort);
    void SetLive(int nPort, int32_t nResult, const std::string& strMessage);
    // A held jog's steps: the line of one step, its length, and the most motion queued.
    struct JogPlan {
        std::string strLine;     // "$J=G91 G21 X0.833 F500"
        double dFeed = 0;        // mm/min the controller runs
        double dStepMm = 0;
        double dQueueMm = 0;     // steps sent and not yet travelled stay within this
        int nAxisIndex = 0;      // the axis in the status report's position
        int nDirection = 1;
    };
    // Keeps a held jog's controller fed with steps until it is released, then cancels
    // it (link_motion.cpp).
    bool JogLoop(class GrblSession& s, const JogPlan& plan, std::string& strError, std::string& strText);

    // The held jog: started by JogStart, confirmed by calling it again, ended by JogStop.
    struct JogState {
        bool bActive = false;
        int nAxis = 0, nDirection = 0, nPort = 0;
        bool bRelease = false;           // JogStop was called
        bool bCancelSent = false;        // 0x85 went out
        int64_t nDeadlineMs = 0;         // steady milliseconds: unconfirmed after this, the jog stops
        class GrblSession* pSession = nullptr;  // the jog's session while its loop runs
    };
    std::mutex m_jogMutex;
    JogState m_jog;

    struct LiveStatus {
        int32_t nResult = 0;          // 1 live, 0 connecting, -1 failed
        KS_MachineStatus status{};
        KS_ControllerInfo controller{};   // nKind 0: none greeted yet
        double dFullPower = -1;           // $30 of the last greeting, -1 none reported
        std::chrono::steady_clock::time_point tReport{};
    };
    std::mutex m_liveMutex;
    LiveStatus m_live[9];         // by port 1..8
    std::mutex m_monitorMutex;    // the monitor's start and stop
    std::thread m_monitor;
    int m_nMonitorPort = 0;
    std::atomic<bool> m_bMonitorQuit{false};
    std::atomic<int64_t> m_nLastAsked{0};   // steady milliseconds of the last status call
    std::atomic<int> m_nWorkPort{0};        // port of the running work, 0 none

    std::mutex m_mutex;           // worker start and join
    std::mutex m_receiverMutex;   // receiver and data folder
    std::mutex m_tableMutex;
    std::thread m_worker;
    std::atomic<bool> m_bBusy{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bPaused{false};   // the operator paused the running job
    std::mutex m_jobMutex;                // the running job's session
    GrblSession* m_pJobSession = nullptr;
    JobMemory m_runMemory;                // the running job's lines (under m_jobMutex)
    // The running session's counts as its last status report left them (the session's
    // observer, on the transfer thread).
    std::atomic<uint64_t> m_nRunExecuted{0}, m_nRunAnswered{0};
    std::atomic<bool> m_bRunPlanner{false};
    KS_MessageFn m_pfnReceiver = nullptr;
    std::atomic<int> m_nPosting{0};   // receiver calls under way
    void* m_pUser = nullptr;
    std::string m_strDataDir;
    KS_PosRecord m_table[KS_POS_TABLE_SIZE] = {};
    bool m_bFresh = false;
    std::atomic<int> m_nHomePoint{1};   // 1: G28, 2: G30
    std::atomic<size_t> m_nBlockBytes{kProgramBlockBytes};
    struct FinalMessage {
        bool bSet = false;
        uint32_t nReceiver = 0, nMessage = 0;
        int32_t nCode = 0;
        int64_t nValue = 0;
        std::string strText;
    };
    FinalMessage m_final;   // sent once the link is idle again
};

}  // namespace dravikon
