/*
 * Brings one article from another letter into the open one, by copy or by move. It first finds
 * which pictures exist and looks for name clashes in the open letter, then transfers the article
 * file, corrects its records and the AOrd lists, and handles the pictures last. A failure before
 * the article file is transferred returns with done false; a picture that fails later costs its
 * key, not the import.
 */
#include "letters/KaArticlesImportFiles.h"

#include "frame/DiskErrors.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/Lang.h"
#include "frame/Paths.h"
#include "frame/RecordFiles.h"
#include "letters/PictureRequest.h"
#include "platform/FileSystem.h"
#include "platform/Prompter.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString folderOf(const QString& letterId)
{
    return LettersDir + QLatin1Char('/') + letterId;
}

QString inLetter(const QString& letterId, const QString& name)
{
    return folderOf(letterId) + QLatin1Char('/') + name;
}

// exists() follows links and is false for a link whose target is gone. Such a link still occupies
// the name, so it is tested separately.
bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A picture of the source article: its name when it is a bare name of an
// existing file of the source letter, else empty.
QString sourcePicture(const QString& sourceLetterId, const QString& name)
{
    if (name.isEmpty() || !platform::isBareName(name))
        return QString();
    const QFileInfo info(inLetter(sourceLetterId, name));
    return info.isFile() ? name : QString();
}

// The QFile calls report just true or false to this code, so the box is given the permission error
// for each failure. Its answer is not used, so there is no retry.
void diskError(const QString& what, const QString& path)
{
    DiskErrorContext = what + QStringLiteral(", \n\r") + path;
    DiskErrorPrompt(DiskErrPermission);
}

void refuseExisting(const QString& path)
{
    platform::messageBox(
        QStringLiteral("The article cannot be imported: the open letter already holds the file "
                       "\"%1\". Nothing was changed.")
            .arg(GetFileNamePart(path)),
        platform::Buttons::Ok, platform::Icon::Warning, QStringLiteral("Kestrum"));
}

// The order is read afresh right before it is saved, so the ID is added to what the index holds
// now.
void addToOrder(const QString& letterId, const QString& id, const QString& tag)
{
    const QString order = LoadLetterIndexValue(letterId, QStringLiteral("AOrd"), tag);
    SaveLetterIndexValue(letterId, QStringLiteral("AOrd"), idListAdd(order, id));
}

// Both arrays share their index with pictures and newNames: 0 is the Internet picture, 1 the print
// picture.
const char* const kKeys[2] = {"NetIma", "PrnIma"};
const char* const kMissing[2] = {"026", "027"};

} // namespace

