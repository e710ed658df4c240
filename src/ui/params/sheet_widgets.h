// Small pieces the parameter sheets share beyond the dialogs' control makers and
// binders (dialog_controls.h): interface texts, the pictures and the colour swatch.
#pragma once

#include <QFrame>
#include <QString>

#include "ui/dialog/dialog_controls.h"

class QWidget;

// Interface text S.E.
QString SheetText(int nSegment, int nEntry);

class QSvgRenderer;

// A fixed picture drawn from an SVG resource at its own size.
class CSvgPicture : public QWidget {
    Q_OBJECT
public:
    CSvgPicture(const QString& strResource, QWidget* pParent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QSvgRenderer* m_pRenderer;
};

// A filled rectangle showing a pen's colour.
class CColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit CColorSwatch(QWidget* pParent = nullptr);
    // Shows colour value crColor (red in the low byte).
    void SetColor(uint32_t crColor);
    uint32_t Color() const { return m_crColor; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    uint32_t m_crColor = 0;
};
