// DXF import: reads a drawing (taken as millimetres) and converts its entities into a
// pen list, one pen per colour (colour n goes to pen n + 1, colour 0 to pen 8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct PenNode;
struct DxfDrawing;

// Largest DXF file the import takes in, bytes.
inline constexpr int64_t kMaxDxfFileBytes = int64_t{512} << 20;

class CDxfReader {
public:
    CDxfReader();
    virtual ~CDxfReader();

    // Reads and checks the whole file. False for a file that does not open or is not
    // a complete text DXF drawing; nothing is kept then.
    bool OpenDxf(const std::string& strPath);
    bool OpenDxfBytes(std::string_view bytes);

    // Converts the drawing read by OpenDxf into a new pen list in *ppHead (freed
    // first): curves flattened, dashed line types cut into dashes, block references
    // expanded, dimensions with bAnnotations, text outlines with bText. Coordinates
    // are moved to X = 0 with Y turned downwards. Returns whether every coordinate and
    // path box value is finite after the move; every path made has a segment, and its
    // box is that of its segments.
    bool ConvertDxf(PenNode** ppHead, bool bAnnotations, bool bText);

    // Releases what OpenDxf read.
    void CloseDxf();

private:
    std::unique_ptr<DxfDrawing> m_pDrawing;  // what OpenDxf read
    size_t m_nFileBytes = 0;                 // size of the file read
};
