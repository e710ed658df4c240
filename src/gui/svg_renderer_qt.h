// The SVG renderer of the program and the command line, over QtSvg: QSvgRenderer draws
// the document into a paint engine that only records what it is given (every path
// with its transform, stroke and fill already resolved by the library), and flattens
// it to straight segments in plotter units.
#pragma once

#include "engine/formats/svg_reader.h"

class QtSvgRenderer : public SvgRenderer {
public:
    // Starts the GUI application when none exists yet (fonts for text).
    void Prepare() override;
    bool Render(std::string_view xml, const SvgViewport& vp, double dTolerance, SvgCapture& out) override;
};

// Installs one QtSvgRenderer as the engine's renderer (idempotent).
void InstallSvgRenderer();
