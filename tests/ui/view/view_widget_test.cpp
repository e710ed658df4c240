// The view widget: painting through QPainter, the zoom tools, restore and printing.
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QtTest>

#include "engine/document/corvexa_doc.h"
#include "engine/text/interface_text.h"
#include "engine/view/view_fixtures.h"
#include "support/temp_dir.h"
#include "ui/app/commands.h"
#include "ui/view/corvexa_view.h"

class ViewWidgetTest : public QObject {
    Q_OBJECT

    static QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

private slots:
    void paintsPensWithTheMarginAndTheFill() {
        CCorvexaDoc doc;
        // Pen 1: an outline filled by method 9; pen 2: a line; pen 3: a dot.
        MakeVectorDoc(doc, {{{10, 10}, {110, 10}, {110, 60}, {10, 60}, {10, 10}}, {{200, 10}, {300, 10}}, {{250, 100}}});
        // Colours are indexed from 0 but m_pParams from 1, so m_arrPenColors[0] and m_pParams[1]
        // both belong to pen 1.
        doc.m_arrPenColors[0].crColor = MakeColor(255, 0, 0);
        doc.m_arrPenColors[1].crColor = MakeColor(0, 0, 255);
        doc.m_arrPenColors[2].crColor = MakeColor(0, 128, 0);
        doc.m_pParams[1].nMethod = 9;
        CCorvexaView view(doc);
        view.resize(500, 400);
        view.OnInitialUpdate();
        const QImage img = view.RenderClient();
        QCOMPARE(img.pixel(30, 30), Rgb(255, 0, 0));    // outline corner at (10, 10) + 20
        // Less the margin of 20 this is document point (60, 35), well inside the outline, so only
        // a fill can make it red.
        QCOMPARE(img.pixel(80, 55), Rgb(255, 0, 0));    // inside: filled
        QCOMPARE(img.pixel(270, 30), Rgb(0, 0, 255));   // the line
        QCOMPARE(img.pixel(270, 120), Rgb(0, 128, 0));  // the dot
        // The right-hand neighbour stays white, so the dot is one pixel wide.
        QCOMPARE(img.pixel(271, 120), Rgb(255, 255, 255));
        QCOMPARE(img.pixel(5, 5), Rgb(255, 255, 255));
    }

    void blockOutlinesShowOverBlackAndOverWhite() {
        // A picture black on its left half, white on its right: the dotted outline of a
        // block across both shows on each, white under its dots.
        CCorvexaDoc doc;
        MakeBitmapDoc(doc, 200, 100);
        for (int row = 0; row < 100; ++row) {
            std::memset(doc.m_pBits.get() + row * 200, 0, 100);
            std::memset(doc.m_pBits.get() + row * 200 + 100, 255, 100);
        }
        doc.m_arrGroupRects.push_back(CDRect(20, 20, 180, 80));
        CCorvexaView view(doc);
        view.resize(300, 200);
        view.OnInitialUpdate();
        const QImage img = view.RenderClient();
        int nOverBlack = 0, nOverWhite = 0;
        for (int x = 22; x < 178; ++x) {
            const QRgb c = img.pixel(x, 20);
            if (x < 100 && c != Rgb(0, 0, 0)) ++nOverBlack;
            if (x >= 100 && c != Rgb(255, 255, 255)) ++nOverWhite;
        }
        QVERIFY2(nOverBlack > 60, qPrintable(QString::number(nOverBlack)));  // the white line under the dots
        QVERIFY2(nOverWhite > 20, qPrintable(QString::number(nOverWhite)));  // the dots themselves
    }

    void paintsTheVisiblePictureOverMidGrey() {
        CCorvexaDoc doc;
        MakeBitmapDoc(doc, 100, 50);
        // The top row (stored last) is white.
        std::memset(doc.m_pBits.get() + 49 * 100, 255, 100);
        CCorvexaView view(doc);
        view.resize(300, 200);
        view.OnInitialUpdate();
        QImage img = view.RenderClient();
        QCOMPARE(img.pixel(10, 0), Rgb(255, 255, 255));
        QCOMPARE(img.pixel(10, 10), Rgb(100, 100, 100));
        QCOMPARE(img.pixel(150, 10), Rgb(128, 128, 128));  // beside the picture
        // Zoom in by a click at the top-left corner: the picture doubles.
        QVERIFY(view.OnCommand(ID_ZOOM_IN));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(view.Model().Geometry().Zoom(), 2.0f);
        img = view.RenderClient();
        QCOMPARE(img.pixel(150, 10), Rgb(100, 100, 100));
        QCOMPARE(img.pixel(150, 1), Rgb(255, 255, 255));
        QVERIFY(view.OnCommand(ID_RESTORE_PICTURE));
        QCOMPARE(view.Model().Geometry().Zoom(), 1.0f);
        QCOMPARE(view.Model().GetScrollSizes().nTotalW, 120);
    }

