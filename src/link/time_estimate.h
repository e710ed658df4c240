// The running time of a program as a GRBL controller's planner runs it: straight
// moves with trapezoidal speed profiles (constant acceleration up to the nominal
// speed, cruise, constant deceleration), corner speeds by junction deviation, a
// look-ahead of the planner's block buffer, and a full stop wherever the controller
// empties its buffer (spindle state changes, dwells, settings and coordinate writes,
// program end). Speeds and accelerations are limited per axis as GRBL limits them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/program.h"

namespace dravikon {

// What the controller's planner works with (its $11, $110.., $120.. settings).
struct MotionLimits {
    double arrMaxRate[6] = {500, 500, 500, 500, 500, 500};  // mm/min, axes X Y Z A B C
    double arrAccel[6] = {10, 10, 10, 10, 10, 10};          // mm/s²
    double dJunctionDeviation = 0.01;                        // mm
    int nPlannerBlocks = 16;   // blocks of the planner buffer (one is kept free)
    bool bLaserMode = true;    // $32: S changes alone do not stop the motion
};

struct ProgramEstimate {
    uint64_t nLines = 0;     // program lines
    double dCutMm = 0;       // length of feed moves (G1, G2, G3)
    double dTravelMm = 0;    // length of rapid moves (G0)
    double dSeconds = 0;     // running time
    // The serial line's load: the most program bytes per second of motion over any
    // stretch of half a second or more (moves timed at their nominal speed, so the
    // figure errs high), and the highest feed of that stretch (mm/min).
    double dPeakBytesPerSecond = 0;
    double dPeakFeed = 0;
};

// The bytes per second a serial line at nBaud carries (8 data bits, no parity, one
// stop bit: ten bits a byte).
inline double SerialBytesPerSecond(int nBaud) { return nBaud > 0 ? nBaud / 10.0 : 0.0; }

// Fed line by line (without the '\n'); Finish gives the figures.
class TimeEstimator {
public:
    explicit TimeEstimator(const MotionLimits& limits);
    void Line(std::string_view raw);
    ProgramEstimate Finish();
    // The figures so far, the motion brought to a stop.
    ProgramEstimate Snapshot();
    // Adds figures of lines that were not fed.
    void Add(uint64_t nLines, double dCutMm, double dTravelMm, double dSeconds) {
        m_result.nLines += nLines;
        m_result.dCutMm += dCutMm;
        m_result.dTravelMm += dTravelMm;
        m_result.dSeconds += dSeconds;
    }

private:
    struct Block {
        double dLength;       // mm
        double dNominalSqr;   // (mm/s)²
        double dAccel;        // mm/s²
        double dMaxEntrySqr;  // (mm/s)²
        double d2aL;          // 2 x acceleration x length, (mm/s)²
    };
    void Move(const double* target, bool bRapid);
    void PlanBlock(size_t i, size_t n);  // block i of the n blocks known
    void PlanReady();  // every block whose buffer ahead is full
    void Sync();  // the controller runs its buffer empty
    double LimitByAxes(const double* limits, const double* unit) const;

    MotionLimits m_limits;
    ProgramEstimate m_result;
    std::vector<Block> m_run;      // blocks since the last stop, from the first not planned
                                   // less a few planned ones
    size_t m_nPlanned = 0;         // blocks of m_run planned
    double m_dEntrySqr = 0;        // entry speed² of the next block to plan
    std::string m_line;            // the line being read
    double m_pos[6] = {};          // mm
    double m_offset[6] = {};       // G92 shift, mm
    double m_prevUnit[6] = {};
    double m_prevNominalSqr = 0;
    bool m_bHavePrev = false;
    int m_nMotion = 0;             // 0 rapid, 1 feed
    bool m_bAbsolute = true;
    double m_dUnit = 1.0;          // mm per program unit
    double m_dFeed = 0;            // mm/min
    double m_dSpindleS = 0;
    int m_nSpindle = 5;            // 3, 4 or 5
    // The line-rate window: bytes and nominal seconds of motion since it began, and
    // its highest feed.
    double m_dWindowBytes = 0;
    double m_dWindowSeconds = 0;
    double m_dWindowFeed = 0;
    void CloseRateWindow(bool bFinal);
};

ProgramEstimate EstimateProgram(const Program& program, const MotionLimits& limits);

}  // namespace dravikon
