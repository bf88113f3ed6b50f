#pragma once
// Helpers that several targets share: the names and values a target writes,
// taken from the input, and the keys a settings text names.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qpfuzz {

// A name of 1 to 8 letters and digits from the bytes (never empty).
QString nameFrom(const QByteArray& bytes, qsizetype at);
// A value of printable characters without blanks or quotes at its ends.
QString plainValueFrom(const QByteArray& bytes);
// The bytes cut into pieces as a network connection might deliver them: the
// cut points follow from `seed` (mostly short pieces, now and then an empty
// or a long one). The pieces joined give the bytes again.
QList<QByteArray> cutIntoPieces(const QByteArray& bytes, quint16 seed);
// "[section]" and "key=" pairs named by a settings text (a rough scan).
QList<QPair<QString, QString>> namedKeys(const QString& text);
// Those of the pairs whose section and key are names such as the program
// gives (letters, digits and "_.#-"), which a settings file can always hold.
QList<QPair<QString, QString>> programNamedKeys(const QList<QPair<QString, QString>>& keys);

} // namespace qpfuzz
