// Renders the program's SVG icon into square PNG files for the icon theme's sizes:
//   corvexa_render_icon ICON.svg OUTDIR SIZE...   writes OUTDIR/SIZE/corvexa.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: corvexa_render_icon ICON.svg OUTDIR SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "corvexa_render_icon: %s is not a usable SVG file\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int nSize = QString::fromLatin1(argv[i]).toInt();
        if (nSize <= 0 || nSize > 1024) {
            std::fprintf(stderr, "corvexa_render_icon: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(nSize, nSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter);
        painter.end();
        const QString dir = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/') + QString::number(nSize);
        const QString file = dir + QStringLiteral("/corvexa.png");
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "corvexa_render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
