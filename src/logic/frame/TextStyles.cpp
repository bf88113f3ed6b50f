/*
 * Turns the style numbers of a letter's text parts into font sizes, font names and size
 * corrections, and reads the bold and italic flags from the letter's index. The conversions are
 * plain lookups with a fallback for numbers outside their range. Both flag readers go through
 * loadFlag and differ only in key letter and tag prefix.
 */
#include "frame/TextStyles.h"

#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"
#include "frame/TextChecks.h"

namespace {

constexpr qint16 kSizes[4][7] = {
    // index 0..5, then the size for any other index
    {14, 16, 18, 20, 22, 24, 20}, // caption
    {10, 12, 14, 16, 18, 20, 12}, // preamble
    {8, 9, 10, 11, 12, 14, 11},   // body text
    {8, 9, 10, 11, 12, 14, 11},   // picture caption
};

bool loadFlag(const QString& letterId, qint16 part, const QString& keyLetter, const QString& tagPrefix)
{
    const QString number = QString::number(part);
    const QString value = LoadLetterIndexValue(letterId, keyLetter + number, tagPrefix + number);
    // An empty or non-numeric value reads as 0 and so means off. A number other than 0 and 1 falls
    // back by part: on for parts 0 and 1, off for the rest.
    switch (leadingInt32(value)) {
    case 1:
        return true;
    case 0:
        return false;
    default:
        return part == 0 || part == 1;
    }
}

} // namespace

qint16 FontSizeFromIndex(qint16 part, qint32 sizeIndex)
{
    // The part picks the table row, so it must be checked before either lookup.
    if (part < 0 || part > 3)
        return 0;
    if (sizeIndex < 0 || sizeIndex > 5)
        return kSizes[part][6];
    return kSizes[part][sizeIndex];
}

QString FontNameFromIndex(qint16 family)
{
    switch (family) {
    case 0:
        return QStringLiteral("Times New Roman");
    case 1:
        return QStringLiteral("Arial");
    default:
        return QString();
    }
}

QString HtmlFontFamilyFromIndex(qint16 family)
{
    switch (family) {
    case 0:
        return QStringLiteral("Times, Times New Roman");
    case 1:
        return QStringLiteral("Helvetica, Arial, Verdana");
    default:
        return QString();
    }
}

qint16 FontCorrectionFromIndex(qint16 index)
{
    // An index of 3 gives -3; 0, negative numbers and those above 5 give no correction.
    if (index >= 1 && index <= 5)
        return qint16(-index);
    return 0;
}

bool LoadFontBold(const QString& letterId, qint16 part)
{
    return loadFlag(letterId, part, QStringLiteral("B"), QStringLiteral("FBVal_"));
}

bool LoadFontItalic(const QString& letterId, qint16 part)
{
    return loadFlag(letterId, part, QStringLiteral("I"), QStringLiteral("FIVal_"));
}