    void zoomClickKeepsThePointUnderThePointer() {
        CCorvexaDoc doc;
        MakeBitmapDoc(doc, 2000, 2000);
        CCorvexaView view(doc);
        view.resize(400, 300);
        view.show();
        view.OnInitialUpdate();
        // setValue clamps to the current range, so this has to follow OnInitialUpdate.
        view.horizontalScrollBar()->setValue(100);
        view.verticalScrollBar()->setValue(50);
        view.OnCommand(ID_ZOOM_IN);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
        // The click hits 100 + 40 = 140, which doubles to 280; less the pointer's 40 that leaves
        // 240. Vertically, (50 + 30) * 2 - 30 = 130.
        QCOMPARE(view.horizontalScrollBar()->value(), 240);
        QCOMPARE(view.verticalScrollBar()->value(), 130);
        // The extra 20 scales with the zoom: (2000 + 20) * 2 = 4040.
        QCOMPARE(view.horizontalScrollBar()->maximum(), 4040 - view.viewport()->width());
    }

    void printingPaintsTheDrawingAtRealSize() {
        // A 100 mm line (4000 units at 1016 per inch) from (0, 0) to (100, 50) mm, in pen 1's colour.
        CCorvexaDoc doc;
        MakeVectorDoc(doc, {{{0, 0}, {4000, 2000}}});
        doc.m_arrPenColors[0].crColor = MakeColor(255, 0, 0);
        CCorvexaView view(doc);
        view.OnInitialUpdate();
        QImage img(420, 220, QImage::Format_RGB32);  // 4 dots a millimetre
        img.fill(Qt::white);
        {
            QPainter p(&img);
            view.PaintAtRealSize(p, 4.0, CDPoint(0, 0));
        }
        for (const QPoint& at : {QPoint(2, 1), QPoint(200, 100), QPoint(398, 199)})
            QVERIFY2(qRed(img.pixel(at)) > 200 && qGreen(img.pixel(at)) < 180, qPrintable(QString::number(at.x())));
        QCOMPARE(img.pixel(410, 210), qRgb(255, 255, 255));  // nothing beyond the line's end
        QCOMPARE(img.pixel(200, 20), qRgb(255, 255, 255));

        // Printed: one page for it, and a drawing larger than a page over as many pages.
        TempDir dir;
        auto pages = [&](CCorvexaView& v) {
            QPrinter printer(QPrinter::ScreenResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setOutputFileName(QString::fromStdString(dir.File("out.pdf")));
            v.PrintDocument(printer);
            const std::string pdf = dir.Read("out.pdf");
            if (pdf.rfind("%PDF", 0) != 0) return -2;
            const size_t n = pdf.find("/Count ");
            return n == std::string::npos ? -1 : std::atoi(pdf.c_str() + n + 7);
        };
        QCOMPARE(pages(view), 1);
        CCorvexaDoc wide;
        MakeVectorDoc(wide, {{{0, 0}, {16000, 0}}});  // 400 mm: two A4 pages across
        CCorvexaView wideView(wide);
        wideView.OnInitialUpdate();
        QCOMPARE(pages(wideView), 2);
        CCorvexaDoc none;
        CCorvexaView empty(none);
        empty.OnInitialUpdate();
        QCOMPARE(pages(empty), 1);  // an empty document prints an empty page
    }

    void absurdCoordinatesPaint() {
        CCorvexaDoc doc;
        MakeVectorDoc(doc, {{{-1e300, -1e300}, {1e300, 5}, {0, 1e300}, {-1e300, -1e300}}, {{0, 0}, {50, 50}}});
        doc.m_pParams[1].nMethod = 9;
        CCorvexaView view(doc);
        view.resize(300, 200);
        view.OnInitialUpdate();
        const QImage img = view.RenderClient();
        QCOMPARE(img.size(), view.viewport()->size());
        QVERIFY(view.Model().Geometry().Zoom() > 0.0f);
    }

    void emptyDocumentPaintsOnlyTheBackground() {
        CCorvexaDoc doc;
        CCorvexaView view(doc);
        view.resize(200, 100);
        view.OnInitialUpdate();
        const QImage img = view.RenderClient();
        QCOMPARE(img.pixel(0, 0), Rgb(255, 255, 255));
        QCOMPARE(img.pixel(199, 99), Rgb(255, 255, 255));
        // Without content the scroll width is a fixed 890, not just the extra 20.
        QCOMPARE(view.Model().GetScrollSizes().nTotalW, 890);
    }
};

// Supplies main with the application object that widgets need; the moc include follows because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ViewWidgetTest)
#include "view_widget_test.moc"
