/*
 * Moves the program settings between let.in and a ProgramSettingsValues, and manages the language
 * list and the user's own sound copies. Loading fills a fresh struct, and the delivered values can
 * then be laid over part of it before saving writes the keys one by one. For sounds, the name from
 * OwnSoundName is the one CopyOwnSound expects, and its prefix is what later lets RemoveOwnSound
 * delete the copy.
 */
#include "frame/ProgramSettings.h"

#include "frame/IniFiles.h"
#include "frame/LetIn.h"
#include "frame/MultiLineIni.h"
#include "frame/Paths.h"
#include "frame/TextBasics.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kNoColor = QStringLiteral("NoCol");
// Serves both to build the names of sound copies and to recognise them for deletion. With another
// spelling, copies already made would no longer be removed.
const QString kOwnSoundPrefix = QStringLiteral("userdefiniedaudio");

qint32 readHelpColor(const QString& file)
{
    return HelpColorOf(ReadIni(QStringLiteral("Help"), QStringLiteral("Col"), kNoColor, file));
}

qint16 readCorrection(const QString& file)
{
    // An absent key gives 1, but a stored number out of range gives 0: a stored 7 does not fall
    // back to 1.
    const qint16 index
        = ReadIniNumber(QStringLiteral("DocSet"), QStringLiteral("FontAC"), QStringLiteral("1"), file);
    return index < 0 || index > 5 ? 0 : index;
}

qint16 readWrap(const QString& file)
{
    return ReadIniNumber(QStringLiteral("DocSet"), QStringLiteral("Wrap"), QStringLiteral("1"), file);
}

// A list entry as it is sorted: the display name in 100 characters and the
// file name in 50.
QString sortKey(const LanguageEntry& e)
{
    // The padding makes the file name start at position 100 in each key, so it decides only
    // between equal display names. Without it, the file name of a short entry would be compared
    // with the display name of a longer one.
    return e.display.left(100).leftJustified(100, QLatin1Char(' '))
        + e.file.leftJustified(50, QLatin1Char(' '));
}

} // namespace

qint32 HelpColorOf(const QString& stored)
{
    return stored == kNoColor ? kDefaultHelpColor : leadingInt32(stored);
}

ProgramSettingsValues LoadProgramSettings(const QString& file)
{
    // writeLanguage stays false after loading, so saving these values leaves [F] Lng alone until a
    // caller sets the flag.
    ProgramSettingsValues v;
    v.helpColor = readHelpColor(file);
    v.unsubscribeText = ReadUnsubscribeText(file);
    v.wrap = readWrap(file);
    v.noCancelText = ReadIniNumber(QStringLiteral("DocSet"), QStringLiteral("CSubscrNo"), QString(), file);
    v.fontCorrection = readCorrection(file);
    v.noFly = ReadIniNumber(QStringLiteral("Audio"), QStringLiteral("NoFly"), QString(), file);
    v.noPlay = ReadIniNumber(QStringLiteral("Audio"), QStringLiteral("NoPlay"), QString(), file);
    v.userSound[0] = ReadIni(QStringLiteral("Audio"), QStringLiteral("User1"), QString(), file);
    v.userSound[1] = ReadIni(QStringLiteral("Audio"), QStringLiteral("User2"), QString(), file);
    v.languageFile = ReadIni(QStringLiteral("F"), QStringLiteral("Lng"), QString(), file);
    return v;
}

void LoadDeliveredSettings(ProgramSettingsValues& values, const QString& deliveredFile)
{
    // Just these four fields are replaced; sounds, switches and language keep what the caller had.
    // If the delivered file is missing, the readers still give usable values: the default colour,
    // 1 for Wrap and FontAC, and the language's text "301".
    values.helpColor = readHelpColor(deliveredFile);
    values.unsubscribeText = ReadUnsubscribeText(deliveredFile);
    values.wrap = readWrap(deliveredFile);
    values.fontCorrection = readCorrection(deliveredFile);
}

