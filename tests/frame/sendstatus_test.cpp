// The send steps in the letter index and send.log, and the home page address.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/HomePage.h"
#include "frame/RecordFiles.h"
#include "frame/SendStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using platform::Answer;

const QChar M = QChar(5);
// The letter whose folder "ltrs/6B69C5" holds both files these tests look at, the index indx.i and
// send.log. SetUp spells the same ID out in bytes, so the two must change together.
const QString kLetter = QStringLiteral("6B69C5");
// This must agree with the start of the fake clock, 2026-12-15 01:33:08. The heading shows the
// seconds after a dot, while the status lines stop at the minute.
const QByteArray kHeading = "2026-12-15 - 01:33.08_______________________________________\r\n";
const QByteArray kLegend = "Status: 1 = Send out has started  9 = Send out is done\r\n\r\n";

// Builds the expected line without the blank line that closes the log, which the tests add
// themselves. The date is fixed, so a test may move the clock only within that day. statusLine(3,
// 5) gives "Status: 3 Date: 2026-12-15 Time: 01:33 E-mail addresses: 5" and a line end.
QByteArray statusLine(int step, int count, const char* time = "01:33")
{
    return QByteArray("Status: ") + QByteArray::number(step) + " Date: 2026-12-15 Time: " + time
        + " E-mail addresses: " + QByteArray::number(count) + "\r\n";
}

class SendStatusTest : public ::testing::Test {
protected:
    qptest::TempProgramFolder home;
    qptest::ScriptedPrompter prompter;
    qptest::FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(1, 33, 8))};

    void SetUp() override
    {
        // The index starts with nothing but the ID, so the other values a test reads back come
        // from the calls it made itself.
        home.write(QStringLiteral("ltrs/6B69C5/indx.i"), QByteArray("\x05ID=6B69C5\x05\r\n"));
    }
    QByteArray log() const { return home.read(QStringLiteral("ltrs/6B69C5/send.log")); }
    // Reads through the program's own index reader, so the tests depend on the stored values and
    // not on their order in the file.
    QString key(const char* name) const
    {
        return LoadLetterIndexValue(kLetter, QString::fromLatin1(name), QStringLiteral("T"));
    }
};

TEST_F(SendStatusTest, AWholeJobLeavesHeadingFiveStatusLinesAndTheTotals)
{
    // Checks the expected text itself: a miscounted underscore stops the test here instead of
    // showing up as a puzzling difference in the log.
    ASSERT_EQ(QByteArray(kHeading).count('_'), 39);
    for (qint16 step : {1, 3, 5, 7}) {
        WriteSendStatus(kLetter, step, 120);
        // One minute in milliseconds, added after the write. Step 1 is therefore logged at 01:33,
        // steps 3, 5 and 7 at 01:34 to 01:36, and step 9 after the loop at 01:37.
        clock.advance(60 * 1000);
    }
    WriteSendStatus(kLetter, 9, 120);
    // Five writes leave a single blank line at the very end, so a later status line has to go in
    // before the blank line that closed the log until then.
    EXPECT_EQ(log(),
              kHeading + statusLine(1, 120, "01:33") + statusLine(3, 120, "01:34")
                  + statusLine(5, 120, "01:35") + statusLine(7, 120, "01:36") + statusLine(9, 120, "01:37")
                  + "\r\n");
    // The step, date and time are those of the last write, whereas the address total below sums up
    // the five writes: 5 * 120 = 600.
    EXPECT_EQ(key("Send"), QStringLiteral("9"));
    EXPECT_EQ(key("SendDate"), QStringLiteral("2026-12-15"));
    EXPECT_EQ(key("SendTime"), QStringLiteral("01:37"));
    EXPECT_EQ(key("SendListLen"), QStringLiteral("600")); // each recorded step adds its count
    EXPECT_EQ(key("ID"), kLetter);
}

