// The Canvas of the window: QPainter on the view's off-screen image.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPen>

#include "engine/view/canvas.h"

class QtCanvas : public Canvas {
public:
    explicit QtCanvas(QImage& image);
    ~QtCanvas() override;

    void SetPen(uint32_t crColor, CanvasLine style) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void Polyline(const CanvasPoint* pPoints, size_t nCount) override;
    void FillPolygons(const CanvasPoint* pPoints, const int* pCounts, size_t nPolygons, uint32_t crColor) override;
    void Pixel(int x, int y, uint32_t crColor) override;
    void Box(int x, int y, int w, int h, uint32_t crPen, uint32_t crBrush) override;
    void Fill(int x, int y, int w, int h, uint32_t crColor) override;
    void DrawPicture(const CanvasPicture& picture, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX, int nDstY,
                     int nDstW, int nDstH) override;
    void AndMark(RotationMark mark, int x, int y) override;

    // Qt colour of a colour value (red in the low byte).
    static QColor ToQColor(uint32_t crColor);

private:
    // Chooses the white line drawn under a dotted one.
    void UnderlayDots();

    QImage& m_image;
    QPainter m_painter;
    QPen m_pen;
};
