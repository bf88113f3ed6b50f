// The web server settings file: what the dialog shows for a missing file,
// what it writes (key order, the password protected and nowhere in clear),
// the rules of the fields, and the batch size and duplicate rule that the
// send job reads.
#include "ConfigHomeScope.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "sending/Crypt.h"
#include "sending/NetSettings.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {
std::string s(const QString& text)
{
    return text.toStdString();
}
} // namespace

TEST(InternetSettingsTest, MissingFileShowsTheDialogDefaults)
{
    qptest::TempProgramFolder folder;
    // NetSettingsFile names the same file that the tests reach as data/kanet through the folder.
    const netsettings::Values v = netsettings::load(NetSettingsFile);
    EXPECT_EQ(s(v.fields[1]), "21");
    EXPECT_EQ(s(v.fields[8]), "http://");
    EXPECT_EQ(s(v.fields[11]), "50");
    EXPECT_EQ(s(v.fields[12]), "60");
    // Together with 1, 8, 11 and 12 above, these are all fifteen fields.
    for (int n : {0, 2, 3, 4, 5, 6, 7, 9, 10, 13, 14})
        EXPECT_TRUE(v.fields[n].isEmpty()) << n;
    EXPECT_FALSE(v.passive);
    EXPECT_FALSE(v.skipDuplicates);
    EXPECT_FALSE(folder.exists(QStringLiteral("data/kanet"))) << "reading made the file";
}

TEST(InternetSettingsTest, SaveWritesEveryKeyInOrderWithThePasswordProtected)
{
    qptest::TempProgramFolder folder;
    ConfigHomeScope home;
    // Each field gets its own value, v0 to v14, so two swapped keys would show. Values such as
    // "v8" or "v11" break the dialog's field rules, yet save writes them as they are: the rules
    // are applied by the caller.
    netsettings::Values v;
    for (int n = 0; n < netsettings::FieldCount; ++n)
        v.fields[n] = QStringLiteral("v%1").arg(n);
    v.fields[3] = QStringLiteral("Pl41nPassw0rd");
    v.passive = true;
    ASSERT_TRUE(netsettings::save(v, NetSettingsFile));

    const QList<QByteArray> lines = folder.read(QStringLiteral("data/kanet")).split('\n');
    // One section line, fifteen fields, P and Db make 18 lines. The indexes below depend on that,
    // so a shorter file stops the test.
    ASSERT_GE(lines.size(), 18);
    EXPECT_EQ(lines[0], "[FTP]\r");
    for (int n = 0; n < netsettings::FieldCount; ++n)
        EXPECT_TRUE(lines[n + 1].startsWith(netsettings::keyName(n).toLatin1() + '=')) << n;
    EXPECT_TRUE(lines[4].startsWith("03={QP1}"));
    EXPECT_EQ(lines[16], "P=1\r");
    EXPECT_EQ(lines[17], "Db=0\r");

    // No file of the program folder holds the password in clear.
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Hidden files and subfolders are searched too, so a backup or temporary copy holding the
    // password would be found as well.
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("Pl41nPassw0rd")) << s(file.fileName());
    }

    const netsettings::Values back = netsettings::load(NetSettingsFile);
    for (int n = 0; n < netsettings::FieldCount; ++n)
        EXPECT_EQ(s(back.fields[n]), s(v.fields[n])) << n;
    EXPECT_TRUE(back.passive);
    EXPECT_FALSE(back.skipDuplicates);

    // An empty password writes an empty key 03.
    v.fields[3].clear();
    ASSERT_TRUE(netsettings::save(v, NetSettingsFile));
    // The line ends on both sides make this match a whole line: a marker left after the equals
    // sign would fail.
    EXPECT_TRUE(folder.read(QStringLiteral("data/kanet")).contains("\r\n03=\r\n"));
}

TEST(InternetSettingsTest, ShiftedPasswordIsShownAndRewrittenProtected)
{
    qptest::TempProgramFolder folder;
    ConfigHomeScope home;
    // "abc" shifted by 128 in Windows-1252: bytes 0xE1 0xE2 0xE3.
    folder.write(QStringLiteral("data/kanet"), "[FTP]\r\n03=\xE1\xE2\xE3\r\n");
    netsettings::Values v = netsettings::load(NetSettingsFile);
    EXPECT_EQ(s(v.fields[3]), "abc");
    ASSERT_TRUE(netsettings::save(v, NetSettingsFile));
    EXPECT_TRUE(folder.read(QStringLiteral("data/kanet")).contains("03={QP1}"));
    // This second load reads the protected form, the first one read the shifted form; both must
    // give the same password.
    EXPECT_EQ(s(netsettings::load(NetSettingsFile).fields[3]), "abc");
}

