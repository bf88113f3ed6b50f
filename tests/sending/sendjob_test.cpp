// The send job on disk from a real register and real address lists: batch
// files and packindex byte for byte, batches across sources, the duplicate
// rule, entries that are no address, the empty send, 100,000 addresses, and
// every failure that leaves no job behind.
#include "RegisterFixture.h"
#include "SendFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/RecordFiles.h"
#include "frame/SendStatus.h"
#include "frame/TextChecks.h"
#include "sending/AddressSources.h"
#include "sending/SendJob.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace sendfixture;
using namespace registerfixture;

namespace {

// The batch file as the server modules read it (JobFixture's batch_text).
QByteArray batchText(const QStringList& addresses)
{
    QByteArray text = "This is an automatically generated file.\r\nIt will be read and overwritten.\r\n"
                      "Do Not Edit!\r\n[]\r\nv=0100\r\nrecipients_count="
        + QByteArray::number(addresses.size()) + "\r\n";
    for (int k = 0; k < addresses.size(); ++k)
        text += QByteArray::number(k + 1) + '=' + addresses[k].toLatin1() + "\r\n";
    return text + "completed=0\r\n";
}

QByteArray packindexText(qint64 count)
{
    QByteArray text = "patch_count=" + QByteArray::number(count) + "\r\n";
    for (qint64 b = 1; b <= count; ++b)
        text += QByteArray::number(b) + '=' + batchFileName(b).toLatin1() + "\r\n";
    return text;
}

QStringList numbered(const QString& stem, int count, int from = 1)
{
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list.append(QStringLiteral("%1%2@example.org").arg(stem).arg(i));
    return list;
}

class SendJobTest : public ::testing::Test {
protected:
    SendJobTest()
    {
        writeFixtureTemplate();
        writeFixtureLetter(1);
        letter.LetterId = QStringLiteral("L1");
        letter.ArticleIds = {QStringLiteral("A1")};
        letter.TemplateName = QStringLiteral("fixture");
        letter.Edition = QStringLiteral("E");
    }
    void setKanet(const QByteArray& body) { writeBytes(NetSettingsFile, "[FTP]\r\n" + body); }
    QByteArray upl(const QString& name) const { return readBytes(WebUploadDir + QLatin1Char('/') + name); }
    QStringList uplFiles() const { return QDir(WebUploadDir).entryList(QDir::Files, QDir::Name); }
    QString sendKey() const
    {
        return records::valueOf(
            QString::fromLatin1(readBytes(records::letterIndexPath(QStringLiteral("L1")))),
            QStringLiteral("Send"));
    }
    void expectNoStep()
    {
        EXPECT_TRUE(sendKey().isEmpty());
        EXPECT_FALSE(QFile::exists(sendLogPath(QStringLiteral("L1"))));
        EXPECT_FALSE(QFile::exists(WebUploadDir + QStringLiteral("/packindex")));
        EXPECT_TRUE(QDir(WebTempDir).entryList({QStringLiteral("*.addr")}, QDir::Files).isEmpty());
    }

    qptest::TempProgramFolder folder{true};
    qptest::FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(9, 30))};
    qptest::ScriptedPrompter prompter;
    SubscriberAddressSources sources;
    LetterObject letter;
};

} // namespace

TEST_F(SendJobTest, BatchFilesAndPackIndexByteForByte)
{
    struct Case {
        int addresses;
        QList<int> batches;
    };
    for (const Case& c : {Case{61, {30, 30, 1}}, Case{60, {30, 30}}, Case{1, {1}}}) {
        setKanet("11=30\r\n");
        ASSERT_TRUE(writeRegister(numbered(QStringLiteral("r"), c.addresses)));
        SendJobSources job;
        job.subscriberRegister = true;
        ASSERT_TRUE(MakeUploadFiles(letter, job, &sources)) << c.addresses;
        EXPECT_EQ(letter.RecipientCount, c.addresses);
        EXPECT_EQ(upl(QStringLiteral("packindex")), packindexText(c.batches.size()));
        int from = 1;
        for (int b = 0; b < c.batches.size(); ++b) {
            EXPECT_EQ(upl(batchFileName(b + 1)), batchText(numbered(QStringLiteral("r"), c.batches[b], from)))
                << c.addresses << " batch " << b + 1;
            from += c.batches[b];
        }
        QStringList expected = {QStringLiteral("index.html"), QStringLiteral("packindex")};
        for (int b = 1; b <= c.batches.size(); ++b)
            expected.append(batchFileName(b));
        for (const char* picture : {"back.gif", "lead&1.png", "logo & sun.gif"})
            expected.append(QLatin1String(picture));
        expected.sort();
        EXPECT_EQ(uplFiles(), expected) << "earlier batches are gone";
        EXPECT_EQ(sendKey().toStdString(), "1");
        EXPECT_TRUE(readBytes(sendLogPath(QStringLiteral("L1")))
                        .contains("E-mail addresses: " + QByteArray::number(c.addresses)));
    }
}

