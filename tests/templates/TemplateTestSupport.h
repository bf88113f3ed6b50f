#pragma once
// Shared pieces of the template tests: a program folder with the shipped data
// and the draft, scratch and models folders, real picture files, and a design
// with a value of its own in every field.
#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "templates/TemplateDesign.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <string>

namespace qptest {

inline std::string s(const QString& text)
{
    return text.toStdString();
}

// Writes a real picture through Qt ("JPG", "PNG", "BMP"); GIF, which Qt does
// not write, as a hand-made one-colour GIF of the size.
inline void writePicture(const QString& path, int w, int h, const char* format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QByteArray(format) == "GIF") {
        QByteArray b("GIF89a");
        auto le16 = [&b](int v) {
            b.append(char(v & 0xFF));
            b.append(char((v >> 8) & 0xFF));
        };
        le16(w);
        le16(h);
        b.append(char(0x80)).append(char(0)).append(char(0)); // global table of 2 colours
        b.append(QByteArray::fromHex("3366990000ff"));
        b.append(',');
        le16(0);
        le16(0);
        le16(w);
        le16(h);
        b.append(char(0));
        // LZW with a minimum code size of 2: a clear code (4) before every
        // pixel keeps the codes 3 bits wide; 5 ends the data.
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        auto put = [&](quint32 code) {
            acc |= code << bits;
            bits += 3;
            while (bits >= 8) {
                data.append(char(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (int i = 0; i < w * h; ++i) {
            put(4);
            put(i % 3 == 0 ? 1 : 0);
        }
        put(5);
        if (bits > 0)
            data.append(char(acc & 0xFF));
        b.append(char(2));
        for (int at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            b.append(char(block.size()));
            b.append(block);
        }
        b.append(char(0));
        b.append(';');
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(b);
        return;
    }
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0x33, 0x66, 0x99));
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(0xee, 0xcc, 0x22));
    p.end();
    img.save(path, format);
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// A program folder with the shipped data and the folders the start-up makes.
class TemplateFolder {
public:
    TemplateFolder()
    {
        for (const QString& dir : {DraftDir, TempTemplateDir, ModelsDir, DefaultsDir, OrigTemplateDir})
            QDir().mkpath(dir);
    }
    QString file(const QString& relative) const { return folder.file(relative); }
    TempProgramFolder folder{true};
};

// A design with distinct values everywhere.
inline TemplateDesign sampleDesign()
{
    TemplateDesign d;
    for (int i = 0; i < 10; ++i)
        d.colors[i] = 0x010203 * (i + 1);
    d.frameTransparent[0] = 1;
    d.frameTransparent[1] = 0;
    d.pictureWidth = QStringLiteral("250");
    d.printerActive = 1;
    d.imageLink = 1;
    for (int i = 0; i < 4; ++i) {
        d.bold[i] = i % 2;
        d.italic[i] = (i + 1) % 2;
        d.size[i] = QString::number(10 + i);
    }
    d.fontFamily = 1;
    return d;
}

} // namespace qptest
