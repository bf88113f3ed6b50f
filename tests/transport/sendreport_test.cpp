// What the send engine reads about each address from the server's replies
// and its copies of the batch files.
#include "common/TempProgramFolder.h"
#include "transport/SendReport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kFault = QStringLiteral("The mailer /usr/sbin/sendmial could not be started: No such file or directory");

TEST(SendReport, RepliesGiveTheStatusOfEachHandledAddressAndTheCauseOfAFault)
{
    const QString reply = QStringLiteral(
        "Mode: 2\r\n1\r\n"
        "Divududezo (1) sent to: a@example.org\r\nStatus: 1\r\na@example.org=1\r\n"
        "Divududezo (2) sent to: bad@\r\nStatus: 0 - incorrect email adress\r\nbad@=0 - incorrect email adress\r\n"
        "Divududezo (3) sent to: c=d@example.org\r\nStatus: 0 - mailer exit status 75\r\n"
        "c=d@example.org=0 - mailer exit status 75\r\n"
        // Lines that only look like a status: no block around them.
        "x@example.org=1\r\nDivududezo (4) sent to: y@example.org\r\nStatus: 1\r\nz@example.org=1\r\n"
        "2\r\n0\r\n")
        + kFault + QStringLiteral("\r\nNOK 401 mailer fault\r\n");
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("a@example.org"), QStringLiteral("1")},
        {QStringLiteral("bad@"), QStringLiteral("0 - incorrect email adress")},
        {QStringLiteral("c=d@example.org"), QStringLiteral("0 - mailer exit status 75")},
    };
    EXPECT_EQ(SendReport::replyStatuses(reply), expected);
    EXPECT_EQ(SendReport::causeLine(reply), kFault);
    EXPECT_EQ(SendReport::causeLine(QStringLiteral("NOK 401 mailer fault\n")), QString());
    EXPECT_EQ(SendReport::reasonOf(QStringLiteral("0 - mailer exit status 75")), QStringLiteral("mailer exit status 75"));
}

class SendReportJob : public ::testing::Test {
protected:
    qptest::TempProgramFolder home{true};
    SendReport report;

    void SetUp() override
    {
        home.setPathGlobals();
        home.write(QStringLiteral("upl/packindex"), "patch_count=2\r\n1=000001.pack\r\n2=000002.pack\r\n");
        home.write(QStringLiteral("upl/000001.pack"),
                   "This is an automatically generated file.\r\n[]\r\nv=0100\r\nrecipients_count=3\r\n"
                   "1=a@example.org\r\n2=b@example.org\r\n3=c=d@example.org\r\ncompleted=0\r\n");
        home.write(QStringLiteral("upl/000002.pack"),
                   "[]\r\nv=0100\r\nrecipients_count=1\r\n1=e@example.org\r\ncompleted=0\r\n");
        ASSERT_TRUE(report.readJob(home.file(QStringLiteral("upl"))));
    }
};

TEST_F(SendReportJob, CountsComeFromRepliesAndFreshCopiesOfTheBatchFiles)
{
    EXPECT_EQ(report.total(), 4);
    EXPECT_FALSE(report.anyKnown());
    report.takeReply(QStringLiteral("Divududezo (1) sent to: a@example.org\nStatus: 1\na@example.org=1\n"));
    EXPECT_TRUE(report.anyKnown());
    EXPECT_EQ(report.mailed(), 1);

    // The server's copies, with LF line ends as an FTP text download may
    // leave them: every status, also those no reply showed. A copy older
    // than the clean-up is another job's and is not read.
    const QDateTime since = QDateTime::currentDateTime().addSecs(-2);
    home.write(QStringLiteral("sav/000001.pack"),
               "[]\nrecipients_count=3\n1=a@example.org\n2=b@example.org\n3=c=d@example.org\ncompleted=1\n"
               "a@example.org=1\nb@example.org=0 - mailer exit status 75\nc=d@example.org=1\n");
    home.write(QStringLiteral("sav/000002.pack"), "[]\n1=e@example.org\ne@example.org=1\n");
    QFile old(home.file(QStringLiteral("sav/000002.pack")));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(since.addSecs(-3600), QFileDevice::FileModificationTime));
    old.close();
    EXPECT_EQ(report.takeCopies(home.file(QStringLiteral("sav")), since), 1);
    EXPECT_EQ(report.mailed(), 2);
    const QList<AddressOutcome> notMailed = report.notMailed();
    ASSERT_EQ(notMailed.size(), 2);
    EXPECT_EQ(notMailed[0].address, QStringLiteral("b@example.org"));
    EXPECT_EQ(notMailed[0].reason, QStringLiteral("mailer exit status 75"));
    EXPECT_EQ(notMailed[1].address, QStringLiteral("e@example.org"));
    EXPECT_EQ(notMailed[1].reason, SendReport::reasonOf(QString())); // no status known
    EXPECT_FALSE(notMailed[1].reason.isEmpty());
}