TEST_F(SendJobTest, SourcesAcrossBatchesWithDuplicatesAndEntriesThatAreNoAddress)
{
    setKanet("11=30\r\nDb=1\r\n");
    // A stale work file of an unfinished preparation is not mailed.
    writeBytes(WebTempDir + QStringLiteral("/old.addr"), "stale@example.org\x05");
    QStringList list = numbered(QStringLiteral("l"), 20);
    list.insert(5, QStringLiteral("l3@example.org")); // repeated inside the list
    list.insert(7, QStringLiteral("not an address")); // left out
    list.insert(9, QStringLiteral("   "));            // left out
    ASSERT_TRUE(writeList(QStringLiteral("L01"), QStringLiteral("Friends"), list));
    QStringList quick = numbered(QStringLiteral("q"), 15);
    quick.insert(2, QStringLiteral("l4@example.org"));                 // already in the list
    quick.insert(3, QStringLiteral("L4@example.org"));                 // another case: a different address
    quick.insert(4, QStringLiteral("4@example.org"));                  // the tail of an earlier one
    quick.insert(5, QStringLiteral("x@example.org\r\ny@example.org")); // a line break
    quick.append(QString(300, QLatin1Char('a')) + QStringLiteral("@example.org")); // over 254 characters
    ASSERT_TRUE(writeRegister({QStringLiteral("3"), QString(), QStringLiteral("r1@example.org"),
                               QStringLiteral("q1@example.org"), QStringLiteral("  ")}));

    SendJobSources job{true, true, true, {QStringLiteral("L01.mlst")}, quick};
    ASSERT_TRUE(MakeUploadFiles(letter, job, &sources));

    // Order: the list copy L01.addr, then quick.addr, then subsrcdb.addr.
    QStringList expected = numbered(QStringLiteral("l"), 20);
    expected += numbered(QStringLiteral("q"), 2);
    expected += {QStringLiteral("L4@example.org"), QStringLiteral("4@example.org")};
    expected += numbered(QStringLiteral("q"), 13, 3);
    expected += QStringLiteral("r1@example.org");
    ASSERT_EQ(expected.size(), 38);
    EXPECT_EQ(letter.RecipientCount, 38);
    EXPECT_EQ(upl(QStringLiteral("packindex")), packindexText(2));
    EXPECT_EQ(upl(batchFileName(1)), batchText(expected.mid(0, 30)));
    EXPECT_EQ(upl(batchFileName(2)), batchText(expected.mid(30)));
    EXPECT_TRUE(QDir(WebTempDir).entryList({QStringLiteral("*.addr")}, QDir::Files).isEmpty());

    // Without the duplicate rule a repeated address is packed twice.
    setKanet("11=30\r\nDb=0\r\n");
    SendJobSources twice{false, true, true, {QStringLiteral("L01.mlst")}, {QStringLiteral("l4@example.org")}};
    ASSERT_TRUE(MakeUploadFiles(letter, twice, &sources));
    EXPECT_EQ(letter.RecipientCount, 22); // 20 + the repeat inside the list + the quick one
}

TEST_F(SendJobTest, AnAddressWithACharacterOutsideWindows1252IsNotMailedAsAnother)
{
    // Only plain ASCII addresses are packed. A character that the work file
    // cannot hold must not become a '?' that makes a valid, different,
    // address; a '?' typed as such is one.
    setKanet("11=30\r\n");
    ASSERT_TRUE(writeRegister({QStringLiteral("ja\u0142@example.org"), QStringLiteral("ja?@example.org"),
                               QStringLiteral("jos\u00e9@example.org"), QStringLiteral("x\U0001F600@example.org"),
                               QStringLiteral("ok@example.org")}));
    SendJobSources job{true, false, true, {}, {QStringLiteral("ma\u0142@example.org"), QStringLiteral("q@example.org")}};
    ASSERT_TRUE(MakeUploadFiles(letter, job, &sources));
    EXPECT_EQ(letter.RecipientCount, 3);
    EXPECT_EQ(upl(batchFileName(1)),
              batchText({QStringLiteral("q@example.org"), QStringLiteral("ja?@example.org"),
                         QStringLiteral("ok@example.org")}));
}

TEST_F(SendJobTest, EmptySendStillMakesThePageAndStepOne)
{
    // The quick list empty, and a register that does not exist yet (an
    // empty register, which reading does not create).
    SendJobSources job;
    job.quickList = true;
    job.subscriberRegister = true;
    ASSERT_FALSE(QFile::exists(registerPath()));
    ASSERT_TRUE(MakeUploadFiles(letter, job, &sources));
    EXPECT_FALSE(QFile::exists(registerPath()));
    EXPECT_EQ(upl(QStringLiteral("packindex")), "patch_count=0\r\n");
    EXPECT_EQ(letter.RecipientCount, 0);
    EXPECT_FALSE(upl(QStringLiteral("index.html")).isEmpty());
    EXPECT_EQ(sendKey().toStdString(), "1");
}

