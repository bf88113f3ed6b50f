#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

// The share folders of the install and the build tree (set by the build; a
// build that sets none looks beside the program only).
#ifndef QP_SHARE_INSTALL_DIR
#define QP_SHARE_INSTALL_DIR ""
#endif
#ifndef QP_SHARE_BUILD_DIR
#define QP_SHARE_BUILD_DIR ""
#endif

namespace platform {
namespace {

std::optional<QString> g_folder;

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString executableFolder()
{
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
        const QString to = target + QLatin1Char('/') + sourceDir.relativeFilePath(from);
        const QFileInfo info = it.fileInfo();
        if (info.isDir())
            QDir().mkpath(to);
        else if (!QFileInfo::exists(to))
            QFile::copy(from, to);
    }
}

// Where the shipped data, sounds and templates are: the share folder beside
// the program's own folder (the build tree and any install prefix), else the
// install and build trees this program was made for. Empty when none is there.
QString shippedFolder()
{
    const QStringList candidates = {
        QDir::cleanPath(executableFolder() + QStringLiteral("/../share/quillpost")),
        QStringLiteral(QP_SHARE_INSTALL_DIR),
        QStringLiteral(QP_SHARE_BUILD_DIR),
    };
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo(candidate + QStringLiteral("/data")).isDir())
            return candidate;
    }
    return QString();
}

// The language files are the program's own texts, not the user's: a copy
// older than the program lacks the texts of its new windows, so each start
// puts the shipped ones in place where they differ.
void refreshLanguageFiles(const QString& shipped, const QString& folder)
{
    const QDir source(shipped + QStringLiteral("/data"));
    for (const QString& name : source.entryList({QStringLiteral("*.lng")}, QDir::Files)) {
        QFile from(source.filePath(name));
        const QString to = folder + QStringLiteral("/data/") + name;
        QFile current(to);
        if (!from.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = from.readAll();
        if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
            continue;
        current.close();
        QSaveFile out(to);
        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
            out.commit();
    }
}

// A program folder without a data folder is new: its first start fills it
// with the shipped data, sounds and templates. True when it was new.
bool fillNewFolder(const QString& folder, const QString& shipped)
{
    if (QFileInfo(folder + QStringLiteral("/data")).isDir())
        return false;
    if (!shipped.isEmpty()) {
        for (const QString& sub : {QStringLiteral("/data"), QStringLiteral("/aud"), QStringLiteral("/mod")}) {
            if (QFileInfo(shipped + sub).isDir())
                copyMissing(shipped + sub, folder + sub);
        }
    }
    return true;
}

// The per-user folder (~/.local/share/quillpost). The first start fills it
// with the shipped data, sounds and templates; every start brings the
// language files up to date and leaves everything else (settings, letters,
// templates, sounds) as the user has it.
QString perUserFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = base + QStringLiteral("/quillpost");
    const QString shipped = shippedFolder();
    fillNewFolder(folder, shipped);
    if (!shipped.isEmpty())
        refreshLanguageFiles(shipped, folder);
    QDir().mkpath(folder);
    return folder;
}

// The folder that QUILLPOST_HOME names is filled on its first start just as
// the per-user one; one that has its data is the user's (or a test's) and
// is left exactly as it is.
QString namedFolder(const QString& home)
{
    const QString folder = withoutTrailingSlash(QDir::cleanPath(QDir(home).absolutePath()));
    fillNewFolder(folder, shippedFolder());
    QDir().mkpath(folder);
    return folder;
}

QString findFolder()
{
    const QString home = qEnvironmentVariable("QUILLPOST_HOME");
    if (!home.isEmpty())
        return namedFolder(home);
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
    while (b.startsWith(QLatin1Char('/')))
        b.remove(0, 1);
    if (a == QLatin1String("/"))
        return a + b;
    return a + QLatin1Char('/') + b;
}

} // namespace platform
