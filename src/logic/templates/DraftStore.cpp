/*
 * Saves drafts and looks after the files around them. writeDraft runs the whole save: it makes the
 * picture folder, clears leftovers of empty slots, copies the pictures, writes the draft text with
 * the bare names the copies gave back, and last records the draft as the latest one saved. The
 * path helpers derive both the file and the folder from the draft name, which keeps the two side
 * by side. EmptyTempDir works apart from this, on the scratch folder.
 */
#include "templates/DraftStore.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/Paths.h"
#include "frame/SaveFiles.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "templates/DraftFile.h"

#include <QDir>
#include <QFileInfo>

namespace drafts {

QString draftFilePath(const QString& draftName)
{
    return platform::joinPath(DraftDir, draftName + QStringLiteral(".drft"));
}

QString draftPictureFolder(const QString& draftName)
{
    return platform::joinPath(DraftDir, draftName);
}

QString pictureStem(int slot)
{
    switch (slot) {
    case PictureHeader:
        return QStringLiteral("imgheader");
    case PictureBackground:
        return QStringLiteral("imgbgr");
    default:
        return QStringLiteral("printerpic");
    }
}

QString missingPictureCode(int slot)
{
    return QStringLiteral("141") + QString::number(slot + 1);
}

void MakeDraftNameDir(const QString& dName)
{
    // mkdir makes one level only, so the draft folder itself must already exist. A name that is
    // not bare makes nothing, and the caller is not told.
    if (platform::isBareName(dName))
        QDir().mkdir(draftPictureFolder(dName));
}

QString CopyAndMakeDraftImagePath(const QString& draftNameStr, const QString& picPth, bool* failed)
{
    if (failed)
        *failed = false;
    // An empty path is an unused slot, not a failure: `failed` stays false and writeDraft reports
    // nothing.
    if (picPth.isEmpty())
        return QString();
    const QString name = GetFileNamePart(platform::normalizeSeparators(picPth));
    const QString target = platform::joinPath(draftPictureFolder(draftNameStr), name);
    const QString source = platform::normalizeSeparators(picPth);
    bool ok = isPictureName(name) && QFileInfo(source).isFile();
    // A picture loaded from this same draft already has the target as its path and stays where it
    // is. The comparison is by text, which is why the source is normalized first.
    if (ok && target != source)
        ok = platform::copyFileReplacing(source, target);
    if (!ok) {
        if (failed)
            *failed = true;
        return QString();
    }
    return name;
}

void RemoveUnnecessaryPictureFilesFromDraft(const QString& draftNameStr, int pictureType)
{
    const QString folder = draftPictureFolder(draftNameStr);
    const QStringList found = platform::listFiles(folder, pictureStem(pictureType) + QStringLiteral(".*"));
    if (!found.isEmpty())
        platform::removeFileInside(platform::joinPath(folder, found.first()), DraftDir);
}

void EmptyTempDir()
{
    // Files and links (also links that lead nowhere); folders stay.
    const QFileInfoList entries
        = QDir(TempTemplateDir)
              .entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir() follows a link to what it points at, so links are let in by a test of their own.
        if (entry.isSymLink() || !entry.isDir())
            platform::removeFileInside(entry.filePath(), TempTemplateDir);
    }
}

bool writeDraft(const TemplateDesign& design, const QString& draftName, const QString picPaths[3],
                QString* savedPath)
{
    MakeDraftNameDir(draftName);
    for (int slot = 0; slot < 3; ++slot) {
        // Clearing runs as a separate loop before any copying. In one loop, a header picture named
        // "imgbgr.png" would be copied in and then deleted again when the empty background slot
        // had its turn.
        if (picPaths[slot].isEmpty())
            RemoveUnnecessaryPictureFilesFromDraft(draftName, slot);
    }
    QString names[3];
    for (int slot = 0; slot < 3; ++slot) {
        bool failed = false;
        names[slot] = CopyAndMakeDraftImagePath(draftName, picPaths[slot], &failed);
        if (failed) {
            const QString code = missingPictureCode(slot);
            platform::messageBox(LangStr(code) + QLatin1Char(' ') + GetFileNamePart(picPaths[slot]),
                                 platform::Buttons::Ok, platform::Icon::None, QString(), code);
        }
    }
    const QString path = draftFilePath(draftName);
    // SaveTextFile gives 0 for success. On failure the copied pictures stay, and neither
    // `savedPath` nor the LastSaved entry is changed.
    if (SaveTextFile(draftText(design, draftName, names), path, QStringLiteral("SavDrft")) != 0)
        return false;
    if (savedPath)
        *savedPath = path;
    WriteIni(QStringLiteral("LastSaved"), QStringLiteral("DraftFile"), GetFileNamePart(path), SettingsFile);
    return true;
}

} // namespace drafts
