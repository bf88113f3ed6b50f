#pragma once
// Copying or moving one article, with its pictures, from another letter (or
// the trash) into the open letter, without a window.
//
// Before anything changes: the source article file must exist and no file
// the import would make in the open letter may exist (nothing is ever
// replaced). A copy gets a new ID (tested against the used IDs, the IDs of
// this run and the open letter's files) and copies of the pictures under
// names made from it; a move keeps the ID and the picture names. A picture
// that is missing (or whose key is no bare name) gives "026" or "027" and its
// key is cleared; one that cannot be moved or copied gives a disk error, its
// key is cleared in the imported article and the file stays where it was. A
// failed move or copy of the article file gives a disk error and changes
// nothing.
#include <QString>
#include <QtGlobal>

struct ArticleImportResult {
    bool done = false; // the article now stands in the open letter
    QString articleId; // its ID there (new for a copy)
};

// mode 0 copies, any other value moves.
ArticleImportResult ImportArticle(qint16 mode, const QString& openLetterId, const QString& sourceLetterId,
                                  const QString& articleId);
