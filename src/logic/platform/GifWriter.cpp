/*
 * Turns a picture into one palette index per pixel and streams it as a single GIF frame to a
 * device. The picture is flattened, its palette gathered exactly or by the quantizer and padded,
 * and giflib then gets the screen description, the image description and the rows, in that order,
 * sending its bytes out through writeToDevice. After a successful open, failures are only noted
 * until the file is closed and the map freed, so both happen on every path.
 */
#include "platform/GifWriter.h"

#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QVector>

#include <gif_lib.h>

namespace platform {
namespace {

// UserData is the device given to EGifOpen. giflib compares the returned count with `length`, so a
// short write or -1 becomes a write error.
int writeToDevice(GifFileType* gif, const GifByteType* data, int length)
{
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return int(device->write(reinterpret_cast<const char*>(data), length));
}

QImage onWhite(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, picture);
    return flat;
}

} // namespace

bool writeGif(const QImage& picture, QIODevice* device, QString* error)
{
    auto failWith = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // GIF stores its sides in 16 bits, hence 65535.
    if (picture.isNull() || picture.width() > 65535 || picture.height() > 65535)
        return failWith(QStringLiteral("a GIF picture holds 1 to 65535 pixels a side"));
    const QImage rgb = onWhite(picture);
    const int w = rgb.width(), h = rgb.height();
    const qsizetype count = qsizetype(w) * h;

    QVector<GifByteType> indices(count);
    QVector<GifColorType> colours;
    // Up to 256 colours: an exact palette.
    QHash<QRgb, int> seen;
    bool exact = true;
    for (int y = 0; y < h && exact; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // The top byte is masked off so that only red, green and blue decide whether two
            // pixels share an entry.
            const QRgb c = line[x] & 0xffffff;
            auto it = seen.constFind(c);
            if (it == seen.cend()) {
                // A 257th colour ends the exact attempt: the break leaves the row and `exact`
                // stops the outer loop.
                if (seen.size() == 256) {
                    exact = false;
                    break;
                }
                // The size is taken before the insertion, so the first colour gets index 0, the
                // same as its place in `colours`.
                it = seen.insert(c, int(seen.size()));
                colours.append(
                    GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))});
            }
            indices[qsizetype(y) * w + x] = GifByteType(it.value());
        }
    }
    // The quantizer rewrites the palette and the index of every pixel, so what the broken-off
    // exact pass left does not matter.
    if (!exact) {
        QVector<GifByteType> r(count), g(count), b(count);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const qsizetype i = qsizetype(y) * w + x;
                r[i] = GifByteType(qRed(line[x]));
                g[i] = GifByteType(qGreen(line[x]));
                b[i] = GifByteType(qBlue(line[x]));
            }
        }
        // `size` goes in as the number of colours wanted and comes back as the number made.
        int size = 256;
        colours.resize(256);
        if (GifQuantizeBuffer(unsigned(w), unsigned(h), &size, r.data(), g.data(), b.data(), indices.data(),
                              colours.data())
            != GIF_OK)
            return failWith(QStringLiteral("the colours could not be reduced to 256"));
        colours.resize(size);
    }
    // A colour map holds a power of two entries.
    int mapSize = 2;
    // Five colours give a map of 8 with three black fillers, and `bits` becomes 3.
    // GifMakeMapObject refuses other sizes.
    while (mapSize < colours.size())
        mapSize *= 2;
    while (colours.size() < mapSize)
        colours.append(GifColorType{0, 0, 0});
    int bits = 1;
    while ((1 << bits) < mapSize)
        ++bits;

    int err = 0;
    GifFileType* gif = EGifOpen(device, writeToDevice, &err);
    if (!gif)
        return failWith(QString::fromLatin1(GifErrorString(err)));
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.constData());
    bool ok = map != nullptr;
    // The version must be chosen before EGifPutScreenDesc, which writes the file's signature.
    EGifSetGifVersion(gif, true);
    // giflib keeps its own copy of the map, so ours is still freed below.
    ok = ok && EGifPutScreenDesc(gif, w, h, bits, 0, map) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indices.data() + qsizetype(y) * w, w) == GIF_OK;
    // EGifCloseFile frees `gif`, so the error is read first. Closing also writes the end mark,
    // which is why its own failure counts.
    const int writeError = gif->Error;
    int closeError = 0;
    const bool closed = EGifCloseFile(gif, &closeError) == GIF_OK;
    GifFreeMapObject(map);
    if (!ok)
        return failWith(
            QString::fromLatin1(GifErrorString(writeError ? writeError : E_GIF_ERR_WRITE_FAILED)));
    if (!closed)
        return failWith(QString::fromLatin1(GifErrorString(closeError)));
    return true;
}

} // namespace platform
