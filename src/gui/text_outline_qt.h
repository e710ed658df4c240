// Text outlines for the DXF import from the platform's fonts (QPainterPath::addText):
// the engine hands UTF-8 lines (code page already applied, escapes expanded).
#pragma once

#include "engine/formats/dxf/text_outline.h"

class QtTextOutliner : public TextOutliner {
public:
    // Starts the GUI application on first use when none exists yet.
    TextOutline Outline(const std::string& strText, double dCapHeight) override;
};

// Installs one QtTextOutliner as the engine's outliner (idempotent).
void InstallTextOutliner();
