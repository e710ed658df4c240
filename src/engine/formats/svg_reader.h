// SVG drawings. The engine reads the file, inflates ".svgz", checks the XML and plans
// it (svg_plan.h); drawing the document is left to a renderer that the program and
// the command line install over the platform's SVG library, which hands back every
// outline it draws, flattened to straight segments in plotter units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PenNode;

// Plotter units of an SVG drawing: 1016 per inch, 40 per millimetre.
inline constexpr double kSvgUnitsPerInch = 1016.0;
inline constexpr double kSvgUnitsPerMm = 40.0;
// Curves are flattened to within this distance, plotter units (0.01 mm).
inline constexpr double kSvgTolerance = 0.4;
// Largest SVG text taken in, after inflating a ".svgz", bytes.
inline constexpr size_t kSvgMaxXmlBytes = size_t{256} << 20;
// Most points a drawing may flatten into (about 1.2 GB of segments).
inline constexpr size_t kSvgMaxPoints = 16'000'000;

// User space of the document to plotter units: x' = dA x + dE, y' = dD y + dF (y down).
struct SvgViewport {
    double dA = 1.0;
    double dD = 1.0;
    double dE = 0.0;
    double dF = 0.0;
};

// What a renderer hands back for one document: flattened outlines in drawing order.
struct SvgCapture {
    struct Outline {
        uint32_t crColor = 0;  // stroke colour, or fill colour when not stroked (red in the low byte)
        bool bClosed = false;  // the outline returns to its first point
        size_t nFirst = 0;     // index of its first point in aXY (pairs)
        size_t nPoints = 0;    // number of points, at least 2
    };
    std::vector<Outline> aOutlines;
    std::vector<double> aXY;        // x, y pairs, plotter units, y down
    size_t nMaxPoints = kSvgMaxPoints;  // the renderer stops adding points beyond this
    bool bOverflow = false;         // set when points were left out for the budget
};

class SvgRenderer {
public:
    virtual ~SvgRenderer() = default;

    // Called on the opening thread before the documents of one file are drawn.
    virtual void Prepare() {}

    // Draws one self-contained SVG document into out: every stroked or filled outline
    // the document shows, mapped by vp from user units, curves within dTolerance
    // plotter units. False when the library refuses the document. Called from several
    // threads at once, each with a document of its own.
    virtual bool Render(std::string_view xml, const SvgViewport& vp, double dTolerance, SvgCapture& out) = 0;
};

// The renderer the opener asks; null (the default) means SVG files are not read.
void SetSvgRenderer(SvgRenderer* pRenderer);
SvgRenderer* GetSvgRenderer();

// True when the path ends in ".svg" or ".svgz", compared without regard to case.
bool IsSvgFileName(const std::string& strPath);

enum class SvgReadResult {
    Read,    // *ppHead holds the drawing
    NotXml,  // the bytes are no XML text at all (the opener tries its other readers)
    Empty,   // a sound document that draws nothing
    Failed,  // unreadable, damaged, refused or too large; the failure tells why
};

// Why an SVG file was refused; each is entry n of the interface texts' format segment.
enum class SvgProblem : int {
    Unreadable = 0,
    TooLarge,
    InflatesTooLarge,
    DamagedCompression,
    NotUtf8,
    Malformed,  // the detail names expat's finding and the line
    NotSvg,
    NoSize,
    NestedTooDeep,
    RefersToItself,
    ReferencesTooDeep,
    LibraryRefuses,
    TooManyPoints,
};

struct SvgFailure {
    SvgProblem problem = SvgProblem::Unreadable;
    std::string strDetail;  // English words after the text, or empty
};

// Reads an SVG document (plain or gzip-compressed bytes) into a new pen list in plot
// orientation (Y up, as the plot reader leaves it before normalising): one pen per
// distinct colour, numbered from 1 in order of first appearance; aColors[n - 1] is
// the colour of pen n. Every point is finite, and each path's box is the box of its
// points. Nothing is written on failure.
SvgReadResult ReadSvgBytes(std::string_view bytes, PenNode** ppHead, std::vector<uint32_t>& aColors,
                           SvgFailure& failure);

// The same for a file.
SvgReadResult ReadSvgFile(const std::string& strPath, PenNode** ppHead, std::vector<uint32_t>& aColors,
                          SvgFailure& failure);