TEST_F(SendJobTest, HundredThousandAddressesMakeTwoThousandBatches)
{
    setKanet("11=50\r\n");
    ASSERT_TRUE(writeRegister(numbered(QStringLiteral("s"), 100000)));
    SendJobSources job;
    job.subscriberRegister = true;
    ASSERT_TRUE(MakeUploadFiles(letter, job, &sources));
    EXPECT_EQ(letter.RecipientCount, 100000);
    EXPECT_EQ(upl(QStringLiteral("packindex")), packindexText(2000));
    EXPECT_EQ(upl(batchFileName(2000)), batchText(numbered(QStringLiteral("s"), 50, 99951)));
    EXPECT_FALSE(QFile::exists(WebUploadDir + QLatin1Char('/') + batchFileName(2001)));
}

TEST_F(SendJobTest, EveryFailureEndsThePreparationWithNoStep)
{
    const QString notPrepared = QStringLiteral("The letter was not prepared for sending.");
    auto expectStopped = [&](const char* what) {
        ASSERT_FALSE(prompter.messages().isEmpty()) << what;
        EXPECT_TRUE(prompter.messages().last().text.endsWith(notPrepared)) << what;
        expectNoStep();
    };
    prompter.setFailOnUnexpected(false);
    setKanet("11=30\r\n");

    // A list removed after it was chosen.
    SendJobSources lists{false, true, false, {QStringLiteral("gone.mlst")}, {}};
    EXPECT_FALSE(MakeUploadFiles(letter, lists, &sources));
    expectStopped("missing list");
    EXPECT_FALSE(QFile::exists(MailListDir + QStringLiteral("/gone.mlst"))) << "reading made the list";

    // A damaged register (a real one cut in half: its own message, and the
    // file left as it was), or no register reader at all.
    SendJobSources reg;
    reg.subscriberRegister = true;
    ASSERT_TRUE(writeRegister(numbered(QStringLiteral("r"), 2000)));
    {
        QFile file(registerPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    const QByteArray damaged = readBytes(registerPath());
    const qsizetype before = prompter.messages().size();
    EXPECT_FALSE(MakeUploadFiles(letter, reg, &sources));
    expectStopped("damaged register");
    ASSERT_GE(prompter.messages().size(), before + 2);
    EXPECT_EQ(prompter.messages().at(before).code.toStdString(), "4101");
    EXPECT_EQ(readBytes(registerPath()), damaged);
    EXPECT_FALSE(MakeUploadFiles(letter, reg, nullptr));
    expectStopped("no register");

    // A batch file that cannot be written (a folder stands in its way): the
    // last of two, and one amid 150 while later ones are still being packed.
    for (const auto& [addresses, blocked] : {std::pair{45, 2}, std::pair{4500, 100}}) {
        ASSERT_TRUE(writeRegister(numbered(QStringLiteral("r"), addresses)));
        const QString inTheWay = WebUploadDir + QLatin1Char('/') + batchFileName(blocked);
        QDir().mkpath(inTheWay);
        EXPECT_FALSE(MakeUploadFiles(letter, reg, &sources));
        expectStopped("batch file");
        EXPECT_TRUE(prompter.messages().last().text.contains(inTheWay)) << blocked;
        EXPECT_EQ(uplFiles(), QStringList()) << "a half job was left";
        QDir(inTheWay).removeRecursively();
    }
    ASSERT_TRUE(writeRegister(numbered(QStringLiteral("r"), 45)));

    // packindex that cannot be written.
    QDir().mkpath(WebUploadDir + QStringLiteral("/packindex"));
    EXPECT_FALSE(MakeUploadFiles(letter, reg, &sources));
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_TRUE(prompter.messages().last().text.endsWith(notPrepared));
    EXPECT_TRUE(sendKey().isEmpty());
    QDir(WebUploadDir + QStringLiteral("/packindex")).removeRecursively();

    // A page that cannot be made (the template is gone).
    QDir(ModelsDir + QStringLiteral("/fixture")).removeRecursively();
    EXPECT_FALSE(MakeUploadFiles(letter, reg, &sources));
    expectStopped("page");
    EXPECT_FALSE(QFile::exists(WebUploadDir + QLatin1Char('/') + batchFileName(1)));
}

TEST(SendJobAddressRule, PackedEntriesAreExactlyThoseThatPassTheAddressCheck)
{
    for (const char* entry : {"a@b.cd", "A-Z_0.9@x.org", "@", "a@b@c", "", "   ", " a@b.cd", "a@b.cd ", "a@b.cd\r\n",
                              "a b@c.de", "\xe9@x.org", "a@x.\xe9\xe9", "a@b.cd\x04", "noat", "3", "anna+news@gmail.com",
                              "o'brien@example.ie", "a@b.c"}) {
        const QByteArray bytes(entry);
        EXPECT_EQ(isPackableAddress(bytes), CheckEMailAddress(QString::fromLatin1(bytes), 0) == 0) << entry;
    }
    // Real addresses that a narrower rule lost.
    EXPECT_TRUE(isPackableAddress("anna+news@gmail.com"));
    EXPECT_TRUE(isPackableAddress("info@firma.company"));
    EXPECT_TRUE(isPackableAddress("o'brien@example.ie"));
}
