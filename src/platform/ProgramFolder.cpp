/*
 * Finds the folder the program works from and joins paths with forward slashes. The search takes
 * QUILLPOST_HOME first, then the executable's folder if it holds data, then a per-user folder,
 * which it may create and fill on disk. The result is kept in g_folder until resetProgramFolder
 * clears it.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace platform {
namespace {

// Empty until the first search. A later change of QUILLPOST_HOME has no effect until this is
// reset.
std::optional<QString> g_folder;

QString withoutTrailingSlash(QString path)
{
    // The size check keeps the root "/" from becoming an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString executableFolder()
{
    // applicationDirPath needs the application object; before it exists the working folder stands
    // in.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

// Copies the folder `source` into `target`, file by file, leaving files that
// already exist in the target alone (a user's changed settings survive).
void copyMissing(const QString& source, const QString& target)
{
    QDir().mkpath(target);
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir sourceDir(source);
    while (it.hasNext()) {
        const QString from = it.next();
        // The path below the source is kept: "/a/data/x/y" copied from "/a/data" to "/b/data"
        // lands in "/b/data/x/y".
        const QString to = target + QLatin1Char('/') + sourceDir.relativeFilePath(from);
        const QFileInfo info = it.fileInfo();
        if (info.isDir())
            QDir().mkpath(to);
        else if (!QFileInfo::exists(to))
            QFile::copy(from, to);
    }
}

QString perUserFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = base + QStringLiteral("/quillpost");
    // An existing data folder means nothing is copied, so the installed files are looked for only
    // while it is missing.
    if (!QFileInfo(folder + QStringLiteral("/data")).isDir()) {
        const QString exe = executableFolder();
        // For an executable in "/opt/q/bin" the second candidate is "/opt/q/share/quillpost". The
        // first one with a data folder is used.
        const QStringList installed = {exe, QDir::cleanPath(exe + QStringLiteral("/../share/quillpost"))};
        for (const QString& candidate : installed) {
            if (!QFileInfo(candidate + QStringLiteral("/data")).isDir())
                continue;
            copyMissing(candidate + QStringLiteral("/data"), folder + QStringLiteral("/data"));
            // The sounds and the shipped templates come along with the data.
            for (const QString& sub : {QStringLiteral("/aud"), QStringLiteral("/mod")}) {
                if (QFileInfo(candidate + sub).isDir())
                    copyMissing(candidate + sub, folder + sub);
            }
            break;
        }
        QDir().mkpath(folder);
    }
    return folder;
}

QString findFolder()
{
    const QString home = qEnvironmentVariable("QUILLPOST_HOME");
    if (!home.isEmpty())
        return withoutTrailingSlash(QDir::cleanPath(QDir(home).absolutePath()));
    const QString exe = executableFolder();
    if (QFileInfo(exe + QStringLiteral("/data")).isDir())
        return withoutTrailingSlash(QDir::cleanPath(exe));
    return withoutTrailingSlash(perUserFolder());
}

} // namespace

QString programFolder()
{
    if (!g_folder)
        g_folder = findFolder();
    return *g_folder;
}

void resetProgramFolder()
{
    g_folder.reset();
}

QString normalizeSeparators(const QString& path)
{
    QString out = path;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

QString joinPath(const QString& first, const QString& second)
{
    QString a = normalizeSeparators(first);
    QString b = normalizeSeparators(second);
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    while (a.size() > 1 && a.endsWith(QLatin1Char('/')))
        a.chop(1);
    // A leading slash does not make the second part absolute: "/a/" and "/b" give "/a/b".
    while (b.startsWith(QLatin1Char('/')))
        b.remove(0, 1);
    // The root already ends in the separator; adding another would give "//b".
    if (a == QLatin1String("/"))
        return a + b;
    return a + QLatin1Char('/') + b;
}

} // namespace platform
