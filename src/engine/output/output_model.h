// The output dialog without its window: the values of its controls, which controls
// are enabled, the group list, the status text and the progress bar, and the rules
// that turn them into the run's options and the job header. The window shows this
// state and forwards clicks and typing; the worker that runs the job reports back
// through the window's queued signals to OnRunFinished and OnProgress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/document/doc_kind.h"
#include "engine/job/job_run.h"
#include "engine/job/picture.h"
#include "engine/output/job_preview.h"
#include "engine/machine/port_choice.h"
#include "engine/params/page_controls.h"
#include "layout/dravikon.h"

class CCorvexaDoc;
class CCopiesModel;
class PenListHandle;
struct CopiesInput;
struct PenColor;
struct BlockGroupPair;
struct PenNode;
enum class DestinationResult : int;

// The receiver id the dialog puts into its link parameter blocks.
inline constexpr uint32_t kOutputReceiverId = 144;

// What Output does with the destination dialog's answer.
enum class OutputRoute {
    None,           // nothing
    JobToMachine,   // the document's job streamed to the machine
    JobToFile,      // the document's job written into the job file of the header
    FileToMachine,  // a job file read back and streamed to the machine
};

// The route of the destination dialog's answer for the header it filled in: the job
// goes out for "to the machine" and for "saved" with destination 2; it streams to the
// machine unless the destination is 2.
OutputRoute RouteOf(DestinationResult nResult, const JobHeader& header);
// The route ends in a send to the machine, which runs until the link's last message.
inline bool Streams(OutputRoute nRoute) {
    return nRoute == OutputRoute::JobToMachine || nRoute == OutputRoute::FileToMachine;
}

// The words FillHeader writes for the copies (rows, columns, the copies word, the
// intervals, feed count and length) and the port taken from copies into header, the
// rest of header kept: what the link works the figures of the job out from, for the
// machine chosen rather than the last one output to.
void TakeCopyWords(JobHeader& header, const JobHeader& copies);

// The controls of the dialog as it shows them: the values with the enables of m_en.
struct OutputControlStates {
    EditState rows, columns, rowInterval, columnInterval, feedCount, feedLength;
    CheckState mirror, includeGroups, outAll, outGroup;
    CheckState order[3];  // order[i]: path order i (JobPathOrder)
    ComboState entries, port, startFrom;
    ComboState machine;  // the default machine, then the named machines of machine.ini
};

// Which controls take clicks and typing.
struct OutputEnables {
    bool bMirror = true;
    bool bOutAll = true;         // radio 1053
    bool bIncludeGroups = true;  // check 1054
    bool bOutGroup = true;       // radio 1061
    bool bEntryList = false;     // combo 1055
    bool bProcess = true;        // 1059
    bool bOutput = true;         // 1060
    bool bPreview = true;        // 1259
    bool bPathEditor = true;     // 1300
    bool bCancel = true;
    bool bPathOrder = true;      // radios 1283, 1285, 1284
    bool bFields = true;         // rows, columns, intervals, feed, port
    bool bStartFrom = true;      // the start combo
    bool bPause = false;         // while a send runs and is not paused
    bool bResume = false;        // while a send is paused
    bool bStop = false;          // while a send runs
    bool bOverrides = false;     // while a send runs: the feed and power override buttons
    bool bResumeFrom = false;    // "Resume from line n": a stopped job is remembered, nothing runs

    bool operator==(const OutputEnables&) const = default;
};

// What every enable of the dialog follows, and nothing else.
struct OutputEnableInputs {
    DocKind nDocKind = DocKind::None;
    int nChoice = 0;           // 0 everything, 1 the entry of the list
    bool bHasEntries = false;  // the group list got at least one entry at opening
    bool bRunning = false;     // Process was pressed and the worker has not reported back
    bool bSending = false;     // a send to the machine runs (accepted, before its last message)
    bool bPaused = false;      // that send is paused
    bool bResumable = false;   // the link remembers where a stopped job may go on
};

