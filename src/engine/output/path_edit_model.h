// The contour editor without its window: the layer and figure lists, reversing a
// figure, moving the start of a closed figure, exchanging figures in the cutting
// order, and the two previews (all figures of the layer, the current figure with
// its start arrow) as pixel geometry the window draws off-screen. Every change is
// made at once on the view's own pens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/pen_color.h"
#include "engine/params/page_controls.h"
#include "engine/view/canvas.h"

struct PenNode;
struct PathNode;

// True when the path's first segment starts exactly where its last one ends.
bool IsClosedFigure(const PathNode* pPath);
// Reverses the path in place (its box stays): an open path runs backwards from its
// old last segment; a closed one keeps its first segment, now run backwards.
void ReverseFigure(PathNode* pPath);
// A closed path starts nSteps segments further on; an open path is not changed.
void AdvanceFigureStart(PathNode* pPath, int nSteps);
// Exchanges the contents of two paths (flags, box, segments); their links stay.
void ExchangeFigures(PathNode* pA, PathNode* pB);

enum class StartDirection { None, PlusX, MinusX, PlusY, MinusY };
// The direction in which a path leaves its start: the first segment end more than
// 10 drawing units away (|dx| + |dy|) decides; None when there is none.
StartDirection GetStartDirection(const PathNode* pPath);
// The wing offsets across the direction: a towards smaller, b towards greater
// coordinates, from the first segment's slope and heading.
void GetArrowWings(StartDirection nDir, double x1, double y1, double x2, double y2, int* pA, int* pB);

// One preview, in pixels of its frame.
struct PathPreview {
    struct Figure {
        std::vector<CanvasPoint> arrPoints;  // a move to the first, lines to the others
        bool bHighlight = false;             // drawn with the highlight pen
        int nNumber = 0;                     // 1-based position in the layer
        CanvasPoint ptLabel;                 // where the number's top-left corner goes (all figures)
    };
    std::vector<Figure> arrFigures;
    bool bArrow = false;                     // the start arrow (single figure)
    CanvasPoint ptTip, ptWing1, ptWing2;
    uint32_t crLayer = 0;                    // the layer pen's colour
};
inline constexpr uint32_t kPathHighlight = MakeColor(200, 0, 25);

class CPathEditModel {
public:
    // Opening with the view's pens (not owned) and its pen colour table.
    void Open(PenNode* pPens, const std::vector<PenColor>* pColors);

    // List 1289 (layer) and list 1291 (figure) selections.
    void SelectLayer(int nIndex);
    void SelectFigure(int nIndex);
    // Button 1293: reverses the current figure.
    void Reverse();
    // Button 1299 with m_strStep: the step limited to 1..500 (the edit shows it), then
    // the current figure's start advanced when it is closed.
    void StartPosition();
    // Button 1294 with m_strPosition: the current figure moves there in the order.
    void MoveFigure();

    // The controls as the dialog shows them: the layer and figure lists, the order
    // position and the start step.
    ComboState LayerState() const { return {m_arrLayers, {}, m_nLayer, true}; }
    ComboState FigureState() const { return {m_arrFigures, {}, m_nFigure, true}; }
    EditState PositionState() const { return {m_strPosition, true}; }
    EditState StepState() const { return {m_strStep, true}; }

    // The preview of one frame (usable area W x H of frame w - 80 by h - 50).
    PathPreview MakePreview(bool bAllFigures, int nW, int nH) const;
    // The layer colour of the selected entry (the colour table row at its position).
    uint32_t LayerColor() const;
    // The swatch's colour: false (default background) unless the selected entry's
    // number lies in 1..257.
    bool SwatchColor(uint32_t* pColor) const;

    std::vector<std::string> m_arrLayers;
    std::vector<std::string> m_arrFigures;
    int m_nLayer = -1;   // selected entry of list 1289
    int m_nFigure = -1;  // selected entry of list 1291
    std::string m_strStep;
    std::string m_strPosition;
    int m_nFigureNumber = 0;
    PenNode* m_pPen = nullptr;
    PathNode* m_pPath = nullptr;

private:
    void RefillFigures();
    PenNode* ShownPen() const;

    PenNode* m_pPens = nullptr;
    const std::vector<PenColor>* m_pColors = nullptr;
};
