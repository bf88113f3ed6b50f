// File IDs from the clock, ID lists, the used-ID list and letter folders.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/RecordFiles.h"
#include "platform/Codec1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <utility>

namespace {

using platform::Answer;

const QChar E = QChar(3);
const QChar M = QChar(5);

QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

QString hex(qint64 n)
{
    return QString::number(n, 16).toUpper();
}

TEST(FileIdAt, AddsTheTwoSevenDigitHalvesOfTheClock)
{
    struct Case {
        QDateTime when;
        qint32 counter;
        const char* id;
    } cases[] = {
        {at(2026, 12, 15, 1, 33, 8), 0, "6B69C5"}, // 2026121 + 5013308
        {at(2026, 12, 10, 0, 0, 1), 0, "1EEA8A"},  // the same sum as the next line
        {at(2026, 12, 20, 0, 0, 0), 0, "1EEA8A"},
        {at(2026, 12, 15, 1, 33, 8), 1, "6B69C6"},
        {at(2026, 12, 15, 1, 33, 8), 27, "6B69E0"},
        {at(2000, 1, 1, 0, 0, 0), 0, "2DC6CA"},      // earliest and latest of the
        {at(2099, 12, 31, 23, 59, 59), 0, "32E3AA"}, // century: still six digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileIdAt(c.when, c.counter), QString::fromLatin1(c.id)) << c.when.toString().toStdString();
}

TEST(IdList, EntriesAreWholeIdsEachEndedByChr3)
{
    const QString list
        = QStringLiteral("AAAAAA") + E + QStringLiteral("B69C50") + E + QStringLiteral("AAAAAA") + E;
    EXPECT_TRUE(idListContains(list, QStringLiteral("AAAAAA")));
    EXPECT_TRUE(idListContains(list, QStringLiteral("B69C50")));
    EXPECT_FALSE(idListContains(list, QStringLiteral("69C50"))); // no part of an entry
    EXPECT_FALSE(idListContains(list, QString()));
    EXPECT_FALSE(idListContains(QString(), QStringLiteral("AAAAAA")));
    EXPECT_FALSE(idListDamaged(list));
    EXPECT_FALSE(idListDamaged(QString()));

    EXPECT_EQ(idListEntries(list),
              (QStringList{QStringLiteral("AAAAAA"), QStringLiteral("B69C50"), QStringLiteral("AAAAAA")}));
    EXPECT_EQ(idListEntries(E + QStringLiteral("C1") + E), (QStringList{QString(), QStringLiteral("C1")}));

    EXPECT_EQ(idListAdd(QString(), QStringLiteral("C1")), QStringLiteral("C1") + E);
    EXPECT_EQ(idListAdd(list, QStringLiteral("C1")), list + QStringLiteral("C1") + E);

    // Removing cuts out exactly the first occurrence and leaves the rest.
    EXPECT_EQ(idListRemove(list, QStringLiteral("AAAAAA")),
              QStringLiteral("B69C50") + E + QStringLiteral("AAAAAA") + E);
    EXPECT_EQ(idListRemove(list, QStringLiteral("B69C50")),
              QStringLiteral("AAAAAA") + E + QStringLiteral("AAAAAA") + E);
    EXPECT_EQ(idListRemove(list, QStringLiteral("69C50")), list);
    EXPECT_EQ(idListRemove(QStringLiteral("X") + E, QStringLiteral("X")), QString());
}

// Text after the last Chr(3) is a last entry that lost its end mark: every
// reader counts it (as the used-ID list does), and adding never glues a new
// ID onto it.
TEST(IdList, TextAfterTheLastChr3IsADamagedLastEntry)
{
    const QString damaged = QStringLiteral("AAAAAA") + E + QStringLiteral("Z9");
    EXPECT_TRUE(idListDamaged(damaged));
    EXPECT_TRUE(idListDamaged(QStringLiteral("Z9")));
    EXPECT_EQ(idListEntries(damaged), (QStringList{QStringLiteral("AAAAAA"), QStringLiteral("Z9")}));
    EXPECT_EQ(idListEntries(QStringLiteral("Z9")), QStringList{QStringLiteral("Z9")});
    EXPECT_TRUE(idListContains(damaged, QStringLiteral("Z9")));
    EXPECT_EQ(idListAdd(damaged, QStringLiteral("C1")), damaged + E + QStringLiteral("C1") + E);
    EXPECT_EQ(idListRemove(damaged, QStringLiteral("Z9")), QStringLiteral("AAAAAA") + E);
    EXPECT_EQ(idListRemove(damaged, QStringLiteral("AAAAAA")), QStringLiteral("Z9"));
}

class FileIdsTest : public ::testing::Test {
protected:
    qptest::TempProgramFolder home;
    qptest::ScriptedPrompter prompter;
    qptest::FakeClock clock{at(2026, 12, 15, 1, 33, 8)};
    const qint64 base = 0x6B69C5;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(LettersDir));
        home.write(QStringLiteral("data/english.lng"), "[Str]\r\n045=Unreadable:\r\n000=No folder.\r\n");
    }

