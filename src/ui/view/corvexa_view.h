// The scrolling view of one document. The view state and every drawing rule live in
// CViewModel; this widget keeps the scroll bars in step with it, forwards the mouse,
// and paints the model into an off-screen image that it copies in one transfer.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>
#include <memory>
#include <optional>

#include "engine/view/view_model.h"
#include "ui/view/view_renderer.h"

class CCorvexaDoc;
class CGroupSheet;
class COutputDlg;
class CPltSheet;
class CViewRuler;
class CWholeSheet;
class Prompts;
class QPrinter;

class CCorvexaView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CCorvexaView(CCorvexaDoc& doc, QWidget* pParent = nullptr);
    ~CCorvexaView() override;

    CViewModel& Model() { return m_model; }
    const CViewModel& Model() const { return m_model; }
    CCorvexaDoc& Doc() const { return m_model.Doc(); }

    // Who answers the engine's questions for this view's commands and tools.
    void SetPrompts(Prompts* pPrompts);
    Prompts* GetPrompts() const { return m_pPrompts; }

    // The first update: the model takes the drawing over; the scroll bars follow.
    void OnInitialUpdate();
    // A document window just opened: the drawing is fitted to the window as it takes
    // its size, until the operator zooms, scrolls, clicks or gives a command.
    void FitWhenShown();

    // Runs command nId; false when the view has no handler for it.
    bool OnCommand(int nId);
    // True when the view handles command nId; bEnabled tells whether it is enabled now
    // and bChecked whether its button shows pressed.
    bool UpdateCommand(int nId, bool& bEnabled, bool& bChecked) const;

    // Prints the drawing at real size from the top-left of the printable area, over as
    // many pages as it needs (at most kMaxPrintPages); an empty document prints an
    // empty page (view_print.cpp).
    void PrintDocument(QPrinter& printer);
    // Paints the drawing at real size into painter at dDotsPerMm device pixels per
    // millimetre, the drawing's point originMm (millimetres from its top-left) at the
    // painter's origin.
    void PaintAtRealSize(QPainter& painter, double dDotsPerMm, CDPoint originMm) const;

    // Scroll position and client size as the model sees them.
    ViewPort CurrentViewPort() const;

    // Sets the scroll bars from the model's scroll sizes.
    void SyncScrollBars();

    // Renders the client area as it is painted (for tests and screenshots).
    QImage RenderClient();
    // The pens, their colours or the picture changed outside the view's own handlers:
    // the drawing is painted anew at the next frame.
    void InvalidateDrawing();
    // The cache the drawing is painted from (for tests).
    const CViewRenderer& Renderer() const { return m_renderer; }
    // Paints the sharp drawing at once when a zoom showed a scaled one.
    void FinishZoom();

    // The parameter sheets the view owns, made at their first use.
    CPltSheet& PltSheet();
    CWholeSheet& WholeSheet();
    CGroupSheet& GroupSheet();
    // The output dialog of cut/engrave, made at its first use (null before).
    COutputDlg* OutputDialog() const;

    // Zooms by fFactor about client point pt (the point under it stays put).
    void ZoomAbout(float fFactor, QPoint pt);

    // The drawing point under the pointer, in millimetres; false when the pointer is
    // outside the view or the document has no drawing.
    bool PointerMillimetres(CDPoint* pMm) const;
    // The pointer's client point while it is over the view.
    std::optional<QPoint> PointerClientPoint() const { return m_ptPointer; }

    // The rulers along the top and the left (view_zoom_commands.cpp).
    void SetRulersShown(bool bShown);
    bool RulersShown() const { return m_bRulers; }
    CViewRuler* Ruler(Qt::Orientation orientation) const;
    // Logical pixels per real inch of the screen the view is on.
    double ScreenPixelsPerInch() const;
    // The zoom in percent of the drawing's real size on that screen (100: real size).
    double RealSizeZoomPercent() const;

signals:
    // The zoom factor changed.
    void zoomChanged();
    // The pointer moved over the view, or left it.
    void pointerMoved();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;  // Ctrl+wheel zooms about the pointer
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    bool viewportEvent(QEvent* pEvent) override;  // the pointer leaving the client area (for a ruler)

private:
    bool RunCommand(int nId);
    // The tool and plot commands (view_tool_commands.cpp).
    bool OnToolCommand(int nId);
    bool UpdateToolCommand(int nId, bool& bEnabled, bool& bChecked) const;
    // Carries out what a model handler asked of the window.
    void ApplyEffects(const ViewEffects& fx);
    // Context menu 136 at a global position.
    void ShowContextMenu(const QPoint& globalPos);
    // The pointer shape for the pointer inside (bInside) or outside the client area.
    void UpdateCursor(bool bInside = true);
    // The parameter-sheet commands (view_sheet_commands.cpp): whole settings, group
    // settings, import settings.
    bool OnSheetCommand(int nId);
    bool UpdateSheetCommand(int nId, bool& bEnabled) const;
    void OnWholeSettings();
    void OnGroupSettings();
    void OnImportSettings();
    // The material presets on the records under the context point (PresetTargets).
    void OnApplyPreset();
    // Runs the pen sheet; on OK the pens' records go to the document (bLimit: with the
    // limits of whole settings), on Cancel the records and the colour table come back.
    void RunPenSheet(bool bLimit);
    void OnCarveOut();  // view_output_commands.cpp
    // Machine operation: the machine dialog, then its anchor into the document.
    void OnMachineOperation();
    // Fit to Window and the wheel zoom (view_zoom_commands.cpp).
    bool OnZoomCommand(int nId);
    bool UpdateZoomCommand(int nId, bool& bEnabled) const;
    void ApplyZoom(const ZoomResult& r);
    // Fits a document just opened to the window, which becomes its restore zoom.
    void FitOpenedDocument();
    // Places the rulers in the margins beside the client area.
    void PlaceRulers();

    CViewModel m_model;
    QImage m_buffer;                // the off-screen image of the client area
    CViewRenderer m_renderer;       // paints the model into m_buffer
    Prompts* m_pPrompts = nullptr;  // not owned
    QTimer m_autoScroll;            // the 10 ms auto-scroll timer
    QTimer m_sharpTimer;            // a zoom showed the scaled cache: the sharp drawing follows
    QTimer m_partTimer;             // a large drawing shows in parts: the next part follows
    bool m_bGrabbed = false;        // the mouse is grabbed for an import's placement
    bool m_bInContextMenu = false;  // the context menu is open: its commands act at its point
    std::optional<QPoint> m_ptPointer;  // the pointer's client point while it is over the view
    bool m_bFitOnResize = false;    // a document just opened: fitted to the window at each resize
                                    // until the operator zooms, scrolls, clicks or gives a command
    bool m_bRulers = false;
    CViewRuler* m_pRulerTop = nullptr;   // children of the view
    CViewRuler* m_pRulerLeft = nullptr;
    QWidget* m_pRulerCorner = nullptr;
    std::unique_ptr<CPltSheet> m_pPltSheet;
    std::unique_ptr<CWholeSheet> m_pWholeSheet;
    std::unique_ptr<CGroupSheet> m_pGroupSheet;
    std::unique_ptr<COutputDlg> m_pOutputDlg;
};
