/*
 * Checks how ini files are read and written, and how texts are looked up in a language file of the
 * same format. The first fixture passes the path of one test.ini to each call; the second writes a
 * language file and points the global LanguageFile at it, because the Lang functions take no path.
 * ReadIni, LangStr and LangText share one set of rules, with trimmed names and a limit of 127
 * characters, while LangLong scans the [Str] sections by stricter rules and without a limit.
 * Answers to message boxes are queued before the call that brings them up.
 */
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "platform/Prompter.h"

#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using qptest::ScriptedPrompter;
using qptest::TempProgramFolder;

namespace {

// In Windows-1252 the byte 0x82 stands for this character, which is why the language file below
// contains \x82 where decoded text contains kBreak.
const QString kBreak = QString(QChar(0x201A));

class IniFilesTest : public ::testing::Test {
protected:
    TempProgramFolder home;
    ScriptedPrompter prompter;
    // The initializer calls home.file(), so `home` has to stay declared before this member.
    QString ini = home.file(QStringLiteral("data/test.ini"));
};

TEST_F(IniFilesTest, ReadFollowsTheProfileRules)
{
    home.write(QStringLiteral("data/test.ini"),
               "[Audio]\r\n"
               "NoPlay=1\r\n"
               "NoPlay=2\r\n"
               "  User1  =  tvoaud.wav  \r\n"
               "Empty=\r\n"
               "Quoted=\"  padded  \"\r\n"
               "[audio]\r\n"
               "Later=only in the second section\r\n"
               "[Other]\n"
               "Lf=lone line feed ends the line\n");
    // The default "<default>" occurs nowhere in the file, so a key that is missing can be told
    // from one that is present but empty.
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Audio", "NoPlay", "1"},          // first match wins
        {"AUDIO", "noplay", "1"},          // names ignore case
        {"Audio", "User1", "tvoaud.wav"},  // blanks around key and value dropped
        {"Audio", "Empty", ""},            // present but empty: not the default
        {"Audio", "Quoted", "  padded  "}, // a quoted value keeps its blanks
        {"Audio", "Later", "<default>"},   // a second section of that name is not searched
        {"Missing", "NoPlay", "<default>"},
        {"Audio", "Missing", "<default>"},
        {"Other", "Lf", "lone line feed ends the line"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadIni(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                          QStringLiteral("<default>"), ini),
                  QString::fromLatin1(c.expected))
            << c.section << "/" << c.key;
    }
    // A file that does not exist is no error for reading: the default comes back and no box is
    // shown.
    EXPECT_EQ(ReadIni(QStringLiteral("Audio"), QStringLiteral("NoPlay"), QStringLiteral("d"),
                      home.file(QStringLiteral("data/none.ini"))),
              QStringLiteral("d"));
}

TEST_F(IniFilesTest, ValuesAndDefaultsAreCutAt127Characters)
{
    const QString longValue = QString(300, QLatin1Char('x'));
    // WriteIni returns a value other than 0 on success and 0 on failure.
    ASSERT_NE(WriteIni(QStringLiteral("C"), QStringLiteral("Name"), longValue, ini), 0);
    EXPECT_EQ(ReadIni(QStringLiteral("C"), QStringLiteral("Name"), QString(), ini), longValue.left(127));
    // The limit holds for the caller's default too: 300 characters go in and 127 come back.
    EXPECT_EQ(ReadIni(QStringLiteral("C"), QStringLiteral("None"), longValue, ini), longValue.left(127));
    // The file itself keeps the whole value.
    EXPECT_TRUE(home.read(QStringLiteral("data/test.ini")).contains(longValue.toLatin1()));
}

