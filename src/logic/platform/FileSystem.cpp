/*
 * Matches, lists, copies and deletes files, passing the reason of a failure back as text through
 * an optional pointer. Both deleting functions take the same path: isInsideFolder checks the
 * place, resolvedParentPath builds the real path with the last part unresolved, and only then do
 * the system calls remove what it names. Copying goes through the whole-file read and atomic
 * write, so the content is held in memory meanwhile. No state is kept between calls.
 */
#include "platform/FileSystem.h"

#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Example: "*ab" against "aab". The star is noted with starN 0, "a" matches, "b" fails against the
// second "a", so the star takes one character (starN 1) and "ab" then matches the rest.
bool globMatch(QStringView pattern, QStringView name)
{
    // Iterative match with one backtrack point for the last "*".
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        // A "*" in the pattern is excluded here because a file name may itself hold a "*"; taken
        // as an ordinary match, the star would lose its power to cover a run.
        if (p < pattern.size()
            && (pattern[p] == QLatin1Char('?')
                || QStringView(pattern).mid(p, 1).compare(name.mid(n, 1), Qt::CaseInsensitive) == 0)
            && pattern[p] != QLatin1Char('*')) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            // The last star swallows one more character and matching starts again just behind it.
            // Earlier stars need no second try, since a later star can cover whatever they would
            // have.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may stand for nothing, can still be left in the
    // pattern.
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

void sortNames(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // The second comparison gives names such as "A" and "a" a fixed order, so the result does
        // not depend on the order the folder was read in.
        return c != 0 ? c < 0 : a < b;
    });
}

QString stripTrailingSeparators(QString path)
{
    path = normalizeSeparators(path);
    // The size check keeps "/" itself from becoming an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Removes what `path` names without following links: a link or file is
// unlinked, a folder emptied and removed.
bool removeNoFollow(const QByteArray& path, QString* error)
{
    struct stat st;
    // lstat describes a link itself; with stat a link to a folder would look like a folder and its
    // target would be emptied.
    if (::lstat(path.constData(), &st) != 0) {
        setError(error, QFile::decodeName(path) + QStringLiteral(": ") + errnoText(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(path.constData()) != 0) {
            setError(error, QFile::decodeName(path) + QStringLiteral(": ") + errnoText(errno));
            return false;
        }
        return true;
    }
    DIR* dir = ::opendir(path.constData());
    if (!dir) {
        setError(error, QFile::decodeName(path) + QStringLiteral(": ") + errnoText(errno));
        return false;
    }
    // The names are collected and the folder closed before descending, so deep trees do not hold
    // one open handle per level and nothing is deleted while the folder is being read.
    QList<QByteArray> children;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        children.append(path + '/' + QByteArray(e->d_name));
    }
    ::closedir(dir);
    bool ok = true;
    // The call stands before "&& ok" so that the remaining children are still tried after one has
    // failed.
    for (const QByteArray& child : children)
        ok = removeNoFollow(child, error) && ok;
    // A child left behind normally makes this fail too, and its text then replaces the child's in
    // `error`.
    if (::rmdir(path.constData()) != 0) {
        setError(error, QFile::decodeName(path) + QStringLiteral(": ") + errnoText(errno));
        return false;
    }
    return ok;
}

} // namespace

bool wildcardMatch(const QString& pattern, const QString& name)
{
    if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*"))
        return true;
    // "read.*" is tried as "read" here; "read.txt" fails that and is matched by the full pattern
    // at the end.
    if (pattern.endsWith(QLatin1String(".*")) && globMatch(QStringView(pattern).chopped(2), name))
        return true; // "name.*" also matches "name" without an extension
    if (pattern.endsWith(QLatin1Char('.')) && !pattern.endsWith(QLatin1String("*.*")))
        return !name.contains(QLatin1Char('.')) && globMatch(QStringView(pattern).chopped(1), name);
    return globMatch(pattern, name);
}

