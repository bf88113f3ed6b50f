/*
 * Parses short texts by index scans that check each position against the size before reading it.
 * The integer readers pass the double from leadingNumber through roundedClamped, which keeps the
 * final cast within the type's range. splitLines and findSectionEntry both walk a text line by
 * line and count CR LF as one break, but the second builds no list and stops at its match. No
 * function keeps state between calls.
 */
#include "frame/TextBasics.h"

#include <cmath>
#include <limits>

namespace {

// The byte 0x82 of a settings file, U+201A in memory.
const QChar kPackedBreak(0x201A);
const QString kCrLf = QStringLiteral("\r\n");

template <typename Int> Int roundedClamped(double value)
{
    const double r = std::nearbyint(value);
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(r))
        return 0;
    if (r <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // The qint64 maximum, 2^63 - 1, becomes 2^63 as a double, so the test needs >=: with > a value
    // of exactly 2^63 would reach the cast and overflow. As an example of the clamp, "70000" read
    // as qint16 gives 32767.
    if (r >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(r);
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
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

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    const qsizetype begin = i;
    const bool negative = i < n && text.at(i) == u'-';
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    qsizetype digits = 0;
    qint64 whole = 0;
    while (i < n && isDigit(text.at(i))) {
        if (digits < 15)
            whole = whole * 10 + (text.at(i).unicode() - u'0');
        ++i;
        ++digits;
    }
    const bool wholeOnly = !(i < n && text.at(i) == u'.');
    if (!wholeOnly) {
        ++i;
        while (i < n && isDigit(text.at(i))) {
            ++i;
            ++digits;
        }
    }
    // A lone sign or point has counted no digit and ends here. An exponent is not read either:
    // "1e5" stops at the e and gives 1.
    if (digits == 0)
        return 0.0;
    if (wholeOnly && digits <= 15) // exact in a double: no conversion needed
        return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    bool ok = false;
    const double value = text.mid(begin, i - begin).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

double leadingNumber(const QString& text)
{
    return leadingNumber(QStringView(text));
}

qint16 leadingInt16(const QString& text)
{
    return roundedClamped<qint16>(leadingNumber(text));
}

qint32 leadingInt32(const QString& text)
{
    return roundedClamped<qint32>(leadingNumber(text));
}

qint64 leadingInt64(const QString& text)
{
    return roundedClamped<qint64>(leadingNumber(text));
}

qint64 plainDigits(const QString& text, int maxDigits)
{
    // With at most 18 digits n stays below 10^18, well inside qint64, so the loop needs no
    // overflow check. As a sign is refused, -1 cannot be a real result.
    if (text.isEmpty() || text.size() > maxDigits)
        return -1;
    qint64 n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum overflows only when both numbers have the same sign, so the sign of b alone tells
    // which limit was passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QStringList splitLines(const QString& text)
{
    return splitLines(text, LineRule::AnyBreak);
}

QStringList splitLines(const QString& text, LineRule rule)
{
    const bool lfEnds = rule == LineRule::AnyBreak;
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype begin = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && !(lfEnds && c == u'\n'))
            continue;
        lines.append(text.mid(begin, i - begin));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        begin = i + 1;
    }
    // A break at the very end adds no empty line, but one between two breaks is kept: "a", CR LF,
    // CR LF, "b" gives "a", "", "b". An empty text gives an empty list.
    if (begin < n)
        lines.append(text.mid(begin));
    return lines;
}

bool findSectionEntry(const QString& text, const QString& section, const QString& key, QString& value)
{
    const QString head = QLatin1Char('[') + section + QLatin1Char(']');
    const QString prefix = key + QLatin1Char('=');
    bool inSection = false;
    qsizetype begin = 0;
    const qsizetype n = text.size();
    while (begin < n) {
        qsizetype end = begin;
        while (end < n && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QStringView line = QStringView(text).mid(begin, end - begin);
        begin = end + 1;
        if (end < n && text.at(end) == u'\r' && begin < n && text.at(begin) == u'\n')
            ++begin;
        if (line.startsWith(QLatin1Char('['))) {
            // Each heading decides afresh, so the keys of another section are passed over. Text
            // after the closing bracket does not matter, while a blank before the opening one
            // makes the line no heading.
            inSection = line.startsWith(head);
            continue;
        }
        if (inSection && line.startsWith(prefix)) {
            value = trimBlanks(line.mid(prefix.size()).toString());
            return true;
        }
    }
    // Clearing keeps a caller's old value from passing for a found one; the result tells a missing
    // key from an empty value.
    value.clear();
    return false;
}

QString PackLineBreaks(const QString& text)
{
    QString out;
    // Each break shrinks to one character or stays one, so the result never outgrows this reserve.
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += kPackedBreak;
        } else if (c == QLatin1Char('\n')) {
            out += kPackedBreak;
        } else {
            out += c;
        }
    }
    return out;
}

QString UnpackLineBreaks(const QString& text)
{
    QString out = text;
    out.replace(kPackedBreak, kCrLf);
    return out;
}
