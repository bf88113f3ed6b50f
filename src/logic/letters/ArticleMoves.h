#pragma once
// Articles between letters: the move into the trash and back (one procedure
// for the editor and the letter control), the delete for good, the emptied
// trash, and the letter folders that can be listed.
//
// A move never replaces a file. The article file moves first; when it cannot
// move, the "Disk Error" box says why and nothing else changes. Its pictures
// (the files named by NetIma and PrnIma) follow it under the same names.
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Moves a file unless a file of that name is at the target already:
// 0 when moved, else the disk error number (53 missing, 58 the target exists).
qint16 moveFileNoReplace(const QString& from, const QString& to);

// The same, with the "Disk Error" box on failure (Retry tries again).
// True when moved.
bool moveFileReporting(const QString& from, const QString& to, const QString& callerTag);

// True when a picture key can name a file in the letter's own folder.
bool isPictureName(const QString& value);

struct ArticleMove {
    QString from; // letter folder name the article leaves
    QString to;   // letter folder name it goes to
    QString articleId;
    QString appendTag; // caller tag of the target's AOrd read
    QString removeTag; // caller tag of the source's AOrd read
    // Restore: a picture missing from the source is announced ("026" for the
    // Internet picture, "027" for the print picture) and its key cleared.
    bool announceMissingPictures = false;
};

// Moves the article file, appends the ID to the target's AOrd, removes its
// first occurrence from the source's AOrd, then moves the pictures.
// False (nothing changed) when the article file could not move.
bool MoveArticle(const ArticleMove& move);

// The letter a trash article can be restored into: its Parent when that is
// the name of an existing letter folder other than the trash; else empty.
QString restoreTarget(const QString& articleId);

// Deletes a trash article for good: its pictures, its file, its AOrd entry.
void deleteTrashArticle(const QString& articleId);

// Removes the trash folder and makes it again with an empty index.
void emptyTrash();

// The letter folders under LettersDir: names that are bare names of at most
// 50 characters.
QStringList letterFolders();
