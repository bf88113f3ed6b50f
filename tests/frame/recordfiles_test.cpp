// The key=value record files of letters and articles: the format on texts, the
// one-key reads and writes on disk, a new letter index and whole articles.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/RecordFiles.h"
#include "platform/Codec1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Opens and closes every record, so two records side by side have two marks between them.
const QChar M = QChar(5);

// Builds the expected form of one record by hand, without records::entry, so that a mistake in the
// code under test cannot hide in the expected value too.
QString rec(const QString& key, const QString& value)
{
    return M + key + QLatin1Char('=') + value + M;
}

// Reads the raw bytes, past the program's own readers, which change line ends. A file that cannot
// be opened gives "<missing>", so it never compares equal to an empty file.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Puts exact bytes on disk, replacing what was there. The file is closed when f goes out of scope,
// so the code under test sees all of it. A failed ASSERT leaves only this helper; the calling test
// goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray cp(const QString& text)
{
    return platform::toCp1252(text);
}

TEST(RecordFormat, ReadsTheFirstRecordOfAKeyExactly)
{
    // The text holds a second Name, a key that begins with another key asked for (Txt0 and Txt),
    // values with "=" in them and an empty value, followed by the line end that closes a file.
    const QString text = rec("Name", "Spring") + rec("Txt0", "caption") + rec("Name", "second")
        + rec("Link", "a=b=") + rec("AOrd", "") + QStringLiteral("\r\n");
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"Name", "Spring"},                    // the first of two records counts
        {"name", ""},                          // keys are case-sensitive
        {"Txt", ""},                           // a key is not found by its prefix
        {"Txt0", "caption"}, {"Link", "a=b="}, // "=" inside and at the end of a value
        {"AOrd", ""},                          // an empty value
        {"Missing", ""},
    };
    // An empty record and a missing key both read as an empty string: valueOf alone cannot tell
    // AOrd from Missing. The key is printed because the loop has one check for all cases.
    for (const Case& c : cases)
        EXPECT_EQ(records::valueOf(text, QString::fromLatin1(c.key)), QString::fromLatin1(c.expected))
            << c.key;
    // A record without its closing Chr(5) reads as empty.
    EXPECT_EQ(records::valueOf(rec("A", "1") + M + QStringLiteral("B=open end"), QStringLiteral("B")),
              QString());
}

TEST(RecordFormat, WritesTheFirstRecordOrAppendsAndNeverLetsChr5In)
{
    // Name stands twice, with Date between, so the result shows that only the first is changed and
    // that it keeps its place.
    const QString text
        = rec("ID", "6B69C5") + rec("Name", "old") + rec("Date", "2026-12-15") + rec("Name", "second");
    EXPECT_EQ(records::withValue(text, QStringLiteral("Name"), QStringLiteral("new")),
              rec("ID", "6B69C5") + rec("Name", "new") + rec("Date", "2026-12-15") + rec("Name", "second"));
    EXPECT_EQ(records::withValue(text, QStringLiteral("Edition"), QStringLiteral("No. 4")),
              text + rec("Edition", "No. 4"));
    // An empty value still makes a record, also in a text that was empty before.
    EXPECT_EQ(records::withValue(QString(), QStringLiteral("AOrd"), QString()), rec("AOrd", ""));
    // An unclosed record is closed after the new value; the rest was its value.
    EXPECT_EQ(records::withValue(rec("A", "1") + M + QStringLiteral("B=open end"), QStringLiteral("B"),
                                 QStringLiteral("2")),
              rec("A", "1") + rec("B", "2"));
    // A new record never closes an unclosed last record of another key: that
    // record would take a value it never had.
    for (const QString& damaged : {rec("A", "1") + M + QStringLiteral("B=open end\r\n"),
                                   rec("A", "1") + M + QStringLiteral("B=2") + M + QStringLiteral("junk")}) {
        // In the first text B has no closing mark and reads as empty. Were the record for C simply
        // put behind it, the opening mark of C would close B, and B would suddenly read "open end"
        // with its line end.
        const QString written = records::withValue(damaged, QStringLiteral("C"), QStringLiteral("3"));
        EXPECT_EQ(records::valueOf(written, QStringLiteral("C")), QStringLiteral("3"));
        EXPECT_EQ(records::valueOf(written, QStringLiteral("A")), QStringLiteral("1"));
        // Compared with what the damaged text gave before, not with a fixed value: B is empty in
        // the first text and "2" in the second.
        EXPECT_EQ(records::valueOf(written, QStringLiteral("B")),
                  records::valueOf(damaged, QStringLiteral("B")));
    }
    // A Chr(5) in a value would end the record early and leave a stray piece.
    const QString withMark
        = records::withValue(text, QStringLiteral("Name"), QStringLiteral("x") + M + QStringLiteral("y=z"));
    EXPECT_EQ(records::valueOf(withMark, QStringLiteral("Name")), QStringLiteral("xy=z"));
    EXPECT_EQ(records::valueOf(withMark, QStringLiteral("Date")), QStringLiteral("2026-12-15"));
    // Marks at the ends of a value are dropped as well, so that the record has just the two marks
    // of its own.
    EXPECT_EQ(records::entry(QStringLiteral("Txt2"), M + QStringLiteral("body") + M), rec("Txt2", "body"));
}