    void writeUsedIds(qint64 from, int count)
    {
        QString list;
        for (int i = 0; i < count; ++i)
            list += hex(from + i) + E;
        home.write(QStringLiteral("data/usedid"), platform::toCp1252(list + QStringLiteral("\r\n")));
    }
    void writeIndex(const QString& letter, const QString& order)
    {
        home.write(QStringLiteral("ltrs/") + letter + QStringLiteral("/indx.i"),
                   platform::toCp1252(M + QStringLiteral("ID=") + letter + M + M + QStringLiteral("AOrd=")
                                      + order + M + QStringLiteral("\r\n")));
    }
};

TEST_F(FileIdsTest, TakenCandidatesAreSkippedWithARaisedCounter)
{
    writeUsedIds(base, 2); // the first candidate and the second
    EXPECT_EQ(MakeFileID(0), hex(base + 2));
    EXPECT_EQ(fileids::counter(), 2);
    // The counter is never reset: the next candidate after a taken one adds 3.
    writeUsedIds(base, 1);
    EXPECT_EQ(MakeFileID(0), hex(base + 3));
}

TEST_F(FileIdsTest, IdsOfThisRunAndExistingTargetsAreNotHandedOutAgain)
{
    writeUsedIds(0x100000, 1);
    const QString first = MakeFileID(0);
    EXPECT_EQ(first, hex(base));
    EXPECT_EQ(MakeFileID(0), hex(base + 1)); // same second, usedid does not know the first

    // An article file of the next candidate's name exists in the letter.
    const QString letter = LettersDir + QStringLiteral("/L1");
    home.write(QStringLiteral("ltrs/L1/") + hex(base + 2) + QStringLiteral(".news"), "x\r\n");
    EXPECT_EQ(MakeFileID(0, letter, QStringLiteral(".news")), hex(base + 3));
    // Mode 1 is not tested against usedid, but it is against this run's IDs.
    EXPECT_EQ(MakeFileID(1), hex(base + 4));
}

TEST_F(FileIdsTest, GivesUpAfter1001TakenCandidates)
{
    writeUsedIds(base, 1001);
    prompter.answer(QStringLiteral("Couldn't create file ID. Aborting."), Answer::Ok);
    EXPECT_EQ(MakeFileID(0), QString());
    EXPECT_EQ(prompter.messages()[0].title, QString()); // the application title
    fileids::resetRunState();
    EXPECT_EQ(CheckFileIDFree(hex(base)), QStringLiteral("Error"));

    // One more free place and it is found.
    fileids::resetRunState();
    writeUsedIds(base, 1000);
    EXPECT_EQ(MakeFileID(0), hex(base + 1000));
}

TEST_F(FileIdsTest, AMissingUsedIdListIsCreatedAndEveryIdIsFree)
{
    prompter.answerPrefix(QStringLiteral("Requested file, "), Answer::Ok);
    EXPECT_EQ(MakeFileID(0), hex(base));
    EXPECT_TRUE(prompter.messages()[0].text.endsWith(QStringLiteral(" - Req01-FID")));
    EXPECT_TRUE(home.exists(QStringLiteral("data/usedid")));
}

TEST_F(FileIdsTest, UncheckedIdsAreNotTestedButShareTheCounter)
{
    writeUsedIds(base, 5);
    EXPECT_EQ(MakeFileIDUnchecked(0), hex(base));
    EXPECT_EQ(MakeFileIDUnchecked(1), hex(base + 1));
    EXPECT_EQ(MakeFileIDUnchecked(7), hex(base + 2));
    EXPECT_EQ(MakeFileID(1), hex(base + 3));
}