TEST_F(IniFilesTest, WriteCreatesFileSectionAndKeyAndReplacesInPlace)
{
    // Neither the file nor the section exists yet; one call makes both.
    WriteIni(QStringLiteral("F"), QStringLiteral("Lng"), QStringLiteral("english.lng"), ini);
    EXPECT_EQ(home.read(QStringLiteral("data/test.ini")), QByteArray("[F]\r\nLng=english.lng\r\n"));

    home.write(QStringLiteral("data/test.ini"),
               "; kept as it is\r\n[F]\r\nLng=a.lng\r\nX=1\r\n\r\n[Audio]\r\nNoPlay=0\r\n");
    // The names match without regard to case, and the spelling in the file stays: the line becomes
    // "Lng=b.lng", not "LNG=b.lng".
    WriteIni(QStringLiteral("f"), QStringLiteral("LNG"), QStringLiteral("b.lng"), ini);
    // A new key goes after the section's last key and before the blank line, so that it stays
    // visibly inside [F].
    WriteIni(QStringLiteral("F"), QStringLiteral("New"), QStringLiteral("n"), ini);
    // A section that is not there yet is added at the end of the file, without a blank line before
    // it.
    WriteIni(QStringLiteral("Help"), QStringLiteral("Col"), QStringLiteral("128"), ini);
    EXPECT_EQ(home.read(QStringLiteral("data/test.ini")),
              QByteArray("; kept as it is\r\n[F]\r\nLng=b.lng\r\nX=1\r\nNew=n\r\n\r\n[Audio]\r\nNoPlay=0\r\n"
                         "[Help]\r\nCol=128\r\n"));
}

TEST_F(IniFilesTest, WriteRemovesLineBreaksFromValues)
{
    // If the breaks were written as they are, "[Evil]" would begin a section of its own and X=1
    // would become a setting in it. With CR and LF taken out, the value stays on one line.
    WriteIni(QStringLiteral("C"), QStringLiteral("Name"), QStringLiteral("two\r\nlines\n[Evil]\rX=1"), ini);
    EXPECT_EQ(ReadIni(QStringLiteral("C"), QStringLiteral("Name"), QString(), ini),
              QStringLiteral("twolines[Evil]X=1"));
    EXPECT_EQ(ReadIni(QStringLiteral("Evil"), QStringLiteral("X"), QStringLiteral("absent"), ini),
              QStringLiteral("absent"));
}

TEST_F(IniFilesTest, AFileThatCannotBeReadIsNotRewritten)
{
    // A regular file whose read fails (with an I/O error) for every user; a
    // rewrite would fail too and show a second box.
    prompter.answerPrefix(QStringLiteral("Intern diskerror. #57"), platform::Answer::Cancel);
    // On Linux this file can be opened, but reading from its start fails since nothing is mapped
    // at address 0. Writing back what was read would lose the settings of a real file, so the call
    // has to give up with 0.
    EXPECT_EQ(WriteIni(QStringLiteral("F"), QStringLiteral("Lng"), QStringLiteral("b.lng"),
                       QStringLiteral("/proc/self/mem")),
              0);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().text.startsWith(
        QStringLiteral("Intern diskerror. #57\r\nErrOpenFile, ")));
}

TEST_F(IniFilesTest, AFailedWriteIsReportedAndCanBeRetried)
{
    const QString missingFolder = home.file(QStringLiteral("nofolder/test.ini"));
    // The answers are used in order: Retry brings a second attempt, which fails the same way, and
    // Cancel then ends the call with 0. Hence two boxes.
    prompter.answerPrefix(QStringLiteral("Path does not exist. #76"), platform::Answer::Retry)
        .answerPrefix(QStringLiteral("Path does not exist. #76"), platform::Answer::Cancel);
    EXPECT_EQ(WriteIni(QStringLiteral("F"), QStringLiteral("Lng"), QStringLiteral("x"), missingFolder), 0);
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messages().first().title, QStringLiteral("Disk Error"));
    EXPECT_TRUE(prompter.messages().first().text.contains(missingFolder));
}

class LanguageTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray longText(300, 'L');
        // The odd lines are there on purpose: a code that begins like another, blanks before "="
        // or before the code, a repeated [Str] with text after the bracket, and a [STR] in
        // capitals. LangLong and the profile rules treat several of them differently.
        home.write(QStringLiteral("data/test.lng"),
                   "[Me]\r\nL=Test\r\n"
                   "[Str]\r\n"
                   "044a=not 044\r\n"
                   "044=forty-four\r\n"
                   "100=first\r\n"
                   "long="
                       + longText
                       + "\r\n"
                         "two=one\x82two\r\n"
                         "blank=   \r\n"
                         "spaced =no\r\n"
                         "  indented=no\r\n"
                         "pad=  padded  \r\n"
                         "[Cap]\r\n"
                         "1700=Caption\r\n"
                         "capOnly=in Cap\r\n"
                         "[Str] more text after the bracket\r\n"
                         "100=second\r\n"
                         "again=found in the second Str section\r\n"
                         "[STR]\r\n"
                         "upper=never found\r\n");
        // Tests that need another language file set this global again in their own body.
        LanguageFile = home.file(QStringLiteral("data/test.lng"));
    }
    TempProgramFolder home;
    ScriptedPrompter prompter;
};

