// Running times of programs whose time under GRBL's planner is known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "link/machine_profile.h"
#include "link/time_estimate.h"
#include "layout/number_text.h"

using dravikon::EstimateProgram;
using dravikon::MotionLimits;
using dravikon::Program;
using dravikon::ProgramEstimate;

namespace {

MotionLimits Limits(double accel, double maxRate = 60000) {
    MotionLimits m;
    for (int i = 0; i < 6; ++i) {
        m.arrAccel[i] = accel;
        m.arrMaxRate[i] = maxRate;
    }
    return m;
}

ProgramEstimate Estimate(const std::string& text, const MotionLimits& limits) {
    Program p;
    p.strHead = text;
    return EstimateProgram(p, limits);
}

// Time of a straight run of length d from speed v0 to v1, cruising at v, accel a.
double Side(double d, double v0, double v1, double v, double a) {
    const double da = (v * v - v0 * v0) / (2 * a), dd = (v * v - v1 * v1) / (2 * a);
    if (da + dd <= d) return (v - v0) / a + (v - v1) / a + (d - da - dd) / v;
    const double vp = std::sqrt((2 * a * d + v0 * v0 + v1 * v1) / 2);
    return (vp - v0) / a + (vp - v1) / a;
}

}  // namespace

TEST(TimeEstimate, OneLongMoveAcceleratesCruisesAndDecelerates) {
    const ProgramEstimate e = Estimate("G21 G90\nG1 X100 F600\n", Limits(10));
    EXPECT_EQ(e.nLines, 2u);
    EXPECT_DOUBLE_EQ(e.dCutMm, 100);
    EXPECT_DOUBLE_EQ(e.dTravelMm, 0);
    EXPECT_NEAR(e.dSeconds, 11.0, 1e-9);  // 1 s up, 90 mm at 10 mm/s, 1 s down
}

TEST(TimeEstimate, AShortMoveNeverReachesItsSpeed) {
    const ProgramEstimate e = Estimate("G1 X4 F600\n", Limits(10));
    EXPECT_NEAR(e.dSeconds, 2 * std::sqrt(40.0) / 10, 1e-9);
}

