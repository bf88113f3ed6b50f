/*
 * Lists the template folders and draft files and deletes them, holding no state between calls. The
 * removal functions all end in removeFilesInside(), which clears one folder level below a given
 * root. removeTemplate() and removeDraft() therefore build the path of each folder themselves and
 * pass them on one by one.
 */
#include "templates/TemplateLists.h"

#include "frame/DivuDudezo.h"
#include "frame/Paths.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace templates {
namespace {

// Does not descend: subfolders are listed but skipped, so a caller has to clear them first.
void removeFilesInside(const QString& folder, const QString& root)
{
    const QFileInfo info(folder);
    if (!platform::isInsideFolder(folder, root))
        return;
    // Tested before isDir(), which follows links and would let the target's files be listed.
    if (info.isSymLink()) {
        platform::removeFileInside(folder, root);
        return;
    }
    if (!info.isDir())
        return;
    const QDir dir(folder);
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        // Plain files and links; hidden files and folders stay.
        if (entry.isSymLink() || (entry.isFile() && !entry.fileName().startsWith(QLatin1Char('.'))))
            platform::removeFileInside(entry.filePath(), root);
    }
    // rmdir() refuses a folder that still holds something, so a hidden file or a subfolder left by
    // the loop keeps the folder too.
    QDir().rmdir(folder);
}

} // namespace

QStringList LoadModels()
{
    QStringList out;
    for (const QString& name : platform::listFolders(ModelsDir)) {
        if (CheckDirNotCorrupt(name))
            out << name;
    }
    return out;
}

QStringList allModelFolders()
{
    return platform::listFolders(ModelsDir);
}

bool CheckDirNotCorrupt(const QString& templateName)
{
    if (!platform::isBareName(templateName))
        return false;
    const QString folder = platform::joinPath(ModelsDir, templateName);
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).contains(QStringLiteral("set.inf"));
}

QStringList draftFileNames()
{
    return platform::listFiles(DraftDir, QStringLiteral("*.drft"));
}

void RemoveDraftDir(const QString& folder)
{
    removeFilesInside(folder, DraftDir);
}

void RemoveFilesAndDir(const QString& folder)
{
    removeFilesInside(folder, ModelsDir);
}

void removeDraft(const QString& fileName)
{
    if (!platform::isBareName(fileName))
        return;
    RemoveDraftDir(platform::joinPath(DraftDir, StripExtension(fileName)));
    platform::removeFileInside(platform::joinPath(DraftDir, fileName), DraftDir);
}

void removeTemplate(const QString& templateName)
{
    if (!platform::isBareName(templateName))
        return;
    const QString folder = platform::joinPath(ModelsDir, templateName);
    // Subfolders go first: while img or printer exists, the last call can empty the template
    // folder but not remove it.
    RemoveFilesAndDir(platform::joinPath(folder, QStringLiteral("img")));
    RemoveFilesAndDir(platform::joinPath(folder, QStringLiteral("printer")));
    RemoveFilesAndDir(folder);
}

} // namespace templates
