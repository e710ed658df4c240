// The part of a running job the controller has done, read from the job's own program:
// the head's moves line by line, so that the lines the controller reports executed
// give the moves already made, whatever order the program runs the job's paths in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/output/job_preview.h"
#include "engine/view/canvas.h"

// One move of the head: the program line (from 1) that makes it, from and to in the
// program's work coordinates (millimetres), and whether the laser burns along it.
struct ProgramMove {
    uint64_t nLine = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool bBurn = false;
};

// Reads a program's text as the controller would: G0/G1/G2/G3 (an arc as its chord),
// G90/G91, G20/G21, M3/M4/M5 and S; lines that set coordinates (G10, G92) or move in
// machine coordinates (G53), and settings lines ($…), move nothing here.
class CProgramMoves {
public:
    static constexpr size_t kMaxMoves = size_t(1) << 22;  // beyond, the rest is not kept (Complete false)

    // The program's text in order, in blocks of any size (a line may span blocks).
    void Feed(std::string_view text);
    // After the last block: a last line without its '\n'.
    void Finish();

    const std::vector<ProgramMove>& Moves() const { return m_arrMoves; }
    uint64_t Lines() const { return m_nLines; }
    bool Complete() const { return !m_bFull; }
    // How many of Moves() are done once the first nExecuted lines were executed.
    size_t DoneCount(int64_t nExecuted) const;

private:
    void Line(std::string_view line);

    std::vector<ProgramMove> m_arrMoves;
    std::string m_strPartial;  // a line not yet ended
    uint64_t m_nLines = 0;
    bool m_bFull = false;
    int m_nMotion = 0;
    bool m_bAbsolute = true;
    double m_dUnit = 1.0;  // millimetres per program unit
    bool m_bSpindle = false;
    double m_dS = 0;
    double m_dX = 0, m_dY = 0;
};

// The burning moves of the first nDone of moves as pixel lines (pairs of points) in
// the frame ProjectJobPreview fits preview into; a move's work point (x, y) lies at
// preview point (x - dAnchorX, -(y - dAnchorY)). A move that stays on the pixel
// the last one ended on is left out.
std::vector<CanvasPoint> DonePixelLines(const JobPreview& preview, const CProgramMoves& moves, size_t nDone,
                                        double dAnchorX, double dAnchorY, int nWidth, int nHeight, int nMargin);