TEST(TimeEstimate, RapidsRunAtTheAxisRatesAlongTheDiagonal) {
    // X and Y at 600 mm/min each: a 45-degree rapid runs at 10 * sqrt(2) mm/s.
    MotionLimits m = Limits(1.0e6, 600);
    const ProgramEstimate e = Estimate("G0 X30 Y30\n", m);
    EXPECT_NEAR(e.dTravelMm, 30 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(e.dSeconds, 30 * std::sqrt(2.0) / (10 * std::sqrt(2.0)), 1e-3);
}

TEST(TimeEstimate, SquareCornersAreTakenAtTheJunctionDeviationSpeed) {
    const double a = 10, v = 10, delta = 0.01;
    // A right angle: junction acceleration a / cos 45, sin(theta / 2) = sqrt(1/2).
    const double s = std::sqrt(0.5), ja = a / s;
    const double vj = std::sqrt(ja * delta * s / (1 - s));
    const double expected = Side(50, 0, vj, v, a) + 2 * Side(50, vj, vj, v, a) + Side(50, vj, 0, v, a);
    const ProgramEstimate e = Estimate("G1 X50 F600\nY50\nX0\nY0\n", Limits(a));
    EXPECT_NEAR(e.dSeconds, expected, 1e-9);
    EXPECT_DOUBLE_EQ(e.dCutMm, 200);
}

TEST(TimeEstimate, ARasterRunOfShortSegments) {
    // 1000 runs of 0.1 mm with changing power: in laser mode S does not stop the motion.
    std::string laser = "$32=1\nG0 X0\nM4\nG1 F300\n";
    std::string spindle = "$32=0\nG0 X0\nM3\nG1 F300\n";
    for (int i = 1; i <= 1000; ++i) {
        const std::string line = "X" + FormatNumber(i * 0.1, 6) + " S" + std::to_string(i % 7 * 100) + "\n";
        laser += line;
        spindle += line;
    }
    laser += "M5\n";
    spindle += "M5\n";
    const double a = 1000, v = 5;
    const ProgramEstimate e = Estimate(laser, Limits(a));
    EXPECT_NEAR(e.dSeconds, 100.0 / v + v / a, 1e-6);
    EXPECT_NEAR(e.dCutMm, 100, 1e-6);
    // Without laser mode every change of S waits for the motion to stop (six of
    // seven lines change it).
    const ProgramEstimate stops = Estimate(spindle, Limits(a));
    EXPECT_GT(stops.dSeconds, e.dSeconds + 3);
}

TEST(TimeEstimate, ThePlannerBufferLimitsTheSpeedOfShortSegments) {
    // 15 blocks of 0.1 mm ahead of each one: it may run only as fast as it could
    // still stop within the 14 after it.
    std::string text = "G1 F1200\n";
    for (int i = 1; i <= 1000; ++i) text += "X" + FormatNumber(i * 0.1, 6) + "\n";
    const double a = 10, vs = std::sqrt(2 * a * 14 * 0.1);
    const ProgramEstimate e = Estimate(text, Limits(a));
    EXPECT_NEAR(e.dSeconds, 100 / vs + vs / a, 0.02 * e.dSeconds);
}

TEST(TimeEstimate, ALongRunWithoutStopsIsPlannedAsItGoes) {
    // 30,000 blocks in a row without a stop, planned while they come in (only the
    // planner's buffer is kept): straight on, they take the time of the one move they
    // make up, and a stop half way adds the stop and start of a second one.
    const double a = 1000, v = 5;
    std::string straight = "G1 F300\n", stopped = straight;
    for (int i = 1; i <= 30000; ++i) {
        const std::string line = "X" + std::to_string(i * 0.05) + "\n";
        straight += line;
        stopped += line;
        if (i == 15000) stopped += "M5\nM4\n";
    }
    const double one = Estimate("G1 X1500 F300\n", Limits(a)).dSeconds;
    EXPECT_NEAR(Estimate(straight, Limits(a)).dSeconds, one, 1e-6 * one);
    EXPECT_NEAR(Estimate(stopped, Limits(a)).dSeconds, one + v / a, 1e-6 * one);
}

TEST(TimeEstimate, CoordinateShiftsMoveTheTargets) {
    struct Row {
        const char* program;
        double seconds;  // at 10 mm/s with 10 mm/s²: 1 s up and 1 s down over 10 mm
    };
    const Row rows[] = {
        // G92 does not wait for the motion: one straight 20 mm run (10 mm at cruise).
        {"G1 X10 F600\nG92 X0\nX10\n", 3.0},
        // G92.1 drops the shift again: back to X10 is a reversal of 10 mm.
        {"G1 X10 F600\nG92 X0\nX10\nG92.1\nX10\n", 3.0 + 2.0},
        // G10 L20 writes the controller's memory: the motion stops, then 10 mm more.
        {"G1 X10 F600\nG10 L20 P0 X0\nX10\n", 2.0 + 2.0},
        // G53 takes machine coordinates whatever the shift.
        {"G1 X10 F600\nG92 X0\nG53 X0\n", 2.0 + 2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program);
        EXPECT_NEAR(Estimate(row.program, Limits(10)).dSeconds, row.seconds, 1e-9);
    }
}

TEST(TimeEstimate, DwellsAndRepeatedBodies) {
    Program p;
    p.strHead = "G21 G90\n";
    p.strBody = "G1 X10 F600\nG4 P0.5\nG0 X0\n";
    p.nRepeat = 1000;
    p.strTail = "M5\n";
    const ProgramEstimate e = EstimateProgram(p, Limits(1.0e9, 1.0e9));
    EXPECT_EQ(e.nLines, 1u + 3000u + 1u);
    // 1 s of cutting, the dwell, and the rapid back: a triangle of 2 sqrt(d / a).
    EXPECT_NEAR(e.dSeconds, 1000 * (1.0 + 0.5 + 2 * std::sqrt(10 / 1.0e9)), 1e-3);
    EXPECT_NEAR(e.dCutMm, 10000, 1e-6);
}

TEST(TimeEstimate, TheProfileCarriesTheLimits) {
    const dravikon::MachineProfile p =
        dravikon::ParseProfile("[Motion]\nMaxRateX=3000\nAccelY=250\nJunctionDeviation=0.02\nPlannerBlocks=32\nAccelQ=5\n");
    EXPECT_EQ(p.motion.arrMaxRate[0], 3000);
    EXPECT_EQ(p.motion.arrMaxRate[1], 500);
    EXPECT_EQ(p.motion.arrAccel[1], 250);
    EXPECT_EQ(p.motion.arrAccel[0], 10);
    EXPECT_EQ(p.motion.dJunctionDeviation, 0.02);
    EXPECT_EQ(p.motion.nPlannerBlocks, 32);
    const dravikon::MachineProfile again = dravikon::ParseProfile(dravikon::FormatProfile(p));
    EXPECT_EQ(again.motion.arrAccel[1], 250);
    EXPECT_EQ(again.motion.nPlannerBlocks, 32);
}
