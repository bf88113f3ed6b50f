/*
 * Reads and changes key=value records inside letter index and article files. The functions in
 * namespace records work on text in memory; the load and save functions turn IDs into paths, read
 * the whole file and, for a change, write the whole text back. File contents are not cached, so a
 * load sees what the last save wrote. IDs must be bare names before a path is built from them:
 * loads report a bad one, saves give up without a message. Whole articles travel through
 * CurrentArticle, which must be filled before SaveArticle is called.
 */
#include "frame/RecordFiles.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/LetIn.h"
#include "frame/SaveFiles.h"
#include "frame/TextBasics.h"
#include "frame/TextChecks.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <utility>

LetterRecord CurrentLetter;
LetterRecord LetterChoice;
ArticleRecord CurrentArticle;
ArticleRecord NewArticle;

namespace records {

QString cleanValue(const QString& value)
{
    QString clean = value;
    clean.remove(Mark);
    return clean;
}

QString entry(const QString& key, const QString& value)
{
    return Mark + key + QLatin1Char('=') + cleanValue(value) + Mark;
}

namespace {
// Position just after the "=" of the first record of the key, or -1.
qsizetype valueStart(const QString& text, const QString& key)
{
    // The mark in front and the "=" behind make the match exact: a search for Date does not stop
    // at the OrigDate record, nor one for Prea at a longer key that begins with it.
    const QString opening = Mark + key + QLatin1Char('=');
    const qsizetype at = text.indexOf(opening, 0, Qt::CaseSensitive);
    return at < 0 ? -1 : at + opening.size();
}
} // namespace

QString valueOf(const QString& text, const QString& key)
{
    const qsizetype start = valueStart(text, key);
    if (start < 0)
        return QString();
    const qsizetype end = text.indexOf(Mark, start);
    if (end < 0)
        return QString();
    return text.mid(start, end - start);
}

QString withValue(const QString& text, const QString& key, const QString& value)
{
    const qsizetype start = valueStart(text, key);
    if (start < 0) {
        // A last record without its closing Chr(5) would be closed by the
        // new record's opening one and take a value it never had: the new
        // record goes before it, and it stays as it was.
        const qsizetype lastMark = text.lastIndexOf(Mark);
        // With M for the mark, adding A=1 to "MB=2" gives "MA=1MMB=2"; appended at the end it
        // would give "MB=2MA=1M", where B suddenly reads as 2. Text after the last mark that is
        // just blanks or line ends does not count as an open record.
        if (lastMark >= 0 && !trimBlanks(text.mid(lastMark + 1)).remove(u'\r').remove(u'\n').isEmpty())
            return text.left(lastMark) + entry(key, value) + text.mid(lastMark);
        return text + entry(key, value);
    }
    const qsizetype end = text.indexOf(Mark, start);
    // An open record reaches to the end of the text, so all of that is replaced and a mark is put
    // after the new value. Otherwise the rest begins with the record's own closing mark and keeps
    // the records behind it.
    const QString rest = end < 0 ? QString(Mark) : text.mid(end);
    return text.left(start) + cleanValue(value) + rest;
}

QString letterIndexPath(const QString& letterId)
{
    return platform::joinPath(platform::joinPath(LettersDir, letterId), IndexFileName);
}

QString articlePath(const QString& letterId, const QString& articleId)
{
    return platform::joinPath(platform::joinPath(LettersDir, letterId), articleId + ArticleFileExt);
}

} // namespace records