TEST_F(LanguageTextsTest, LangLongReadsByItsOwnRules)
{
    const struct {
        const char* code;
        QString expected;
    } cases[] = {
        {"044", QStringLiteral("forty-four")},    // "044a" does not match "044"
        {"100", QStringLiteral("first")},         // first of two Str sections
        {"long", QString(300, QLatin1Char('L'))}, // any length
        {"two", QStringLiteral("one\r\ntwo")},    // character 130 becomes CR LF
        {"blank", QString()},                     // only blanks
        {"pad", QStringLiteral("padded")},
        {"spaced", QString()},   // blank before "="
        {"indented", QString()}, // blank before the code
        {"capOnly", QString()},  // other sections do not count
        {"again", QStringLiteral("found in the second Str section")},
        {"upper", QString()}, // "[STR]" is no Str section
        {"missing", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LangLong(QString::fromLatin1(c.code)), c.expected) << c.code;
}

TEST_F(LanguageTextsTest, LangStrAndLangTextGoThroughTheProfileRules)
{
    // The same text has 300 characters through LangLong and is cut to 127 here.
    EXPECT_EQ(LangStr(QStringLiteral("long")), QString(127, QLatin1Char('L')));
    EXPECT_EQ(LangStr(QStringLiteral("two")), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(LangStr(QStringLiteral("spaced")), QStringLiteral("no")); // profile rules trim the key
    EXPECT_EQ(LangText(QStringLiteral("Cap"), QStringLiteral("1700")), QStringLiteral("Caption"));
    // The file has no [Btn] section, which gives an empty text and no box.
    EXPECT_EQ(LangText(QStringLiteral("Btn"), QStringLiteral("001")), QString());
    // Each break character is replaced, including one at the very end.
    EXPECT_EQ(DecodeIniLineBreaks(QStringLiteral("a") + kBreak + QStringLiteral("b") + kBreak),
              QStringLiteral("a\r\nb\r\n"));
}

TEST_F(LanguageTextsTest, MissingLanguageFileGivesEmptyTextsAndLangLongSaysSo)
{
    // The path ends in a slash and so names the folder, which cannot be read as a file.
    LanguageFile = home.file(QStringLiteral("data/")); // an empty Lng setting
    EXPECT_EQ(LangStr(QStringLiteral("044")), QString());
    EXPECT_EQ(LangText(QStringLiteral("Cap"), QStringLiteral("1700")), QString());
    // LangStr and LangText stay silent about the missing file; only LangLong below reports it.
    EXPECT_TRUE(prompter.messages().isEmpty());

    // The last argument lets this answer serve two boxes, one for each LangLong call.
    prompter.answer(QStringLiteral("088"), platform::Answer::Ok, 2);
    EXPECT_EQ(LangLong(QStringLiteral("044")), QString());
    EXPECT_EQ(LangLong(QStringLiteral("100")), QString());
    ASSERT_EQ(prompter.messages().size(), 2); // one box on every call
    // The language file cannot supply the message here, yet the box must not come up empty.
    EXPECT_FALSE(prompter.messages().first().text.isEmpty());
    EXPECT_EQ(prompter.messages().first().buttons, platform::Buttons::Ok);
}

TEST_F(LanguageTextsTest, ShippedEnglishFileHasTheCodesTheseProceduresShow)
{
    // Making this folder also points LanguageFile at its own language file: the LID read below is
    // "EN", and test.lng has no LID at all.
    TempProgramFolder shipped(true);
    EXPECT_FALSE(LangLong(QStringLiteral("045")).isEmpty());
    EXPECT_FALSE(LangStr(QStringLiteral("088")).isEmpty());
    EXPECT_EQ(ReadIni(QStringLiteral("Me"), QStringLiteral("LID"), QString(), LanguageFile),
              QStringLiteral("EN"));
}

} // namespace