using platform::Answer;

class RecordFilesTest : public ::testing::Test {
protected:
    qptest::TempProgramFolder home;
    qptest::ScriptedPrompter prompter;
    // The fixed time gives the values of a new index: OrigDate and Date "2026-12-15" and Time
    // "01:33.08", with a dot before the seconds.
    qptest::FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(1, 33, 8))};
    QString letterDir;

    void SetUp() override
    {
        letterDir = LettersDir + QStringLiteral("/6B69C5");
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a letter
        // folder that is not there.
        ASSERT_TRUE(QDir().mkpath(letterDir));
        // Text 045 is the message for a file that cannot be read; text 301 becomes the CSubscr
        // value of a new index when the settings give none.
        home.write(QStringLiteral("data/english.lng"),
                   "[Str]\r\n045=This file could not be read:\r\n301=Reply to unsubscribe.\r\n");
    }
    QString index() const { return letterDir + QStringLiteral("/indx.i"); }
};

TEST_F(RecordFilesTest, ValuesWithLineBreaksSurviveTheFile)
{
    // Answered before the first save, because the index does not exist then and that save
    // announces it. The saves after it find the file and need no answer.
    prompter.answer(QStringLiteral("Requested file, ") + index()
                        + QStringLiteral(", doesn't exist. - Req01-SLetI"),
                    Answer::Ok);
    const QString id = QStringLiteral("6B69C5");
    // Line breaks and "=" inside the value and a "=" at its end: none of them may be taken for the
    // end of the record or of its key.
    const QString threeLines = QStringLiteral("Line one\r\nLine = two\r\nthree=");
    SaveLetterIndexValue(id, QStringLiteral("CSubscr"), threeLines); // announces and creates
    SaveLetterIndexValue(id, QStringLiteral("Lone"), QStringLiteral("a\rb\nc"));
    SaveLetterIndexValue(id, QStringLiteral("AOrd"), QString());

    // Files are read line by line: a lone CR ends a line and so comes back as
    // CR LF (here already when the third write reads the file); a lone LF stays.
    EXPECT_EQ(
        bytesOf(index()),
        cp(rec("CSubscr", threeLines) + rec("Lone", "a\r\nb\nc") + rec("AOrd", "") + QStringLiteral("\r\n")));
    EXPECT_EQ(LoadLetterIndexValue(id, QStringLiteral("CSubscr"), QStringLiteral("T1")), threeLines);
    EXPECT_EQ(LoadLetterIndexValue(id, QStringLiteral("Lone"), QStringLiteral("T1")),
              QStringLiteral("a\r\nb\nc"));
    EXPECT_EQ(LoadLetterIndexValue(id, QStringLiteral("AOrd"), QStringLiteral("T1")), QString());
}

TEST_F(RecordFilesTest, ANewKeyIsAppendedAndTheOthersKeepTheirPlace)
{
    writeBytes(index(), cp(rec("ID", "6B69C5") + rec("Name", "first") + rec("Name", "second") + "\r\n"));
    SaveLetterIndexValue(QStringLiteral("6B69C5"), QStringLiteral("Name"), QStringLiteral("renamed"));
    // The file ends with CR LF after the last record. The new record goes before that line end,
    // not after it, so the line end stays last.
    SaveLetterIndexValue(QStringLiteral("6B69C5"), QStringLiteral("Edition"), QStringLiteral("No. 1"));
    EXPECT_EQ(bytesOf(index()),
              cp(rec("ID", "6B69C5") + rec("Name", "renamed") + rec("Name", "second")
                 + rec("Edition", "No. 1") + "\r\n"));
}