// The one enable rule of the output dialog. While a run is going only Cancel takes
// clicks. While a send runs only Cancel, Pause or Resume, Stop and the overrides do.
// Otherwise: Process with something loaded; the entry list in one-entry mode;
// "Out Group" in a drawing, and in a picture with entries; "Include Group" in
// everything mode when the list has entries; every other control always.
OutputEnables DeriveOutputEnables(const OutputEnableInputs& in);

// The override buttons: feed or laser power, and the step.
enum class OverrideKind : int { Feed = 0, Power = 1 };
enum class OverrideStep : int { Minus10 = 0, Minus1 = 1, Reset = 2, Plus1 = 3, Plus10 = 4 };

// Where the job's anchor point goes (the start combo): its place in the work area,
// the head's position, the user origin.
enum OutputStart : int { kStartAbsolute = 0, kStartCurrent = 1, kStartUserOrigin = 2 };

// One entry of the group list.
struct OutputEntry {
    enum Kind { AllGroups, Group, Pen } nKind = Group;
    int nNumber = 0;       // group or pen number (0 for All Groups)
    std::string strText;   // as listed
};

// A piece of the picture kept for the copies preview: its pixels (0 ink, 255
// background, top row first) and where its top-left pixel lies in the picture.
struct PictureSnapshot {
    Picture pic;
    int32_t nOriginX = 0;  // pixels
    int32_t nOriginY = 0;  // pixels
};

class COutputModel {
public:
    // Opening: the drawing box and the intervals from the view's pens (vector) or the
    // picture, the group list, the first snapshot, and words 0..2 of the settings
    // record at strSettingsPath (its defaults when it is shorter or missing). The
    // include-groups switch and the entry of the last run stay from an earlier opening.
    void Open(CCorvexaDoc& doc, PenNode* pViewPens, const std::vector<PenColor>& colors,
              const std::vector<BlockGroupPair>& pairs, const std::string& strSettingsPath);

    // Radio 1053 (0, everything) or 1061 (1, one entry) was chosen.
    void OnChoice(int nChoice);
    // The text of rows or row interval changed: feed length = rows x row interval.
    void OnRowsChanged();

    // The inputs of the enable rule as the dialog stands, and m_en derived from them;
    // every handler that changes an input calls it.
    OutputEnableInputs EnableInputs() const;
    void UpdateEnables();

    // Every control's value and enable, as the dialog shows them after each handler.
    OutputControlStates ControlStates() const;

    // What the run builds with the values of the controls.
    JobRunOptions RunOptions() const;

    // Process pressed: status "Waitting...", seconds from 0, the controls that could
    // start a second run disabled. The caller then starts the worker.
    void OnProcessStarted();
    // One tick of the seconds counter.
    void OnTick();
    // The worker ended: bDone when the run completed (else it was stopped).
    void OnRunFinished(bool bDone);

    // The job header's words from the controls: port, rows, columns, the copies
    // word, intervals (whole millimetres), feed count and length with their limits.
    void FillHeader(JobHeader& header) const;
    // The copies grid the job preview draws: rows, columns and pitches as the header
    // takes them (FillHeader).
    CopiesGrid PreviewGrid() const;
    // The parameter block of a call into the link (source 0 the header, 1 a job-file image).
    LinkParams MakeLinkParams(uint32_t nSource, uint32_t nAnchor, uint32_t nImageLength, uint32_t nReceiver) const;

    // The port list chose position nPos: COM1..COM8 (0..7) become the port; a device
    // present is first written into a COM entry through pLink (the list is read again).
    // False with the sentence in strError when the device could not be written.
    bool OnPortChosen(IPortLink* pLink, int nPos, std::string& strError);
    // The machine list chose entry nPos (m_ports' machines): the port becomes that
    // machine's, so the job is made with its work area, MaxPower and motion limits.
    // False with the sentence in strError (the port in use stays).
    bool OnMachineChosen(int nPos, std::string& strError);
    // The machine list's entry of the port in use.
    int MachinePos() const { return m_ports.MachinePosition(m_nPortIndex + 1); }