namespace {

const QString kTagReadArticle = QStringLiteral("RdAIn");
const QString kTagReadIndexForWrite = QStringLiteral("SLetI");
const QString kTagWriteIndex = QStringLiteral("SLetISav");
const QString kTagReadArticleForWrite = QStringLiteral("SArtI");
const QString kTagWriteArticle = QStringLiteral("SArtISav");
const QString kTagMakeIndex = QStringLiteral("MkLI");

bool isBare(const QString& name)
{
    return platform::isBareName(name, platform::NameUse::Existing);
}

// The message of an unreadable record file, for an ID that cannot name one.
void reportUnreadable(const QString& callerTag)
{
    platform::messageBox(LangLong(QStringLiteral("045")) + QStringLiteral(" /") + callerTag,
                         platform::Buttons::Ok, platform::Icon::None, QString(), QStringLiteral("045"));
}

QString readRecords(const QString& path, const QString& callerTag)
{
    return ReadWholeFile(path, callerTag, LineRule::CrOnly);
}

// Applies the changes to the file's text and saves it. A read that failed
// (the user cancelled a disk error) leaves the file as it is.
// True when the file was written.
template <typename Change>
bool rewriteRecords(const QString& path, const QString& readTag, const QString& writeTag, Change&& change)
{
    bool ok = false;
    // ReadTextFile creates a missing file and reports success with an empty text, so a save to a
    // record file that is not there yet goes on and writes the new record as its first.
    QString text = ReadTextFile(path, readTag, &ok, LineRule::CrOnly);
    if (!ok)
        return false;
    change(text);
    return SaveTextFile(text, path, writeTag) == 0;
}

} // namespace