TEST_F(SendStatusTest, StepOneAddsANewJobAfterTheEarlierOnesAndALaterStepStartsALogWithTheLegend)
{
    home.write(QStringLiteral("ltrs/6B69C5/send.log"), "old job line\r\nStatus: 9 ...\r\n\r\n");
    // Step 1 puts its heading behind the old job's closing blank line and leaves the old text
    // untouched.
    WriteSendStatus(kLetter, 1, 5);
    // The added line belongs to the running job: it must follow the status line directly, with the
    // blank line moved behind it.
    AppendSendLog(kLetter, {QStringLiteral("Mailed: 5 of 5 E-mail addresses, not mailed: 0")});
    EXPECT_EQ(log(), "old job line\r\nStatus: 9 ...\r\n\r\n" + kHeading + statusLine(1, 5)
                         + "Mailed: 5 of 5 E-mail addresses, not mailed: 0\r\n\r\n");

    // With the log gone, step 3 has to create it. A log begun in the middle of a job gets the
    // legend and no job heading.
    QFile::remove(home.file(QStringLiteral("ltrs/6B69C5/send.log")));
    WriteSendStatus(kLetter, 3, 5);
    EXPECT_EQ(log(), kLegend + statusLine(3, 5) + "\r\n");
}

// The log's lines are in the user's language; without a language file they
// are written in English, without a message.
TEST_F(SendStatusTest, TheLogSpeaksTheUsersLanguageAndEnglishWithoutALanguageFile)
{
    LanguageFile = QStringLiteral(QP_SOURCE_DIR "/data/svenska.lng");
    WriteSendStatus(kLetter, 3, 5);
    // Both values go into one arg() call, which fills the two places in a single pass. The percent
    // sign in "100%" is thus not searched for place markers.
    AppendSendLog(kLetter,
                  {SendLogText(QStringLiteral("2704"), QStringLiteral("Not mailed: %1 - %2"))
                       .arg(QStringLiteral("a@example.org"), QStringLiteral("100%"))});
    // The Swedish letters are expected as one byte each, \xe4 and \xf6, so a log written as UTF-8
    // would fail here.
    EXPECT_EQ(log(),
              QByteArray("Status: 1 = S\xe4ndningen har b\xf6rjat  9 = S\xe4ndningen \xe4r klar\r\n\r\n"
                         "Status: 3 Datum: 2026-12-15 Tid: 01:33 E-postadresser: 5\r\n"
                         "Inte skickat: a@example.org - 100%\r\n\r\n"));

    QFile::remove(home.file(QStringLiteral("ltrs/6B69C5/send.log")));
    LanguageFile = home.file(QStringLiteral("data/missing.lng"));
    WriteSendStatus(kLetter, 3, 5);
    EXPECT_EQ(log(), kLegend + statusLine(3, 5) + "\r\n");
}

// A job that mailed nobody puts the letter back as it was before the job:
// a second step 1 (a job prepared again) keeps the state from before both.
TEST_F(SendStatusTest, TheStateBeforeAJobCanBePutBack)
{
    // The finished job at 01:33 is the state to come back to. The clock then moves on an hour, so
    // a state wrongly kept from the second step 1 would show as step 1 at 02:33.
    WriteSendStatus(kLetter, 9, 5);
    clock.advance(3600 * 1000);
    WriteSendStatus(kLetter, 1, 5);
    WriteSendStatus(kLetter, 1, 5);
    WriteSendStatus(kLetter, 7, 5);
    RestoreSendStatusBefore(kLetter);
    // The three values are joined for one comparison: "9", "2026-12-15" and "01:33".
    EXPECT_EQ(key("Send") + key("SendDate") + key("SendTime"), QStringLiteral("92026-12-1501:33"));

    // A letter that was not sent before has no earlier step, so putting it back must leave "Send"
    // empty rather than at 1.
    home.write(QStringLiteral("ltrs/L2/indx.i"), QByteArray("\x05ID=L2\x05\r\n"));
    WriteSendStatus(QStringLiteral("L2"), 1, 5);
    RestoreSendStatusBefore(QStringLiteral("L2"));
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("L2"), QStringLiteral("Send"), QStringLiteral("T")), QString());
}

