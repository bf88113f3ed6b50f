#pragma once
// Splitting and replacing with counts and comparison modes.
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Comparison modes of the splitting and replacing procedures.
enum : qint32 {
    CompareExact = 0, // character code by character code
    CompareText = 1,  // letters without regard to case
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
QString StrReplace(const QString& text, const QString& pattern, const QString& replacement, qint32 start,
                   qint32 count, qint32 compare);

// Replaces the first occurrence (exact). An empty pattern puts the
// replacement in front of the text.
QString ReplaceFirst(const QString& text, const QString& pattern, const QString& replacement);

// Replaces every occurrence (exact). Note the argument order: the replacement
// comes before the pattern.
QString ReplaceAll(const QString& text, const QString& replacement, const QString& pattern);
