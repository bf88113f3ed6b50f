/*
 * Decodes the merged picture in one forward pass over the device. The header is checked first,
 * then the blocks behind it are stepped over by their stored lengths, with only an indexed
 * picture's palette kept. The channels follow one after another, each pass over the rows adding
 * its share to the pixels. These steps must keep the file's order, since a sequential device
 * cannot go back. A failed read is remembered in the shared input object, so several numbers may
 * be read before one test.
 */
#include "platform/PsdReader.h"

#include <QIODevice>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr qint64 kPsdMaxSide = 30000;

// Unscoped and 16 bits wide so that the header's raw mode number compares with it directly; other
// mode numbers are turned away by the depth test in checkHeader.
enum ColourMode : quint16 { Bitmap = 0, Grey = 1, Indexed = 2, Rgb = 3, Cmyk = 4 };

// Reads big-endian numbers from a device and remembers a short read.
class Input {
public:
    explicit Input(QIODevice* d)
        : m_d(d)
    {
    }
    bool failed() const { return m_failed; }
    qint64 pos() const { return m_d->pos(); }
    qint64 size() const { return m_d->size(); }
    // A sequential device has no known total size, so the bytes available now count as the rest.
    // The length checks therefore expect such a device to have its data buffered already.
    qint64 left() const { return m_d->isSequential() ? m_d->bytesAvailable() : m_d->size() - m_d->pos(); }

    bool read(char* into, qint64 n)
    {
        // Failure is permanent: after one short read, later calls leave both the device and the
        // buffer untouched.
        if (m_failed)
            return false;
        if (m_d->read(into, n) != n)
            m_failed = true;
        return !m_failed;
    }
    quint32 u32()
    {
        // Zeroed so that a failed read still gives a defined number. Such a number means nothing,
        // so test failed() before relying on it.
        unsigned char b[4] = {};
        read(reinterpret_cast<char*>(b), 4);
        // The cast comes before the shift because a byte of 128 or more, promoted to a signed int,
        // would not fit when shifted by 24. Bytes 00 00 03 00 give 768.
        return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
    }
    quint16 u16()
    {
        unsigned char b[2] = {};
        read(reinterpret_cast<char*>(b), 2);
        return quint16((b[0] << 8) | b[1]);
    }
    bool skip(qint64 n)
    {
        // Checked before moving, because a file can be positioned past its end without an error
        // and the damage would show only later.
        if (m_failed || n < 0 || n > left()) {
            m_failed = true;
            return false;
        }
        if (!m_d->isSequential())
            return m_d->seek(m_d->pos() + n) || (m_failed = true, false);
        // Without seeking, the bytes are read and dropped in pieces: 10000 bytes go as 4096, 4096
        // and 1808.
        while (n > 0) {
            char buf[4096];
            const qint64 step = std::min<qint64>(n, sizeof buf);
            if (!read(buf, step))
                return false;
            n -= step;
        }
        return true;
    }

private:
    QIODevice* m_d;
    bool m_failed = false;
};

struct Header {
    quint16 version = 0;
    quint16 channels = 0;
    quint32 height = 0;
    quint32 width = 0;
    quint16 depth = 0;
    quint16 mode = 0;
};

PsdResult fail(PsdStatus status, const QString& why, QSize size = QSize())
{
    PsdResult r;
    r.status = status;
    r.why = why;
    r.size = size;
    return r;
}

// Reads and checks the 26-byte header.
PsdResult checkHeader(Input& in, Header& h, qint64 maxSide, qint64 maxPixels)
{
    char sig[4];
    if (!in.read(sig, 4) || std::memcmp(sig, "8BPS", 4) != 0)
        return fail(PsdStatus::NotPsd, QStringLiteral("it is not a Photoshop file"));
    h.version = in.u16();
    char reserved[6];
    in.read(reserved, 6);
    h.channels = in.u16();
    h.height = in.u32();
    h.width = in.u32();
    h.depth = in.u16();
    h.mode = in.u16();
    if (in.failed())
        return fail(PsdStatus::Damaged, QStringLiteral("the file ends inside its header"));
    // Clamped because QSize holds signed ints: a stored 0xffffffff is reported as 2147483647
    // instead of -1. It is worked out before the checks so that their failures can carry the size.
    const QSize size(int(std::min<quint32>(h.width, 0x7fffffff)),
                     int(std::min<quint32>(h.height, 0x7fffffff)));
    if (h.version != 1)
        return fail(PsdStatus::Unsupported,
                    QStringLiteral("version %1 (only version 1 is read)").arg(h.version), size);
    if (h.width == 0 || h.height == 0 || h.channels == 0 || h.channels > 56)
        return fail(PsdStatus::Damaged, QStringLiteral("its header is not valid"), size);
    // The sides are tested before the product, which keeps the multiplication within 64 bits. The
    // caller's limits also come before the format's: a width of 40000 is TooLarge with a maxSide
    // of 20000, but Unsupported when read through readPsdHeader.
    if (qint64(h.width) > maxSide || qint64(h.height) > maxSide || qint64(h.width) * h.height > maxPixels)
        return fail(PsdStatus::TooLarge, QString(), size);
    if (h.width > kPsdMaxSide || h.height > kPsdMaxSide)
        return fail(PsdStatus::Unsupported, QStringLiteral("sides above 30000 pixels"), size);
    // The pixel loop in readPsd has conversions for just these pairs, so a pair added here needs
    // one there too.
    const bool depthOk = (h.mode == Bitmap && h.depth == 1)
        || ((h.mode == Grey || h.mode == Rgb || h.mode == Cmyk) && (h.depth == 8 || h.depth == 16))
        || (h.mode == Indexed && h.depth == 8);
    if (!depthOk)
        return fail(PsdStatus::Unsupported,
                    QStringLiteral("colour mode %1 with %2 bits").arg(h.mode).arg(h.depth), size);
    // Must agree with `used` in readPsd, which indexes the row lengths by channel and counts on at
    // least this many being stored.
    const int needed = h.mode == Rgb ? 3 : h.mode == Cmyk ? 4 : 1;
    if (h.channels < needed)
        return fail(PsdStatus::Damaged, QStringLiteral("it has too few colour channels"), size);
    PsdResult ok;
    ok.size = size;
    return ok;
}