    // Message 1125 from the link: 3 total, 2 done, 0 finished; others ignored. The
    // last message (0, 4, 5) of a send ends it.
    void OnProgress(int32_t nCode, int64_t nValue);
    // The link's last message of a job: finished, stopped or failed (0, 4, 5).
    static bool IsLastMessage(int32_t nCode);
    // Message 1125 as the dialog gets it: the progress (OnProgress) and, for a job the
    // link stopped or failed, its sentence to show, the status then cleared ("" none).
    std::string OnLinkReport(int32_t nCode, int64_t nValue, const std::string& strText);

    // Output or "Resume from" is about to hand a job to the link: the status says so
    // and the progress starts from nothing.
    void OnSendRequested();
    // The parameter block for sending the document's job anchored at nAnchor, with the
    // start combo's choice applied to header (ApplyStart).
    LinkParams JobLinkParams(JobHeader& header, uint32_t nAnchor) const;

    // Preview pressed: what the copies dialog shows. The rows, columns and pitches of
    // the fields, the snapshots, and the pens of the last run's entry (CurrentEntry):
    // all of pViewPens (0), a copy of those of that pen number kept in copy (>0), none
    // (-1); with the box of it all.
    CopiesInput CopiesPreview(const CCorvexaDoc& doc, const PenNode* pViewPens, PenListHandle& copy) const;
    // The copies dialog closed with OK: its rows, columns and pitches, as whole
    // numbers, become the fields; the feed length follows.
    void OnCopiesAccepted(const CCopiesModel& copies);

    // The start combo's choice into the job: the header's current-position word 1
    // for the current position (also when the destination's switch set it), the
    // user-origin flag of the parameter block for the user origin.
    void ApplyStart(JobHeader& header, LinkParams& params) const { ApplyStartFrom(m_nStartFrom, header, params); }
    // The same for start choice nStartFrom (OutputStart), for a worker that took it along.
    static void ApplyStartFrom(int nStartFrom, JobHeader& header, LinkParams& params);
    // A send to the machine was accepted by the link on port nPort (1..8): the
    // controls that would start another run are disabled, Pause and Stop enabled.
    void OnSendStarted(int nPort);
    int SendPort() const { return m_nSendPort; }  // the port of the last send (0 none)
    // The operator paused (bPaused) or resumed the send.
    void OnPaused(bool bPaused);
    bool Sending() const { return m_bSending; }
    bool Paused() const { return m_bPaused; }
    // The question Close asks while a send runs ("" none).
    std::string CloseQuestion() const;
    // An override button: the real-time byte to send (GRBL 1.1's 0x90..0x94 feed,
    // 0x99..0x9D spindle), or 0 when no send runs or the step would take the value
    // beyond 10..200 % (the value shown, with the presses not yet reported, the note
    // then says so).
    uint8_t OnOverride(OverrideKind nKind, OverrideStep nStep);
    // The controller's Ov: field (feed, rapid, spindle percent; 0 unknown) from the
    // status of the send's port: the values shown.
    void OnOverrideReport(const int32_t arrOverride[3]);
    int OverrideShown(OverrideKind nKind) const;
    // While a send runs, every status report: the head's work position (bHasPos) and
    // the seconds since the send began, with the running time estimated at Process
    // (0 unknown). Gives the head in preview millimetres (HeadKnown, m_dHeadX/Y) and the
    // status line: line n of N, the share done, elapsed and left (the estimate for the
    // lines to go, then the pace so far once a tenth is done).
    void OnSendStatus(bool bHasPos, double dWorkX, double dWorkY, double dElapsed, double dEstimate);
    bool HeadKnown() const { return m_bHeadKnown; }
    double m_dHeadX = 0, m_dHeadY = 0;
    // While a send runs, the link's count of the job's program lines the controller
    // executed (bValid: KS_GetRunLine answered) and the program's lines, with the lines
    // of the program read at Process (nReadLines; 0 none): the lines done, shown on
    // the preview only while the program read is the one that runs (same lines).
    void OnRunLine(bool bValid, int64_t nExecuted, int64_t nLines, uint64_t nReadLines);
    int64_t DoneLines() const { return m_nDoneLines; }  // -1: nothing to show
    double AnchorX() const { return m_dAnchorX; }       // where the anchor point went (work mm)
    double AnchorY() const { return m_dAnchorY; }