TEST(InternetSettingsTest, FieldRules)
{
    struct Case {
        const char* text;
        const char* batch;
        const char* pause;
    };
    // The rows stand on both sides of the limits. A batch size of "7" becomes 50 while "10" stays;
    // a pause of "29" becomes 60 while "30" stays. Empty text gets the default in both.
    for (const Case& c :
         {Case{"", "50", "60"}, Case{"7", "50", "60"}, Case{"10", "10", "60"}, Case{"29", "29", "60"},
          Case{"30", "30", "30"}, Case{"99", "99", "99"}, Case{"999", "999", "999"}}) {
        EXPECT_EQ(s(netsettings::batchSizeAfterLeaving(QLatin1String(c.text))), c.batch) << c.text;
        EXPECT_EQ(s(netsettings::pauseAfterLeaving(QLatin1String(c.text))), c.pause) << c.text;
    }
    // An empty home page becomes "/" on leaving, which is why "/" is among the texts that are
    // cleared before saving below.
    EXPECT_EQ(s(netsettings::homePageAfterLeaving(QString())), "/");
    EXPECT_EQ(s(netsettings::homePageAfterLeaving(QStringLiteral("abc"))), "abc/");
    EXPECT_EQ(s(netsettings::homePageAfterLeaving(QStringLiteral("http://x.org/"))), "http://x.org/");

    for (const char* cleared : {"/", "http://", "https://"})
        EXPECT_TRUE(netsettings::homePageBeforeSaving(QLatin1String(cleared)).isEmpty()) << cleared;
    EXPECT_TRUE(netsettings::homePageAccepted(QStringLiteral("abc/")));
    EXPECT_TRUE(netsettings::homePageAccepted(QStringLiteral("http://www.example.org/")));
    EXPECT_TRUE(netsettings::homePageAccepted(QStringLiteral("https://www.example.org/")));
    EXPECT_FALSE(netsettings::homePageAccepted(QStringLiteral("www.example.org/")));
    EXPECT_FALSE(netsettings::homePageAccepted(QStringLiteral("HTTP://www.example.org/")));

    // Spaces alone count as blank. Fields 1, 3, 11 and 12 are blank here too but are not asked
    // about, and the list comes in rising field order, which sets the order of the dialog's
    // questions.
    netsettings::Values blank;
    for (QString& f : blank.fields)
        f = QStringLiteral("  ");
    EXPECT_EQ(netsettings::blankAskedFields(blank), (QList<int>{0, 2, 4, 5, 6, 7, 8, 9, 10, 13, 14}));
}

TEST(InternetSettingsTest, PackSizeAndDuplicateRuleOfTheSendJob)
{
    qptest::TempProgramFolder folder;
    // The send job falls back to 30, not to the 50 that the dialog shows when there is no file.
    EXPECT_EQ(netsettings::packSize(NetSettingsFile), 30) << "no settings file";
    EXPECT_FALSE(netsettings::skipDuplicates(NetSettingsFile));
    struct Case {
        const char* value;
        qint64 size;
    };
    // Empty, zero, negative and non-numeric values all give 30. Any positive number is taken as it
    // stands: 1 is below the dialog's minimum of 10 and 70000 is longer than its usual values, yet
    // both are used.
    for (const Case& c : {Case{"", 30}, Case{"0", 30}, Case{"-4", 30}, Case{"abc", 30}, Case{"1", 1},
                          Case{"50", 50}, Case{"70000", 70000}}) {
        folder.write(QStringLiteral("data/kanet"), QByteArray("[FTP]\r\n11=") + c.value + "\r\nDb=1\r\n");
        EXPECT_EQ(netsettings::packSize(NetSettingsFile), c.size) << c.value;
    }
    // Reads the file from the last round of the loop, which has Db=1.
    EXPECT_TRUE(netsettings::skipDuplicates(NetSettingsFile));
    folder.write(QStringLiteral("data/kanet"), "[FTP]\r\n11=50\r\n");
    EXPECT_EQ(netsettings::packSize(NetSettingsFile), 50);
    // Without a Db key, duplicates are not skipped.
    EXPECT_FALSE(netsettings::skipDuplicates(NetSettingsFile));
}
