// The multiple-copies dialog without its window: the sheet, the start point, rows,
// columns and pitches as texts; the layout of the sheet in the preview frame and the
// copies that fit. The window paints the sheet, one cached drawing per copy at the
// offsets given here, and the dotted cross through the start point.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/output/output_model.h"
#include "engine/params/page_controls.h"

struct PenNode;

// What the output dialog hands to the copies preview.
struct CopiesInput {
    int nAnchor = 3;          // 1..9
    DocKind nDocKind = DocKind::None;  // handed on, not used
    int nRows = 1;
    int nColumns = 1;
    double dRowInterval = 0;     // millimetres
    double dColumnInterval = 0;  // millimetres
    const PenNode* pPens = nullptr;    // vector geometry to preview, not owned
    double dUnitsPerInch = 1016;       // of the pens' units
    double dX1 = 0, dY1 = 0, dX2 = 0, dY2 = 0;  // box of everything previewed, drawing units
    const std::vector<PictureSnapshot>* pSnapshots = nullptr;  // not owned
};

// The box of in.pPens widened by the snapshots' rectangles (pixels).
void SetCopiesBox(CopiesInput& in);

// A rectangle of pixels: left, top, right, bottom.
struct CopiesRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const CopiesRect&) const = default;
};

class CCopiesModel {
public:
    // Construction: rows and columns, and the pitches of the box in millimetres + 1.
    explicit CCopiesModel(const CopiesInput& in);

    // Opening: the sheet and start point from the settings record (the defaults when it
    // is short), then the layout in the frame (pixels of the preview control).
    void Open(const std::string& strSettingsPath, const CopiesRect& rcFrame);
    // Button 1272 (after the fields were read) and the opening: sheet, scale, start
    // point and copy geometry.
    void Layout();
    // Closing (OK or Cancel): sheet size and start point into the settings record.
    bool Close(const std::string& strSettingsPath) const;

    // The offsets (pixels) at which each copy that fits is drawn: a drawing point
    // (x, y) lands on (x * FactorX() + dx, y * FactorY() + dy).
    struct Offset {
        double dx = 0, dy = 0;
    };
    std::vector<Offset> Copies() const;
    // Pixels per drawing unit of the vector geometry (single precision as drawn).
    double FactorX() const { return m_fX; }
    double FactorY() const { return m_fY; }
    // Pixels per picture pixel across and down for the snapshots.
    double SnapshotFactorX() const { return m_fX; }
    double SnapshotFactorY() const { return m_fY; }

    const CopiesInput& Input() const { return m_in; }
    bool SheetEmpty() const { return m_bEmptySheet; }
    const CopiesRect& Sheet() const { return m_rcSheet; }
    const CopiesRect& Frame() const { return m_rcFrame; }
    const CopiesRect& Area() const { return m_rcArea; }
    int StartX() const { return m_nPx; }
    int StartY() const { return m_nPy; }
    double Scale() const { return m_dScale; }

    // The fields in the dialog's order: sheet width and height, start x and y, rows,
    // columns, row and column pitch.
    static constexpr int kFieldCount = 8;
    std::array<EditState, kFieldCount> FieldStates() const;
    // The texts typed, in the same order.
    void ReadFields(const std::array<std::string, kFieldCount>& arrTexts);

    // Texts of the fields.
    std::string m_strSheetWidth = "1200";
    std::string m_strSheetHeight = "1000";
    std::string m_strStartX = "0";
    std::string m_strStartY = "0";
    std::string m_strRows;
    std::string m_strColumns;
    std::string m_strRowPitch;
    std::string m_strColumnPitch;

    // The most rows and columns that are tried, and the most copies drawn.
    static constexpr int kMaxTried = 10000;
    static constexpr size_t kMaxDrawn = 100000;

private:
    CopiesInput m_in;
    double m_dResX = 1016, m_dResY = 1016;  // dots per inch of the geometry
    CopiesRect m_rcFrame, m_rcSheet, m_rcArea;
    bool m_bEmptySheet = false;
    double m_dScale = 0;     // pixels per millimetre
    int m_nPx = 0, m_nPy = 0;
    double m_fX = 0, m_fY = 0;
    double m_dX1 = 0, m_dY1 = 0, m_dX2 = 0, m_dY2 = 0;  // box, pixels
    double m_dOx = 0, m_dOy = 0;                        // first copy's offset, pixels
    int m_nColumnStep = 0, m_nRowStep = 0;              // signed millimetres
};
