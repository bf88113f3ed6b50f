// Subscriber IDs: drawn from the clock, tested against d.id, the rows of the
// register and this run's IDs; d.id grows by one entry per ID given and is
// never rewritten from nothing.
#include "SubscriberFixtures.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "subscribers/SubscriberIds.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::string s(const QString& text)
{
    return text.toStdString();
}

const QByteArray kMark("\x05");

class SubscriberIdsTest : public ::testing::Test {
protected:
    SubscriberIdsTest()
    {
        folder.setPathGlobals();
        QDir().mkpath(folder.file(QStringLiteral("data")));
    }
    QString draw(const std::function<bool(const QString&)>& rowHasId = {})
    {
        QString candidate = MakeFileIDUnchecked(0);
        return MakeSureIDFreeAndSaveInIDFile(candidate, rowHasId);
    }
    QByteArray idFile() const { return folder.read(QStringLiteral("data/d.id")); }

    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    qptest::FakeClock clock{QDateTime(QDate(2024, 5, 17), QTime(13, 45, 12))};
};

} // namespace

TEST_F(SubscriberIdsTest, FirstIdWithoutIdFileAndTheNextInTheSameSecond)
{
    EXPECT_EQ(s(draw()), "8BBFA3");
    EXPECT_EQ(idFile(), kMark + "8BBFA3" + kMark + "\r\n");
    // Same second: the first candidate is taken, the counter gives the next.
    EXPECT_EQ(s(draw()), "8BBFA4");
    EXPECT_EQ(idFile(), kMark + "8BBFA3" + kMark + kMark + "8BBFA4" + kMark + "\r\n");
}

TEST_F(SubscriberIdsTest, AnotherTimeWithTheSameSumAndIdsKeptAcrossRestarts)
{
    // A cancelled or deleted subscriber's ID stays in d.id; a new run (the
    // run's own memory forgotten) still skips it.
    folder.write(QStringLiteral("data/d.id"), kMark + "8BBFA3" + kMark + "\r\n");
    subscriberids::resetRunState();
    clock.advance(qint64(31) * 24 * 3600 * 1000 - 10 * 1000); // 2024-06-17 13:45:02
    const QString id = draw();
    EXPECT_NE(s(id), "8BBFA3");
    EXPECT_EQ(s(id), "8BBFA4");
}

TEST_F(SubscriberIdsTest, ALostIdFileCannotGiveALiveRowsIdNorOneOfThisRun)
{
    const QString first = draw();
    folder.write(QStringLiteral("data/d.id"), QByteArray());
    QFile::remove(folder.file(QStringLiteral("data/d.id")));
    // This run remembers what it gave.
    EXPECT_NE(draw(), first);
    subscriberids::resetRunState();
    QFile::remove(folder.file(QStringLiteral("data/d.id")));
    // A restarted program without d.id asks the register.
    const QString id = draw([&](const QString& candidate) { return candidate == QStringLiteral("8BBFA3"); });
    EXPECT_NE(s(id), "8BBFA3");
    EXPECT_EQ(idFile(), kMark + id.toLatin1() + kMark + "\r\n");
}

TEST_F(SubscriberIdsTest, HundredTakenCandidatesEndWith010AndLeaveTheFileAlone)
{
    prompter.answer(QStringLiteral("010"), platform::Answer::Ok);
    folder.write(QStringLiteral("data/d.id"), kMark + "OLD" + kMark + "\r\n");
    const qint32 counterBefore = fileids::counter();
    QString candidate = MakeFileIDUnchecked(0);
    EXPECT_EQ(s(MakeSureIDFreeAndSaveInIDFile(candidate, [](const QString&) { return true; })), "Cancel");
    EXPECT_EQ(fileids::counter() - counterBefore, 100);
    EXPECT_EQ(candidate, fileIdAt(platform::now(), fileids::counter()));
    EXPECT_EQ(idFile(), kMark + "OLD" + kMark + "\r\n");
}

TEST_F(SubscriberIdsTest, AnIdFileThatCannotBeReadGivesNoId)
{
    // A folder where d.id belongs: nothing can be read, so nothing is given
    // and nothing is written.
    QDir().mkpath(folder.file(QStringLiteral("data/d.id")));
    prompter.setFailOnUnused(false);
    prompter.answerPrefix(QString(), platform::Answer::Cancel, -1);
    EXPECT_EQ(s(draw()), "Cancel");
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("data/d.id"))).isDir());
}

TEST_F(SubscriberIdsTest, AnIdThatCannotBeWrittenIsNotGiven)
{
    // d.id reads, but its new version cannot be written: the file size limit
    // stops every write past its first byte, for root as for anyone (a
    // read-only folder would not stop root). The ID is not given and d.id
    // keeps what it held.
    folder.write(QStringLiteral("data/d.id"), kMark + "OLD" + kMark + "\r\n");
    prompter.answerPrefix(QString(), platform::Answer::Cancel);
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 1;
    // Past the limit a write fails with EFBIG instead of ending the process.
    const sighandler_t oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString id = draw();
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(s(id), "Cancel");
    EXPECT_EQ(idFile(), kMark + "OLD" + kMark + "\r\n");
}

TEST_F(SubscriberIdsTest, DamagedIdFileIsSearchedAsTextAndExtended)
{
    const QByteArray damaged = QByteArray("\x05"
                                          "8BBFA3"
                                          "\x05"
                                          "garbage\x01\x02")
        + kMark + "8BB";
    folder.write(QStringLiteral("data/d.id"), damaged);
    EXPECT_EQ(s(draw()), "8BBFA4");
    EXPECT_TRUE(idFile().startsWith(damaged));
    EXPECT_TRUE(idFile().endsWith(kMark + "8BBFA4" + kMark + "\r\n"));
}
