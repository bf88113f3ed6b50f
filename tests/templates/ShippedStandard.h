#pragma once
// The shipped template "Standard" is what the builder makes from the default
// draft saved under that name. Both the tool that writes mod/Standard and the
// test that checks it call this, in a program folder whose path globals are set.
#include "frame/DivuDudezo.h"
#include "platform/ProgramFolder.h"
#include "templates/DraftLoading.h"
#include "templates/DraftStore.h"
#include "templates/TemplateBuilder.h"

#include <QDir>

namespace qptest {

// The built template's folder, or the empty text when the build failed.
inline QString buildStandardTemplate()
{
    for (const QString& dir : {DraftDir, TempTemplateDir, ModelsDir})
        QDir().mkpath(dir);
    const drafts::LoadedDraft loaded = drafts::loadDefaultDraft();
    QString saved;
    if (!drafts::writeDraft(loaded.values.design, QStringLiteral("Standard"), loaded.picPaths, &saved))
        return QString();
    if (!templates::MakeTemplate(QStringLiteral("Standard"), QStringLiteral("Standard")))
        return QString();
    return platform::joinPath(ModelsDir, QStringLiteral("Standard"));
}

} // namespace qptest