// A request stopped mid-batch leaves who it mailed in the progress file
// only; its copy in sav counts like the batch copies, and the status list
// saved beside them carries every address: mailed, failed or not mailed.
TEST_F(SendReportJob, TheProgressCopyTellsWhoAStoppedRequestMailed)
{
    const QDateTime since = QDateTime::currentDateTime().addSecs(-2);
    home.write(QStringLiteral("sav/000001.pack"), "[]\nrecipients_count=3\nnext_start=1\na@example.org=1\n");
    // A run over both batch files: position 2 of the first mailed, position
    // 3 failed; the second batch's address refused by the mailer for now.
    // Events that are no status, or name no position or batch of the run,
    // count nothing.
    home.write(QStringLiteral("sav/news.progress"),
               "send_id=1\nfile.1=k3j9x0a1b2c3d4e5f6g7-000001.pack\nfile.2=k3j9x0a1b2c3d4e5f6g7-000002.pack\n"
               "next_start.1=1\nnext_start.2=1\nsend_fail=0\nsend_succe=1\n"
               "[progress]\n1:2=1\n1:3=0 - incorrect email adress\n1:3=refused\n1:9=1\n2:1=held\n"
               "2:1=declined 67\n3:1=1\n");
    EXPECT_EQ(report.takeCopies(home.file(QStringLiteral("sav")), since), 1);
    EXPECT_TRUE(report.takeProgress(home.file(QStringLiteral("sav")), since));
    EXPECT_EQ(report.mailedAddresses(),
              (QStringList{QStringLiteral("a@example.org"), QStringLiteral("b@example.org")}));
    ASSERT_EQ(report.failed().size(), 1);
    EXPECT_EQ(report.failed()[0].address, QStringLiteral("c=d@example.org"));
    EXPECT_EQ(report.failed()[0].reason, QStringLiteral("incorrect email adress"));
    ASSERT_EQ(report.pending().size(), 1);
    EXPECT_EQ(report.pending()[0].address, QStringLiteral("e@example.org"));
    EXPECT_EQ(report.pending()[0].reason, QStringLiteral("mailer exit status 67"));
    const QString list = home.file(QStringLiteral("sav/addresses.txt"));
    ASSERT_TRUE(report.saveStatusList(list));
    EXPECT_EQ(
        home.read(QStringLiteral("sav/addresses.txt")),
        QByteArray("a@example.org=1\r\nb@example.org=1\r\nc=d@example.org=0 - incorrect email adress\r\n"
                   "e@example.org=not mailed - mailer exit status 67\r\n"));
    // Another job's progress copy (older than the clean-up) is not read.
    SendReport fresh;
    ASSERT_TRUE(fresh.readJob(home.file(QStringLiteral("upl"))));
    EXPECT_FALSE(
        fresh.takeProgress(home.file(QStringLiteral("sav")), QDateTime::currentDateTime().addSecs(60)));
}

// Addresses that only the mailer's refusal keeps back: named by a "NOK 402"
// reply with the mailer's status, and in the server's copies by the pending
// list with the last exit status; a later mailing wins.
TEST_F(SendReportJob, AddressesLeftToTheMailersRefusalKeepItsStatus)
{
    const QString reply = QStringLiteral(
        "Mode: 2\r\n1\r\nDivududezo (1) sent to: a@example.org\r\nStatus: 1\r\na@example.org=1\r\n2\r\n0\r\n"
        "Left (2) refused by the mailer: b@example.org - mailer exit status 67\r\n"
        "Left (3) refused by the mailer: c=d@example.org - mailer exit status 1\r\n"
        "The mailer /usr/sbin/sendmail ended with exit status 1\r\n"
        "NOK 402 only addresses the mailer refuses are left\r\n");
    const QList<AddressOutcome> left = SendReport::leftAddresses(reply);
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].address, QStringLiteral("b@example.org"));
    EXPECT_EQ(left[0].reason, QStringLiteral("mailer exit status 67"));
    EXPECT_EQ(left[1].address, QStringLiteral("c=d@example.org"));
    EXPECT_EQ(SendReport::causeLine(reply),
              QStringLiteral("The mailer /usr/sbin/sendmail ended with exit status 1"));
    report.takeReply(reply);
    EXPECT_EQ(report.mailed(), 1);
    ASSERT_EQ(report.notMailed().size(), 3);
    EXPECT_EQ(report.notMailed()[1].reason, QStringLiteral("mailer exit status 1"));

    SendReport fresh;
    ASSERT_TRUE(fresh.readJob(home.file(QStringLiteral("upl"))));
    const QDateTime since = QDateTime::currentDateTime().addSecs(-2);
    home.write(QStringLiteral("sav/000001.pack"),
               "[]\nrecipients_count=3\n1=a@example.org\n2=b@example.org\n3=c=d@example.org\ncompleted=0\n"
               "a@example.org=1\nnext_start=3\npending=2:2:67 3:0\n");
    home.write(QStringLiteral("sav/000002.pack"), "[]\n1=e@example.org\npending=1:1:67\ne@example.org=1\n");
    EXPECT_EQ(fresh.takeCopies(home.file(QStringLiteral("sav")), since), 2);
    EXPECT_EQ(fresh.mailed(), 2);
    const QList<AddressOutcome> notMailed = fresh.notMailed();
    ASSERT_EQ(notMailed.size(), 2);
    EXPECT_EQ(notMailed[0].reason, QStringLiteral("mailer exit status 67"));
    EXPECT_EQ(notMailed[1].address, QStringLiteral("c=d@example.org"));
    EXPECT_EQ(notMailed[1].reason, SendReport::reasonOf(QString())); // deferred, no refusal for good
}

} // namespace
