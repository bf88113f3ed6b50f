/*
 * Converts line breaks between widget and file form, with each function working on its own copy of
 * the text.
 */
#include "platform/LineBreaks.h"

namespace platform {

QString toCrLf(const QString& widgetText)
{
    QString out;
    out.reserve(widgetText.size() + widgetText.size() / 16);
    const int n = widgetText.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = widgetText.at(i);
        if (c == QLatin1Char('\r')) {
            // The "\n" of a pair is skipped here; otherwise "a\r\nb" would gain a second break.
            if (i + 1 < n && widgetText.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\r\n");
        } else if (c == QLatin1Char('\n') || c == QChar(0x2029) || c == QChar(0x2028)) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString fromCrLf(const QString& text)
{
    QString out = text;
    // Pairs go first: replacing single "\r" first would turn each pair into two breaks.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace platform
