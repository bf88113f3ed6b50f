/*
 * Converts between stored colour numbers, HTML hex digits and QColor, sharing one byte order with
 * red lowest.
 */
#include "frame/Colors.h"

#include <QColor>

QString ConvertColorToHTML(qint32 colorValue)
{
    if (colorValue < 0 || colorValue > 0xFFFFFF)
        return QStringLiteral("000000");
    // Padding to six digits keeps the cuts below aligned: 255 becomes "0000FF", and swapping the
    // pairs gives "FF0000", pure red.
    const QString bgr = QString::number(colorValue, 16).toUpper().rightJustified(6, u'0');
    return bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.mid(0, 2);
}

QColor colorFromValue(qint32 value)
{
    if (value < 0 || value > 0xFFFFFF)
        value = 0;
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

qint32 valueFromColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return qint32(rgb.red()) | (qint32(rgb.green()) << 8) | (qint32(rgb.blue()) << 16);
}