TEST_F(RecordFilesTest, AMissingFileReadsEmptyWithTheCallerTagAndIsNotCreated)
{
    // Two answers, one for each load. The letter load passes its tag on from the caller (LoX7),
    // while the article load takes none and reports under RdAIn.
    prompter.answer(QStringLiteral("045"), Answer::Ok, 2);
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("000000"), QStringLiteral("Name"), QStringLiteral("LoX7")),
              QString());
    EXPECT_EQ(LoadArticleValue(QStringLiteral("6B69C5"), QStringLiteral("ABCDEF"), QStringLiteral("Txt0")),
              QString());
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("This file could not be read: /LoX7"));
    EXPECT_EQ(prompter.messages()[1].text, QStringLiteral("This file could not be read: /RdAIn"));
    // Reading must leave the disk as it was; only a save creates a missing index.
    EXPECT_FALSE(QFileInfo::exists(LettersDir + QStringLiteral("/000000/indx.i")));
    EXPECT_FALSE(QFileInfo::exists(letterDir + QStringLiteral("/ABCDEF.news")));
}

TEST_F(RecordFilesTest, IdsThatAreNoBareNamesNeverReachOutsideTheLettersFolder)
{
    prompter.answer(QStringLiteral("045"), Answer::Ok);
    // A file at the spot where the id ".." would lead from the letters folder. Were the id used as
    // it stands, the load would return "outside" and the save would change it.
    writeBytes(home.path() + QStringLiteral("/indx.i"), cp(rec("Name", "outside") + "\r\n"));
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral(".."), QStringLiteral("Name"), QStringLiteral("T")),
              QString());
    SaveLetterIndexValue(QStringLiteral(".."), QStringLiteral("Name"), QStringLiteral("changed"));
    // Here the letter id is a proper one and only the article id climbs: two steps up from the
    // letter's folder would put x.news beside the index above.
    SaveArticleValue(QStringLiteral("6B69C5"), QStringLiteral("../../x"), QStringLiteral("Txt0"),
                     QStringLiteral("y"));
    EXPECT_EQ(bytesOf(home.path() + QStringLiteral("/indx.i")), cp(rec("Name", "outside") + "\r\n"));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/x.news")));
    // An id with a separator in it is refused as well, with the same -1 as an index that cannot be
    // written.
    EXPECT_EQ(MakeLetterIndex(QStringLiteral("a/b")), -1);
}

