#pragma once
// What a new letter takes from its template: the template folders that can
// be offered, the size lists of the four text parts, and the letter index
// values that the new-letter dialog writes.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// 1 when the folder holds a regular file named exactly "set.inf", else 0.
qint16 CheckDirNotCorrupt(const QString& folder);

// The folders directly under ModelsDir that hold "set.inf", in the order of
// the folder listing. Names that cannot be a folder name are left out.
QStringList templateFolders();

// The six sizes (points, as text) that a text part (0 caption, 1 preamble,
// 2 body text, 3 picture caption) offers: let.in [CaptFS], [PreaFS],
// [TextFS] or [ImaTextFS] keys "0" to "5", the built-in size for an empty key.
QStringList sizeListOfPart(qint16 part);

// The index keys and values that a new letter named `letterName` takes from
// the template, in the order they are written.
QList<QPair<QString, QString>> templateIndexValues(const QString& templateName, const QString& letterName);

// Writes those values into the letter's index.
void SaveTemplateValuesInLetterIndex(const QString& letterId, const QString& templateName,
                                     const QString& letterName);
