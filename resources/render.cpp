// Renders the program's SVG pictures once, at build time, at the sizes the windows draw them:
// the program then loads a finished picture instead of parsing and drawing SVG while it starts.
//
//   render OUT_DIR SIZE[,SIZE...] SVG...
//
// writes OUT_DIR/<name>-<size>.png for each SVG and size.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT_DIR SIZE[,SIZE...] SVG...\n", argv[0]);
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QStringList sizes = QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','));
    for (int i = 3; i < argc; ++i) {
        const QString svg = QString::fromLocal8Bit(argv[i]);
        QSvgRenderer renderer(svg);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "render: %s is not a valid SVG\n", argv[i]);
            return 1;
        }
        for (const QString &text : sizes) {
            const int size = text.toInt();
            // As the program draws an SVG itself (host/forms/design.cpp, picture()).
            QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            painter.end();
            const QString file
                = QStringLiteral("%1/%2-%3.png").arg(out, QFileInfo(svg).completeBaseName(), text);
            if (!image.save(file)) {
                std::fprintf(stderr, "render: cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
