/*
 * Reads and rewrites single entries in settings files whose values may be long and hold line
 * breaks. Reading decodes the whole file and unpacks the value found. Writing packs the value into
 * one line, splices that line into the old text and hands the whole text to SaveTextFile, so the
 * other entries pass through unchanged.
 */
#include "frame/MultiLineIni.h"

#include "frame/SaveFiles.h"
#include "frame/TextBasics.h"
#include "platform/Codec1252.h"
#include "platform/FileIo.h"
#include "platform/Prompter.h"
#include "platform/Timers.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Position of the first line that begins with "[section]", or -1.
qsizetype sectionStart(const QString& text, const QString& section)
{
    const QString head = QLatin1Char('[') + section + QLatin1Char(']');
    if (text.startsWith(head))
        return 0;
    // The CR LF in front ties the match to the start of a line, so "[section]" inside a value is
    // not taken for a heading. The 2 added skips that break and gives the position of the bracket.
    const qsizetype at = text.indexOf(kCrLf + head);
    return at < 0 ? -1 : at + 2;
}

} // namespace

QString ReadMultiLineIni(const QString& section, const QString& key, const QString& defaultValue,
                         qint16 useDefaultWhenEmpty, const QString& path)
{
    // A missing file gives the empty text and not defaultValue; the default needs a file that
    // could be read.
    if (path.isEmpty() || !platform::isExistingFile(path))
        return QString();

    QByteArray bytes;
    const platform::IoResult io = platform::readWholeFileBytes(path, bytes);
    if (!io) {
        platform::messageBox(QStringLiteral("The information file couldn't be read.") + kCrLf + kCrLf
                             + QStringLiteral("ErrOpenFile, ") + kCrLf + path + kCrLf
                             + QStringLiteral("ID="));
        return QString();
    }

    QString value;
    const bool found = findSectionEntry(platform::fromCp1252(bytes), section, key, value);
    if (!found)
        return defaultValue;
    if (value.isEmpty())
        return useDefaultWhenEmpty != 0 ? defaultValue : QString();
    return UnpackLineBreaks(value);
}

qint16 WriteMultiLineIni(const QString& section, const QString& key, const QString& value,
                         const QString& path)
{
    const QString stored = value.isEmpty() ? value : PackLineBreaks(value);
    const QString entry = key + QLatin1Char('=') + stored;
    const QString head = QLatin1Char('[') + section + QLatin1Char(']');

    QString text;
    if (platform::isExistingFile(path)) {
        bool ok = false;
        QString old = ReadTextFile(path, QStringLiteral("SavIniFLi0"), &ok);
        if (!ok)
            return 0; // the other entries of the file must not be lost
        if (!old.endsWith(kCrLf))
            old += kCrLf;
        const qsizetype start = sectionStart(old, section);
        if (start < 0) {
            // The old text ends with a line break here, so the two further breaks show as the two
            // empty lines before the new heading.
            text = old + kCrLf + kCrLf + head + kCrLf + entry;
        } else {
            // The section runs to the next section line; its last non-blank
            // line ends at the insertion point.
            qsizetype end = old.indexOf(kCrLf + QLatin1Char('['), start);
            // The break before this section's own heading lies ahead of start, so the search
            // cannot find that heading again.
            if (end < 0)
                end = old.size();
            qsizetype insertAt = end;
            // Steps back over line breaks and blanks, at the latest to the heading's "]". In
            // "[A]", "x=1", an empty line, "[B]", end is 10 and insertAt becomes 8, just after
            // "x=1"; a new entry goes there and the empty line stays before "[B]".
            while (insertAt > start) {
                const QChar c = old.at(insertAt - 1);
                if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char(' '))
                    break;
                --insertAt;
            }
            // The leading break and the "=" make the whole key match: "Col" finds neither "MyCol="
            // nor "Color=". A hit at or beyond insertAt belongs to a later section and is not
            // used.
            const qsizetype existing = old.indexOf(kCrLf + key + QLatin1Char('='), start);
            if (existing >= 0 && existing < insertAt) {
                // Starts after the entry's own leading break; otherwise that break would be found
                // as the end of the line.
                qsizetype lineEnd = old.indexOf(kCrLf, existing + 2);
                if (lineEnd < 0)
                    lineEnd = old.size();
                text = old.left(existing) + kCrLf + entry + old.mid(lineEnd);
            } else {
                text = old.left(insertAt) + kCrLf + entry + old.mid(insertAt);
            }
        }
    } else {
        text = head + kCrLf + entry;
    }

    SaveTextFile(text, path, QStringLiteral("SavIniFLi1"));
    platform::serveEventsOnce();
    return 0;
}
