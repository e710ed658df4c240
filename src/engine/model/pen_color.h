// Pen colour table entries and block-to-group assignments.
#pragma once

#include <cstdint>
#include <string>

struct PenColor {
    uint32_t crColor = 0;   // red in the low byte, then green, then blue
    uint32_t nPen = 0;      // pen number
    uint32_t nOrder = 0;    // 1-based position in the table when it was built
    std::string strName;    // pen name
};

// Packs and unpacks colour values: red + 256 * green + 65536 * blue.
inline constexpr uint32_t MakeColor(uint32_t r, uint32_t g, uint32_t b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
inline constexpr uint32_t ColorRed(uint32_t cr) { return cr & 0xFF; }
inline constexpr uint32_t ColorGreen(uint32_t cr) { return (cr >> 8) & 0xFF; }
inline constexpr uint32_t ColorBlue(uint32_t cr) { return (cr >> 16) & 0xFF; }

struct BlockGroupPair {
    int32_t nBlock = 0;  // block number from 1: rectangles first, then polygons
    int32_t nGroup = 0;  // group the block is assigned to
};
static_assert(sizeof(BlockGroupPair) == 8);