QStringList listFiles(const QString& folder, const QString& pattern)
{
    QDir dir(normalizeSeparators(folder));
    // An empty path needs its own test because QDir takes it as the current folder.
    if (folder.isEmpty() || !dir.exists())
        return {};
    QStringList names;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : entries) {
        // QDir::System also brings in broken links, pipes and sockets; isFile() drops them again.
        if (info.isFile() && wildcardMatch(pattern, info.fileName()))
            names.append(info.fileName());
    }
    sortNames(names);
    return names;
}

QStringList listFolders(const QString& folder)
{
    QDir dir(normalizeSeparators(folder));
    if (folder.isEmpty() || !dir.exists())
        return {};
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    sortNames(names);
    return names;
}

bool copyFileReplacing(const QString& source, const QString& target, QString* error)
{
    // Only the content is carried over. The source's permissions are not: an existing target keeps
    // its own and a new one gets the default.
    QByteArray bytes;
    const IoResult in = readWholeFileBytes(source, bytes);
    if (!in) {
        setError(error, source + QStringLiteral(": ") + in.errorText);
        return false;
    }
    const IoResult out = writeFileAtomically(target, bytes);
    if (!out) {
        setError(error, target + QStringLiteral(": ") + out.errorText);
        return false;
    }
    return true;
}

bool isInsideFolder(const QString& path, const QString& root)
{
    const QString p = stripTrailingSeparators(path);
    const QString r = stripTrailingSeparators(root);
    if (p.isEmpty() || r.isEmpty())
        return false;
    const QFileInfo info(p);
    const QString name = info.fileName();
    // A last part of ".." would have a parent inside root while naming a folder that may lie
    // outside it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString rootCanonical = QFileInfo(r).canonicalFilePath();
    // canonicalFilePath is empty for something that does not exist, so a missing parent or root
    // counts as outside.
    if (parent.isEmpty() || rootCanonical.isEmpty())
        return false;
    if (rootCanonical == QLatin1String("/"))
        return true;
    // The added "/" keeps "/a/bc/x" out of root "/a/b". Root itself is outside too, as its parent
    // is "/a".
    return parent == rootCanonical || parent.startsWith(rootCanonical + QLatin1Char('/'));
}

namespace {

// The path with its parent folder resolved and its last part as given.
QByteArray resolvedParentPath(const QString& path)
{
    // Without the stripping, "link/" would have an empty file name and the path would lead to the
    // link's target.
    const QFileInfo info(stripTrailingSeparators(path));
    return QFile::encodeName(QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/')
                             + info.fileName());
}

} // namespace

bool removeFileInside(const QString& path, const QString& root, QString* error)
{
    if (!isInsideFolder(path, root)) {
        setError(error, path + QStringLiteral(": not inside ") + root);
        return false;
    }
    const QByteArray target = resolvedParentPath(path);
    struct stat st;
    if (::lstat(target.constData(), &st) != 0) {
        setError(error, path + QStringLiteral(": ") + errnoText(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        setError(error, path + QStringLiteral(": is a folder"));
        return false;
    }
    if (::unlink(target.constData()) != 0) {
        setError(error, path + QStringLiteral(": ") + errnoText(errno));
        return false;
    }
    return true;
}

bool removeTreeInside(const QString& path, const QString& root, QString* error)
{
    if (!isInsideFolder(path, root)) {
        setError(error, path + QStringLiteral(": not inside ") + root);
        return false;
    }
    // No folder test is needed as in removeFileInside: a plain file or link at the path is simply
    // unlinked.
    return removeNoFollow(resolvedParentPath(path), error);
}

bool isBareName(const QString& name, NameUse use)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // A NUL would cut the path short in the system calls, which would then act on a different
        // name.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    }
    if (use == NameUse::New) {
        const QChar first = name.front();
        const QChar last = name.back();
        if (first == QLatin1Char(' ') || first == QLatin1Char('.') || last == QLatin1Char(' ')
            || last == QLatin1Char('.'))
            return false;
    }
    return true;
}

QString fileInFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    const QString f = normalizeSeparators(folder);
    return f.endsWith(QLatin1Char('/')) ? f + name : f + QLatin1Char('/') + name;
}

} // namespace platform
