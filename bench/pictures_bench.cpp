// One run of the picture benchmark (bench/pictures_bench.sh runs it):
//   pictures_bench ours <photo> <out folder>   the picker's path through the viewer control
//   pictures_bench bare <photo> <out folder>   the floor: plain Qt calls
// Prints "<milliseconds> <peak memory in KB>".
#include "platform/PictureView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

// Quality 90 matches setJpegQuality(90) on the other path, so both ask the encoder for equal work.
// The result is false when the file can't be opened or written.
bool bareWrite(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(image);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ours|bare <photo> <out folder>\n", argv[0]);
        return 2;
    }
    // The platform plugin is chosen while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString photo = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    QElapsedTimer timer;
    bool ok = true;
    if (std::strcmp(argv[1], "ours") == 0) {
        platform::PictureView view;
        view.resize(303, 302); // the picker's control
        view.show();
        // Building and showing the control stays outside the time; loading, two repaints, the turn
        // and both saves are inside it.
        timer.start();
        ok = view.load(photo);
        view.setZoom(platform::PictureView::kFitZoom);
        // grab() makes the control paint at once, although no event loop runs here.
        view.grab();
        view.turnRight();
        view.grab();
        view.setJpegQuality(90);
        ok = ok
            && view.saveResized(out + QStringLiteral("/ours-print"), QStringLiteral("jpg"), 800, 1200) == 1;
        ok = ok && view.saveResized(out + QStringLiteral("/ours-net"), QStringLiteral("jpg"), 200, 300) == 1;
    } else {
        timer.start();
        QImageReader reader(photo);
        QImage image;
        ok = reader.read(&image);
        // With y pointing down, a positive angle turns clockwise. A failed read leaves a null
        // image here, and ok then skips both writes.
        const QImage turned = image.transformed(QTransform().rotate(90));
        ok = ok
            && bareWrite(turned.scaled(800, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                         out + QStringLiteral("/bare-print.jpg"));
        ok = ok
            && bareWrite(turned.scaled(200, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                         out + QStringLiteral("/bare-net.jpg"));
    }
    const qint64 ms = timer.elapsed();
    if (!ok) {
        std::fprintf(stderr, "the %s run failed\n", argv[1]);
        return 1;
    }
    rusage usage{};
    // The peak covers the whole process and doesn't fall again, so two paths run in one process
    // could not be told apart.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld %ld\n", static_cast<long long>(ms), usage.ru_maxrss);
    return 0;
}
