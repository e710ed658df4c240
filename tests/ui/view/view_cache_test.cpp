// The view's cached drawing against a direct paint of the same client area: at
// several zooms and scroll positions, for a drawing and a picture, after a zoom step
// and after edits. The two may differ only where an edge sits one pixel aside.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QtTest>
#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_fixtures.h"
#include "ui/app/commands.h"
#include "ui/view/corvexa_view.h"
#include "ui/view/qt_canvas.h"

namespace {

// Pixels of a whose colour b shows nowhere within one pixel of them.
int UnexplainedPixels(const QImage& a, const QImage& b) {
    int nBad = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb c = a.pixel(x, y);
            if (b.pixel(x, y) == c) continue;
            bool bFound = false;
            for (int dy = -1; dy <= 1 && !bFound; ++dy)
                for (int dx = -1; dx <= 1 && !bFound; ++dx)
                    bFound = b.valid(x + dx, y + dy) && b.pixel(x + dx, y + dy) == c;
            if (!bFound) ++nBad;
        }
    }
    return nBad;
}

int DifferentPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

QImage DirectRender(CCorvexaView& view) {
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    QtCanvas canvas(image);
    view.Model().Paint(canvas, view.CurrentViewPort());
    return image;
}

// The view's frame matches a direct paint: every difference is an edge one pixel
// aside, and such differences stay few (nMaxPercent of the client area at most).
void ExpectLikeDirect(CCorvexaView& view, const char* pWhere, int nMaxPercent = 1) {
    const QImage cached = view.RenderClient();
    const QImage direct = DirectRender(view);
    QVERIFY2(view.Renderer().Cache().Valid(), pWhere);
    const int nUnexplained = UnexplainedPixels(cached, direct) + UnexplainedPixels(direct, cached);
    QVERIFY2(nUnexplained == 0, qPrintable(QStringLiteral("%1: %2 pixels differ beyond one pixel's shift")
                                                .arg(QLatin1String(pWhere))
                                                .arg(nUnexplained)));
    const int nDifferent = DifferentPixels(cached, direct);
    QVERIFY2(nDifferent * 100 <= nMaxPercent * cached.width() * cached.height(),
             qPrintable(QStringLiteral("%1: %2 pixels differ").arg(QLatin1String(pWhere)).arg(nDifferent)));
}

// Pens of zigzags, rings, long diagonals, a filled pen and single points over
// 20000 x 15000 units.
void MakeDrawing(CCorvexaDoc& doc) {
    for (uint16_t nPen = 1; nPen <= 4; ++nPen) {
        PenNode* pPen = AppendPen(&doc.m_pPenList, nPen);
        PenColor pc;
        pc.nPen = pc.nOrder = nPen;
        pc.crColor = MakeColor(nPen * 50, 0, 200 - nPen * 40);
        doc.m_arrPenColors.push_back(pc);
        doc.m_pParams[nPen].nMethod = nPen == 3 ? 9 : 6;
        for (int k = 0; k < 12; ++k) {
            const double cx = 1500 + (k % 4) * 5000 + nPen * 300, cy = 1500 + (k / 4) * 5000 + nPen * 200;
            PathNode* pPath = AppendPath(pPen);
            if (nPen == 2) {
                for (int i = 0; i < 40; ++i) AppendSeg(pPath, cx + i * 90, cy + (i % 2) * 700, cx + (i + 1) * 90, cy + ((i + 1) % 2) * 700);
                continue;
            }
            double px = cx + 1200, py = cy;
            for (int i = 1; i <= 90; ++i) {
                const double a = 2 * M_PI * i / 90, r = 1200 + 150 * std::sin(a * 7);
                const double x = i == 90 ? cx + 1200 : cx + r * std::cos(a), y = i == 90 ? cy : cy + r * std::sin(a) * 0.7;
                AppendSeg(pPath, px, py, x, y);
                px = x;
                py = y;
            }
        }
        if (nPen == 3) {
            // Two overlapping squares of the filling pen, of 400 segments each: where
            // they overlap stays empty.
            for (const double d : {0.0, 700.0}) {
                PathNode* pSquare = AppendPath(pPen);
                const double x0 = 5000 + d, y0 = 5000 + d, e = 1500;
                const double cx[5] = {x0, x0 + e, x0 + e, x0, x0}, cy[5] = {y0, y0, y0 + e, y0 + e, y0};
                for (int side = 0; side < 4; ++side)
                    for (int i = 0; i < 100; ++i) {
                        const double t0 = i / 100.0, t1 = (i + 1) / 100.0;
                        AppendSeg(pSquare, cx[side] + (cx[side + 1] - cx[side]) * t0, cy[side] + (cy[side + 1] - cy[side]) * t0,
                                  cx[side] + (cx[side + 1] - cx[side]) * t1, cy[side] + (cy[side + 1] - cy[side]) * t1);
                    }
            }
        }
        PathNode* pLong = AppendPath(pPen);
        AppendSeg(pLong, 0, nPen * 3000.0, 20000, 15000 - nPen * 2000.0);
        PathNode* pDot = AppendPath(pPen);
        AppendSeg(pDot, 700.0 * nPen, 14000, 700.0 * nPen, 14000);
    }
    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 1016;
}

