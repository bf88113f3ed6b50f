/*
 * Checks, byte for byte, how text files are saved and read back, and what the user and the error
 * log are told when that fails. Most tests put a file in place with SaveTextFile or directly
 * through the temporary folder, then read it with ReadTextFile, which drops the last line end, or
 * ReadWholeFile, which keeps it. Answers to message boxes have to be set up before the call that
 * shows the box, and they are used in order. A failed save shows a numbered disk error; Retry
 * tries again, Cancel gives -1.
 */
#include "frame/DiskErrors.h"
#include "frame/DivuDudezo.h"
#include "frame/SaveFiles.h"

#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

using qptest::ScriptedPrompter;
using qptest::TempProgramFolder;

namespace {

// The members are built in the order they stand: file takes its path from home, so home has to
// come first. The clock's date gives the name of the error log.
class SaveFilesTest : public ::testing::Test {
protected:
    TempProgramFolder home{true};
    ScriptedPrompter prompter;
    qptest::FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(10, 0))};
    QString file = home.file(QStringLiteral("data/t.txt"));
};

TEST_F(SaveFilesTest, SavedTextsReadBackByBothReaders)
{
    // SaveTextFile adds one CR LF whatever the text ends with, so a text that ends with a break
    // has two in the file. The last byte string is written in two pieces because the "e" after
    // \xDF would otherwise be read as a further hex digit.
    const struct {
        QString text;
        QByteArray bytes; // the file after SaveTextFile
        QString whole;    // ReadWholeFile
    } cases[] = {
        {QStringLiteral("one line"), "one line\r\n", QStringLiteral("one line\r\n")},
        {QStringLiteral("ends with a break\r\n"), "ends with a break\r\n\r\n",
         QStringLiteral("ends with a break\r\n\r\n")},
        {QStringLiteral("   "), "   \r\n", QStringLiteral("   \r\n")},
        {QStringLiteral("a\r\nb"), "a\r\nb\r\n", QStringLiteral("a\r\nb\r\n")},
        {QStringLiteral("Gr\u00FC\u00DFe \u201A \u20AC"),
         "Gr\xFC\xDF"
         "e \x82 \x80\r\n",
         QStringLiteral("Gr\u00FC\u00DFe \u201A \u20AC\r\n")},
    };
    // All cases use the same file, and some texts are shorter than the one before, so each save
    // must replace the old content completely.
    for (const auto& c : cases) {
        EXPECT_EQ(SaveTextFile(c.text, file, QStringLiteral("T1")), 0);
        EXPECT_EQ(home.read(QStringLiteral("data/t.txt")), c.bytes);
        EXPECT_EQ(ReadTextFile(file, QStringLiteral("T2")), c.text);
        EXPECT_EQ(ReadWholeFile(file, QStringLiteral("T3")), c.whole);
    }
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(SaveFilesTest, LineEndingsAsTheReadersSeeThem)
{
    // Settings, language and list files end a line at any break; record
    // files, whose values may hold a lone LF, only at CR LF or a lone CR.
    const struct {
        // With AnyBreak, "a\n\rb" has three lines: LF ends "a" and CR ends an empty line. With
        // CrOnly, "a\nb\n" is one line that is still open, so ReadWholeFile adds CR LF after its
        // last LF. An empty file has no line at all and gets no line end.
        LineRule rule;
        QByteArray bytes;
        QString text;  // ReadTextFile
        QString whole; // ReadWholeFile
    } cases[] = {
        {LineRule::AnyBreak, "", QString(), QString()},
        {LineRule::AnyBreak, "a\nb\n", QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb\r\n")},
        {LineRule::AnyBreak, "a\rb\r", QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb\r\n")},
        {LineRule::AnyBreak, "a\n\rb", QStringLiteral("a\r\n\r\nb"), QStringLiteral("a\r\n\r\nb\r\n")},
        {LineRule::AnyBreak, "last line open", QStringLiteral("last line open"),
         QStringLiteral("last line open\r\n")},
        {LineRule::AnyBreak, "\r\n\r\n", QStringLiteral("\r\n"), QStringLiteral("\r\n\r\n")},
        {LineRule::CrOnly, "a\nb\n", QStringLiteral("a\nb\n"), QStringLiteral("a\nb\n\r\n")},
        {LineRule::CrOnly, "a\rb\r", QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb\r\n")},
    };
    for (const auto& c : cases) {
        home.write(QStringLiteral("data/t.txt"), c.bytes);
        EXPECT_EQ(ReadTextFile(file, QStringLiteral("T"), nullptr, c.rule), c.text) << c.bytes.toStdString();
        EXPECT_EQ(ReadWholeFile(file, QStringLiteral("T"), c.rule), c.whole) << c.bytes.toStdString();
    }
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(SaveFilesTest, EmptyTextIsNeverWrittenAndIsLogged)
{
    home.write(QStringLiteral("data/t.txt"), "before\r\n");
    // Only a text of length zero is refused; three blanks are saved, as the first test shows. The
    // old content stays.
    EXPECT_EQ(SaveTextFile(QString(), file, QStringLiteral("TagA")), -1);
    EXPECT_EQ(SaveTextFile(QString(), file, QStringLiteral("TagB")), -1);
    EXPECT_EQ(home.read(QStringLiteral("data/t.txt")), QByteArray("before\r\n"));

    EXPECT_EQ(SaveErrorLogPath(), home.file(QStringLiteral("filesave260307.err")));
    // The log begins with an empty line once; the second entry is added behind the first and does
    // not replace it.
    const QByteArray expected = "\r\nCouldNotSaveEmpty: " + QFile::encodeName(file)
        + ", TagA\r\n"
          "CouldNotSaveEmpty: "
        + QFile::encodeName(file) + ", TagB\r\n";
    EXPECT_EQ(home.read(QStringLiteral("filesave260307.err")), expected);

    // The log's name holds the date as two digits each for year, month and day, so one day
    // (86,400,000 ms) turns 260307 into 260308.
    clock.advance(24 * 3600 * 1000); // a new day, a new log
    SaveTextFile(QString(), file, QStringLiteral("TagC"));
    EXPECT_TRUE(home.exists(QStringLiteral("filesave260308.err")));
}

TEST_F(SaveFilesTest, MissingFileIsAnnouncedByEachReaderItsOwnWay)
{
    prompter.answer(QStringLiteral("Requested file, ") + file
                        + QStringLiteral(", doesn't exist. - Req01-OpSeLog"),
                    platform::Answer::Ok);
    EXPECT_EQ(ReadTextFile(file, QStringLiteral("OpSeLog")), QString());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first().title, QStringLiteral("File message"));
    // ReadTextFile leaves an empty file behind after its message, whereas ReadWholeFile below
    // creates nothing.
    EXPECT_TRUE(home.exists(QStringLiteral("data/t.txt")));
    EXPECT_EQ(home.read(QStringLiteral("data/t.txt")), QByteArray());

    // Another name is needed, as the file of the first half exists by now.
    const QString other = home.file(QStringLiteral("data/none.txt"));
    prompter.answer(QStringLiteral("045"), platform::Answer::Ok);
    EXPECT_EQ(ReadWholeFile(other, QStringLiteral("RdIdx")), QString());
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_TRUE(prompter.messages().last().text.endsWith(QStringLiteral(" /RdIdx")));
    EXPECT_FALSE(home.exists(QStringLiteral("data/none.txt")));
}

TEST_F(SaveFilesTest, SavingIntoAMissingFolderOffersRetryAndCancel)
{
    const QString target = home.file(QStringLiteral("nofolder/x.txt"));
    // The folder is still missing after Retry, so the same box comes a second time; Cancel then
    // ends the save with -1.
    prompter.answerPrefix(QStringLiteral("Path does not exist. #76"), platform::Answer::Retry)
        .answerPrefix(QStringLiteral("Path does not exist. #76"), platform::Answer::Cancel);
    EXPECT_EQ(SaveTextFile(QStringLiteral("x"), target, QStringLiteral("SaSeLog")), -1);
    ASSERT_EQ(prompter.messages().size(), 2);
    const platform::MessageRequest& box = prompter.messages().first();
    EXPECT_EQ(box.title, QStringLiteral("Disk Error"));
    EXPECT_EQ(box.buttons, platform::Buttons::RetryCancel);
    EXPECT_EQ(box.text,
              QStringLiteral("Path does not exist. #76\r\nErrSaveFile, \n\r") + target
                  + QStringLiteral("\n\rID=SaSeLog"));
}

TEST_F(SaveFilesTest, RetryAfterTheCauseIsMendedSaves)
{
    const QString target = home.file(QStringLiteral("later/x.txt"));
    // The folder appears while the box is shown; Retry then writes the file.
    class MendingPrompter : public ScriptedPrompter {
    public:
        QString folder;
        platform::Answer message(const platform::MessageRequest& r) override
        {
            // The folder is made before the answer is handed back, so it is there when Retry
            // starts the second attempt. Only one answer is set up, as that attempt must succeed
            // without another box.
            QDir().mkpath(folder);
            return ScriptedPrompter::message(r);
        }
    } mending;
    mending.folder = home.file(QStringLiteral("later"));
    mending.answerPrefix(QStringLiteral("Path does not exist. #76"), platform::Answer::Retry);
    EXPECT_EQ(SaveTextFile(QStringLiteral("x"), target, QStringLiteral("T")), 0);
    EXPECT_EQ(home.read(QStringLiteral("later/x.txt")), QByteArray("x\r\n"));
}

TEST_F(SaveFilesTest, DiskErrorPromptAnswersAndSystemErrors)
{
    prompter.answerPrefix(QStringLiteral("The disk is full. Continue? #61"), platform::Answer::Retry)
        .answerPrefix(QStringLiteral("Can't open file. #54"), platform::Answer::Cancel)
        .answerPrefix(QStringLiteral("File not found. #53"), platform::Answer::Cancel)
        .answerPrefix(QStringLiteral("File already exists. #58"), platform::Answer::Retry);
    // Retry gives 0 and Cancel 2. A number that is no disk error gives 3 without a box, so the
    // caller can tell it from an answer of the user.
    EXPECT_EQ(DiskErrorPrompt(61), 0);
    EXPECT_EQ(DiskErrorPrompt(54), 2);
    EXPECT_EQ(DiskErrorPrompt(53), 2);
    EXPECT_EQ(DiskErrorPrompt(58), 0);
    EXPECT_EQ(DiskErrorPrompt(56), 3); // not a disk error: no box
    EXPECT_EQ(prompter.messages().size(), 4);

    // ENOENT counts as a missing path (76), not as a missing file (53), which is why saving into a
    // missing folder shows #76.
    EXPECT_EQ(DiskErrorFromErrno(ENOENT), 76);
    EXPECT_EQ(DiskErrorFromErrno(EACCES), 70);
    EXPECT_EQ(DiskErrorFromErrno(ENOSPC), 61);
    EXPECT_EQ(DiskErrorFromErrno(EIO), 57);
}

TEST_F(SaveFilesTest, AFailedSaveKeepsTheOldContent)
{
    home.write(QStringLiteral("data/t.txt"), "old content\r\n");
    // Writes beyond 16 bytes fail (for every user) while the limit is set.
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    prompter.answerPrefix(QStringLiteral("The disk is full. Continue? #61"), platform::Answer::Cancel);
    // Hidden and system entries are listed too, as a temporary file with a dot at the start of its
    // name would otherwise go unseen.
    const auto listing = [&] {
        return QDir(home.file(QStringLiteral("data")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = listing();
    // 100 letters and CR LF make 102 bytes, well past the 16 allowed, so the write fails partway
    // and not at the opening of the file.
    const qint16 result = SaveTextFile(QString(100, QLatin1Char('n')), file, QStringLiteral("T"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal handler are put back before the checks, as both hold for the whole process,
    // including test output that goes to a file.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(home.read(QStringLiteral("data/t.txt")), QByteArray("old content\r\n"));
    // No temporary file left, hidden ones included.
    EXPECT_EQ(listing(), before);
}

} // namespace
