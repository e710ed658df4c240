// Reader of HPGL plot files: pen selection, pen up, pen down, absolute plot and line
// type, in the small dialect plotter drivers write. Coordinates stay in the file's own
// plotter units; the caller records how many of them make an inch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct PenNode;

// Largest plot file the reader takes in, bytes.
inline constexpr int64_t kMaxPlotFileBytes = int64_t{512} << 20;

class CPltReader {
public:
    CPltReader() = default;
    virtual ~CPltReader() = default;

    // Placement offsets applied by Normalize, plotter units.
    void SetOffsetX(double dX) { m_dOffsetX = dX; }
    void SetOffsetY(double dY) { m_dOffsetY = dY; }

    // Reads the file into a new pen list (*ppHead, sorted by pen number). False, with
    // *ppHead untouched, when the file cannot be read or yields no pen with geometry.
    bool ReadPlt(const std::string& strPath, PenNode** ppHead);

    // The same scan over bytes already in memory.
    bool ReadPltBytes(std::string_view bytes, PenNode** ppHead);

    // Moves the drawing so that its left edge lies at the X offset and its top edge at
    // the Y offset, turning Y downwards; clears every path's hit-point word. Returns
    // the drawing's width and height (plotter units). nUnitsPerInch is not used.
    void Normalize(PenNode* pHead, int nUnitsPerInch, double* pWidth, double* pHeight) const;

private:
    double m_dOffsetY = 0.0;  // added to every Y after the flip, plotter units
    double m_dOffsetX = 0.0;  // added to every X after the move to X = 0, plotter units
};

// Moves and flips a pen list as Normalize does: X' = X - minX + dOffsetX and
// Y' = maxY - Y + dOffsetY for every point and path box; hit-point words become 0
// when bClearHitPoints. With pFinite, *pFinite tells whether every point and path box
// value is finite after the move.
void NormalizePenList(PenNode* pHead, double dOffsetX, double dOffsetY, double* pWidth, double* pHeight,
                      bool bClearHitPoints = true, bool* pFinite = nullptr);