// A read that fails (here: an index that cannot be read, the disk error
// cancelled) must not be followed by a rewrite of the file.
TEST_F(RecordFilesTest, AFailedReadIsNotFollowedByARewrite)
{
    if (!QFileInfo(QStringLiteral("/proc/self/mem")).isFile())
        GTEST_SKIP() << "needs /proc/self/mem as an unreadable regular file";
    // On Linux this file can be opened, but a read from its start fails with an input/output
    // error, also for root. The link thus gives an index that exists and opens, yet cannot be
    // read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), index()));
    // Cancel ends the attempt. If the save then went on with the empty text it had, it would write
    // an index with Send alone and lose the other records.
    prompter.answerPrefix(QStringLiteral("Intern diskerror. #57"), Answer::Cancel);
    SaveLetterIndexValue(QStringLiteral("6B69C5"), QStringLiteral("Send"), QStringLiteral("9"));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Disk Error"));
    EXPECT_TRUE(prompter.messages()[0].text.endsWith(QStringLiteral("ID=SLetI")));
    // A save that writes a temporary file and renames it would put a regular file in place of the
    // link, so a link that is still there shows that nothing was written.
    EXPECT_TRUE(QFileInfo(index()).isSymLink());
    // No temporary file left either (its name begins with a dot).
    EXPECT_EQ(
        QDir(letterDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
        QStringList{QStringLiteral("indx.i")});
}

TEST_F(RecordFilesTest, ANewIndexHoldsTheDefaultsInOrder)
{
    // LetterChoice is global. Its date is emptied so that the last check can only pass if
    // MakeLetterIndex has set it.
    LetterChoice.Date.clear();
    ASSERT_EQ(MakeLetterIndex(QStringLiteral("6B69C5")), 1);
    const QString expected = rec("ID", "6B69C5") + rec("OrigDate", "2026-12-15") + rec("Date", "2026-12-15")
        + rec("Time", "01:33.08") + rec("Prea", "1") + rec("CFS", "2") + rec("PFS", "2") + rec("TFS", "3")
        + rec("ImaTFS", "2") + rec("FN", "0") + rec("FontAC", "1") + rec("B0", "1") + rec("I0", "0")
        + rec("B1", "1") + rec("I1", "0") + rec("B2", "0") + rec("I2", "0") + rec("B3", "0") + rec("I3", "1")
        + rec("Wrap", "1") + rec("AOrd", "") + rec("CSubscr", "Reply to unsubscribe.") + rec("CSubscrNo", "0")
        + "\r\n";
    EXPECT_EQ(bytesOf(index()), cp(expected));
    EXPECT_EQ(LetterChoice.Date, QStringLiteral("2026-12-15"));
}

TEST_F(RecordFilesTest, ANewIndexCopiesDocSetAsItStandsAndReplacesAnOldIndex)
{
    // The key is written b2 here and B2 in the index: keys of the settings file are found in
    // either case, unlike those of the record files. Byte 0x82 stands for a line break and becomes
    // CR LF in the record.
    writeBytes(SettingsFile, "[DocSet]\r\nCFS=5\r\nb2=1\r\nWrap=7\r\nCSubscr=Two\x82lines\r\n");
    // The old index has a Name, which a new one does not. Name reading as empty at the end shows
    // that the file was written anew and not merged.
    writeBytes(index(), cp(rec("Name", "old letter") + "\r\n"));
    ASSERT_EQ(MakeLetterIndex(QStringLiteral("6B69C5")), 1);
    const QString text = QString::fromLatin1(bytesOf(index()));
    EXPECT_EQ(records::valueOf(text, QStringLiteral("CFS")), QStringLiteral("5"));
    EXPECT_EQ(records::valueOf(text, QStringLiteral("B2")), QStringLiteral("1"));
    EXPECT_EQ(records::valueOf(text, QStringLiteral("Wrap")), QStringLiteral("7")); // no range check here
    EXPECT_EQ(records::valueOf(text, QStringLiteral("CSubscr")), QStringLiteral("Two\r\nlines"));
    EXPECT_EQ(records::valueOf(text, QStringLiteral("Name")), QString());
}

TEST_F(RecordFilesTest, AnIndexThatCannotBeWrittenGivesMinusOne)
{
    prompter.answerPrefix(QStringLiteral("Path does not exist. #76"), Answer::Cancel);
    // The message for the missing folder is answered with Cancel, and the caller gets -1. The tag
    // MkLI at the end of the text tells which routine was saving.
    EXPECT_EQ(MakeLetterIndex(QStringLiteral("NOSUCH")), -1); // its folder does not exist
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].text.endsWith(QStringLiteral("ID=MkLI")));
}

