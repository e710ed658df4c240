// Engraving parameters: one 56-byte record per number. A document holds 457 of them:
// record 0 the whole picture, 1..255 the groups of a picture, record n vector pen n.
#pragma once

#include <cstddef>
#include <cstdint>

struct ParamRecord {
    uint16_t nNo = 0;            // record number
    uint16_t nPad2 = 0;
    uint32_t nSequence = 0;      // engraving sequence of a pen (vector documents)
    uint8_t nMethod = 0;         // work method code
    uint8_t nSweep = 0;          // 0 X one way, 1 X both ways, 2 Y one way, 3 Y both ways
    uint16_t nPad10 = 0;
    float fOutlineSpeed = 0.0f;  // metres per minute (vector pens)
    float fCarveSpeed = 0.0f;    // metres per minute (vector pens)
    float fIncline = 0.0f;       // wall incline, millimetres
    uint16_t nPrecision = 0;     // scan precision, lines per inch
    uint16_t nDepthMost = 0;     // hundredths of a millimetre
    uint16_t nDepthLeast = 0;    // hundredths of a millimetre
    uint16_t nPad30 = 0;
    float fRepair = 0.0f;        // contour compensation distance, millimetres
    uint32_t bHitPoint = 0;      // hit-point switch
    float fHitTime = 0.0f;       // milliseconds
    float fHitRange = 0.0f;      // millimetres
    float fSpeed = 0.0f;         // metres per minute; 0 = the machine's default
    uint16_t nBlockCount = 0;    // blocks assigned to the group (bitmap documents)
    uint16_t nPad54 = 0;
};

static_assert(sizeof(ParamRecord) == 56);
static_assert(offsetof(ParamRecord, nNo) == 0 && offsetof(ParamRecord, nSequence) == 4);
static_assert(offsetof(ParamRecord, nMethod) == 8 && offsetof(ParamRecord, nSweep) == 9);
static_assert(offsetof(ParamRecord, fOutlineSpeed) == 12 && offsetof(ParamRecord, fCarveSpeed) == 16);
static_assert(offsetof(ParamRecord, fIncline) == 20 && offsetof(ParamRecord, nPrecision) == 24);
static_assert(offsetof(ParamRecord, nDepthMost) == 26 && offsetof(ParamRecord, nDepthLeast) == 28);
static_assert(offsetof(ParamRecord, fRepair) == 32 && offsetof(ParamRecord, bHitPoint) == 36);
static_assert(offsetof(ParamRecord, fHitTime) == 40 && offsetof(ParamRecord, fHitRange) == 44);
static_assert(offsetof(ParamRecord, fSpeed) == 48 && offsetof(ParamRecord, nBlockCount) == 52);

inline constexpr int kParamRecordCount = 457;  // records per document
inline constexpr size_t kParamBlockBytes = kParamRecordCount * sizeof(ParamRecord);  // 25592
static_assert(kParamBlockBytes == 25592);