// PackBits: fills `out` with exactly out.size() bytes from `packed`.
bool unpackBits(const QByteArray& packed, QByteArray& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(packed.constData());
    const auto* end = p + packed.size();
    char* o = out.data();
    char* oend = o + out.size();
    while (o < oend) {
        if (p >= end)
            return false;
        // The control byte is signed: 0 to 127 copies the next n + 1 bytes, -1 to -127 repeats the
        // next byte 1 - n times, and -128 does nothing. So FE AA repeats AA three times, and 01 10
        // 20 copies two bytes.
        const int n = static_cast<signed char>(*p++);
        if (n >= 0) {
            const int count = n + 1;
            // Both sides are checked before copying, so a run that would cross the end of the row
            // is refused. Packed bytes left over once the row is full are ignored.
            if (end - p < count || oend - o < count)
                return false;
            std::memcpy(o, p, size_t(count));
            p += count;
            o += count;
        } else if (n != -128) {
            const int count = 1 - n;
            if (p >= end || oend - o < count)
                return false;
            std::memset(o, *p++, size_t(count));
            o += count;
        }
    }
    return true;
}

} // namespace

bool looksLikePsd(QIODevice* device)
{
    return device && device->peek(4) == QByteArrayLiteral("8BPS");
}

PsdResult readPsdHeader(QIODevice* device)
{
    Input in(device);
    Header h;
    // The position is put back so that readPsd can start from the same place. A sequential device
    // stays behind the bytes already read.
    const qint64 start = device->pos();
    PsdResult r = checkHeader(in, h, 0x7fffffff, std::numeric_limits<qint64>::max());
    if (!device->isSequential())
        device->seek(start);
    return r;
}