TEST_F(FileIdsTest, TheUsedIdListHoldsEveryLetterWithArticles)
{
    writeIndex(QStringLiteral("LtrBin"), QStringLiteral("AAAAA1") + E + QStringLiteral("AAAAA2") + E);
    writeIndex(QStringLiteral("2B0000"), QStringLiteral("BBBBB1") + E);
    writeIndex(QStringLiteral("2C0000"), E); // a lone Chr(3) is an empty order
    writeIndex(QStringLiteral("2D0000"), QString());
    writeIndex(QStringLiteral("2E0000"), QStringLiteral("CCCCC1")); // damaged: last Chr(3) missing
    QDir().mkpath(LettersDir + QStringLiteral("/2A0000"));          // no index: one message
    home.write(QStringLiteral("ltrs/2F0000"), "a plain file\r\n");
    prompter.answer(QStringLiteral("045"), Answer::Ok);

    MakeIDCompareFile();
    EXPECT_TRUE(prompter.messages()[0].text.endsWith(QStringLiteral(" /MDI1")));
    EXPECT_EQ(home.read(QStringLiteral("data/usedid")),
              platform::toCp1252(QStringLiteral("BBBBB1") + E + QStringLiteral("2B0000") + E
                                 + QStringLiteral("CCCCC1") + E + QStringLiteral("2E0000") + E
                                 + QStringLiteral("AAAAA1") + E + QStringLiteral("AAAAA2") + E
                                 + QStringLiteral("LtrBin") + E + QStringLiteral("\r\n")));
}

TEST_F(FileIdsTest, NoLetterWithArticlesGivesTheEmptyMarker)
{
    writeIndex(QStringLiteral("LtrBin"), QString());
    MakeIDCompareFile();
    EXPECT_EQ(home.read(QStringLiteral("data/usedid")), QByteArray("iempty\x03\r\n"));
}

TEST_F(FileIdsTest, NewLettersMadeInOneSecondGetTheirOwnFolders)
{
    writeUsedIds(0x100000, 1);
    LetterChoice.Cancelled = 1;
    const QString first = MakeNewLetter();
    EXPECT_EQ(first, hex(base));
    EXPECT_EQ(LetterChoice.Cancelled, 0);
    EXPECT_EQ(LetterChoice.Date, QStringLiteral("2026-12-15"));
    EXPECT_EQ(LoadLetterIndexValue(first, QStringLiteral("ID"), QStringLiteral("T")), first);

    // A plain file stands where the second letter's next folder would go.
    home.write(QStringLiteral("ltrs/") + hex(base + 1), "in the way\r\n");
    const QString second = MakeNewLetter();
    EXPECT_EQ(second, hex(base + 2));
    EXPECT_TRUE(QFileInfo(LettersDir + QStringLiteral("/") + second + QStringLiteral("/indx.i")).isFile());
}

// Runs an action the first time a box with the given key comes, then answers
// it from the script: a way to make the disk change in the middle of a call.
class ActingPrompter : public qptest::ScriptedPrompter {
public:
    void actOn(const QString& key, std::function<void()> action)
    {
        m_key = key;
        m_action = std::move(action);
    }
    Answer message(const platform::MessageRequest& request) override
    {
        if (m_action && request.key() == m_key)
            std::exchange(m_action, nullptr)();
        return ScriptedPrompter::message(request);
    }

private:
    QString m_key;
    std::function<void()> m_action;
};

