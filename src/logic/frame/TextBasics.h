#pragma once
// Small text helpers that every part of the program uses: blanks, numbers at
// the start of a text, line ends and the sections of settings text. They show
// nothing and touch no file.

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The text without leading and trailing blanks (spaces only; tabs stay).
QString trimBlanks(const QString& text);

// The number at the start of a text, after blanks and tabs: an optional sign,
// digits and an optional decimal part; 0 when the text does not begin with one.
double leadingNumber(const QString& text);
double leadingNumber(QStringView text);
// The same number rounded (halves to the even number) and held to the type's
// range, so a number that does not fit gives the nearest value that does.
qint16 leadingInt16(const QString& text);
qint32 leadingInt32(const QString& text);
qint64 leadingInt64(const QString& text);

// A text of one to `maxDigits` decimal digits and nothing else (no blank, no
// sign) as a number; -1 for anything else. `maxDigits` is at most 18.
qint64 plainDigits(const QString& text, int maxDigits);

// A sum that stays at the type's limit instead of wrapping.
qint64 saturatingAdd(qint64 a, qint64 b);

// The lines of a text. A line ends at CR LF, at a lone CR or at a lone LF, so
// a file edited on any system reads the same; a last line without its break
// counts.
QStringList splitLines(const QString& text);

// How a text file's lines end: settings, language and list files take any
// break; record files, whose values may hold a lone LF, end a line only at
// CR LF or a lone CR.
enum class LineRule { AnyBreak, CrOnly };
QStringList splitLines(const QString& text, LineRule rule);

// Finds `key=` in the first "[section]" of a settings text (lines as
// splitLines reads them) and gives its value without surrounding blanks.
bool findSectionEntry(const QString& text, const QString& section, const QString& key, QString& value);

// A line break inside a settings value is stored as the byte 0x82 (U+201A in
// memory). Pack turns CR LF, a lone CR and a lone LF into it; Unpack gives
// CR LF back.
QString PackLineBreaks(const QString& text);
QString UnpackLineBreaks(const QString& text);
