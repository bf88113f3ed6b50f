#pragma once
// What the letter editor asks of the picture picker and what the picker
// answers: the two target paths, which pictures the article lacks, and the
// recommended long sides; plus the names of an article's picture files.
#include <QString>
#include <QtGlobal>

struct PictureRequest {
    qint32 NetPictureSide = 0;   // recommended long side of the Internet picture (pixels)
    qint32 PrintPictureSide = 0; // the same for the print picture
    QString NetPictureTarget;    // in: path without extension; out: the saved file, or empty
    QString PrintPictureTarget;  // the same for the print picture
    qint16 WantNetPicture = 0;   // 1 when the article has no Internet picture
    qint16 WantPrintPicture = 0; // 1 when the article has no print picture
    // The letter the request is for (the editor's own letter); empty: the
    // letter named by CurrentLetter.
    QString LetterId;
};

extern PictureRequest PickerRequest;
// The settings file that the picker, its JPEG dialog and the defaults below
// read and write; the picker sets it to SettingsFile when it opens.
extern QString PickerIniPath;

// The largest side the picker offers or writes.
inline constexpr qint32 kMaxPickerSide = 2990;
// A configured or typed side held to 0 .. 2990.
qint32 limitPickerSide(qint64 side);

// Sets both sides from the letter's index (DefLSInet, DefLSPrnt); when the
// print side is 0 both come from the settings file instead.
void LoadPickerLetterDefaults(const QString& iniPath);
// Sets both sides from [ImgB] FDW and SDW of the settings file.
void LoadPickerDefaults(const QString& iniPath);

// "<article>n.<ext>" (index 0, Internet) or "<article>p.<ext>" (index 1, print).
QString pictureFileName(const QString& articleId, int index, const QString& extension);
// The path of a picture target without its extension:
// LettersDir/<letter>/<article>n or ...p.
QString pictureTargetBase(const QString& letterId, const QString& articleId, int index);