PsdResult readPsd(QIODevice* device, qint64 maxSide, qint64 maxPixels)
{
    Input in(device);
    Header h;
    PsdResult header = checkHeader(in, h, maxSide, maxPixels);
    if (header.status != PsdStatus::Ok)
        return header;
    const QSize size = header.size;

    // Colour mode data (the palette of an indexed picture).
    const quint32 modeLength = in.u32();
    if (in.failed() || modeLength > in.left())
        return fail(PsdStatus::Damaged, QStringLiteral("its colour data runs past the end of the file"),
                    size);
    QByteArray palette;
    if (h.mode == Indexed) {
        // The palette is three tables of 256 bytes, all reds, then all greens, then all blues.
        if (modeLength < 768)
            return fail(PsdStatus::Damaged, QStringLiteral("its colour table is too short"), size);
        palette.resize(768);
        // The results are not tested here; a failure sticks and is caught by failed() in the loop
        // below.
        in.read(palette.data(), 768);
        in.skip(modeLength - 768);
    } else {
        in.skip(modeLength);
    }
    // Image resources, then layers and masks: skipped by their lengths.
    for (const char* what : {"image resources", "layer data"}) {
        const quint32 length = in.u32();
        if (in.failed() || length > in.left() || !in.skip(length))
            return fail(PsdStatus::Damaged,
                        QStringLiteral("its %1 run past the end of the file").arg(QLatin1String(what)), size);
    }
    const quint16 compression = in.u16();
    if (in.failed())
        return fail(PsdStatus::Damaged, QStringLiteral("the file ends before its picture data"), size);
    if (compression > 1)
        return fail(PsdStatus::Unsupported, QStringLiteral("compression %1").arg(compression), size);

    const qint64 width = h.width, height = h.height;
    // One-bit rows are padded to whole bytes: 10 pixels take 2 bytes, while 10 pixels of 16 bits
    // take 20. The 64-bit type matters, as the largest CMYK picture needs 7.2 billion bytes.
    const qint64 rowBytes = h.depth == 1 ? (width + 7) / 8 : width * (h.depth / 8);
    const int used = h.mode == Rgb ? 3 : h.mode == Cmyk ? 4 : 1;
    // Only the channels the picture needs are read; the row counts of all of
    // them come first in a packed file.
    QVector<quint16> rowLengths;
    if (compression == 1) {
        // The table covers unused channels too and must be read whole to reach the pixel data. An
        // RGB file with one extra channel and 100 rows has 400 entries, of which the first 300
        // count towards the total.
        const qint64 counts = qint64(h.channels) * height;
        if (counts * 2 > in.left())
            return fail(PsdStatus::Damaged, QStringLiteral("its row lengths run past the end of the file"),
                        size);
        rowLengths.resize(counts);
        qint64 total = 0;
        for (qint64 i = 0; i < counts; ++i) {
            rowLengths[i] = in.u16();
            if (i < used * height)
                total += rowLengths[i];
        }
        if (in.failed() || total > in.left())
            return fail(PsdStatus::Damaged, QStringLiteral("its packed rows run past the end of the file"),
                        size);
    } else if (rowBytes * height * used > in.left()) {
        return fail(PsdStatus::Damaged, QStringLiteral("its picture data runs past the end of the file"),
                    size);
    }

    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return fail(PsdStatus::TooLarge, QStringLiteral("there is not enough memory"), size);
    // This also sets the top byte of each pixel to 0xff, which the masked writes for RGB and CMYK
    // leave alone.
    image.fill(h.mode == Cmyk ? Qt::black : Qt::white);

    QByteArray row(rowBytes, '\0');
    QByteArray packed;
    // Channel c goes into byte `shift` of each pixel (0xAARRGGBB); CMYK
    // channels multiply into all three colours.
    for (int c = 0; c < used; ++c) {
        for (qint64 y = 0; y < height; ++y) {
            if (compression == 1) {
                // The lengths run channel by channel, so row 5 of channel 1 in a picture 100 high
                // is entry 105. A length of zero fails in unpackBits, since a row is never empty.
                packed.resize(rowLengths[c * height + y]);
                if (!in.read(packed.data(), packed.size()) || !unpackBits(packed, row))
                    return fail(PsdStatus::Damaged, QStringLiteral("its packed rows are damaged"), size);
            } else if (!in.read(row.data(), rowBytes)) {
                return fail(PsdStatus::Damaged, QStringLiteral("the file ends inside its picture data"),
                            size);
            }
            auto* px = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
            const auto* src = reinterpret_cast<const unsigned char*>(row.constData());
            for (qint64 x = 0; x < width; ++x) {
                // Ends up between 0 and 255 at every depth. For 16 bits, adding 128 before
                // dividing by 257 rounds to the nearest: 65535 gives 255 and 257 gives 1.
                unsigned v;
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
                if (h.depth == 1)
                    v = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255; // 1 is black
                else if (h.depth == 16)
                    v = (unsigned(src[2 * x]) * 256 + src[2 * x + 1] + 128) / 257;
                else
                    v = src[x];
                switch (h.mode) {
                case Bitmap:
                case Grey:
                    px[x] = qRgb(int(v), int(v), int(v));
                    break;
                case Indexed: {
                    const auto* pal = reinterpret_cast<const unsigned char*>(palette.constData());
                    // Entry 5 takes its colours from bytes 5, 261 and 517.
                    px[x] = qRgb(pal[v], pal[256 + v], pal[512 + v]);
                    break;
                }
                case Rgb: {
                    // Channels 0, 1 and 2 land at shifts 16, 8 and 0; the mask keeps what earlier
                    // channels wrote.
                    const int shift = 16 - 8 * c;
                    px[x] = (px[x] & ~(0xffu << shift)) | (v << shift);
                    break;
                }
                case Cmyk: {
                    // Stored inverted (255 no ink). C, M, Y give R, G, B; K
                    // darkens all three.
                    if (c < 3) {
                        const int shift = 16 - 8 * c;
                        px[x] = (px[x] & ~(0xffu << shift)) | (v << shift);
                    } else {
                        // This works only because K is the last channel, when the other three are
                        // already in place for the whole picture. A red of 200 with v = 128
                        // becomes 100.
                        const QRgb o = px[x];
                        px[x]
                            = qRgb(int(qRed(o) * v / 255), int(qGreen(o) * v / 255), int(qBlue(o) * v / 255));
                    }
                    break;
                }
                }
            }
        }
    }
    PsdResult r;
    r.size = size;
    r.image = std::move(image);
    return r;
}

} // namespace platform
