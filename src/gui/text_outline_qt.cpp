/*
 * Turns a line of text into polylines with the baseline at y = 0 and y pointing up, scaled so that
 * capitals reach the wanted height. Empty text, or a height that is not positive and finite, gives
 * an empty outline before Qt is started.
 */
#include "gui/text_outline_qt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cmath>

#include "gui/gui_support.h"

namespace {

// Text is set at this pixel size, so that curves are flattened finely, then scaled.
constexpr int kSetSize = 1000;

}  // namespace

TextOutline QtTextOutliner::Outline(const std::string& strText, double dCapHeight) {
    TextOutline out;
    const QString text = QString::fromUtf8(strText.data(), static_cast<qsizetype>(strText.size()));
    if (text.isEmpty() || !(dCapHeight > 0) || !std::isfinite(dCapHeight)) return out;
    EnsureGuiApplication();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(kSetSize);
    font.setStyleHint(QFont::SansSerif);
    const QFontMetricsF metrics(font);
    // Covers fonts that report no capital height. A dCap of 700 and a wanted height of 3.5 give
    // the factor 0.005.
    const double dCap = metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent() * 0.7;
    const double f = dCapHeight / dCap;
    QPainterPath path;
    path.addText(0, 0, font, text);
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        if (poly.size() < 2) continue;
        OutlinePolyline ol;
        ol.bClosed = poly.isClosed();
        // A closed polygon repeats its first point at the end; the repeat is left out and bClosed
        // stands for it.
        const qsizetype n = ol.bClosed ? poly.size() - 1 : poly.size();
        ol.aPoints.reserve(static_cast<size_t>(n));
        for (qsizetype i = 0; i < n; ++i) ol.aPoints.emplace_back(poly[i].x() * f, -poly[i].y() * f);
        out.aPolylines.push_back(std::move(ol));
    }
    out.dAdvance = metrics.horizontalAdvance(text) * f;
    return out;
}

void InstallTextOutliner() {
    static QtTextOutliner outliner;
    SetTextOutliner(&outliner);
}