    // The line the link remembers a stopped job at (KS_GetResumePoint; 0 none): the
    // text and enable of "Resume from line n".
    // bHasJob: the document holds a job to resume.
    void SetResumeLine(int64_t nLine, bool bHasJob);
    int64_t ResumeLine() const { return m_nResumeLine; }
    std::string m_strResumeFrom;  // the button's text

    // Where the job lands (KS_JobPlacement after Process): the sentence beside the
    // work area; bValid false clears it.
    void SetPlacement(bool bValid, const KS_Placement& placement);

    // Closing: words 0..2 of the settings record become mirror, path order and port.
    bool WriteSettings(const std::string& strSettingsPath) const;

    // The pen number whose pens the copies preview shows: 0 all, -1 none.
    int CurrentEntry() const { return m_nCurrentEntry; }
    // The snapshots the finished run leaves for the copies preview (called on the
    // worker after the run, before OnRunFinished).
    void TakeSnapshots(const CCorvexaDoc& doc, const std::vector<BlockGroupPair>& pairs, const JobRunOptions& options);

    // Values of the controls.
    std::string m_strRows = "1";
    std::string m_strColumns = "1";
    std::string m_strRowInterval = "0";     // millimetres
    std::string m_strColumnInterval = "0";  // millimetres
    std::string m_strFeedLength;            // millimetres
    std::string m_strFeedCount;
    bool m_bIncludeGroups = true;
    bool m_bMirror = false;
    int m_nChoice = 0;       // 0 everything, 1 the entry of the list
    int m_nEntry = 0;        // selected entry of the list
    int m_nPortIndex = 0;    // 0..7: COM1..COM8
    CPortChoice m_ports;     // the port list: COM1..COM8, then the serial devices present
    int m_nPathOrder = 0;    // JobPathOrder
    int m_nStartFrom = kStartAbsolute;
    std::string m_strPlacement;   // where the job lands, beside the work area
    std::string m_strOverrides;   // "Feed: 100 %   Laser power: 100 %" while a send runs
    std::string m_strOverrideNote;  // why a press sent nothing
    bool m_bPlacementFits = true; // false: the job would be refused

    std::vector<OutputEntry> m_arrEntries;
    bool m_bHasEntries = false;
    OutputEnables m_en;
    std::string m_strStatus;
    int m_nProgress = 0;          // 0..100
    int64_t m_nProgressTotal = 0; // last total the link reported
    int m_nSeconds = 0;
    bool m_bStarted = false;   // a run is going: set by Process, cleared when the worker is back
    bool m_bFinished = false;
    DocKind m_nDocKind = DocKind::None;
    std::vector<PictureSnapshot> m_arrSnapshots;

private:
    int m_nCurrentEntry = 0;
    bool m_bSending = false;
    bool m_bPaused = false;
    int m_nSendPort = 0;
    int64_t m_nResumeLine = 0;
    int64_t m_nProgressDone = 0;   // lines the link last reported done
    bool m_bHeadKnown = false;
    int64_t m_nDoneLines = -1;
    double m_dAnchorX = 0, m_dAnchorY = 0;  // where the anchor point went (KS_Placement)
    bool m_bResumeJob = false;  // a job to resume is at hand
    int m_arrOvReported[2] = {100, 100};  // feed, power as the controller last reported them
    int m_arrOvPending[2] = {0, 0};       // presses sent since that report, percent
    void ShowOverrides();
};
