/*
 * Loads and saves pictures, with each failure turned into an error code or a text for the caller.
 * Loading tries Photoshop files first, then lets QImageReader name the format; the claimed size
 * and, for BMP and GIF, the completeness of the data are checked before decoding, and the size
 * again afterwards. Saving flattens or converts the picture to suit the format and writes it
 * through a QSaveFile, whose commit puts the new file in place. The only lasting state is Qt's
 * process-wide allocation limit, set on the first load.
 */
#include "platform/PictureFile.h"

#include "platform/GifWriter.h"
#include "platform/PsdReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace platform {
namespace {

QString tooLargeText(const QString& name, QSize size)
{
    return QStringLiteral(
               "The picture \"%1\" is too large: %2 x %3 pixels. The limit is %4 pixels a side and "
               "%5 million pixels.")
        .arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxPictureSide)
        .arg(kMaxPicturePixels / 1'000'000);
}

bool passesLimits(QSize size)
{
    // The product is taken in 64 bits. 10000 x 10000 is exactly the limit and passes; 10001 x
    // 10000 does not. An invalid size (-1 x -1) would pass too, so callers test isValid() where
    // that matters.
    return qint64(size.width()) <= kMaxPictureSide && qint64(size.height()) <= kMaxPictureSide
        && qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

LoadedPicture failed(PictureError error, const QString& message, QSize size = QSize())
{
    LoadedPicture r;
    r.error = error;
    r.message = message;
    r.headerSize = size;
    return r;
}

// Qt reads with a memory limit of its own; ours is checked first, this one
// is the backstop (the default of 128 MB refuses an ordinary 36-megapixel
// photo).
void setReaderLimit()
{
    // The limit is in megabytes. The largest picture allowed, 100 million pixels at 4 bytes each,
    // needs about 381 MB and fits. The static makes the call run once.
    static const bool once = [] {
        QImageReader::setAllocationLimit(512);
        return true;
    }();
    Q_UNUSED(once);
}

// Indexed, grey and 16-bit pictures take the default branch; callers then have to deal with just
// two formats.
QImage eightBitsPerChannel(QImage image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    case QImage::Format_ARGB32_Premultiplied:
        return image.convertToFormat(QImage::Format_ARGB32);
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

QByteArray writerFormat(const QString& format)
{
    // An empty result means the format is refused; isSaveFormat and savePicture both rely on that.
    const QString f = format.toLower();
    if (f == QLatin1String("jpg"))
        return "jpeg";
    if (f == QLatin1String("png") || f == QLatin1String("bmp") || f == QLatin1String("gif"))
        return f.toLatin1();
    return {};
}

QByteArray readHead(const QString& path, qint64 bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

// The caller makes sure that four bytes exist at `at`. The bytes 10 27 00 00 (hex) give 10000. The
// quint8 casts stop bytes above 7f from being sign-extended.
quint32 le32(const QByteArray& b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

// The size a bitmap's header claims (Qt refuses to read the header of one
// too large for its own limits, so the size is read here).
QSize bmpClaimedSize(const QByteArray& head)
{
    // 26 bytes reach to the end of the height field at 22. Headers shorter than 40 bytes lay out
    // their fields differently and are left to Qt.
    if (head.size() < 26 || !head.startsWith("BM") || le32(head, 14) < 40)
        return {};
    const qint64 w = qint32(le32(head, 18));
    // A negative height marks rows stored from the top down. It is widened before abs because
    // -2147483648 has no positive 32-bit counterpart; the line below then caps it to fit an int.
    const qint64 h = std::abs(qint64(qint32(le32(head, 22))));
    return QSize(int(std::min<qint64>(w, 0x7fffffff)), int(std::min<qint64>(h, 0x7fffffff)));
}

// Whether an uncompressed bitmap holds all its rows.
bool bmpComplete(const QByteArray& head, qint64 fileSize)
{
    // True here only means no objection: a head that cannot be judged is left to the reader.
    if (head.size() < 34 || !head.startsWith("BM") || le32(head, 14) < 40)
        return true;
    const quint32 compression = le32(head, 30);
    if (compression != 0 && compression != 3)
        return true; // packed rows end where their data says
    const QSize size = bmpClaimedSize(head);
    if (size.width() < 0)
        return false; // no bitmap has a negative width
    const int bits = quint8(head[28]) | quint8(head[29]) << 8;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    const qint64 stride = ((qint64(size.width()) * bits + 31) / 32) * 4;
    const qint64 offset = le32(head, 10);
    if (offset > fileSize)
        return false;
    // stride * height <= room, without a product that could overflow.
    return size.height() == 0 || stride <= (fileSize - offset) / size.height();
}

// Whether a GIF holds the whole first picture: its blocks are walked by their
// lengths up to the end of the first picture's data.
bool gifComplete(const QByteArray& b)
{
    // The signature (6 bytes) and screen description (7) make the 13 bytes before the optional
    // global colour table.
    const auto at = [&b](qsizetype i) { return quint8(b[i]); };
    qsizetype i = 13;
    if (b.size() < 13)
        return false;
    // The low three bits give the table's size: 7 means 256 entries, so 768 bytes are skipped.
    if (at(10) & 0x80)
        i += 3 * (qsizetype(1) << ((at(10) & 7) + 1));
    const auto skipSubBlocks = [&]() {
        // Each sub-block is a length byte and that many bytes; length 0 ends the chain. A length
        // pointing past the end stops the loop, and the result is false.
        while (i < b.size()) {
            const int n = at(i);
            i += 1 + n;
            if (n == 0)
                return i <= b.size();
        }
        return false;
    };
    while (i < b.size()) {
        const int block = at(i++);
        if (block == 0x21) {
            // The increment steps over the extension's label byte, leaving `i` at its first
            // sub-block.
            if (++i > b.size() || !skipSubBlocks())
                return false;
        } else if (block == 0x2c) {
            if (i + 9 > b.size())
                return false;
            const int flags = at(i + 8);
            i += 9;
            if (flags & 0x80)
                i += 3 * (qsizetype(1) << ((flags & 7) + 1));
            i += 1; // code size
            // The walk ends with the first picture, so a file cut in later frames or lacking its
            // end mark still counts as complete.
            return i <= b.size() && skipSubBlocks();
        } else {
            return false;
        }
    }
    return false;
}

} // namespace

bool isSaveFormat(const QString& format)
{
    return !writerFormat(format).isEmpty();
}

QSize pictureHeaderSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (looksLikePsd(&file))
        return readPsdHeader(&file).size;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    return reader.size();
}

LoadedPicture loadPicture(const QString& path)
{
    setReaderLimit();
    const QString name = QFileInfo(path).fileName();
    const QString damaged
        = QStringLiteral("The picture \"%1\" could not be read: the file is damaged or is not a picture.")
              .arg(name);
    QFile file(path);
    // Missing also covers a file that exists but cannot be opened, for instance for want of
    // permission; the message carries the system's text.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return failed(
            PictureError::Missing,
            QStringLiteral("The picture \"%1\" could not be opened: %2.").arg(name, file.errorString()));

    if (looksLikePsd(&file)) {
        const PsdResult psd = readPsd(&file, kMaxPictureSide, kMaxPicturePixels);
        switch (psd.status) {
        case PsdStatus::Ok: {
            LoadedPicture r;
            r.image = psd.image;
            r.format = "psd";
            r.headerSize = psd.size;
            return r;
        }
        case PsdStatus::TooLarge:
            return failed(PictureError::TooLarge, tooLargeText(name, psd.size), psd.size);
        case PsdStatus::Unsupported:
            return failed(PictureError::Unsupported,
                          QStringLiteral("The picture \"%1\" is a Photoshop file that cannot be read (%2).")
                              .arg(name, psd.why),
                          psd.size);
        default:
            return failed(
                PictureError::Damaged,
                QStringLiteral("The picture \"%1\" could not be read: the Photoshop file is damaged (%2).")
                    .arg(name, psd.why),
                psd.size);
        }
    }

    // peek leaves the position at the start for the reader below. 64 bytes cover every header
    // field the bitmap helpers use.
    const QByteArray head = file.peek(64);
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    QByteArray format = reader.format();
    // With the format and size filled in from the header itself, an oversized bitmap that Qt will
    // not recognise is reported as TooLarge instead of Damaged.
    if (format.isEmpty() && bmpClaimedSize(head).isValid())
        format = "bmp";
    if (format.isEmpty())
        return failed(PictureError::Damaged, damaged);
    QSize size = reader.size();
    if (!size.isValid() && format == "bmp")
        size = bmpClaimedSize(head);
    if (size.isValid() && !passesLimits(size))
        return failed(PictureError::TooLarge, tooLargeText(name, size), size);
    // Readers that would give a half picture of a cut file without a word.
    if ((format == "bmp" && !bmpComplete(head, file.size()))
        || (format == "gif" && !gifComplete(readHead(path, file.size()))))
        return failed(PictureError::Damaged, damaged, size);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return failed(PictureError::Damaged, damaged, size);
    // This catches formats whose size was unknown before decoding and skipped the earlier check.
    if (!passesLimits(image.size()))
        return failed(PictureError::TooLarge, tooLargeText(name, image.size()), image.size());
    LoadedPicture r;
    r.image = eightBitsPerChannel(std::move(image));
    // Short names are unified so that callers compare against one spelling per format.
    r.format = format == "jpg" ? QByteArray("jpeg") : format == "tif" ? QByteArray("tiff") : format;
    r.headerSize = size.isValid() ? size : r.image.size();
    return r;
}

bool savePicture(const QImage& picture, const QString& path, const QString& format, int quality,
                 QString* error)
{
    auto failWith = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QByteArray f = writerFormat(format);
    if (f.isEmpty())
        return failWith(QStringLiteral("\"%1\" is no picture format for saving").arg(format));
    if (picture.isNull())
        return failWith(QStringLiteral("there is no picture"));

    QImage out = picture;
    // Only PNG keeps transparency here. The painter is ended before `flat` is assigned, since
    // copying an image that is still being painted on forces a deep copy.
    if (f != "png" && out.hasAlphaChannel()) {
        QImage flat(out.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, out);
        p.end();
        out = flat;
    }
    if (f == "bmp" && out.format() != QImage::Format_RGB888)
        out = out.convertToFormat(QImage::Format_RGB888); // 24 bits a pixel

    // The target is untouched until commit(); returning earlier drops the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failWith(file.errorString());
    bool written;
    QString why;
    if (f == "gif") {
        written = writeGif(out, &file, &why);
    } else {
        QImageWriter writer(&file, f);
        // Quality is clamped, so 0 is used as 1 and 250 as 100.
        if (f == "jpeg")
            writer.setQuality(std::clamp(quality, 1, 100));
        written = writer.write(out);
        if (!written)
            why = writer.errorString();
    }
    if (!written) {
        file.cancelWriting();
        return failWith(why);
    }
    // A failure can still show up here, when the remaining data is flushed and the file renamed,
    // so success is reported only afterwards.
    if (!file.commit())
        return failWith(file.errorString());
    return true;
}

} // namespace platform
