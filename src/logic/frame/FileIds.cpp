/*
 * Makes IDs from the clock, keeps lists of them as marked text, and creates and removes the letter
 * folders named after them. A candidate is tested against up to three sources: the usedid file,
 * the IDs issued in this run and the target folder. MakeIDCompareFile should run before the first
 * mode 0 call, because reading a missing usedid file shows a notice. MakeNewLetter ties the parts
 * together and undoes its folder when the index fails.
 */
#include "frame/FileIds.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Candidates tried for one ID before giving up.
constexpr int kMaxCandidates = 1001;
// Letter folder names tried by MakeNewLetter.
constexpr int kMaxLetterCandidates = 12;

const QString kNoIdMessage = QStringLiteral("Couldn't create file ID. Aborting.");
// Can't be mistaken for an ID, since "r" and "o" are not hexadecimal digits.
const QString kError = QStringLiteral("Error");

// Raised before each use, never reset while the program runs. Kept apart from
// the dialog slots so a dialog's answer never changes the IDs made next.
qint32 idCounter = 0;
// IDs handed out by MakeFileID in this run: usedid only knows the IDs that
// existed at start-up.
QSet<QString> issuedIds;

// The clock is read anew on each call, so in a long search both the time and the counter move on.
QString clockId(qint32 counter)
{
    return fileIdAt(platform::now(), counter);
}

bool targetExists(const QString& id, const QString& targetFolder, const QString& extension)
{
    if (targetFolder.isEmpty())
        return false;
    const QFileInfo target(platform::joinPath(targetFolder, id + extension));
    // exists() follows links and is false for one whose target is gone; the second test counts
    // that name as taken too.
    return target.exists() || target.isSymLink();
}

// Offset of the first entry equal to `id`, or -1.
qsizetype entryOffset(const QString& list, const QString& id)
{
    if (id.isEmpty())
        return -1;
    qsizetype from = 0;
    while (from < list.size()) {
        qsizetype end = list.indexOf(IdListEnd, from);
        if (end < 0)
            end = list.size(); // a damaged last entry without its Chr(3)
        // Only whole entries match: in "AB\x03CD\x03" the search for "CD" gives 3, while "B" gives
        // -1.
        if (end - from == id.size() && QStringView(list).mid(from, end - from) == id)
            return from;
        from = end + 1;
    }
    return -1;
}

} // namespace

QString fileIdAt(const QDateTime& when, qint32 counter)
{
    const QString digits = when.toString(QStringLiteral("yyyyMMddHHmmss"));
    // 2024-03-15 12:34:56 splits into 2024031 and 5123456; with counter 0 the sum 7147487 gives
    // "6D0FDF". Counter 4 at second 52 gives the same ID, which is why IDs already issued must be
    // remembered.
    const qint64 sum = digits.left(7).toLongLong() + digits.mid(7).toLongLong() + counter;
    return QString::number(sum, 16).toUpper();
}

bool idListContains(const QString& list, const QString& id)
{
    return entryOffset(list, id) >= 0;
}

QStringList idListEntries(const QString& list)
{
    QStringList entries;
    qsizetype from = 0;
    for (qsizetype end = list.indexOf(IdListEnd); end >= 0; end = list.indexOf(IdListEnd, from)) {
        entries.append(list.mid(from, end - from));
        from = end + 1;
    }
    if (from < list.size())
        entries.append(list.mid(from));
    return entries;
}

bool idListDamaged(const QString& list)
{
    // An empty list has no entry that could have lost its mark, so it is not damaged.
    return !list.isEmpty() && !list.endsWith(IdListEnd);
}

QString idListAdd(const QString& list, const QString& id)
{
    // Adding "C3" to "A1\x03B2" gives "A1\x03B2\x03C3\x03".
    return list + (idListDamaged(list) ? QString(IdListEnd) : QString()) + id + IdListEnd;
}

QString idListRemove(const QString& list, const QString& id)
{
    const qsizetype at = entryOffset(list, id);
    if (at < 0)
        return list;
    QString rest = list;
    // The extra character is the entry's Chr(3). For a damaged last entry there is none, and
    // remove() simply stops at the end of the text.
    rest.remove(at, id.size() + 1);
    return rest;
}

QString CheckFileIDFree(const QString& id, const QString& targetFolder, const QString& extension)
{
    // Read once per call, before the loop; the file is not looked at again while candidates are
    // tried.
    const QString used = ReadTextFile(UsedIdFile, QStringLiteral("FID"));
    QString candidate = id;
    // The ID passed in is the first of the 1001 candidates, so the counter rises at most 1000
    // times here.
    for (int tried = 1;; ++tried) {
        if (!idListContains(used, candidate) && !issuedIds.contains(candidate)
            && !targetExists(candidate, targetFolder, extension))
            return candidate;
        if (tried >= kMaxCandidates)
            return kError;
        ++idCounter;
        candidate = clockId(idCounter);
    }
}