void SaveProgramSettings(const ProgramSettingsValues& v, const QString& file)
{
    // The colour is written as a decimal number even when it is the default: 0x00FFFF is stored as
    // 65535, not as "NoCol", and HelpColorOf reads it back as the same colour.
    WriteIni(QStringLiteral("Help"), QStringLiteral("Col"), QString::number(v.helpColor), file);
    // A default stays "the language's default": it is stored as no text, so
    // a letter made after a change of language takes that language's own.
    WriteMultiLineIni(QStringLiteral("DocSet"), QStringLiteral("CSubscr"),
                      IsDefaultUnsubscribeText(v.unsubscribeText) ? QString() : v.unsubscribeText, file);
    WriteIni(QStringLiteral("DocSet"), QStringLiteral("Wrap"), QString::number(v.wrap), file);
    WriteIni(QStringLiteral("DocSet"), QStringLiteral("CSubscrNo"), QString::number(v.noCancelText), file);
    WriteIni(QStringLiteral("DocSet"), QStringLiteral("FontAC"), QString::number(v.fontCorrection), file);
    WriteIni(QStringLiteral("Audio"), QStringLiteral("NoFly"), QString::number(v.noFly), file);
    WriteIni(QStringLiteral("Audio"), QStringLiteral("NoPlay"), QString::number(v.noPlay), file);
    WriteIni(QStringLiteral("Audio"), QStringLiteral("User1"), v.userSound[0], file);
    WriteIni(QStringLiteral("Audio"), QStringLiteral("User2"), v.userSound[1], file);
    if (v.writeLanguage)
        WriteIni(QStringLiteral("F"), QStringLiteral("Lng"), v.languageFile.trimmed(), file);
}

QList<LanguageEntry> LanguageFiles(const QString& dataDir)
{
    QList<LanguageEntry> entries;
    for (const QString& file : platform::listFiles(dataDir, QStringLiteral("*.lng"))) {
        // A longer name would not fit the list entry's file field, and a cut
        // name would name another file.
        if (file.size() > 50)
            continue;
        const QString display = ReadIni(QStringLiteral("Me"), QStringLiteral("L"), QString(),
                                        platform::joinPath(dataDir, file));
        if (display.isEmpty())
            continue;
        // ReadIni may return up to 127 characters; the cut to 100 keeps the shown name equal to
        // the part that is sorted.
        entries.append({display.left(100), file});
    }
    // Alphabetical as people read it: letter case only breaks ties.
    std::stable_sort(entries.begin(), entries.end(), [](const LanguageEntry& a, const LanguageEntry& b) {
        const QString ka = sortKey(a);
        const QString kb = sortKey(b);
        // The file name is part of this comparison too, so letter case counts only when display
        // name and file name both match apart from case. Then capitals come first, as "S" has a
        // lower code than "s".
        const int byLetters = ka.compare(kb, Qt::CaseInsensitive);
        return byLetters != 0 ? byLetters < 0 : ka < kb;
    });
    return entries;
}

QString OwnSoundName(int index, const QString& chosenPath)
{
    // Slot 1 with "ding.wav" gives "userdefiniedaudio1.wav". A chosen file without a dot lends its
    // whole name: "ding" gives "userdefiniedaudio1.ding".
    return kOwnSoundPrefix + QString::number(index) + QLatin1Char('.') + GetExtension(chosenPath);
}

bool CopyOwnSound(const QString& chosenPath, const QString& name, const QString& soundFolder)
{
    if (!platform::isBareName(name))
        return false;
    const QString target = platform::joinPath(soundFolder, name);
    // Choosing the copy that is already in place, even through a link, counts as done, so a file
    // is not copied over itself.
    return QFileInfo(chosenPath).canonicalFilePath() == QFileInfo(target).canonicalFilePath()
        || platform::copyFileReplacing(chosenPath, target);
}

void RemoveOwnSound(const QString& name, const QString& soundFolder)
{
    // Only the copies the dialog makes, and only inside the sound folder: a
    // setting edited by hand cannot make Remove delete the delivered sounds
    // or anything elsewhere.
    if (name.isEmpty() || !platform::isBareName(name) || !name.startsWith(kOwnSoundPrefix))
        return;
    // The prefix test looks at neither slot number nor extension, so a copy made for either slot
    // gets this far. The folder is passed along as the bound for the deletion.
    platform::removeFileInside(platform::joinPath(soundFolder, name), soundFolder);
}
