/*
 * Gives out subscriber IDs that are not yet in use. A candidate is tested against the used-ID
 * text, the IDs given in this run and the caller's row check, and is redrawn while taken. The
 * chosen one goes into the run's set and then into the file before the caller gets it.
 */
#include "subscribers/SubscriberIds.h"

#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/Lang.h"
#include "frame/SaveFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QFileInfo>
#include <QSet>

namespace {

constexpr QChar kIdMark = QChar(5);
constexpr int kMostCandidates = 100;

QSet<QString>& givenThisRun()
{
    static QSet<QString> ids;
    return ids;
}

} // namespace

namespace subscriberids {
void resetRunState()
{
    givenThisRun().clear();
}
} // namespace subscriberids

QString SubscriberIdFile()
{
    return platform::joinPath(ProgramDir, QStringLiteral("data/d.id"));
}

QString MakeSureIDFreeAndSaveInIDFile(QString& candidate, const std::function<bool(const QString&)>& rowHasId)
{
    const QString path = SubscriberIdFile();
    QString used;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        bool ok = false;
        used = ReadTextFile(path, QStringLiteral("DataIDO"), &ok);
        // Without the list of given IDs no ID is safe to give, and rewriting
        // the file from nothing would lose it.
        if (!ok || info.isDir())
            return QStringLiteral("Cancel");
    }

    auto taken = [&](const QString& id) {
        // The marks on both sides make the match exact: with AB12 stored, the candidate B1 is not
        // found. An empty `rowHasId` is skipped.
        return used.contains(kIdMark + id + kIdMark) || givenThisRun().contains(id)
            || (rowHasId && rowHasId(id));
    };
    int tested = 1;
    while (taken(candidate)) {
        candidate = MakeFileIDUnchecked(1);
        // The first candidate is test 1. When the 100th is taken too, a 101st is already in
        // `candidate`, drawn but untested.
        if (tested == kMostCandidates) {
            platform::messageBox(LangStr(QStringLiteral("010")), platform::Buttons::Ok, platform::Icon::None,
                                 QString(), QStringLiteral("010"));
            return QStringLiteral("Cancel");
        }
        ++tested;
    }

    // Entered before the save, so an ID whose save fails stays taken until resetRunState.
    givenThisRun().insert(candidate);
    used += kIdMark + candidate + kIdMark;
    if (SaveTextFile(used, path, QStringLiteral("DIDS")) != 0)
        return QStringLiteral("Cancel");
    return candidate;
}
