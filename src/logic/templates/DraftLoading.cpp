/*
 * Turns a draft on disk into design values and full picture paths for the editor. Both loaders
 * take the values from readDraft and then go through the three picture slots. A saved draft's
 * pictures must prove readable or are reported, while the default draft's paths are built without
 * checking that the pictures exist.
 */
#include "templates/DraftLoading.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "templates/DraftStore.h"

#include <QFileInfo>
#include <QImageReader>

namespace drafts {

LoadedDraft loadSavedDraft(const QString& fileName)
{
    LoadedDraft loaded;
    // Cuts at the last dot only, so "a.b.drft" belongs with the picture folder "a.b".
    const QString draftName = fileName.left(fileName.lastIndexOf(QLatin1Char('.')));
    loaded.values = readDraft(platform::joinPath(DraftDir, fileName));
    const QString folder = draftPictureFolder(draftName);
    for (int slot = 0; slot < 3; ++slot) {
        const QString name = loaded.values.pictures[slot];
        if (name.isEmpty())
            continue;
        const QString path = platform::joinPath(folder, name);
        // read() decodes the picture in full, so a file with a fitting name but broken contents
        // also counts as missing.
        if (isPictureName(name) && QFileInfo(path).isFile() && !QImageReader(path).read().isNull()) {
            loaded.picPaths[slot] = path;
        } else {
            const QString code = missingPictureCode(slot);
            platform::messageBox(LangStr(code) + QLatin1Char(' ') + name, platform::Buttons::Ok,
                                 platform::Icon::None, QString(), code);
        }
    }
    return loaded;
}

LoadedDraft loadDefaultDraft()
{
    LoadedDraft loaded;
    const QStringList found = platform::listFiles(DefaultsDir, QStringLiteral("*.drft"));
    loaded.values = readDraft(found.isEmpty() ? QString() : platform::joinPath(DefaultsDir, found.first()));
    for (int slot = 0; slot < 3; ++slot) {
        const QString name = loaded.values.pictures[slot];
        // An empty name fails this test too, so it needs no check of its own.
        if (!isPictureName(name))
            continue;
        const QString sub = slot == PicturePrinter ? QStringLiteral("printer") : QStringLiteral("defimg");
        loaded.picPaths[slot] = platform::joinPath(platform::joinPath(DefaultsDir, sub), name);
    }
    return loaded;
}

} // namespace drafts
