#include "platform/PrintSurface.h"

#include <QImage>
#include <QImageReader>

namespace platform {

QStringList printLines(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.split(QLatin1Char('\n'));
}

QString printFamily(const QString& name)
{
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    return name;
}

QSize pictureSize(const QString& path)
{
    QImageReader reader(path);
    return reader.size();
}

bool checkPicture(const QString& path, QSize& size, QString& error)
{
    QImageReader reader(path);
    size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        error = reader.errorString();
        return false;
    }
    // The loader's own allocation limit (in megabytes) decides what is too
    // large to print; four bytes a pixel.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limit > 0 && qint64(size.width()) * size.height() * 4 > limit) {
        error = QStringLiteral("picture too large (%1 x %2 pixels)").arg(size.width()).arg(size.height());
        return false;
    }
    // Decode the data once, at a small size where the format allows it, so a
    // damaged file is found before anything is printed.
    QImageReader data(path);
    if (data.supportsOption(QImageIOHandler::ScaledSize))
        data.setScaledSize(QSize(qMax(1, size.width() / 8), qMax(1, size.height() / 8)));
    if (data.read().isNull()) {
        error = data.errorString();
        return false;
    }
    return true;
}

} // namespace platform