QString LoadLetterIndexValue(const QString& letterId, const QString& key, const QString& callerTag)
{
    if (!isBare(letterId)) {
        reportUnreadable(callerTag);
        return QString();
    }
    // The index is read before the trash is looked at, so a missing trash index still brings its
    // message even when the name then comes from TrashNames.
    const QString value = records::valueOf(readRecords(records::letterIndexPath(letterId), callerTag), key);
    // The trash is named in the language in use, whatever name its index
    // was given when it was made.
    if (letterId == TrashNames.TrashFolderName && !TrashNames.TrashName.isEmpty()
        && key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        return TrashNames.TrashName;
    return value;
}

void SaveLetterIndexValue(const QString& letterId, const QString& key, const QString& value)
{
    if (!isBare(letterId))
        return;
    // Each call reads and writes the whole file and drops the result. A caller that sets three
    // keys saves three times, and a failure in between leaves the earlier ones changed.
    rewriteRecords(records::letterIndexPath(letterId), kTagReadIndexForWrite, kTagWriteIndex,
                   [&](QString& text) { text = records::withValue(text, key, value); });
}

QString LoadArticleValue(const QString& letterId, const QString& articleId, const QString& key)
{
    if (!isBare(letterId) || !isBare(articleId)) {
        reportUnreadable(kTagReadArticle);
        return QString();
    }
    return records::valueOf(readRecords(records::articlePath(letterId, articleId), kTagReadArticle), key);
}

void SaveArticleValue(const QString& letterId, const QString& articleId, const QString& key,
                      const QString& value)
{
    if (!isBare(letterId) || !isBare(articleId))
        return;
    rewriteRecords(records::articlePath(letterId, articleId), kTagReadArticleForWrite, kTagWriteArticle,
                   [&](QString& text) { text = records::withValue(text, key, value); });
}

qint16 MakeLetterIndex(const QString& letterId)
{
    if (!isBare(letterId))
        return -1;
    const QString date = platform::today().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = platform::now().toString(QStringLiteral("HH:mm.ss"));
    // Set before the save, so it holds today's date even if the index could not be written.
    LetterChoice.Date = date;

    auto docSet = [](const char* key, const char* fallback) {
        return records::entry(QString::fromLatin1(key),
                              ReadIni(QStringLiteral("DocSet"), QString::fromLatin1(key),
                                      QString::fromLatin1(fallback), SettingsFile));
    };
    // The text starts from nothing, so an index already in the folder is replaced whole, and keys
    // not listed here, such as Name, are gone from it.
    QString text = records::entry(QStringLiteral("ID"), letterId)
        + records::entry(QStringLiteral("OrigDate"), date) + records::entry(QStringLiteral("Date"), date)
        + records::entry(QStringLiteral("Time"), time) + docSet("Prea", "1") + docSet("CFS", "2")
        + docSet("PFS", "2") + docSet("TFS", "3") + docSet("ImaTFS", "2") + docSet("FN", "0")
        + docSet("FontAC", "1") + docSet("B0", "1") + docSet("I0", "0") + docSet("B1", "1")
        + docSet("I1", "0") + docSet("B2", "0") + docSet("I2", "0") + docSet("B3", "0") + docSet("I3", "1")
        + docSet("Wrap", "1") + records::entry(QStringLiteral("AOrd"), QString())
        + records::entry(QStringLiteral("CSubscr"), ReadUnsubscribeText(SettingsFile))
        + docSet("CSubscrNo", "0");

    // SaveTextFile gives 0 for success, which becomes 1 here. The text cannot be empty, since it
    // holds at least the ID record, so the refusal of empty texts does not come into play.
    return SaveTextFile(text, records::letterIndexPath(letterId), kTagMakeIndex) == -1 ? -1 : 1;
}

// The article file is read once for all its keys (one message when it is
// missing) and rewritten once with all of them, in the order of the keys.
void LoadArticle(const QString& letterId, const QString& articleId)
{
    CurrentArticle.Status = 0;
    QString text;
    // On a bad ID or a failed read the text stays empty and the text fields below become empty
    // too, so nothing of the article loaded before is left to be saved under the new ID.
    if (isBare(letterId) && isBare(articleId))
        text = readRecords(records::articlePath(letterId, articleId), kTagReadArticle);
    else
        reportUnreadable(kTagReadArticle);
    auto value = [&text](const char* key) { return records::valueOf(text, QString::fromLatin1(key)); };
    CurrentArticle.Date = value("Date");
    CurrentArticle.ID = value("ID");
    CurrentArticle.NetIma = value("NetIma");
    CurrentArticle.PrnIma = value("PrnIma");
    CurrentArticle.Parent = value("Parent");
    CurrentArticle.Prea = leadingInt16(value("Prea"));
    CurrentArticle.Txt[0] = value("Txt0");
    CurrentArticle.Txt[1] = value("Txt1");
    CurrentArticle.Txt[2] = value("Txt2");
    CurrentArticle.ImaTxt = value("ImaTxt");
}

bool SaveArticle(const QString& letterId, const QString& articleId)
{
    if (!isBare(letterId) || !isBare(articleId))
        return false;
    const ArticleRecord& a = CurrentArticle;
    // Status is not among the keys: it lives in memory alone, and LoadArticle sets it to 0. Prea
    // is stored as decimal digits, which LoadArticle reads back with leadingInt16.
    const std::pair<const char*, QString> values[] = {
        {"Date", a.Date},     {"ID", a.ID},         {"NetIma", a.NetIma},
        {"PrnIma", a.PrnIma}, {"Parent", a.Parent}, {"Prea", QString::number(a.Prea)},
        {"Txt0", a.Txt[0]},   {"Txt1", a.Txt[1]},   {"Txt2", a.Txt[2]},
        {"ImaTxt", a.ImaTxt},
    };
    return rewriteRecords(records::articlePath(letterId, articleId), kTagReadArticleForWrite,
                          kTagWriteArticle, [&](QString& text) {
                              // Each withValue works on the text the one before it produced.
                              // Records with other keys keep their values, and keys missing from a
                              // well-formed file are added at its end in the order of the array.
                              for (const auto& [key, value] : values)
                                  text = records::withValue(text, QString::fromLatin1(key), value);
                          });
}

void ResetLetterChoice()
{
    LetterChoice = LetterRecord();
}

void ResetNewArticle()
{
    NewArticle = ArticleRecord();
}

void ResetArticle()
{
    CurrentArticle = ArticleRecord();
}