TEST_F(RecordFilesTest, SaveArticleThenLoadArticleGivesTheRecordBack)
{
    const QString article = letterDir + QStringLiteral("/A1B2C3.news");
    // The article on disk lacks Txt1, Txt2 and the picture keys, so the save has both to replace
    // records in place and to append new ones.
    writeBytes(article,
               cp(rec("ID", "A1B2C3") + rec("OrigDate", "2026-12-01") + rec("Date", "x")
                  + rec("Time", "10:00.00") + rec("Prea", "1") + rec("Txt0", "old") + "\r\n"));
    ResetArticle();
    CurrentArticle.ID = QStringLiteral("A1B2C3");
    CurrentArticle.Date = QStringLiteral("2026-12-15");
    // Status is not stored in the article file. The value -1 is set so that the checks below show
    // it neither written nor brought back: it is 0 after the load.
    CurrentArticle.Status = -1;
    CurrentArticle.Prea = 0;
    CurrentArticle.Txt[0] = QStringLiteral("Caption");
    // The mark would end the record after "Pre". The save drops it, so this text comes back as
    // "Preamble" and is not compared with the saved copy.
    CurrentArticle.Txt[1] = QStringLiteral("Pre") + M + QStringLiteral("amble");
    CurrentArticle.Txt[2] = QStringLiteral("Body\r\nwith = signs\r\n");
    CurrentArticle.NetIma = QStringLiteral("A1B2C3n.jpg");
    CurrentArticle.PrnIma = QStringLiteral("A1B2C3p.tif");
    CurrentArticle.ImaTxt = QStringLiteral("Picture");
    CurrentArticle.Parent = QStringLiteral("6B69C5");
    // Copied because the global record is emptied before the load, and the loaded values need
    // something to be compared with.
    const ArticleRecord saved = CurrentArticle;
    SaveArticle(QStringLiteral("6B69C5"), QStringLiteral("A1B2C3"));

    // Keys the article had keep their place; new ones follow in save order.
    const QString text = QString::fromLatin1(bytesOf(article));
    // OrigDate and Time keep the values from disk, as the save does not touch them. NetIma and
    // PrnIma follow Txt0 directly, so the records for Txt1 and Txt2 come after the pictures.
    EXPECT_TRUE(text.startsWith(rec("ID", "A1B2C3") + rec("OrigDate", "2026-12-01")
                                + rec("Date", "2026-12-15") + rec("Time", "10:00.00") + rec("Prea", "0")
                                + rec("Txt0", "Caption") + rec("NetIma", "A1B2C3n.jpg")
                                + rec("PrnIma", "A1B2C3p.tif")));
    EXPECT_FALSE(text.contains(QStringLiteral("Status")));

    // Emptied first, so that the values checked below come from the file and not from before the
    // save.
    ResetArticle();
    LoadArticle(QStringLiteral("6B69C5"), QStringLiteral("A1B2C3"));
    EXPECT_EQ(CurrentArticle.Status, 0);
    EXPECT_EQ(CurrentArticle.ID, saved.ID);
    EXPECT_EQ(CurrentArticle.Date, saved.Date);
    EXPECT_EQ(CurrentArticle.Prea, 0);
    EXPECT_EQ(CurrentArticle.Txt[0], saved.Txt[0]);
    EXPECT_EQ(CurrentArticle.Txt[1], QStringLiteral("Preamble"));
    EXPECT_EQ(CurrentArticle.Txt[2], saved.Txt[2]);
    EXPECT_EQ(CurrentArticle.NetIma, saved.NetIma);
    EXPECT_EQ(CurrentArticle.PrnIma, saved.PrnIma);
    EXPECT_EQ(CurrentArticle.ImaTxt, saved.ImaTxt);
    EXPECT_EQ(CurrentArticle.Parent, saved.Parent);
}

TEST_F(RecordFilesTest, LoadingAMissingArticleEmptiesTheRecordWithOneMessage)
{
    prompter.answer(QStringLiteral("045"), Answer::Ok); // once, not once per key
    // Values left from an earlier article must not show under the new id when its file is missing.
    CurrentArticle.Txt[0] = QStringLiteral("stale");
    CurrentArticle.Prea = 1;
    CurrentArticle.Status = 5;
    LoadArticle(QStringLiteral("6B69C5"), QStringLiteral("FFFFFF"));
    EXPECT_EQ(CurrentArticle.Txt[0], QString());
    EXPECT_EQ(CurrentArticle.Prea, 0);
    EXPECT_EQ(CurrentArticle.Status, 0);
}

TEST(RecordResets, EmptyTheRecords)
{
    qptest::GlobalScope<LetterRecord> letterChoice{LetterChoice};
    qptest::GlobalScope<ArticleRecord> newArticle{NewArticle};
    // Every field gets a value that differs from its empty state, so a reset that leaves one out
    // fails the checks below.
    LetterChoice = {QStringLiteral("A"), QStringLiteral("2026-01-01"), QStringLiteral("N"), 1};
    NewArticle.ID = QStringLiteral("X");
    NewArticle.Status = -1;
    NewArticle.Txt[2] = QStringLiteral("t");
    ResetLetterChoice();
    ResetNewArticle();
    EXPECT_TRUE(LetterChoice.ID.isEmpty() && LetterChoice.Date.isEmpty() && LetterChoice.Name.isEmpty());
    EXPECT_EQ(LetterChoice.Cancelled, 0);
    EXPECT_TRUE(NewArticle.ID.isEmpty() && NewArticle.Txt[2].isEmpty());
    EXPECT_EQ(NewArticle.Status, 0);
}

} // namespace
