// Project files (".carve"). A bitmap project is a bitmap file followed by fixed-size
// blocks of parameters and blocks; a vector project is plot text followed by a trailer.
//
// Bitmap project, F = the bitmap's own file size:
//   F            14336  ParamRecord 0..255
//   F + 14336     2048  256 BlockGroupPair (block, group as i32), zero after the last
//   F + 16384    10240  256 rectangles: class word, padding, x1 y1 x2 y2 (f64), zero after the last
//   F + 26624     1024  256 polygon vertex counts (i32), zero after the last
//   F + 27648   24 x P  polygon vertices: class word, padding, x y (f64)
// Vector project, T = length of the plot text:
//   T              4    low four bytes of the units-per-inch double
//   T + 4      25592    ParamRecord 0..456
//   T + 25596  22 x N   pen colours: colour, pen, order (u32), name in 10 bytes
//   L - 8          4    N
//   L - 4          4    T + 4
// Extension block, only when some extra field of the records is set or a vector project
// records the units of its plot text (record_extras.h):
//   "CVXX", u32 J, J bytes of JSON, u32 J, "CVXX"
// appended behind the vertices of a bitmap project, and inserted between the pen
// colours and the last 8 bytes of a vector project. A bitmap project with the block
// also keeps the picture's grey levels behind it, so that photo engraving reopens
// from the real tones:
//   "CVXG", G bytes of grey levels (the pixel buffer's layout), u64 G, "CVXG" Readers of the layout above take
// only what the counts name and never look at it; ours find it from the end of the
// region it closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/geometry.h"
#include "engine/model/param_record.h"
#include "engine/model/pen_color.h"

inline constexpr size_t kProjectGroupRecords = 256;  // parameter records 0..255 of a bitmap project
inline constexpr size_t kProjectListEntries = 256;   // entries of each fixed list
inline constexpr size_t kProjectParamBytes = kProjectGroupRecords * sizeof(ParamRecord);      // 14336
inline constexpr size_t kProjectPairBytes = kProjectListEntries * sizeof(BlockGroupPair);     // 2048
inline constexpr size_t kProjectRectBytes = kProjectListEntries * 40;                         // 10240
inline constexpr size_t kProjectCountBytes = kProjectListEntries * 4;                         // 1024
inline constexpr size_t kProjectPointBytes = 24;                                              // one vertex
inline constexpr size_t kBitmapProjectBlockBytes =
    kProjectParamBytes + kProjectPairBytes + kProjectRectBytes + kProjectCountBytes;          // 27648
static_assert(kBitmapProjectBlockBytes == 27648);
inline constexpr size_t kPenColorRecordBytes = 22;
inline constexpr size_t kPenNameBytes = 10;  // bytes of a pen name kept in a project

// The blocks read back from behind a bitmap.
struct BitmapProjectBlocks {
    ParamRecord aParams[kProjectGroupRecords];  // records 0..255
    std::vector<BlockGroupPair> arrPairs;       // committed block-to-group assignments
    std::vector<CDRect> arrRects;               // rectangle blocks, pixels
    std::vector<int32_t> arrCounts;             // vertices of each polygon block
    std::vector<CDPoint> arrPoints;             // vertices of all polygons, pixels
};

// Reads the nBytes bytes behind a bitmap. False (out untouched) when they are fewer than
// the fixed blocks. Lists end at their first empty entry (block 0, an all-zero
// rectangle, a count of 0) or at the first entry that cannot be right (a negative
// block, a group above 255, a non-finite coordinate, a polygon running past the
// vertices present); pairs naming a block that does not exist end the pair list.
bool ReadBitmapProjectBlocks(const uint8_t* pData, size_t nBytes, BitmapProjectBlocks& out);

// Reads the blocks behind a bitmap that are fewer than the fixed blocks (0 < nBytes <
// 27648: a project cut short): the records and list entries wholly present, the lists
// ending at the cut. nParamRecords comes back with the number of records read (the
// others are not touched in out.aParams).
void ReadShortBitmapProjectBlocks(const uint8_t* pData, size_t nBytes, BitmapProjectBlocks& out, size_t& nParamRecords);

// Appends the fixed blocks and the vertices of a bitmap project: the first 256 records
// of pParams, then each list cut to 256 entries and padded with zero entries.
void AppendBitmapProjectBlocks(std::string& out, const ParamRecord* pParams, const std::vector<BlockGroupPair>& pairs,
                               const std::vector<CDRect>& rects, const std::vector<int32_t>& counts,
                               const std::vector<CDPoint>& points);

// Appends the trailer of a vector project behind nPlotBytes bytes of plot text.
// With extrasJson not empty, the extension block holding it goes before the last 8 bytes.
void AppendVectorProjectTrailer(std::string& out, uint32_t nPlotBytes, double dUnitsPerInch,
                                const ParamRecord* pParams, const std::vector<PenColor>& penColors,
                                std::string_view extrasJson = {});

inline constexpr char kProjectExtrasTag[] = "CVXX";      // first and last four bytes of the block
inline constexpr size_t kProjectExtrasFrameBytes = 16;   // the block without its JSON

// Appends the extension block holding json.
void AppendProjectExtrasBlock(std::string& out, std::string_view json);

// What closes a region of a project.
enum class ExtrasBlock {
    kNone,     // no block: the region ends without the tag
    kFound,    // a block whose lengths add up
    kDamaged,  // the region ends with the tag, but the block does not add up
};

inline constexpr char kProjectGreyTag[] = "CVXG";        // first and last four bytes of the grey block
inline constexpr size_t kProjectGreyFrameBytes = 16;     // the grey block without its levels

// Appends the grey block holding the levels.
void AppendProjectGreyBlock(std::string& out, std::string_view grey);

// Looks for the grey block that ends at nEnd in p; with kFound, nStart is its first
// byte and the levels are p[nStart + 4 ..] of nGrey bytes.
ExtrasBlock FindProjectGreyBlock(const uint8_t* p, size_t nEnd, size_t& nStart, size_t& nGrey);

// Looks for the block that ends at nEnd in p (the bytes of a region); with kFound,
// nStart is its first byte and json its text.
ExtrasBlock FindProjectExtrasBlock(const uint8_t* p, size_t nEnd, size_t& nStart, std::string& json);

// Looks for the block of a vector project of nBytes bytes (the whole file): it must
// end 8 bytes before the file and start where the pen colours end.
ExtrasBlock FindVectorProjectExtras(const uint8_t* p, size_t nBytes, std::string& json);

// The trailer of a vector project, read back.
struct VectorProjectTrailer {
    ParamRecord aParams[kParamRecordCount];  // the committed table
    std::vector<PenColor> arrColors;         // the pen colour table, in table order
    std::string strExtension;                // JSON of the extension block; "" without one
};

enum class TrailerRead {
    None,     // no trailer: the file is text throughout (plot commands may follow "SP0;")
    Read,     // a trailer that adds up: out holds it
    Damaged,  // bytes after the plot text that are not a trailer: out untouched
};

// Reads the trailer of a vector project of nBytes bytes. It adds up when the last
// u32 (T + 4) points just behind plot text ending in "SP0;", the N pen colour records
// and the last eight bytes fit the file exactly, with nothing or one well-formed
// extension block between them. Names are cut at 10 bytes: a UTF-8 sequence cut
// short at the end is dropped.
TrailerRead ReadVectorProjectTrailer(const uint8_t* pData, size_t nBytes, VectorProjectTrailer& out);
