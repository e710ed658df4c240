/* Corvexa machine link: the plain C interface of libdravikon.so.
 *
 * The program hands jobs and machine commands to the library through these entry
 * points; the library streams them to a GRBL controller over a serial line, or
 * writes a job file, and reports progress through a registered receiver.
 * Integers are 32-bit, doubles 64-bit IEEE, all little-endian. */
#ifndef CORVEXA_LAYOUT_DRAVIKON_H
#define CORVEXA_LAYOUT_DRAVIKON_H

#include <stdint.h>

#include "layout/job_blocks.h"

#ifdef __cplusplus
#include <cstddef>
extern "C" {
#else
#include <stddef.h>
#endif

/* One record of the position table KS_GetMachinePosData fills (ten of them). 56 bytes. */
typedef struct KS_PosRecord {
    uint8_t nKind;                /* 0 home point, 1 anchor point, 2 machine position, 3 work position, 255 unused */
    uint8_t nPad1[3];
    uint32_t nNumber;             /* 0 the current one, 1..4 a numbered point */
    double dAxis[6];              /* X, Y, Z, U, V, W in millimetres */
} KS_PosRecord;

enum { KS_POS_TABLE_SIZE = 10 };

/* Message numbers and their first parameter (nCode). */
enum {
    KS_MSG_PROGRESS = 1125,       /* job transfer */
    KS_MSG_MACHINE = 1126,        /* machine commands */
    KS_CODE_FINISHED = 0,         /* done; nValue = work done */
    KS_CODE_IGNORED = 1,
    KS_CODE_DONE = 2,             /* 1125: nValue = work done so far; 1126: running */
    KS_CODE_TOTAL = 3,            /* nValue = total amount of work */
    KS_CODE_STOPPED = 4,          /* stopped by KS_StopNow; nValue = work done; text says how far */
    KS_CODE_FAILED = 5            /* failed; nValue = work done; text gives the reason */
};

/* What the controller is doing (KS_MachineStatus.nState). */
typedef enum KS_MachineState {
    KS_STATE_UNKNOWN = 0,         /* not connected, or a state the link does not know */
    KS_STATE_IDLE = 1,
    KS_STATE_RUN = 2,
    KS_STATE_HOLD = 3,            /* feed hold; sub-state 0 complete, 1 decelerating */
    KS_STATE_JOG = 4,
    KS_STATE_ALARM = 5,           /* locked: unlock ($X) or home ($H) */
    KS_STATE_DOOR = 6,            /* safety door; sub-state 0..3 */
    KS_STATE_CHECK = 7,           /* G-code check mode ($C): nothing moves */
    KS_STATE_HOME = 8,            /* homing cycle */
    KS_STATE_SLEEP = 9
} KS_MachineState;

/* The controller's latest status report and the settings the link relies on,
 * filled by KS_GetMachineStatus. Plain C, fixed size. */
typedef struct KS_MachineStatus {
    int32_t bConnected;           /* 1 when the report below is live */
    int32_t nState;               /* KS_STATE_* */
    int32_t nSubState;            /* Hold:n, Door:n; -1 when the report has none */
    char szState[16];             /* the state as the controller wrote it ("Idle", "Hold"), "" when unknown */
    int32_t nAxes;                /* axes the controller reports, 0 when unknown */
    char szAxes[8];               /* their letters, "XYZ" on a stock controller */
    double dMachinePos[6];        /* machine position per reported axis, millimetres */
    double dWorkPos[6];           /* work position (machine position less the work offset), millimetres */
    double dFeed;                 /* current feed, millimetres per minute */
    double dPower;                /* current laser power, S units (full power = dMaxPower) */
    int32_t bJobRunning;          /* 1 while a job or machine command of this library runs on the port */
    int32_t nAgeMs;               /* age of the report, milliseconds */
    int32_t nLastAlarm;           /* last ALARM:n the controller sent on this port, 0 none */
    int32_t bHomingEnabled;       /* $22: 1 on, 0 off, -1 unknown */
    int32_t bLaserMode;           /* $32: 1 on, 0 off, -1 unknown */
    double dMaxPower;             /* $30, S of full power; 0 unknown */
    double dMaxTravel[3];         /* $130..$132, millimetres; 0 unknown */
    double dMaxRate[3];           /* $110..$112, millimetres per minute; 0 unknown */
    double dAcceleration[3];      /* $120..$122, millimetres per second squared; 0 unknown */
    int32_t nOverride[3];         /* Ov: feed, rapid and spindle (laser power) override, percent; 0 unknown */
    char szMessage[244];          /* UTF-8: why nothing is connected, or the controller's last message; "" none */
} KS_MachineStatus;

/* The receiver of messages 1125 and 1126. Called on the library's transfer thread:
 * the receiver hands the message on to its own thread. nReceiver is the receiver id
 * of the job's LinkParams (0 for machine commands); pszText is a UTF-8 sentence for
 * codes 4 and 5, else null. */
typedef void (*KS_MessageFn)(void* pUser, uint32_t nReceiver, uint32_t nMessage,
                             int32_t nCode, int64_t nValue, const char* pszText);

#if defined(__GNUC__)
#define KS_API __attribute__((visibility("default")))
#else
#define KS_API
#endif

/* Sends a job (source 0: pData is the JobHeader) or a job-file image (source 1:
 * pData is a 320-byte header copy followed by the file's bytes) to the machine, or
 * writes the job into the job file its header names (destination 2). The program is
 * made before the call returns; the transfer then runs on the library's thread.
 * Returns 1 when accepted, 0 when refused (the reason also comes as code 5).
 * A job sent to the machine with KS_JOB_KEPT in LinkParams.nZero56 (else 0) is not
 * held whole: its caller promises to keep the job's pens, paths and segments alive
 * and untouched until the job's last message (code 0, 4 or 5), and a long program is
 * written again while it streams, in blocks of 2 MiB. */
enum { KS_JOB_KEPT = 1 };
/* With KS_START_USER_ORIGIN in LinkParams.nZero56 the job's anchor point goes to the
 * operator's origin of machine.ini ([WorkArea] UserOriginX/Y) instead of its place in
 * the work area; the header's current-position word 1 puts it where the head is. */
enum { KS_START_USER_ORIGIN = 2 };
KS_API int32_t KS_DataProcess(const LinkParams* pParams, const void* pData);
/* Sends a job (source 0, or a job-file image, source 1) to the machine from line
 * nFromLine of its program (the lines corvexa-cli gcode prints, counted from 1): the
 * modal state at that line is restored first (units, G90/G91, the work system, M3/M4
 * and S, F, the motion mode), the head moved there with the laser off, then the lines
 * from nFromLine on. nFromLine 0: the line the last stopped job was remembered at
 * (resume.ini in the data folder), refused when that was another job. A stopped or
 * failed job remembers the first line the controller had not executed, by the planner
 * count of its status reports. Returns and reports as KS_DataProcess. */
KS_API int32_t KS_ResumeJob(const LinkParams* pParams, const void* pData, int64_t nFromLine);
/* The line the last stopped job was remembered at (KS_ResumeJob with line 0 goes on
 * there) and its program's lines: 1, or 0 (both 0) when none is remembered or the line
 * is not known exactly. */
KS_API int32_t KS_GetResumePoint(int64_t* pLine, int64_t* pLines);
/* The running job's progress by what its controller executed: the lines of the job's
 * own program (as corvexa-cli gcode writes it; a resumed job counts from the line it
 * went on from) completely executed, and the program's lines. *pExact is 1 when counted
 * from the controller's planner count (Bf: in its status reports), 0 when only bounded
 * by it (the lines answered less a full planner). 1 while a job streams, else 0 (all 0). */
KS_API int32_t KS_GetRunLine(int64_t* pExecuted, int64_t* pLines, int32_t* pExact);
/* Receives a program's text in blocks that each end with a line's '\n'; 0 stops. */
typedef int32_t (*KS_TextFn)(void* pUser, const char* pText, int64_t nSize);
/* Makes the program KS_DataProcess would make for the same arguments and hands its
 * text to pfnText in order, without sending anything: 1, or 0 with the reason in
 * pszError (as KS_EstimateJob; a stop by pfnText is no failure). */
KS_API int32_t KS_JobProgram(const LinkParams* pParams, const void* pData, KS_TextFn pfnText, void* pUser,
                             char* pszError, int32_t nErrorSize);
/* Stops a transfer or machine command: feed hold, then a soft reset. */
KS_API void KS_StopNow(void);
/* Pauses the running job: the feed-hold real-time byte ('!') goes out before this
 * returns, and no further program line is sent until KS_Resume; a hold the operator
 * asked for does not time out. 1 when a job runs, else 0 (nothing sent). */
KS_API int32_t KS_Pause(void);
/* Resumes a paused job: cycle start ('~') goes out at once, then the lines flow
 * again. 1 when a job runs, else 0. */
KS_API int32_t KS_Resume(void);
/* Sends one of GRBL 1.1's override real-time bytes to the controller of the running
 * job at once: 0x90 feed 100 %, 0x91 +10 %, 0x92 -10 %, 0x93 +1 %, 0x94 -1 %; 0x99
 * laser power (spindle) 100 %, 0x9A +10 %, 0x9B -10 %, 0x9C +1 %, 0x9D -1 %. The
 * controller keeps them within 10..200 %; its status reports show them (Ov:, in
 * KS_MachineStatus.nOverride). 1 when sent, 0 (nothing sent) for another byte or when
 * no job runs. */
KS_API int32_t KS_Override(uint8_t nByte);
/* 1 while the running job is paused by KS_Pause, else 0. */
KS_API int32_t KS_IsPaused(void);
/* 0 idle, 1 a transfer or command is running. */
KS_API int32_t KS_GetDataStatus(void);
/* Anchor and home-point commands 0..13 (see docs/machine-link.md). */
KS_API int32_t KS_SetPos(int32_t nCommand, int32_t nValue, int32_t nPort, int32_t nReserved);
/* Moves one axis (1..7: X Y Z U V W feed) by dDistance mm at dSpeed mm/s, the laser on
 * at nIntensity (percent x 100) when bLight is 1 (only on a controller in laser mode,
 * $32=1; otherwise refused with code 5 before anything is sent). */
KS_API int32_t KS_SoloAxisMove(int32_t nAxis, double dDistance, int32_t bLight, int32_t nIntensity,
                               double dSpeed, int32_t nPort, int32_t nReserved);
/* Starts reading the machine's points; non-zero when the request was accepted. */
KS_API int32_t KS_LookMachinePos(int32_t nPort, int32_t nReserved);
/* Copies fresh points into pTable (ten records); non-zero when they were fresh. */
KS_API int32_t KS_GetMachinePosData(KS_PosRecord* pTable, int32_t* pCount);
/* The controller's state on port nPort (1..8) without waiting: while a job or command
 * of this library runs on the port, its latest status report; otherwise the link keeps
 * the port open and asks the controller five times a second for as long as this is
 * called (the port is released 2 s after the last call, or as soon as a job or command
 * needs it). Returns 1 with a live report, 0 while connecting (szMessage says so), -1
 * when the port or controller failed (szMessage says why; the link keeps trying while
 * asked). Safe to call at any rate from any thread. */
KS_API int32_t KS_GetMachineStatus(int32_t nPort, KS_MachineStatus* pStatus);
/* Clears an alarm ($X) on port nPort. Runs like the other machine commands: message 1126
 * code 2 running, then 0 done or 5 failed, with the controller's answer in words as the
 * text. Returns 1 when accepted. */
KS_API int32_t KS_Unlock(int32_t nPort);
/* Runs the homing cycle ($H) on port nPort; answers as KS_Unlock. */
KS_API int32_t KS_Home(int32_t nPort);
/* Resumes a controller in feed hold on port nPort (cycle start, the real-time '~'),
 * when no job of this library holds it (KS_Resume resumes a job of its own); answers
 * as KS_Unlock. A controller not in hold is left as it is. */
KS_API int32_t KS_CycleStart(int32_t nPort);
/* Jogs axis nAxis (1..3: X Y Z) in direction nDirection (+1 or -1) at dSpeed mm/s
 * (0: the profile's default; never faster than the axis's maximum rate $110..$112) on
 * port nPort while a key is held: short incremental $J= steps keep the controller's
 * planner fed until KS_JogStop, never more than 0.4 s of motion queued ahead of the
 * head. Calling it again with the
 * same axis, direction and port confirms the jog; one not confirmed for 1 s stops by
 * itself. Runs like the machine commands (message 1126); returns 1 when accepted. */
KS_API int32_t KS_JogStart(int32_t nAxis, int32_t nDirection, double dSpeed, int32_t nPort);
/* Ends the held jog: the jog-cancel real-time command (0x85) goes out before this
 * returns, and no further jog step is sent. */
KS_API void KS_JogStop(void);
/* Traces the rectangle (dMinX, dMinY)-(dMaxX, dMaxY), millimetres of the work
 * coordinates (the anchor is 0, 0), at dSpeed mm/s (0: the profile's default), the
 * laser off (nIntensity 0) or on at nIntensity (percent x 100, M4; only on a controller
 * in laser mode, $32=1, otherwise refused with code 5 before anything is sent), then
 * returns to the anchor. Runs like the machine commands; returns 1 when accepted. */
KS_API int32_t KS_Frame(double dMinX, double dMinY, double dMaxX, double dMaxY, int32_t nIntensity, double dSpeed,
                        int32_t nPort);

/* The figures of a job's program (KS_EstimateJob). 32 bytes. */
typedef struct KS_JobEstimate {
    uint64_t nLines;              /* program lines */
    double dCutMm;                /* length of the feed moves (laser on), millimetres */
    double dTravelMm;             /* length of the rapid moves, millimetres */
    double dSeconds;              /* running time by the controller's planner, seconds */
    double dNeedBytesPerSecond;   /* most program bytes per second of motion (over half a second or more) */
    double dLineBytesPerSecond;   /* bytes per second the serial line carries at the profile's baud rate */
    double dFittingSpeed;         /* when the line is too slow: the highest speed that fits, mm/s; else 0 */
} KS_JobEstimate;

/* Makes the program KS_DataProcess would make for the same arguments and fills
 * pOut with its lines, cut and travel length and running time, planned as a GRBL
 * controller plans it with the limits of the machine profile ([Motion]). Sends
 * nothing and may run while a transfer runs. Returns 1, or 0 with the reason
 * (UTF-8, NUL-terminated, cut to nErrorSize bytes) in pszError when not null. */
KS_API int32_t KS_EstimateJob(const LinkParams* pParams, const void* pData, KS_JobEstimate* pOut, char* pszError,
                              int32_t nErrorSize);
/* Where a job's program moves, and the machine's work area (KS_JobPlacement). 96 bytes. */
typedef struct KS_Placement {
    int32_t bHasWorkArea;         /* 1: machine.ini gives an origin corner and a work area (below) */
    int32_t bFromCurrent;         /* 1: the box is measured from the head's position (it becomes the work origin) */
    double dMinX, dMinY;          /* the moves of the job's copies, work coordinates, millimetres */
    double dMaxX, dMaxY;
    double dAreaMinX, dAreaMinY;  /* the work area, machine coordinates, millimetres */
    double dAreaMaxX, dAreaMaxY;
    int32_t nOrigin;              /* origin corner: 0 none, 1 front-left, 2 rear-left, 3 front-right, 4 rear-right */
    int32_t nReserved;
    double dAnchorX, dAnchorY;    /* where the anchor point goes, work coordinates (0, 0: the work origin) */
} KS_Placement;

/* Makes the program KS_DataProcess would make for the same arguments and fills pOut
 * with the box of its moves and the profile's work area, without sending anything.
 * 1, or 0 with the reason in pszError (as KS_EstimateJob). */
KS_API int32_t KS_JobPlacement(const LinkParams* pParams, const void* pData, KS_Placement* pOut, char* pszError,
                               int32_t nErrorSize);
/* Makes the head's work position on port nPort the operator's origin, kept in
 * machine.ini ([WorkArea] UserOriginX/Y); jobs started from the user origin put their
 * anchor point there. Runs like the machine commands (message 1126, the text says
 * where the origin is); returns 1 when accepted. */
KS_API int32_t KS_SetUserOrigin(int32_t nPort);

/* Where the anchor point nAnchor (1..9) of a job started from its place in the work
 * area lies in work coordinates (machine.ini's origin corner and work area: the same
 * point of the work area; without them 0, 0, the anchor being the work origin), so
 * that a frame traces where the job will run. 1, or 0 (and 0, 0) when the work area
 * is not known. */
KS_API int32_t KS_AnchorPoint(int32_t nAnchor, double* pX, double* pY);
/* One port of the machine profile or one serial device present (KS_ListPorts). 512 bytes. */
typedef struct KS_PortInfo {
    int32_t nComPort;             /* 1..8: the COM entry of machine.ini that opens this device; 0 none */
    int32_t bPresent;             /* 1 when the device is there now ("sim" always; tcp:// entries 0, not probed) */
    char szDevice[256];           /* UTF-8: the COM entry's text, or the stable name of a device present */
    char szTarget[96];            /* the device the name leads to ("/dev/ttyUSB0"), "" when it is the name itself */
    char szDescription[96];       /* the adapter's description (maker, product, serial number), "" unknown */
    char szMachine[56];           /* UTF-8: the named machine ([Machine:NAME]) on this COM entry, "" the default */
} KS_PortInfo;

/* What the controller on a port said about itself (KS_GetControllerInfo). 128 bytes. */
typedef struct KS_ControllerInfo {
    int32_t nKind;                /* the kind the link works it as: 1 GRBL 1.1, 2 grblHAL, 3 FluidNC */
    int32_t bRecognised;          /* 1 when its greeting or $I named the kind, 0 when it is worked as GRBL 1.1 */
    int32_t nRxBuffer;            /* receive buffer bytes the link counts characters against */
    int32_t nPlannerBlocks;       /* planner blocks it reports, 0 unknown */
    char szKind[16];              /* "GRBL", "grblHAL", "FluidNC" */
    char szVersion[48];           /* as it reports it ("1.1h.20190825", "3.7.8"), "" unknown */
    char szOptions[24];           /* the option letters of $I's [OPT:], "" unknown */
    char szReserved[24];
} KS_ControllerInfo;

/* A named machine of machine.ini (KS_ListMachines). 128 bytes. */
typedef struct KS_MachineInfo {
    int32_t nPort;                /* 1..8: the COM entry it runs on (its Port=) */
    int32_t nReserved;
    char szName[120];             /* UTF-8 */
} KS_MachineInfo;

/* Fills up to nMax records of pTable: COM1..COM8 of machine.ini first (nComPort 1..8),
 * then every serial device present that no COM entry opens (nComPort 0), by its stable
 * name (/dev/serial/by-id/...) when it has one. Returns the number of records (at
 * most nMax; 8 plus the devices when pTable is null). */
KS_API int32_t KS_ListPorts(KS_PortInfo* pTable, int32_t nMax);
/* Fills up to nMax records with the named machines of machine.ini that have a port
 * ([Machine:NAME] sections with Port=1..8), in the order of the file; every other port
 * runs the default machine. Returns the count (all of them when pTable is null). */
KS_API int32_t KS_ListMachines(KS_MachineInfo* pTable, int32_t nMax);
/* The controller last greeted on port nPort (1..8) by a job, command or status read of
 * this library: 1 with pInfo filled, 0 when none was greeted on that port yet. */
KS_API int32_t KS_GetControllerInfo(int32_t nPort, KS_ControllerInfo* pInfo);
/* Writes pszDevice ("sim", "tcp://HOST:PORT" or a device path) as COM nPort (1..8)
 * into machine.ini's [Ports], every other line of the file as it was. Returns 1, or 0
 * with the reason (UTF-8, cut to nErrorSize bytes) in pszError when not null. */
KS_API int32_t KS_SetPortDevice(int32_t nPort, const char* pszDevice, char* pszError, int32_t nErrorSize);
/* The full power the controller last greeted on port nPort (1..8) reported ($30,
 * rounded) and the MaxPower of the machine on that port, the S of full power jobs are
 * written with: 1 when both are known and differ (a job, a frame or a move with the
 * laser on is then refused), else 0. Either pointer may be null. */
KS_API int32_t KS_GetPowerRange(int32_t nPort, int32_t* pFullPower, int32_t* pMaxPower);
/* Writes MaxPower=nMaxPower (1..1000000) for the machine on port nPort into
 * machine.ini: its [Machine:NAME] section, else [Machine]; every other line as it was.
 * Returns 1, or 0 with the reason (UTF-8, cut to nErrorSize bytes) in pszError. */
KS_API int32_t KS_SetMaxPower(int32_t nPort, int32_t nMaxPower, char* pszError, int32_t nErrorSize);

/* Registers the receiver of messages 1125 and 1126 (null: none) and the data folder
 * holding machine.ini (null or "": the library finds it as the program does). Once it
 * returns, the receiver registered before is not called any more. */
KS_API void KS_SetReceiver(KS_MessageFn pfnReceiver, void* pUser, const char* pszDataDir);

#ifdef __cplusplus
}  /* extern "C" */
static_assert(sizeof(KS_PosRecord) == 56 && offsetof(KS_PosRecord, nNumber) == 4 &&
              offsetof(KS_PosRecord, dAxis) == 8, "a position record is 56 bytes");
static_assert(sizeof(KS_MachineStatus) == 512 && offsetof(KS_MachineStatus, dMachinePos) == 40,
              "the machine status keeps its layout");
static_assert(sizeof(KS_JobEstimate) == 56, "an estimate is 56 bytes");
static_assert(sizeof(KS_Placement) == 96, "a placement is 96 bytes");
static_assert(sizeof(KS_PortInfo) == 512, "a port record is 512 bytes");
static_assert(sizeof(KS_MachineInfo) == 128, "a machine record is 128 bytes");
static_assert(sizeof(KS_ControllerInfo) == 128, "a controller record is 128 bytes");
#endif

#endif /* CORVEXA_LAYOUT_DRAVIKON_H */
