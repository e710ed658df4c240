// Entries of the added interface-text segment of job output (texts_output.cpp) and
// the filling of their %1, %2 places.
#pragma once

#include <initializer_list>
#include <string>

enum OutputText : int {
    kTextJobNameTooLong = 0,   // %1 name, %2 bytes
    kTextJobPathTooLong = 1,   // %1 path, %2 bytes
    kTextJobFileGone = 2,      // %1 path
    kTextJobFileEmpty = 3,     // %1 path
    kTextJobFileTooLarge = 4,  // %1 path, %2 MiB
    kTextJobFileUnreadable = 5,// %1 path
    kTextPreviewTitle = 6,
    kTextLines = 7,
    kTextCutLength = 8,
    kTextTravelLength = 9,
    kTextRunningTime = 10,
    kTextLinkReports = 11,     // %1 the link's sentence
    kTextNoEstimate = 12,      // %1 the reason
    kTextEmptySheet = 13,
};

// The text of entry nEntry in the selected language with %1, %2, ... replaced by args.
std::string OutputTextFormat(int nEntry, std::initializer_list<std::string> args = {});

// Entries of the added segment of run control (texts_run.cpp).
enum RunText : int {
    kRunStartFrom = 0,
    kRunStartAbsolute = 1,
    kRunStartCurrent = 2,
    kRunStartOrigin = 3,
    kRunPlacement = 4,          // %1..%4 the job's box, %5..%8 the work area
    kRunPlacementFromHead = 5,  // the same, the box measured from the head
    kRunPlacementNoArea = 6,    // %1..%4 the job's box
    kRunDoesNotFit = 7,
    kRunPause = 8,
    kRunResume = 9,
    kRunStop = 10,
    kRunPaused = 11,
    kRunCloseWhileRunning = 12, // %1 the port number
    kRunSetUserOrigin = 13,
    kRunFeedShown = 14,         // %1 percent
    kRunPowerShown = 15,        // %1 percent
    kRunFeedButton = 16,        // %1 the step ("+10 %")
    kRunPowerButton = 17,       // %1 the step
    kRunOverrideBound = 18,
    kRunResumeFrom = 19,        // %1 the line
    kRunProgress = 20,          // %1 line, %2 lines, %3 percent, %4 elapsed, %5 left (h:mm:ss)
};

// The text of run-control entry nEntry with %1, %2, ... replaced by args.
std::string RunTextFormat(int nEntry, std::initializer_list<std::string> args = {});
