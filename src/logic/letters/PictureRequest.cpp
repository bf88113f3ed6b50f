/*
 * Fills the shared PickerRequest with the two recommended sides, from the letter's index or else
 * from a settings file, and builds the names of picture files. Stored sides pass through
 * limitPickerSide, so the request gets 0 to 2990.
 */
#include "letters/PictureRequest.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"

PictureRequest PickerRequest;
QString PickerIniPath;

qint32 limitPickerSide(qint64 side)
{
    return qint32(std::clamp<qint64>(side, 0, kMaxPickerSide));
}

void LoadPickerDefaults(const QString& iniPath)
{
    PickerRequest.NetPictureSide = limitPickerSide(
        leadingInt64(ReadIni(QStringLiteral("ImgB"), QStringLiteral("FDW"), QString(), iniPath)));
    PickerRequest.PrintPictureSide = limitPickerSide(
        leadingInt64(ReadIni(QStringLiteral("ImgB"), QStringLiteral("SDW"), QString(), iniPath)));
}

void LoadPickerLetterDefaults(const QString& iniPath)
{
    const QString letter = PickerRequest.LetterId.isEmpty() ? CurrentLetter.ID : PickerRequest.LetterId;
    PickerRequest.NetPictureSide = limitPickerSide(
        leadingInt64(LoadLetterIndexValue(letter, QStringLiteral("DefLSInet"), QStringLiteral("LIIO2-1"))));
    PickerRequest.PrintPictureSide = limitPickerSide(
        leadingInt64(LoadLetterIndexValue(letter, QStringLiteral("DefLSPrnt"), QStringLiteral("LIIO2-2"))));
    // Only the print side decides. With 400 and 0 stored, the 400 is replaced as well; a negative
    // print side counts as 0 after the limit.
    if (PickerRequest.PrintPictureSide == 0)
        LoadPickerDefaults(iniPath);
}

QString pictureFileName(const QString& articleId, int index, const QString& extension)
{
    return articleId + (index == 0 ? QLatin1Char('n') : QLatin1Char('p')) + QLatin1Char('.') + extension;
}

// Appending a dot and the extension gives the same file name as pictureFileName, so both must keep
// the same letters.
QString pictureTargetBase(const QString& letterId, const QString& articleId, int index)
{
    return LettersDir + QLatin1Char('/') + letterId + QLatin1Char('/') + articleId
        + (index == 0 ? QLatin1Char('n') : QLatin1Char('p'));
}
