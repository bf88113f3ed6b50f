/*
 * Turns raw input bytes into names, values and network pieces, and scans a settings text for the
 * keys it mentions. Each result depends on the arguments alone, without shared changing state, so
 * a saved input replays the same way. namedKeys() gathers pairs loosely, and programNamedKeys()
 * then narrows such a list to plain names.
 */
#include "FuzzTargets.h"

#include "platform/Codec1252.h"

#include <QRegularExpression>

namespace qpfuzz {

QString nameFrom(const QByteArray& bytes, qsizetype at)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name;
    // The byte at `at` gives the length and the ones after it the characters: 10 % 8 = 2 makes a
    // name of 3. With no byte there the length is 1.
    const qsizetype length = 1 + (at < bytes.size() ? quint8(bytes.at(at)) % 8 : 0);
    for (qsizetype i = 1; i <= length; ++i) {
        // Past the end the position stands in for the missing byte, so empty input gives "b", the
        // character at index 1.
        const quint8 b = at + i < bytes.size() ? quint8(bytes.at(at + i)) : quint8(i);
        name += QLatin1Char(kChars[b % (sizeof(kChars) - 1)]);
    }
    return name;
}

QString plainValueFrom(const QByteArray& bytes)
{
    QString value;
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        // Left out are control characters, quotes, the five bytes Windows-1252 leaves undefined
        // and the no-break space. Spaces are kept only after a first character, and the loop below
        // drops those at the end.
        if (b >= 0x21 && b != '"' && b != '\'' && b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F
            && b != 0x90 && b != 0x9D && b != 0xA0)
            value += platform::fromCp1252(QByteArray(1, c));
        else if (b == ' ' && !value.isEmpty())
            value += QLatin1Char(' ');
    }
    while (value.endsWith(QLatin1Char(' ')))
        value.chop(1);
    return value;
}

QList<QByteArray> cutIntoPieces(const QByteArray& bytes, quint16 seed)
{
    QList<QByteArray> pieces;
    quint32 state = 0x9E3779B9u ^ seed;
    qsizetype at = 0;
    while (at < bytes.size()) {
        state = state * 1103515245u + 12345u;
        const quint32 r = state >> 16;
        // For r = 32 the piece is empty, for r = 17 it has 17 bytes, for r = 20 it has 1 + 6 = 7.
        // An empty piece does not move `at`, but the state has moved on, so the loop still gets
        // ahead; mid() shortens the last piece to what is left.
        const qsizetype length = r % 16 == 0 ? 0 : (r % 8 == 1 ? qsizetype(r % 512) : 1 + qsizetype(r % 7));
        pieces.append(bytes.mid(at, length));
        at += length;
    }
    return pieces;
}

QList<QPair<QString, QString>> namedKeys(const QString& text)
{
    QList<QPair<QString, QString>> keys;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString section;
    for (const QString& line : text.split(lineBreak)) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            // "[ a ] x" names the section "a". An empty "[]" clears the section, so the keys after
            // it are skipped like those before the first header.
            section = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq > 0 && !section.isEmpty())
            keys.append({section, t.left(eq).trimmed()});
        // At most 16 pairs are returned, which bounds the work a long text can cause.
        if (keys.size() >= 16)
            break;
    }
    return keys;
}

QList<QPair<QString, QString>> programNamedKeys(const QList<QPair<QString, QString>>& keys)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.#-]{1,40}$"));
    QList<QPair<QString, QString>> named;
    for (const auto& pair : keys)
        if (name.match(pair.first).hasMatch() && name.match(pair.second).hasMatch())
            named.append(pair);
    return named;
}

} // namespace qpfuzz