TEST_F(SendStatusTest, TheAddressTotalGrowsOnlyByPositiveCounts)
{
    struct Case {
        const char* stored; // nullptr: the key is absent
        qint32 count;
        const char* expected;
    } cases[] = {
        {nullptr, 250, "250"},
        {"32000", 1000, "33000"},           // beyond 16 bits
        {"2147483000", 1000, "2147484000"}, // and beyond 32
        {"", 7, "7"},
        {"40", 0, "40"}, // a count of 0 leaves it
        {"40", -3, "40"},
        // Stored totals too large for 64 bits, or a sum beyond them, stay at
        // the largest total instead of turning negative.
        {"99999999999999999999999", 5, "9223372036854775807"},
        {"9223372036854775800", 1000, "9223372036854775807"},
        {"-99999999999999999999999", 5, "-9223372036854775803"},
    };
    for (const Case& c : cases) {
        QByteArray index = "\x05ID=6B69C5\x05";
        // A null pointer leaves the key out, while "" writes the key without a value. Both count
        // as a total of 0.
        if (c.stored)
            index += QByteArray("\x05SendListLen=") + c.stored + "\x05";
        // The index is written anew for each case, but the log keeps growing, which is why only
        // its end is compared below.
        home.write(QStringLiteral("ltrs/6B69C5/indx.i"), index + "\r\n");
        WriteSendStatus(kLetter, 5, c.count);
        // The last case shows the limit at the lower end: the stored number is first held at
        // -9223372036854775808, and adding 5 gives -9223372036854775803.
        EXPECT_EQ(key("SendListLen"), QString::fromLatin1(c.expected)) << c.count;
        // The status line shows the count as passed, also for 0 and -3, which leave the total
        // alone.
        EXPECT_TRUE(log().endsWith(statusLine(5, c.count) + "\r\n"));
    }
}

TEST_F(SendStatusTest, AnUnreadableLogIsNotReplaced)
{
    // On Linux this is a regular file that opens but fails when read from its start, since nothing
    // is mapped at address 0. That makes a read error possible even for a user whom file
    // permissions do not stop.
    if (!QFileInfo(QStringLiteral("/proc/self/mem")).isFile())
        GTEST_SKIP() << "needs /proc/self/mem as an unreadable regular file";
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/proc/self/mem"), home.file(QStringLiteral("ltrs/6B69C5/send.log"))));
    // The answer has to be ready before the write, because the message comes up inside that call.
    prompter.answerPrefix(QStringLiteral("Intern diskerror. #57"), Answer::Cancel);
    WriteSendStatus(kLetter, 7, 10);
    EXPECT_TRUE(prompter.messages()[0].text.endsWith(QStringLiteral("ID=OpSeLog")));
    // A log written anew in place of the old one would have turned the link into a plain file.
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("ltrs/6B69C5/send.log"))).isSymLink());
    EXPECT_EQ(key("Send"), QStringLiteral("7")); // the index was still written
}

TEST_F(SendStatusTest, TheHomePageAddressComesFromKanet)
{
    EXPECT_EQ(homePageAddress(), QString()); // no kanet at all
    home.write(QStringLiteral("data/kanet"), "[FTP]\r\n08=\r\n");
    // A key without a value gives the same empty address as a missing file.
    EXPECT_EQ(homePageAddress(), QString());
    home.write(QStringLiteral("data/kanet"),
               "[FTP]\r\n01=ftp.example.org\r\n08=  https://news.example.org/  \r\n");
    // The spaces around the address are removed, but its closing slash stays.
    EXPECT_EQ(homePageAddress(), QStringLiteral("https://news.example.org/"));
    // The key "08" counts only under [FTP]; the same key in another section must not be picked up.
    home.write(QStringLiteral("data/kanet"), "[Other]\r\n08=https://wrong.example.org/\r\n");
    EXPECT_EQ(homePageAddress(), QString());
}

} // namespace
