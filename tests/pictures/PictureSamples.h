#pragma once
// Test pictures for the picture tests: made at test time by ImageMagick (run
// with a time limit) or written byte by byte where a test needs a file no tool
// would make (a damaged header, a decompression bomb, a small Photoshop file
// of a given kind).
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace qptest {

// Runs an ImageMagick program ("convert", "identify") with the arguments;
// its standard output, or a failed test and an empty text.
QByteArray magick(const QString& program, const QStringList& args, int timeLimitMs = 60000);

// A picture of w x h pixels: red on the left half, blue on the right.
QStringList redBlueArgs(int w = 80, int h = 30);

// Whether two colours are within `tolerance` on each channel.
bool near(QRgb a, QColor b, int tolerance);

// A PNG header claiming the size, with a real (tiny) compressed body of a
// 1-bit grey picture of zeros when `body` is true: a decompression bomb.
QByteArray pngFile(quint32 width, quint32 height, bool body);

// A Photoshop file: `mode` 0 bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK;
// planar channel data as given (already PackBits-packed when rle, with the
// row lengths in front).
struct PsdLayout {
    quint16 version = 1;
    quint16 channels = 3;
    quint32 width = 2;
    quint32 height = 2;
    quint16 depth = 8;
    quint16 mode = 3;
    QByteArray modeData; // colour table for indexed
    quint16 compression = 0;
    QByteArray imageData; // after the compression word
};
QByteArray psdFile(const PsdLayout& psd);

// A copy of the bytes cut to `keep` of their length (0 to 1).
QByteArray truncated(const QByteArray& bytes, double keep);

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

} // namespace qptest
