// Outlines of text for the DXF import: the engine asks, the program and corvexa-cli
// answer with their platform's fonts. Without an outliner, text is left out.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One outline of a glyph run: points in drawing units, Y up.
struct OutlinePolyline {
    std::vector<std::pair<double, double>> aPoints;
    bool bClosed = true;
};

// A line of text set with its baseline on y = 0 starting at x = 0.
struct TextOutline {
    std::vector<OutlinePolyline> aPolylines;
    double dAdvance = 0.0;  // width of the line, drawing units
};

class TextOutliner {
public:
    virtual ~TextOutliner() = default;

    // Outlines of one line of UTF-8 text whose capital letters are dCapHeight high.
    virtual TextOutline Outline(const std::string& strText, double dCapHeight) = 0;
};

// The outliner the DXF import uses (null: none). The caller keeps it alive.
void SetTextOutliner(TextOutliner* pOutliner);
TextOutliner* GetTextOutliner();
