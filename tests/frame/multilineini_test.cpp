/*
 * Checks that texts with line breaks can be stored as single-line entries of an ini file and read
 * back. The tests prepare a file in a temporary program folder, either through WriteMultiLineIni
 * or by laying down its bytes, and then compare the raw bytes or the text that ReadMultiLineIni
 * returns. In the file a break within a value is the byte 0x82, and the reader turns it into CR
 * LF. The last test takes a file whose read fails and follows the message boxes through the
 * scripted prompter.
 */
#include "frame/MultiLineIni.h"
#include "frame/TextBasics.h"

#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using qptest::ScriptedPrompter;
using qptest::TempProgramFolder;

namespace {

class MultiLineIniTest : public ::testing::Test {
protected:
    // Must stay before kanet, whose initializer asks it for the path. Members are initialized in
    // the order of their declaration.
    TempProgramFolder home;
    ScriptedPrompter prompter;
    QString kanet = home.file(QStringLiteral("data/kanet"));

    void writeKanet(const QByteArray& bytes) { home.write(QStringLiteral("data/kanet"), bytes); }
    QByteArray kanetBytes() const { return home.read(QStringLiteral("data/kanet")); }
    // The marker "<default>" can't be mistaken for a stored value, so a test can tell the default
    // from an entry that is there but empty.
    QString read(const char* section, const char* key, qint16 useDefault = 0)
    {
        return ReadMultiLineIni(QString::fromLatin1(section), QString::fromLatin1(key),
                                QStringLiteral("<default>"), useDefault, kanet);
    }
};

TEST_F(MultiLineIniTest, LongValueWithLineBreaksSurvivesARoundTrip)
{
    // 200 + 2 + 200 + 2 + 96 gives 500 characters, with two line breaks inside.
    const QString value = QString(200, QLatin1Char('a')) + QStringLiteral("\r\n")
        + QString(200, QLatin1Char('b')) + QStringLiteral("\r\n") + QString(96, QLatin1Char('c'));
    WriteMultiLineIni(QStringLiteral("FTP"), QStringLiteral("08"), value, kanet);
    // A value that isn't empty comes back the same whether useDefault is 0 or 1.
    EXPECT_EQ(read("FTP", "08", 0), value);
    EXPECT_EQ(read("FTP", "08", 1), value);
    // Stored on one line, each break as the byte 0x82.
    EXPECT_EQ(kanetBytes().count('\x82'), 2);
    // One break ends the section line and one ends the entry. Had the breaks of the value been
    // stored as they are, there would be four.
    EXPECT_EQ(kanetBytes().count("\r\n"), 2);
}

TEST_F(MultiLineIniTest, LoneCarriageReturnsAndLineFeedsAreStoredAsBreaksToo)
{
    WriteMultiLineIni(QStringLiteral("DocSet"), QStringLiteral("CSubscr"), QStringLiteral("a\rb\nc"), kanet);
    // The literal is split after each \x82 because b and c are hexadecimal digits and would
    // otherwise be taken into the escape.
    EXPECT_EQ(kanetBytes(),
              QByteArray("[DocSet]\r\nCSubscr=a\x82"
                         "b\x82"
                         "c\r\n"));
    // The kind of break isn't kept: the lone CR and the lone LF both come back as CR LF.
    EXPECT_EQ(read("DocSet", "CSubscr"), QStringLiteral("a\r\nb\r\nc"));
    // In memory the mark is the character U+201A, which Windows-1252 encodes as the byte 0x82.
    EXPECT_EQ(PackLineBreaks(QStringLiteral("x\r\ny")),
              QStringLiteral("x") + QChar(0x201A) + QStringLiteral("y"));
}

// A new entry after a line that ends in a lone LF (or in a file of LF lines)
// must not take that LF into its value.
TEST_F(MultiLineIniTest, ANewEntryAfterALoneLineFeedReadsBackUnchanged)
{
    // The three files have a lone LF only after the last line, an LF after each line and a CR
    // after each line.
    for (const QByteArray& old :
         {QByteArray("[S]\r\nA=1\n"), QByteArray("[S]\nA=1\n"), QByteArray("[S]\rA=1\r")}) {
        writeKanet(old);
        WriteMultiLineIni(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("o"), kanet);
        EXPECT_EQ(read("S", "K"), QStringLiteral("o")) << old.toStdString();
        EXPECT_EQ(read("S", "A"), QStringLiteral("1")) << old.toStdString();
        // The value must be followed by CR LF. An LF directly after the "o" would mean that the
        // old line's end had slipped behind the new value.
        EXPECT_FALSE(kanetBytes().contains("o\n")) << kanetBytes().toStdString();
    }
}

TEST_F(MultiLineIniTest, WritesPlaceEntriesAsTheFileLayoutExpects)
{
    // A new section heading follows three line breaks, the last break of the old text included:
    // the empty file gets all three, "A=1\r\n" gets two more, and a file that didn't exist gets
    // none. A new key goes after the last entry of its section, before the blank lines that end
    // it.
    const struct {
        const char* name;
        // A null array means that the file doesn't exist, an empty one that it exists without
        // content. The two give different results.
        QByteArray before;
        const char* section;
        const char* key;
        QByteArray after;
    } cases[] = {
        // A write into an existing section keeps the old text's last line
        // break and adds the file's own: such a file ends with one empty line.
        {"no file", QByteArray(), "FTP", "08", "[FTP]\r\n08=v\r\n"},
        {"empty file", "", "FTP", "08", "\r\n\r\n\r\n[FTP]\r\n08=v\r\n"},
        {"section missing", "[ISM]\r\nA=1\r\n", "FTP", "08", "[ISM]\r\nA=1\r\n\r\n\r\n[FTP]\r\n08=v\r\n"},
        {"entry replaced in place", "[FTP]\r\n07=x\r\n08=old\r\n\r\n09=y\r\n", "FTP", "08",
         "[FTP]\r\n07=x\r\n08=v\r\n\r\n09=y\r\n\r\n"},
        {"new entry before the blank lines", "[FTP]\r\n08=x\r\n\r\n\r\n[ISM]\r\nA=1\r\n", "FTP", "09",
         "[FTP]\r\n08=x\r\n09=v\r\n\r\n\r\n[ISM]\r\nA=1\r\n\r\n"},
        {"key 0 is not key 01", "[FTP]\r\n01=x\r\n", "FTP", "0", "[FTP]\r\n01=x\r\n0=v\r\n\r\n"},
        {"entry of another section untouched", "[FTP]\r\n01=x\r\n[ISM]\r\n08=ism\r\n", "FTP", "08",
         "[FTP]\r\n01=x\r\n08=v\r\n[ISM]\r\n08=ism\r\n\r\n"},
        {"section name inside an earlier value", "[ISM]\r\nNote=see [FTP] below\r\n\r\n[FTP]\r\n08=old\r\n",
         "FTP", "08", "[ISM]\r\nNote=see [FTP] below\r\n\r\n[FTP]\r\n08=v\r\n\r\n"},
        {"section names are exact", "[ftp]\r\n08=lower\r\n", "FTP", "08",
         "[ftp]\r\n08=lower\r\n\r\n\r\n[FTP]\r\n08=v\r\n"},
        {"the trailing empty line does not grow", "[FTP]\r\n08=x\r\n\r\n", "FTP", "08",
         "[FTP]\r\n08=v\r\n\r\n"},
    };
    for (const auto& c : cases) {
        // Each case must start without the file that the case before it has left. Before the first
        // case there is nothing to remove, which does no harm.
        QFile::remove(kanet);
        if (!c.before.isNull())
            writeKanet(c.before);
        WriteMultiLineIni(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("v"),
                          kanet);
        // The bytes are compared first, since reading the value back alone wouldn't show a moved
        // entry or a changed blank line.
        EXPECT_EQ(kanetBytes(), c.after) << c.name;
        EXPECT_EQ(read(c.section, c.key), QStringLiteral("v")) << c.name;
    }
}

TEST_F(MultiLineIniTest, ReadPicksTheResultByTheTable)
{
    // The first heading has text after its bracket and still opens the section. A second [FTP]
    // comes after [Other], so key 17 shows that the search passes over the other section and goes
    // on to the later one.
    writeKanet("[FTP] settings of the server\r\n"
               "13=\r\n"
               "14=   \r\n"
               " 15=blank before the key\r\n"
               "16=  padded  \r\n"
               "[Other]\r\n"
               "17=other section\r\n"
               "[FTP]\r\n"
               "17=second FTP section\r\n");
    // useDefault matters only for an entry that is there but empty or blank: 13 gives the empty
    // text with 0 and the default with 1. A key that isn't found, such as 99, gives the default
    // even with 0.
    const struct {
        const char* key;
        qint16 useDefault;
        const char* expected;
    } cases[] = {
        {"13", 0, ""},          {"13", 1, "<default>"},          {"14", 0, ""},
        {"14", 1, "<default>"}, {"15", 0, "<default>"}, // a line with a blank before the key is no entry
        {"16", 0, "padded"},    {"17", 0, "second FTP section"}, {"99", 0, "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read("FTP", c.key, c.useDefault), QString::fromLatin1(c.expected))
            << c.key << "/" << c.useDefault;
    EXPECT_EQ(read("None", "13"), QStringLiteral("<default>"));

    // A missing file gives the empty text, not the default.
    EXPECT_EQ(ReadMultiLineIni(QStringLiteral("FTP"), QStringLiteral("13"), QStringLiteral("d"), 1,
                               home.file(QStringLiteral("data/none"))),
              QString());
    // Neither a missing entry nor a missing file is reported to the user.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(MultiLineIniTest, AFailedReadStopsTheWrite)
{
    // A regular file whose read fails (with an I/O error) for every user.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    // The answer is laid down before the call, which meets the error box while it runs. Cancel
    // gives up the operation, and the writer then returns 0.
    prompter.answerPrefix(QStringLiteral("Intern diskerror. #57"), platform::Answer::Cancel);
    EXPECT_EQ(
        WriteMultiLineIni(QStringLiteral("FTP"), QStringLiteral("08"), QStringLiteral("new"), unreadable), 0);
    // One box, for the read; a write would have shown a second one.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().text.endsWith(QStringLiteral("ID=SavIniFLi0")));

    // The reader shows a box of its own with another text. After it the result is empty although
    // useDefault is 1, just as for a missing file.
    prompter.answerPrefix(QStringLiteral("The information file couldn't be read."), platform::Answer::Ok);
    EXPECT_EQ(
        ReadMultiLineIni(QStringLiteral("FTP"), QStringLiteral("08"), QStringLiteral("d"), 1, unreadable),
        QString());
}

} // namespace