// A picture of 40 x 30 pixel blocks, each in its own grey: resampled at any zoom, its
// edges move by less than one pixel of the screen.
void MakePicture(CCorvexaDoc& doc) {
    MakeBitmapDoc(doc, 700, 500);
    const int nStride = static_cast<int>(doc.m_pBmpInfo->nBytesPerRow);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 700; ++x)
            doc.m_pBits[static_cast<size_t>(y) * nStride + x] = static_cast<uint8_t>((x / 40 * 37 + y / 30 * 91) % 256);
}

void Scroll(CCorvexaView& view, int x, int y) {
    view.horizontalScrollBar()->setValue(x);
    view.verticalScrollBar()->setValue(y);
}

// At each zoom: scroll steps inside the cache, past its edge and far away.
void CheckZoomsAndPans(CCorvexaView& view, const std::vector<float>& factors, int nMaxPercent) {
    for (const float f : factors) {
        view.ZoomAbout(f, QPoint(130, 90));
        view.FinishZoom();
        const QString zoom = QString::number(view.Model().Geometry().Zoom());
        const int nMaxX = view.horizontalScrollBar()->maximum(), nMaxY = view.verticalScrollBar()->maximum();
        const QPoint steps[] = {{0, 0}, {7, 3}, {40, 90}, {700, 20}, {720, 650}, {nMaxX / 2, nMaxY / 3}, {nMaxX, nMaxY},
                                {nMaxX - 13, nMaxY - 600}, {5, nMaxY}};
        for (const QPoint& s : steps) {
            Scroll(view, s.x(), s.y());
            const QString where = QStringLiteral("zoom %1 at %2,%3").arg(zoom).arg(s.x()).arg(s.y());
            ExpectLikeDirect(view, qPrintable(where), nMaxPercent);
        }
    }
}

void Send(QWidget* pTarget, QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pt), QPointF(pTarget->mapToGlobal(pt)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &e);
}

}  // namespace

class ViewCacheTest : public QObject {
    Q_OBJECT

private slots:
    void aDrawingAtFiveZoomsLooksAsPaintedDirectly() {
        CCorvexaDoc doc;
        MakeDrawing(doc);
        CCorvexaView view(doc);
        view.resize(420, 310);
        view.show();
        view.OnInitialUpdate();
        CheckZoomsAndPans(view, {1.0f, 2.5f, 1.6f, 4.0f, 5.0f}, 1);
    }

    void aPictureAtFiveZoomsLooksAsPaintedDirectly() {
        CCorvexaDoc doc;
        MakePicture(doc);
        CCorvexaView view(doc);
        view.resize(420, 310);
        view.show();
        view.OnInitialUpdate();
        // Block edges resampled one pixel aside: at most one column and row in 12.
        CheckZoomsAndPans(view, {0.3f, 1.7f, 1.96f, 2.5f, 3.0f}, 17);
    }

    void aZoomStepShowsTheScaledDrawingThenTheSharpOne() {
        CCorvexaDoc doc;
        MakeDrawing(doc);
        CCorvexaView view(doc);
        view.resize(420, 310);
        view.show();
        view.OnInitialUpdate();
        ExpectLikeDirect(view, "before the zoom");
        view.ZoomAbout(2.0f, QPoint(200, 150));
        const QImage scaled = view.RenderClient();
        QVERIFY(DifferentPixels(scaled, DirectRender(view)) > 0);  // the sharp drawing is not there yet
        // The sharp drawing replaces it without anything else happening.
        QTRY_VERIFY(DifferentPixels(view.RenderClient(), DirectRender(view)) * 200 < 420 * 310);
        ExpectLikeDirect(view, "after the zoom");
    }

