// Readers of embroidery stitch files: DST (Tajima) and DSB (Barudan). Both begin with a
// 512-byte text header followed by 3-byte records that move the needle relative to its
// last position; the stitches of one thread colour become the paths of one pen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct PenNode;

// Largest stitch file the readers take in, bytes.
inline constexpr int64_t kMaxStitchFileBytes = int64_t{16} << 20;

class CStitchReader {
public:
    CStitchReader() = default;
    virtual ~CStitchReader() = default;

    // Placement offsets applied by NormalizeStitch, drawing units.
    void SetOffsetX(int32_t nX) { m_nOffsetX = nX; }
    void SetOffsetY(int32_t nY) { m_nOffsetY = nY; }

    // DST: 1 and a new pen list in *ppHead (units of 1/1016 inch, Y up), or 0 with
    // *ppHead untouched when the file does not open or does not begin with "LA".
    int ReadDst(const std::string& strPath, PenNode** ppHead);
    int ReadDstBytes(std::string_view bytes, PenNode** ppHead);

    // DSB: frees *ppHead first; 1 and a new pen list (units of 0.1 mm, Y up), or 0 and
    // an empty list when the file does not open, is too short or holds a record that
    // is not DSB.
    int ReadDsb(const std::string& strPath, PenNode** ppHead);
    int ReadDsbBytes(std::string_view bytes, PenNode** ppHead);

    // Moves the drawing to the offsets with Y turned downwards, clears the hit-point
    // words and returns the width and height of the drawing's box.
    void NormalizeStitch(PenNode* pHead, double* pWidth, double* pHeight) const;

private:
    int32_t m_nOffsetY = 0;  // drawing units
    int32_t m_nOffsetX = 0;  // drawing units
};