TEST(FileIdsNewLetter, ALetterThatCannotBeMadeLeavesNothingBehind)
{
    qptest::TempProgramFolder home;
    qptest::FakeClock clock{at(2026, 12, 15, 1, 33, 8)};
    fileids::resetRunState();
    home.write(QStringLiteral("data/usedid"), "iempty\x03\r\n");

    // No letters folder: no candidate's folder can be made; after twelve the
    // attempt ends.
    {
        ActingPrompter prompter;
        prompter.answer(QStringLiteral("000"), Answer::Ok);
        EXPECT_EQ(MakeNewLetter(), QString());
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Kestrum"));
        EXPECT_EQ(fileids::counter(), 11);
        EXPECT_FALSE(home.exists(QStringLiteral("ltrs")));
    }

    // The folder is made but its index cannot be written (a pipe stands in
    // its place by then, put there while the index is being built): the new
    // folder goes again.
    ASSERT_TRUE(QDir().mkpath(LettersDir));
    ActingPrompter prompter;
    prompter.actOn(QStringLiteral("088"), [&] {
        const QByteArray fifo = QFile::encodeName(LettersDir + QStringLiteral("/") + hex(0x6B69C5 + 12)
                                                  + QStringLiteral("/indx.i"));
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    });
    prompter.answer(QStringLiteral("088"), Answer::Ok); // no language file for the unsubscribe text
    prompter.answerPrefix(QStringLiteral("Intern diskerror. #57"), Answer::Cancel);
    prompter.answer(QStringLiteral("001"), Answer::Ok);
    EXPECT_EQ(MakeNewLetter(), QString());
    ASSERT_EQ(prompter.messages().size(), 3);
    EXPECT_EQ(prompter.messages()[1].title, QStringLiteral("Disk Error"));
    EXPECT_EQ(prompter.messages()[2].code, QStringLiteral("001"));
    EXPECT_EQ(prompter.messages()[2].title, QStringLiteral("Kestrum"));
    EXPECT_EQ(QDir(LettersDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList());
    fileids::resetRunState();
}

TEST_F(FileIdsTest, LetterFoldersAreMadeAndRemovedOnlyInsideTheLettersFolder)
{
    EXPECT_EQ(MakeLetterDir(QStringLiteral("ABCDEF")), 1);
    EXPECT_EQ(MakeLetterDir(QStringLiteral("ABCDEF")), -1); // exists already
    EXPECT_EQ(MakeLetterDir(QStringLiteral("../x")), -1);
    EXPECT_EQ(MakeLetterDir(QStringLiteral("..")), -1);

    home.write(QStringLiteral("outside.txt"), "keep\r\n");
    home.write(QStringLiteral("ltrs/ABCDEF/indx.i"), "x\r\n");
    home.write(QStringLiteral("ltrs/ABCDEF/A1n.jpg"), "x");
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("outside.txt")),
                            home.file(QStringLiteral("ltrs/ABCDEF/link.txt"))));
    KillLetterDir(QStringLiteral("ABCDEF"));
    EXPECT_FALSE(home.exists(QStringLiteral("ltrs/ABCDEF")));
    EXPECT_EQ(home.read(QStringLiteral("outside.txt")), QByteArray("keep\r\n"));

    // A folder that holds a subfolder stays, without its files.
    home.write(QStringLiteral("ltrs/BBBBBB/indx.i"), "x\r\n");
    QDir().mkpath(home.file(QStringLiteral("ltrs/BBBBBB/sub")));
    KillLetterDir(QStringLiteral("BBBBBB"));
    EXPECT_TRUE(home.exists(QStringLiteral("ltrs/BBBBBB/sub")));
    EXPECT_FALSE(home.exists(QStringLiteral("ltrs/BBBBBB/indx.i")));

    // A linked letter folder loses only the link.
    QDir().mkpath(home.file(QStringLiteral("elsewhere")));
    home.write(QStringLiteral("elsewhere/indx.i"), "keep\r\n");
    ASSERT_TRUE(
        QFile::link(home.file(QStringLiteral("elsewhere")), home.file(QStringLiteral("ltrs/CCCCCC"))));
    KillLetterDir(QStringLiteral("CCCCCC"));
    EXPECT_FALSE(QFileInfo(home.file(QStringLiteral("ltrs/CCCCCC"))).isSymLink());
    EXPECT_EQ(home.read(QStringLiteral("elsewhere/indx.i")), QByteArray("keep\r\n"));

    // Empty and unsafe IDs do nothing.
    home.write(QStringLiteral("ltrs/indx.i"), "keep\r\n");
    KillLetterDir(QString());
    KillLetterDir(QStringLiteral(".."));
    KillLetterDir(QStringLiteral("."));
    EXPECT_TRUE(home.exists(QStringLiteral("ltrs/indx.i")));
    EXPECT_TRUE(home.exists(QStringLiteral("outside.txt")));
}

} // namespace