    void aLargeDrawingShowsInPartsThenWhole() {
        // This drawing counts as large: it is painted 300 segments at a time.
        struct PartsGuard {
            PartsGuard() { CViewCache::SetPaintInParts(1000, 300); }
            ~PartsGuard() { CViewCache::SetPaintInParts(2000000, 500000); }
        } guard;
        // Each case opens the drawing afresh, shows its first part, then: nothing (the
        // parts follow one per turn of the event loop), a zoom (the parts start afresh
        // at the new zoom) or a scroll past the painted area (the rest is painted first).
        for (const int nCase : {0, 1, 2}) {
            CCorvexaDoc doc;
            MakeDrawing(doc);
            CCorvexaView view(doc);
            view.resize(420, 310);
            view.show();
            view.OnInitialUpdate();
            const QImage first = view.RenderClient();
            QVERIFY(!view.Renderer().Cache().Complete());
            QVERIFY(DifferentPixels(first, DirectRender(view)) > 0);
            if (nCase == 1) {
                view.ZoomAbout(4.0f, QPoint(0, 0));
                view.RenderClient();
                QVERIFY(!view.Renderer().Cache().Complete());
            }
            if (nCase == 2) {
                view.ZoomAbout(4.0f, QPoint(0, 0));
                QTRY_VERIFY(view.Renderer().Cache().Complete());
                view.InvalidateDrawing();
                for (PenColor& pc : view.Model().PenColors()) pc.crColor = MakeColor(0, 90, 0);
                view.RenderClient();
                QVERIFY(!view.Renderer().Cache().Complete());
                Scroll(view, 1300, 900);
                ExpectLikeDirect(view, "scrolled while in parts");
            }
            QTRY_VERIFY(view.Renderer().Cache().Complete());
            ExpectLikeDirect(view, "after the last part");
        }
    }

    void editsRepaintWhatTheyTouched() {
        CCorvexaDoc doc;
        MakeDrawing(doc);
        CCorvexaView view(doc);
        view.resize(420, 310);
        view.show();
        view.OnInitialUpdate();
        view.ZoomAbout(4.0f, QPoint(0, 0));
        view.FinishZoom();
        ExpectLikeDirect(view, "before the edits");
        // A lasso around the first ring, moved by a drag of the Adjust Line tool.
        const QImage before = view.RenderClient();
        doc.m_arrGroupPoints = {{0, 0}, {3300, 0}, {3300, 2800}, {0, 2800}};
        doc.m_arrGroupPointCounts = {4};
        QVERIFY(view.OnCommand(ID_ADJUST_LINE));
        QWidget* vp = view.viewport();
        Send(vp, QEvent::MouseButtonPress, QPoint(60, 60), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i) {
            Send(vp, QEvent::MouseMove, QPoint(60 + 25 * i, 60 + 15 * i), Qt::NoButton, Qt::LeftButton);
            ExpectLikeDirect(view, "during the lasso drag");
        }
        Send(vp, QEvent::MouseButtonRelease, QPoint(160, 120), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(view.Model().PenList()->pPrev->nPen, uint16_t{kFirstExtractPen});
        ExpectLikeDirect(view, "after the lasso move");
        // Only around the paths that moved was painted anew.
        const QRect area = view.Renderer().Cache().Area();
        QVERIFY(view.Renderer().Cache().PaintedPixels() > 0);
        QVERIFY(view.Renderer().Cache().PaintedPixels() * 4 < static_cast<size_t>(area.width() * area.height()));
        QVERIFY(DifferentPixels(before, view.RenderClient()) > 100);  // the move shows
        // Undo PLT puts the paths back.
        QVERIFY(view.OnCommand(ID_UNDO_PLOT));
        ExpectLikeDirect(view, "after Undo PLT");
        // A pen's new colour.
        view.Model().PenColors()[0].crColor = MakeColor(0, 180, 0);
        ExpectLikeDirect(view, "after a colour change");
        // Pens moved by someone else who tells the view.
        ViewModelTranslate(view);
        view.InvalidateDrawing();
        ExpectLikeDirect(view, "after a move told to the view");
    }

private:
    static void ViewModelTranslate(CCorvexaView& view) { CViewModel::TranslatePens(view.Model().PenList(), 333, 171); }
};

QTEST_MAIN(ViewCacheTest)
#include "view_cache_test.moc"
