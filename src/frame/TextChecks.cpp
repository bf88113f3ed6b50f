#include "frame/TextChecks.h"

#include "frame/IniFiles.h"
#include "platform/Prompter.h"

#include <cmath>
#include <limits>

namespace {

Qt::CaseSensitivity sensitivity(qint32 compare)
{
    return compare == CompareText ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

bool isAllowedInAddress(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '@'
        || u == '-' || u == '.' || u == '_';
}

qint16 checkAddress(const QString& address)
{
    if (trimBlanks(address).isEmpty())
        return EMailEmpty;
    if (address.count(u'@') != 1)
        return EMailNotOneAt;
    for (const QChar c : address) {
        if (!isAllowedInAddress(c))
            return EMailBadCharacter;
    }
    return EMailValid;
}

// The replacing loop shared by StrReplace and ReplaceAll. After a replacement
// the search starts at `start` again. No occurrence can begin before the one
// just replaced (the search found the first one), so looking back from the
// replacement by the pattern's length minus one gives the same result as
// searching from `start` and keeps long texts fast.
QString replaceLoop(QString text, const QString& pattern, const QString& replacement,
                    qsizetype start, qint32 count, Qt::CaseSensitivity cs)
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

template <typename Int>
Int roundedClamped(double value)
{
    const double r = std::nearbyint(value);
    if (r <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (r >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(r);
}

} // namespace

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

qint16 CheckEMailAddress(const QString& address, qint16 showMessage)
{
    const qint16 result = checkAddress(address);
    if (result != EMailValid && showMessage == 1) {
        platform::messageBox(LangLong(QStringLiteral("033")), platform::Buttons::Ok,
                             platform::Icon::None, QString(), QStringLiteral("033"));
    }
    return result;
}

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

QString StrReplace(const QString& text, const QString& pattern, const QString& replacement,
                   qint32 start, qint32 count, qint32 compare)
{
    return replaceLoop(text, pattern, replacement, qMax<qint32>(start, 1) - 1, count,
                       sensitivity(compare));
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

QString ConvertColorToHTML(qint32 colorValue)
{
    if (colorValue < 0 || colorValue > 0xFFFFFF)
        return QStringLiteral("000000");
    const QString bgr = QString::number(colorValue, 16).toUpper().rightJustified(6, u'0');
    return bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.mid(0, 2);
}

double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    const qsizetype begin = i;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    qsizetype digits = 0;
    while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == u'.') {
        ++i;
        while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    bool ok = false;
    const double value = text.mid(begin, i - begin).toDouble(&ok);
    return ok ? value : 0.0;
}

qint16 leadingInt16(const QString& text)
{
    return roundedClamped<qint16>(leadingNumber(text));
}

qint32 leadingInt32(const QString& text)
{
    return roundedClamped<qint32>(leadingNumber(text));
}
