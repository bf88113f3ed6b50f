#pragma once
// Text checks and conversions shared by every subsystem: the e-mail address
// syntax rule, splitting and replacing with counts and comparison modes, and
// the conversion of a stored colour value to an HTML colour.
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The text with its blanks (the character 32 only, not tabs or line breaks)
// removed at both ends.
QString trimBlanks(const QString& text);

// Result codes of CheckEMailAddress.
enum : qint16 {
    EMailValid = 0,
    EMailNotOneAt = -1,      // not exactly one "@"
    EMailBadCharacter = -2,  // a character outside A-Z a-z 0-9 @ - . _
    EMailEmpty = -3,         // empty or only blanks
};

// The program's own syntax check of an e-mail address. With showMessage
// exactly 1 a refused address shows the language text "033" once.
qint16 CheckEMailAddress(const QString& address, qint16 showMessage);

// Comparison modes of the splitting and replacing procedures.
enum : qint32 {
    CompareExact = 0,   // character code by character code
    CompareText = 1,    // letters without regard to case
};

// Cuts the part before the first delimiter off `text` and returns it; `text`
// keeps what follows the delimiter. Without the delimiter the result is empty
// and `text` is unchanged.
QString StrCutToken(QString& text, const QString& delimiter, qint32 compare);

// Splits at the delimiter. The first piece is always taken; after it cutting
// stops at the first empty piece (two delimiters in a row) and the rest of
// the text becomes the last element. count is the largest number of cuts
// (-1: no limit; 0 behaves like 1).
QStringList StrSplit(QString text, const QString& delimiter, qint32 count, qint32 compare);

// Replaces the pattern from position `start` (1-based) on, at most `count`
// times (-1: all; 0 behaves like 1). After each replacement the search starts
// at `start` again, so patterns formed with the neighbours are replaced too.
QString StrReplace(const QString& text, const QString& pattern, const QString& replacement,
                   qint32 start, qint32 count, qint32 compare);

// Replaces the first occurrence (exact). An empty pattern puts the
// replacement in front of the text.
QString ReplaceFirst(const QString& text, const QString& pattern, const QString& replacement);

// Replaces every occurrence (exact). Note the argument order: the replacement
// comes before the pattern.
QString ReplaceAll(const QString& text, const QString& replacement, const QString& pattern);

// A stored colour value (&HBBGGRR, red in the lowest byte) as six upper-case
// hex digits red, green, blue without "#". Negative values and values above
// &HFFFFFF give "000000".
QString ConvertColorToHTML(qint32 colorValue);

// The number at the start of a text, as settings readers take it: leading
// blanks are skipped, then an optional sign, digits and an optional decimal
// point with digits; 0 when the text does not begin with a number.
double leadingNumber(const QString& text);

// leadingNumber rounded to the nearest whole number (halves to even) and
// clamped to the 16-bit or 32-bit range.
qint16 leadingInt16(const QString& text);
qint32 leadingInt32(const QString& text);