ArticleImportResult ImportArticle(qint16 mode, const QString& openLetterId, const QString& sourceLetterId,
                                  const QString& articleId)
{
    ArticleImportResult result;
    const QString C = openLetterId, S = sourceLetterId, A = articleId;
    const QString source = records::articlePath(S, A);
    // An import from a letter into itself is refused, since a move would meet its own file as the
    // target. These refusals show no box; the caller sees done false.
    if (!platform::isBareName(C) || !platform::isBareName(S) || !platform::isBareName(A) || C == S)
        return result;
    if (!QFileInfo(source).isFile()) {
        platform::messageBox(LangStr(QStringLiteral("045")) + QStringLiteral("\r\n") + source,
                             platform::Buttons::Ok, platform::Icon::Warning, QStringLiteral("Kestrum"),
                             QStringLiteral("045"));
        return result;
    }
    // An empty entry means that there is no picture or that its file cannot be used. The key's own
    // text tells the two apart later.
    QString pictures[2];
    for (int i = 0; i < 2; ++i)
        pictures[i] = sourcePicture(S, LoadArticleValue(S, A, QLatin1String(kKeys[i])));

    if (mode != 0) {
        // Move: the article and its pictures keep their names.
        const QString target = records::articlePath(C, A);
        // All target names are tested before the first rename, so a clash on the second picture is
        // found while nothing has moved yet.
        for (const QString& path : {target, pictures[0].isEmpty() ? QString() : inLetter(C, pictures[0]),
                                    pictures[1].isEmpty() ? QString() : inLetter(C, pictures[1])}) {
            if (!path.isEmpty() && present(path)) {
                refuseExisting(path);
                return result;
            }
        }
        if (!QFile::rename(source, target)) {
            diskError(QStringLiteral("ErrMoveFile"), source);
            return result;
        }
        // The record went along with the file and still holds its earlier Parent, so it is set to
        // the new letter.
        SaveArticleValue(C, A, QStringLiteral("Parent"), C);
        addToOrder(C, A, QStringLiteral("CoIn2"));
        // This runs after the rename, so the source loses the ID once the file has really left it.
        const QString sourceOrder = LoadLetterIndexValue(S, QStringLiteral("AOrd"), QStringLiteral("CoIn3"));
        SaveLetterIndexValue(S, QStringLiteral("AOrd"), idListRemove(sourceOrder, A));
        for (int i = 0; i < 2; ++i) {
            const QString key = QLatin1String(kKeys[i]);
            // An empty key means the article has no such picture, which needs no message. A filled
            // key with an empty pictures entry means the file is missing.
            if (LoadArticleValue(C, A, key).isEmpty())
                continue;
            if (pictures[i].isEmpty()) {
                platform::messageBox(LangStr(QLatin1String(kMissing[i])), platform::Buttons::Ok,
                                     platform::Icon::None, QString(), QLatin1String(kMissing[i]));
                SaveArticleValue(C, A, key, QString());
            } else if (!QFile::rename(inLetter(S, pictures[i]), inLetter(C, pictures[i]))) {
                // The picture stays in the source folder, so the key is cleared to keep the
                // imported article from naming a file its letter does not have.
                diskError(QStringLiteral("ErrMoveFile"), inLetter(S, pictures[i]));
                SaveArticleValue(C, A, key, QString());
            }
        }
        result.done = true;
        result.articleId = A;
        return result;
    }

    // Copy: a new ID, and pictures named after it.
    const QString N = MakeFileID(0, folderOf(C), ArticleFileExt);
    // Without a new ID there is no target name, so the copy stops before anything is written.
    if (N.isEmpty())
        return result;
    const QString target = records::articlePath(C, N);
    QString newNames[2];
    for (int i = 0; i < 2; ++i) {
        if (pictures[i].isEmpty())
            continue;
        // The name comes from the new ID and only the extension is kept, so the copy does not take
        // over the source picture's name.
        newNames[i] = pictureFileName(N, i, GetExtension(pictures[i]));
        if (present(inLetter(C, newNames[i]))) {
            refuseExisting(inLetter(C, newNames[i]));
            return result;
        }
    }
    if (present(target)) {
        refuseExisting(target);
        return result;
    }
    if (!QFile::copy(source, target)) {
        diskError(QStringLiteral("ErrCopyFile"), source);
        // A failed copy may leave part of a file behind, which would otherwise stand in the letter
        // without an AOrd entry.
        QFile::remove(target);
        return result;
    }
    SaveArticleValue(C, N, QStringLiteral("Parent"), C);
    // The copied file still carries the source's ID, which must match its new file name and AOrd
    // entry.
    SaveArticleValue(C, N, QStringLiteral("ID"), N);
    addToOrder(C, N, QStringLiteral("CoIn1"));
    for (int i = 0; i < 2; ++i) {
        const QString key = QLatin1String(kKeys[i]);
        // The key is read from the source. The copy holds the same picture names at first, so each
        // filled key is then either renamed or cleared in it.
        if (LoadArticleValue(S, A, key).isEmpty())
            continue;
        if (pictures[i].isEmpty()) {
            platform::messageBox(LangStr(QLatin1String(kMissing[i])), platform::Buttons::Ok,
                                 platform::Icon::None, QString(), QLatin1String(kMissing[i]));
            // A missing picture is missing for both articles, so this key is cleared in the source
            // as well, the one change a copy makes there.
            SaveArticleValue(S, A, key, QString());
            SaveArticleValue(C, N, key, QString());
        } else if (QFile::copy(inLetter(S, pictures[i]), inLetter(C, newNames[i]))) {
            SaveArticleValue(C, N, key, newNames[i]);
        } else {
            diskError(QStringLiteral("ErrCopyFile"), inLetter(S, pictures[i]));
            SaveArticleValue(C, N, key, QString());
        }
    }
    result.done = true;
    result.articleId = N;
    return result;
}
