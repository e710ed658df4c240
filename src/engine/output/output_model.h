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
#include "layout/dravikon.h"

class CCorvexaDoc;
struct PenColor;
struct BlockGroupPair;
struct PenNode;

// Control ids of the dialog.
enum OutputControl : int {
    kOutRows = 1050,
    kOutColumns = 1048,
    kOutRowInterval = 1051,
    kOutColumnInterval = 1049,
    kOutIncludeGroups = 1054,
    kOutMirror = 1052,
    kOutAll = 1053,
    kOutGroup = 1061,
    kOutEntryList = 1055,
    kOutPort = 1058,
    kOutFeedLength = 1179,
    kOutFeedCount = 1178,
    kOutProgress = 1057,
    kOutProcess = 1059,
    kOutOutput = 1060,
    kOutPreview = 1259,
    kOutPathEditor = 1300,
    kOutStatus = 1097,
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

    bool operator==(const OutputEnables&) const = default;
};

// What every enable of the dialog follows, and nothing else.
struct OutputEnableInputs {
    DocKind nDocKind = DocKind::None;
    int nChoice = 0;           // 0 everything, 1 the entry of the list
    bool bHasEntries = false;  // the group list got at least one entry at opening
    bool bRunning = false;     // Process was pressed and the worker has not reported back
};

// The one enable rule of the output dialog. While a run is going only Cancel takes
// clicks. Otherwise: Process with something loaded; the entry list in one-entry mode;
// "Out Group" in a drawing, and in a picture with entries; "Include Group" in
// everything mode when the list has entries; every other control always.
OutputEnables DeriveOutputEnables(const OutputEnableInputs& in);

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

// Whole value of a text as the standard integer conversion reads it: leading blanks,
// a sign, the digits up to the first other character; 0 when there are none. Values
// beyond the 64-bit range are limited to it.
long long TextToWhole(const std::string& strText);
// Real value of a text (standard conversion; 0.0 without a number, NaN read as 0.0).
double TextToReal(const std::string& strText);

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
    // The parameter block of a call into the link (source 0 the header, 1 a job-file image).
    LinkParams MakeLinkParams(uint32_t nSource, uint32_t nAnchor, uint32_t nImageLength, uint32_t nReceiver) const;

    // Message 1125 from the link: 3 total, 2 done, 0 finished; others ignored.
    void OnProgress(int32_t nCode, int64_t nValue);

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
    int m_nPathOrder = 0;    // JobPathOrder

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
};