QString MakeFileID(qint16 mode, const QString& targetFolder, const QString& extension)
{
    QString id;
    // This branch never reads usedid, so an ID that is listed only there can be returned.
    if (mode != 0) {
        for (int tried = 1;; ++tried) {
            ++idCounter;
            id = clockId(idCounter);
            if (!issuedIds.contains(id) && !targetExists(id, targetFolder, extension))
                break;
            if (tried >= kMaxCandidates) {
                id = kError;
                break;
            }
        }
    } else {
        id = CheckFileIDFree(clockId(0), targetFolder, extension);
    }
    if (id == kError) {
        platform::messageBox(kNoIdMessage);
        return QString();
    }
    // Remembering the ID makes a second call within the same second move on to another candidate.
    issuedIds.insert(id);
    return id;
}

// Two mode 0 calls within one second give the same ID, and neither mode records its result in
// issuedIds.
QString MakeFileIDUnchecked(qint16 mode)
{
    if (mode == 0)
        return clockId(0);
    ++idCounter;
    return clockId(idCounter);
}

void MakeIDCompareFile()
{
    QString list;
    for (const QString& folder : platform::listFolders(LettersDir)) {
        QString order = LoadLetterIndexValue(folder, QStringLiteral("AOrd"), QStringLiteral("MDI1"));
        // An order holding nothing but the end mark counts as a letter without articles.
        if (order == QString(IdListEnd))
            order.clear();
        if (order.isEmpty())
            continue;
        // A damaged order without its last Chr(3) must not run into the
        // folder's name.
        if (!order.endsWith(IdListEnd))
            order += IdListEnd;
        list += order + folder + IdListEnd;
    }
    // SaveTextFile refuses an empty text, which would leave the old list in place. The placeholder
    // can't block an ID, as it is not hexadecimal.
    if (list.isEmpty())
        list = QStringLiteral("iempty") + IdListEnd;
    SaveTextFile(list, UsedIdFile, QStringLiteral("IDCF"));
}

qint16 MakeLetterDir(const QString& letterId)
{
    if (!platform::isBareName(letterId, platform::NameUse::Existing))
        return -1;
    // mkdir also fails when the folder exists, so 1 means that this call made it.
    return QDir(LettersDir).mkdir(letterId) ? 1 : -1;
}

void KillLetterDir(const QString& letterId)
{
    if (letterId.isEmpty() || !platform::isBareName(letterId, platform::NameUse::Existing))
        return;
    const QString folder = platform::joinPath(LettersDir, letterId);
    const QFileInfo info(folder);
    // Tested before isDir(), which follows links and would let the loop below work in the folder
    // the link points at.
    if (info.isSymLink()) {
        // Only the link goes; what it points at is not the letter's.
        platform::removeFileInside(folder, LettersDir);
        return;
    }
    if (!info.isDir())
        return;
    // Subfolders are not listed. A letter folder that holds one therefore loses its files but
    // stays, since rmdir removes only an empty folder.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names)
        platform::removeFileInside(platform::joinPath(folder, name), folder);
    QDir(LettersDir).rmdir(letterId);
}

QString MakeNewLetter()
{
    ResetLetterChoice();
    QString id = MakeFileID(0, LettersDir);
    if (id.isEmpty())
        return QString();

    // Up to 12 folder names are tried. Each failure asks for a mode 1 ID, whose raised counter
    // moves it away from the one just refused.
    for (int tried = 1;; ++tried) {
        if (!QFileInfo::exists(platform::joinPath(LettersDir, id)) && MakeLetterDir(id) == 1)
            break;
        if (tried >= kMaxLetterCandidates) {
            platform::messageBox(LangStr(QStringLiteral("000")), platform::Buttons::Ok, platform::Icon::None,
                                 QStringLiteral("Kestrum"), QStringLiteral("000"));
            return QString();
        }
        id = MakeFileID(1, LettersDir);
        if (id.isEmpty())
            return QString();
    }

    if (MakeLetterIndex(id) == -1) {
        platform::messageBox(LangStr(QStringLiteral("001")), platform::Buttons::Ok, platform::Icon::None,
                             QStringLiteral("Kestrum"), QStringLiteral("001"));
        // Without this the failed letter would leave a folder without a usable index. Its ID stays
        // in issuedIds and is not issued again in this run.
        KillLetterDir(id);
        return QString();
    }
    return id;
}

namespace fileids {

qint32 counter()
{
    return idCounter;
}

// Only the memory of this run is cleared; usedid and the folders on disk still rule out their IDs.
void resetRunState()
{
    idCounter = 0;
    issuedIds.clear();
}

} // namespace fileids
