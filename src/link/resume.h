// Starting a job again from a line: the modal state the program has at that line,
// the preamble that restores it, the program from the line on, and the point a
// stopped job is remembered at (resume.ini in the data folder).
#pragma once

#include <cstdint>
#include <string>

#include "link/program.h"

namespace dravikon {

// What the controller holds when line n of a program starts: units, distance mode,
// work coordinate system, spindle (laser) state and power, feed, motion mode and the
// position the previous lines left the head at.
struct ModalState {
    bool bMetric = true;        // G21 (G20: inches)
    bool bAbsolute = true;      // G90 (G91: incremental)
    int nWcs = 54;              // G54..G59
    int nSpindle = 5;           // 3 M3, 4 M4, 5 M5
    bool bHasS = false;
    double dS = 0;
    bool bHasF = false;
    double dF = 0;
    int nMotion = -1;           // 0 G0, 1 G1, -1 none yet
    bool bHasX = false, bHasY = false, bHasZ = false;
    double dX = 0, dY = 0, dZ = 0;  // work coordinates (absolute), as the lines before left them
    bool bLaserMode = false;    // a $32=1 came before
};

// The state before line nLine (1-based) of program.
ModalState StateAt(const Program& program, uint64_t nLine);

// The box of the X and Y positions the program's moves reach, in work coordinates,
// read as the controller reads them (G90/G91, G10 L20 making the current point the
// origin: bFromCurrent). False when it cannot be known: an incremental move before any
// absolute position, or a move in machine coordinates (G53) or to a stored point.
bool ProgramPositions(const Program& program, double& dMinX, double& dMinY, double& dMaxX, double& dMaxY,
                      bool& bFromCurrent);

// The lines that restore state: the laser off, the head moved to where the line
// starts with a rapid move, then units, distance mode, work system, feed, motion mode
// and the laser as they were.
std::string ResumePreamble(const ModalState& state);

// The program that starts program again at line nLine: the preamble, then lines nLine
// to the end. False with one sentence (and nothing made) when the line is beyond it.
bool ResumedProgram(const Program& program, uint64_t nLine, Program& out, uint64_t& nPreambleLines,
                    std::string& strError);

// A fingerprint of the program's text (64-bit FNV-1a, hex).
std::string ProgramHash(const Program& program);

// Where a stopped job may go on: its program's hash, the line to start from (the
// first not completely executed), the program's lines, the port, and whether the line
// is known from the controller's planner count (bExact) or only bounded by it.
struct ResumePoint {
    std::string strHash;
    uint64_t nLine = 0;
    uint64_t nLines = 0;
    uint64_t nAnswered = 0;  // lines the controller had answered
    int nPort = 0;
    bool bExact = false;
};

bool LoadResumePoint(const std::string& strDir, ResumePoint& point);
bool SaveResumePoint(const std::string& strDir, const ResumePoint& point);
void ForgetResumePoint(const std::string& strDir);

}  // namespace dravikon
