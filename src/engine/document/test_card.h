// The material test card: a grid of small squares, one per power and speed, each
// labelled with its values in single-stroke text, the rows headed by their speed and
// the columns by their power, built as a drawing whose pens carry the values, so its
// job goes through the normal output. The mildest pens run first: the labels, then
// the squares by power, and within one power from the fastest to the slowest, so
// that the most powerful squares run last.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CCorvexaDoc;

// Limits of a card, checked before anything is built.
inline constexpr size_t kTestCardMaxSquares = 400;  // squares of one card (one pen each)
inline constexpr size_t kTestCardMaxSteps = 40;     // values along one side
inline constexpr double kTestCardMaxSize = 100.0;   // millimetres, a square's side and the gap
inline constexpr double kTestCardMaxSpeed = 10000.0;  // millimetres per second

struct TestCardSpec {
    std::vector<double> powers;  // percent 0..100, one column each
    std::vector<double> speeds;  // millimetres per second, one row each
    double dSize = 5.0;          // millimetres, a square's side
    double dGap = 2.0;           // millimetres between squares
    bool bFill = true;           // swept squares (fill) or their outlines (line)
};

// The values "FIRST:LAST:STEP" stands for (FIRST, FIRST + STEP, ... up to LAST),
// read without the locale; false with a sentence for a text that is not three
// numbers, a step that is not above 0, LAST below FIRST or more than nMax values.
bool ParseTestCardRange(std::string_view text, size_t nMax, std::vector<double>& values, std::string& strError);

// "" when grid can be built, else the sentence that says why (no value on a side,
// too many squares, a power outside 0..100, a speed not above 0 or beyond the limit,
// a size or gap out of range).
std::string TestCardProblem(const TestCardSpec& grid);

// Builds the card into doc (empty): a vector drawing at 1016 units per inch whose pen
// records and laser fields carry each square's values (not following the parameter
// store). False with a sentence when grid cannot be built.
bool BuildTestCard(const TestCardSpec& grid, CCorvexaDoc& doc, std::string& strError);

// The card's drawing as plot text (1016 units per inch), for tests and the builder.
std::string TestCardPlotText(const TestCardSpec& grid);

// The test-card dialog without its window: its edits and what OK checks.
struct TestCardDlgModel {
    std::string strPowers = "10:100:10";
    std::string strSpeeds = "20:200:20";
    std::string strSize = "5";
    std::string strGap = "2";
    bool bFill = true;

    // OK: the card's values, or false with the sentence that says what is wrong (and
    // nothing is built).
    bool OnOk(TestCardSpec& grid, std::string& strError) const;
};
