#pragma once
// Letters, templates with a print layout, and pictures in a temporary
// program folder, for the printing tests.
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "platform/Codec1252.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

namespace printtest {

using Keys = QList<QPair<QString, QString>>;

inline QByteArray recordBytes(const Keys& keys)
{
    QString text;
    for (const auto& kv : keys)
        text += QChar(5) + kv.first + QLatin1Char('=') + kv.second + QChar(5);
    return platform::toCp1252(text + QStringLiteral("\r\n"));
}

// Settings-file text with CR LF line ends, from lines given with "\n".
inline QByteArray iniBytes(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return platform::toCp1252(t);
}

inline void writeLetter(const qptest::TempProgramFolder& folder, const QString& id, const Keys& index)
{
    folder.write(QStringLiteral("ltrs/%1/indx.i").arg(id), recordBytes(index));
}

inline void writeArticle(const qptest::TempProgramFolder& folder, const QString& letter, const QString& id,
                         const Keys& keys)
{
    folder.write(QStringLiteral("ltrs/%1/%2.news").arg(letter, id), recordBytes(keys));
}

inline void writeLayout(const qptest::TempProgramFolder& folder, const QString& model, const QString& text)
{
    folder.write(QStringLiteral("mod/%1/set.inf").arg(model), iniBytes(QStringLiteral("[Model]\n1=a.mod\n")));
    folder.write(QStringLiteral("mod/%1/printer/print.inf").arg(model), iniBytes(text));
}

// A picture of w x h pixels; the format follows the file's extension.
inline void writePicture(const QString& path, int w, int h, QColor colour = QColor(40, 90, 160))
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
}

} // namespace printtest
