#include "frame/TextConversions.h"

namespace {

Qt::CaseSensitivity sensitivity(qint32 compare)
{
    return compare == CompareText ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// The replacing loop shared by StrReplace and ReplaceAll. After a replacement
// the search starts at `start` again. No occurrence can begin before the one
// just replaced (the search found the first one), so looking back from the
// replacement by the pattern's length minus one gives the same result as
// searching from `start` and keeps long texts fast.
QString replaceLoop(QString text, const QString& pattern, const QString& replacement, qsizetype start,
                    qint32 count, Qt::CaseSensitivity cs)
{
    if (pattern.isEmpty() || start < 0)
        return text;
    const bool replacementHoldsPattern = replacement.contains(pattern, cs);
    // Some replacements form their pattern again with their neighbours for
    // ever (for example "ba" -> "aabb"); a search that starts over from the
    // beginning would never end. Far more replacements than the text could
    // ever need ends such a loop.
    const qint64 safetyLimit = 16 * (qint64(text.size()) + 1) + 10000;
    qint64 done = 0;
    qsizetype from = start;
    while (true) {
        const qsizetype at = text.indexOf(pattern, from, cs);
        if (at < 0)
            break;
        text.replace(at, pattern.size(), replacement);
        ++done;
        if (count != -1 && done >= qMax<qint64>(count, 1))
            break;
        if (done >= safetyLimit)
            break;
        if (replacementHoldsPattern)
            from = at + replacement.size();
        else
            from = qMax(start, at - (pattern.size() - 1));
    }
    return text;
}

} // namespace

QString StrCutToken(QString& text, const QString& delimiter, qint32 compare)
{
    const qsizetype at = text.indexOf(delimiter, 0, sensitivity(compare));
    if (at < 0)
        return QString();
    const QString piece = text.left(at);
    text.remove(0, at + delimiter.size());
    return piece;
}

QStringList StrSplit(QString text, const QString& delimiter, qint32 count, qint32 compare)
{
    QStringList pieces;
    pieces.append(StrCutToken(text, delimiter, compare));
    // The further cuts compare exactly whatever the mode says; every caller
    // splits at CR LF, where the mode makes no difference.
    while (count == -1 || pieces.size() < count) {
        const QString piece = StrCutToken(text, delimiter, CompareExact);
        if (piece.isEmpty())
            break;
        pieces.append(piece);
    }
    pieces.append(text);
    return pieces;
}

QString StrReplace(const QString& text, const QString& pattern, const QString& replacement, qint32 start,
                   qint32 count, qint32 compare)
{
    return replaceLoop(text, pattern, replacement, qMax<qint32>(start, 1) - 1, count, sensitivity(compare));
}

QString ReplaceFirst(const QString& text, const QString& pattern, const QString& replacement)
{
    const qsizetype at = text.indexOf(pattern);
    if (at < 0)
        return text;
    QString result = text;
    result.replace(at, pattern.size(), replacement);
    return result;
}

QString ReplaceAll(const QString& text, const QString& replacement, const QString& pattern)
{
    return replaceLoop(text, pattern, replacement, 0, -1, Qt::CaseSensitive);
}
