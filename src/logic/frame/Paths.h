#pragma once
// Paths and file names: "/" and "\\" both separate folders.
#include <QString>
#include <QtGlobal>

// Deletes the file (never a folder; a symbolic link itself, not its target).
// 1 when deleted, -1 on any failure, without a message.
qint16 TryKillFile(const QString& path);

// The text before the last separator; empty when there is none.
QString GetFolderPart(const QString& path);
// The text after the last separator; empty when there is none.
QString GetFileNamePart(const QString& path);
// The text after the last "." of the file name; a name without a dot comes
// back whole (a path without a dot in its last part gives that last part).
QString GetExtension(const QString& name);
// The text before the last "." of the file name; the whole input when the
// file name has no dot.
QString StripExtension(const QString& name);

// True when a character is below code 32 or one of  " * / : < > ? \ |
bool HasForbiddenFileChars(const QString& text);
