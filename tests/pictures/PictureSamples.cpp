/*
 * Makes sample pictures in two ways: by running ImageMagick as a separate process, or by putting
 * PNG and Photoshop bytes together by hand. The hand-made files go through small big-endian
 * writers, and each PNG chunk gets its own checksum, so a header can claim what the data does not
 * hold. Results come back as bytes, which the file helpers at the end store and read.
 */
#include "PictureSamples.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

namespace qptest {

QByteArray magick(const QString& program, const QStringList& args, int timeLimitMs)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " did not start (is ImageMagick installed?)";
        return {};
    }
    if (!process.waitForFinished(timeLimitMs)) {
        // kill only asks for the end; the second wait lets the process finish before its QProcess
        // object is destroyed.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString()
                      << " took too long: " << args.join(QLatin1Char(' ')).toStdString();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

QStringList redBlueArgs(int w, int h)
{
    // Two blocks of half the width are joined side by side by +append: 80x30 becomes two of 40x30.
    const QString half = QStringLiteral("%1x%2").arg(w / 2).arg(h);
    return {QStringLiteral("-size"),  half, QStringLiteral("xc:red"),
            QStringLiteral("-size"),  half, QStringLiteral("xc:blue"),
            QStringLiteral("+append")};
}

bool near(QRgb a, QColor b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
        && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

namespace {

quint32 crc32(const QByteArray& data)
{
    // Filled on the first call and kept for later ones: entry n is the remainder of the single
    // byte n after eight shifts.
    static quint32 table[256];
    static bool made = false;
    if (!made) {
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    quint32 c = 0xffffffffu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void be32(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void be16(QByteArray& out, quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    out.append(b, 2);
}

void chunk(QByteArray& out, const char* type, const QByteArray& data)
{
    be32(out, quint32(data.size()));
    // The length written above counts the data alone, while the checksum covers type and data
    // together, as PNG requires.
    const QByteArray typed = QByteArray(type) + data;
    out.append(typed);
    be32(out, crc32(typed));
}

} // namespace

QByteArray pngFile(quint32 width, quint32 height, bool body)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr.append(char(1)); // 1 bit
    ihdr.append(char(0)); // grey
    ihdr.append(3, char(0));
    chunk(out, "IHDR", ihdr);
    QByteArray raw;
    if (body)
        raw = QByteArray(qsizetype(height) * (1 + (width + 7) / 8), '\0');
    else
        raw = QByteArray(64, '\0');
    // qCompress puts the length in front of the zlib stream.
    chunk(out, "IDAT", qCompress(raw, 9).mid(4));
    chunk(out, "IEND", {});
    return out;
}

QByteArray psdFile(const PsdLayout& psd)
{
    QByteArray out("8BPS");
    be16(out, psd.version);
    out.append(6, '\0');
    be16(out, psd.channels);
    be32(out, psd.height);
    // The format puts height before width, the reverse of PNG.
    be32(out, psd.width);
    be16(out, psd.depth);
    be16(out, psd.mode);
    be32(out, quint32(psd.modeData.size()));
    out.append(psd.modeData);
    be32(out, 0); // image resources
    be32(out, 0); // layers and masks
    be16(out, psd.compression);
    out.append(psd.imageData);
    return out;
}

QByteArray truncated(const QByteArray& bytes, double keep)
{
    // The product is cut to a whole number: half of 5 bytes keeps 2.
    return bytes.left(qsizetype(bytes.size() * keep));
}

// A file that cannot be opened gives the same empty bytes as an empty file, so check existence
// separately where that matters.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed ASSERT leaves only this function; the caller carries on with the test marked as
    // failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

} // namespace qptest
