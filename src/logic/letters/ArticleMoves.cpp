/*
 * Moves articles between letter folders, restores or deletes those in the trash, and lists the
 * letter folders. An article is a file in its letter's folder plus an ID in that letter's AOrd
 * list, so a move or delete changes the file first and the lists after it. Picture names are
 * stored inside the article file, which decides when they can be read. Folder and file names are
 * tested as bare names before paths built from them are used to move or delete.
 */
#include "letters/ArticleMoves.h"

#include "frame/DiskErrors.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/StartUp.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString kAOrd = QStringLiteral("AOrd");

QString letterFolder(const QString& letterId)
{
    return platform::joinPath(LettersDir, letterId);
}

QString inLetter(const QString& letterId, const QString& name)
{
    return platform::joinPath(letterFolder(letterId), name);
}

} // namespace

qint16 moveFileNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat info { };
    // lstat looks at a link itself, not at what it points to, so a link with no target still
    // counts as present. Folders are refused as if missing.
    if (::lstat(source.constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return DiskErrFileNotFound;
    // The kernel tests and renames in one step here, so a file that appears at the target in the
    // meantime is not replaced.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: test, then rename.
        struct stat other { };
        if (::lstat(target.constData(), &other) == 0)
            return DiskErrFileExists;
        if (::rename(source.constData(), target.constData()) == 0)
            return 0;
        error = errno;
    }
    if (error == EEXIST || error == ENOTEMPTY)
        return DiskErrFileExists;
    // ENOENT can also mean that the target's folder is missing. The source is looked up again, and
    // when it is still there the general errno translation is used instead of "missing".
    if (error == ENOENT && ::lstat(source.constData(), &info) != 0)
        return DiskErrFileNotFound;
    return DiskErrorFromErrno(error);
}

bool moveFileReporting(const QString& from, const QString& to, const QString& callerTag)
{
    // Answer 0 from the box runs the move again; other answers give up. The context is set anew
    // before each box and cleared after it, so a later disk error does not show these paths.
    while (true) {
        const qint16 error = moveFileNoReplace(from, to);
        if (error == 0)
            return true;
        DiskErrorContext = QStringLiteral("ErrMoveFile, \n\r") + from + QStringLiteral("\n\r") + to
            + QStringLiteral("\n\rID=") + callerTag;
        const qint16 answer = DiskErrorPrompt(error);
        DiskErrorContext.clear();
        if (answer != 0)
            return false;
    }
}

bool isPictureName(const QString& value)
{
    return !value.isEmpty() && platform::isBareName(value);
}

bool MoveArticle(const ArticleMove& move)
{
    const QString file = move.articleId + ArticleFileExt;
    if (!platform::isBareName(move.from) || !platform::isBareName(move.to)
        || !platform::isBareName(move.articleId))
        return false;
    if (!moveFileReporting(inLetter(move.from, file), inLetter(move.to, file), QStringLiteral("MvArt")))
        return false;

    // The lists change after the file has moved, so a failed move leaves both orders as they were.
    // The target gains the ID before the source loses it.
    SaveLetterIndexValue(move.to, kAOrd,
                         idListAdd(LoadLetterIndexValue(move.to, kAOrd, move.appendTag), move.articleId));
    SaveLetterIndexValue(
        move.from, kAOrd,
        idListRemove(LoadLetterIndexValue(move.from, kAOrd, move.removeTag), move.articleId));

    static const struct {
        const char* key;
        const char* missingCode;
    } kPictures[] = {{"NetIma", "026"}, {"PrnIma", "027"}};
    for (const auto& picture : kPictures) {
        const QString key = QLatin1String(picture.key);
        // The article file stands in the target by now, so its keys are read and written there,
        // while the pictures still lie in the source folder.
        const QString name = LoadArticleValue(move.to, move.articleId, key);
        if (name.isEmpty())
            continue;
        const bool present = isPictureName(name) && QFileInfo(inLetter(move.from, name)).isFile();
        if (present) {
            // The outcome of a picture move does not change the result: true speaks for the
            // article file.
            moveFileReporting(inLetter(move.from, name), inLetter(move.to, name), QStringLiteral("MvPic"));
        } else if (move.announceMissingPictures) {
            // Without the announce flag a missing picture is passed over silently and its key
            // keeps the name.
            const QString code = QLatin1String(picture.missingCode);
            platform::messageBox(LangStr(code), platform::Buttons::Ok, platform::Icon::None, QString(), code);
            SaveArticleValue(move.to, move.articleId, key, QString());
        }
    }
    return true;
}

QString restoreTarget(const QString& articleId)
{
    const QString trash = TrashNames.TrashFolderName;
    const QString parent = LoadArticleValue(trash, articleId, QStringLiteral("Parent"));
    // The stored Parent is plain text from the article file, so it must pass as a bare name before
    // it becomes a path. The limit of 50 is the one letterFolders uses.
    if (!platform::isBareName(parent) || parent == trash || parent.size() > 50)
        return QString();
    const QFileInfo folder(letterFolder(parent));
    if (!folder.isDir() || folder.isSymLink())
        return QString();
    return parent;
}

void deleteTrashArticle(const QString& articleId)
{
    const QString trash = TrashNames.TrashFolderName;
    if (!platform::isBareName(articleId))
        return;
    const QString root = letterFolder(trash);
    // The pictures go first, because their names can be read only while the article file still
    // exists.
    for (const char* key : {"NetIma", "PrnIma"}) {
        const QString name = LoadArticleValue(trash, articleId, QLatin1String(key));
        if (isPictureName(name))
            platform::removeFileInside(inLetter(trash, name), root);
    }
    platform::removeFileInside(inLetter(trash, articleId + ArticleFileExt), root);
    SaveLetterIndexValue(
        trash, kAOrd,
        idListRemove(LoadLetterIndexValue(trash, kAOrd, QStringLiteral("OpenDelA")), articleId));
}

void emptyTrash()
{
    // The order matters: the index is written into the folder, so the folder has to be made again
    // first.
    KillLetterDir(TrashNames.TrashFolderName);
    MakeDirs();
    MakeTrashIndex();
}

QStringList letterFolders()
{
    QStringList out;
    // The trash has no test of its own here, so a caller that wants letters alone must leave it
    // out itself.
    for (const QString& name : platform::listFolders(LettersDir)) {
        if (name.size() <= 50 && platform::isBareName(name))
            out.append(name);
    }
    return out;
}
