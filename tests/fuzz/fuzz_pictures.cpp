// Pictures: any file under every picture extension (PSD included). A picture
// that loads has a size inside the limits; written as GIF it reads back with
// the same size.
#include "FuzzHarness.h"

#include "platform/GifWriter.h"
#include "platform/PictureFile.h"

#include <QBuffer>
#include <QImageReader>

// Writes the input under one extension chosen by its last byte and loads it back through the
// picture loader. A refusal is an accepted outcome as long as it carries a message. A picture that
// loads must pass the size checks, and then a copy of at most 4096 pixels makes a round trip
// through the GIF writer and Qt's own GIF reader, all in memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    static const char* const kExtensions[] = {"jpg", "png", "gif", "bmp", "tif", "psd"};
    // The last byte stays part of the file: 11 gives 11 % 6 = 5, "psd". Empty input has no last
    // byte and takes "jpg".
    const char* ext = kExtensions[size > 0 ? data[size - 1] % 6 : 0];
    const QString name = QStringLiteral("data/fuzz.") + QLatin1String(ext);
    h.home().write(name, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    h.begin();
    const platform::LoadedPicture picture = platform::loadPicture(h.home().file(name));
    (void)platform::pictureHeaderSize(h.home().file(name));
    if (picture.ok()) {
        QP_FUZZ_CHECK(!picture.image.isNull(), QStringLiteral("loaded, but no image"));
        // The product is taken in 64 bits, so a large width times height cannot overflow before it
        // is compared.
        QP_FUZZ_CHECK(
            picture.image.width() <= platform::kMaxPictureSide
                && picture.image.height() <= platform::kMaxPictureSide
                && qint64(picture.image.width()) * picture.image.height() <= platform::kMaxPicturePixels,
            QStringLiteral("too large: %1 x %2").arg(picture.image.width()).arg(picture.image.height()));
        // Small pictures only: the GIF writer's own work is what is checked.
        const QImage small = picture.image.width() * picture.image.height() > 4096
            ? picture.image.scaled(64, 64, Qt::KeepAspectRatio)
            : picture.image;
        // A 200 x 100 picture has 20000 pixels and arrives here as 64 x 32; a 64 x 64 one arrives
        // unscaled.
        if (!small.isNull()) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QString error;
            QP_FUZZ_CHECK(platform::writeGif(small, &buffer, &error), error);
            // Reopening for reading puts the position back at the start, where the reader has to
            // find the GIF header.
            buffer.close();
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "gif");
            const QImage back = reader.read();
            QP_FUZZ_CHECK(!back.isNull() && back.size() == small.size(),
                          QStringLiteral("GIF read back %1 x %2, wrote %3 x %4")
                              .arg(back.width())
                              .arg(back.height())
                              .arg(small.width())
                              .arg(small.height()));
        }
    } else {
        QP_FUZZ_CHECK(!picture.message.isEmpty(), QStringLiteral("failure without a message"));
    }
    h.end(0);
    return 0;
}
