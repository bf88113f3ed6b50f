#include "frame/Paths.h"

#include "platform/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool isForbiddenFileChar(char16_t u)
{
    switch (u) {
    case u'"':
    case u'*':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
        return true;
    default:
        return u < 32;
    }
}

qsizetype lastSeparator(const QString& path)
{
    return qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

// Position of the dot that starts the extension of the last path part, or -1.
qsizetype extensionDot(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > lastSeparator(name) ? dot : -1;
}

} // namespace

qint16 TryKillFile(const QString& path)
{
    if (path.isEmpty())
        return -1;
    // A "\" in a path is a folder separator here as in every file access.
    const QString file = platform::normalizeSeparators(path);
    const QFileInfo info(file);
    if (!info.isSymLink() && (!info.exists() || info.isDir()))
        return -1;
    return QFile::remove(file) ? 1 : -1;
}

QString GetFolderPart(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    return at < 0 ? QString() : path.left(at);
}

QString GetFileNamePart(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    return at < 0 ? QString() : path.mid(at + 1);
}

QString GetExtension(const QString& name)
{
    const qsizetype dot = extensionDot(name);
    if (dot >= 0)
        return name.mid(dot + 1);
    // Never hand back a folder as part of an "extension": callers build file
    // names from it.
    return lastSeparator(name) < 0 ? name : GetFileNamePart(name);
}

QString StripExtension(const QString& name)
{
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

bool HasForbiddenFileChars(const QString& text)
{
    for (const QChar c : text) {
        if (isForbiddenFileChar(c.unicode()))
            return true;
    }
    return false;
}
