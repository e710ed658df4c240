// A ruler in millimetres along the top or the left of a view. Where its ticks fall and
// how they read comes from the engine (engine/view/view_rulers.h); this widget draws them
// and marks the pointer's place.
#pragma once

#include <QWidget>

class CCorvexaView;

class CViewRuler : public QWidget {
    Q_OBJECT
public:
    CViewRuler(CCorvexaView& view, Qt::Orientation orientation);

    // The ruler's thickness in pixels, from the font.
    static int Thickness(const QWidget& widget);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CCorvexaView& m_view;
    Qt::Orientation m_orientation;
};
