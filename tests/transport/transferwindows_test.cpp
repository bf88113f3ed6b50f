// The transfer window as the send window starts it, and the question about a
// send that an interruption left: Yes resumes it in the transfer window, No
// drops the record, no record asks nothing.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/MultiLineIni.h"
#include "sending/LetterObject.h"
#include "transport/KaSender.h"
#include "transport/KaSenderLoader.h"
#include "transport/TransferWindows.h"
#include "transport/KaSenderAskPassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

class TransferWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.setPathGlobals();
        ASSERT_TRUE(QDir().mkpath(WebUploadDir));
    }

    SendJobRecord record()
    {
        SendJobRecord r;
        r.letterId = QStringLiteral("6B69C5");
        r.letterName = QStringLiteral("Spring letter");
        r.recipientCount = 25;
        r.jobCode = QStringLiteral("12345678901234567890");
        return r;
    }

    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    QList<qint16> shownModes;
    qptest::ModalHookScope modal{[this](QWidget* window) {
        // The transfer window is recorded; what it opens itself (the password
        // prompt, without a stored password) is cancelled.
        if (qobject_cast<KaSenderLoader*>(window)) {
            if (auto* engine = window->findChild<KaSender*>())
                shownModes.append(engine->senderMode());
        }
        return 0;
    }};
};

} // namespace

TEST_F(TransferWindowsTest, WithoutARecordNothingIsAsked)
{
    EXPECT_FALSE(OfferToResumeSend());
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_TRUE(shownModes.isEmpty());
}

TEST_F(TransferWindowsTest, YesResumesTheSendInTheTransferWindow)
{
    ASSERT_TRUE(SaveSendJobRecord(WebUploadDir, record()));
    prompter.answer(QStringLiteral("2231"), platform::Answer::Yes);
    EXPECT_TRUE(OfferToResumeSend());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].text.contains(QStringLiteral("Spring letter")));
    EXPECT_EQ(shownModes, QList<qint16>{2});
    SendJobRecord kept;
    EXPECT_TRUE(ReadSendJobRecord(WebUploadDir, kept)) << "only a finished send removes the record";
}

// No ends the job on the server: the transfer window runs in the mode that
// removes it there, and the record stays until that worked.
TEST_F(TransferWindowsTest, NoEndsTheJobOnTheServerBeforeTheRecordGoes)
{
    SendJobRecord r = record();
    r.host = QStringLiteral("ftp.example.org");
    r.port = QStringLiteral("2121");
    r.rootFolder = QStringLiteral("/");
    r.newsFolder = QStringLiteral("news");
    r.cgiFolder = QStringLiteral("cgi-bin");
    r.subject = QStringLiteral("Spring news");
    ASSERT_TRUE(SaveSendJobRecord(WebUploadDir, r));
    prompter.answer(QStringLiteral("2231"), platform::Answer::No);
    EXPECT_TRUE(OfferToResumeSend());
    EXPECT_EQ(shownModes, QList<qint16>{4});
    SendJobRecord kept;
    ASSERT_TRUE(ReadSendJobRecord(WebUploadDir, kept)) << "the window here never ran the clean-up";
    EXPECT_EQ(kept.host, r.host);
    EXPECT_EQ(kept.port, r.port);
    EXPECT_EQ(kept.newsFolder, r.newsFolder);
    EXPECT_EQ(kept.cgiFolder, r.cgiFolder);
    EXPECT_EQ(kept.subject, r.subject);
}

// Send while a send is recorded: the same question. Yes resumes it and no
// new send follows; No ends it and the new send follows only once its record
// is gone; Escape (neither answer) changes nothing; a record that cannot be
// read is said and never overwritten.
TEST_F(TransferWindowsTest, SendWithARecordedSendSettlesItFirst)
{
    EXPECT_TRUE(SettleUnfinishedSend()) << "nothing recorded: the send goes on";
    EXPECT_TRUE(prompter.messages().isEmpty());

    const struct {
        platform::Answer answer;
        bool endsIt; // the transfer window removed the record
        QList<qint16> modes;
        bool sendGoesOn;
    } cases[] = {
        {platform::Answer::Yes, false, {2}, false},   {platform::Answer::Yes, true, {2}, false},
        {platform::Answer::No, false, {4}, false},    {platform::Answer::No, true, {4}, true},
        {platform::Answer::Cancel, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        ASSERT_TRUE(SaveSendJobRecord(WebUploadDir, record()));
        shownModes.clear();
        prompter.answer(QStringLiteral("2231"), c.answer);
        qptest::ModalHookScope ends{[&](QWidget* window) {
            if (auto* engine = window->findChild<KaSender*>())
                shownModes.append(engine->senderMode());
            if (c.endsIt)
                RemoveSendJobRecord(WebUploadDir);
            return 0;
        }};
        EXPECT_EQ(SettleUnfinishedSend(), c.sendGoesOn);
        EXPECT_EQ(shownModes, c.modes);
        SendJobRecord kept;
        EXPECT_EQ(ReadSendJobRecord(WebUploadDir, kept), !c.endsIt);
        RemoveSendJobRecord(WebUploadDir);
    }

    QFile damaged(WebUploadDir + QLatin1Char('/') + SendJobRecordName());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a record\r\n");
    damaged.close();
    prompter.answer(QStringLiteral("2755"), platform::Answer::Ok);
    EXPECT_FALSE(SettleUnfinishedSend());
    EXPECT_TRUE(damaged.exists());
}

// Where the job was uploaded against today's settings: a change of host,
// port or folder moves it; the forms of one folder do not; a record without
// a place (written before places were kept) never counts as moved.
TEST(TransferJob, AJobMovesWithItsHostAndFolders)
{
    SendJobRecord r;
    r.host = QStringLiteral("ftp.example.org");
    r.rootFolder = QStringLiteral("/");
    r.newsFolder = QStringLiteral("news");
    r.cgiFolder = QStringLiteral("/cgi-bin/");
    const QString h = QStringLiteral("FTP.example.org"), p = QStringLiteral("21"),
                  root = QStringLiteral("\\"), news = QStringLiteral("news/"),
                  cgi = QStringLiteral("cgi-bin");
    EXPECT_FALSE(SendJobMovedFrom(r, h, p, root, news, cgi));
    EXPECT_TRUE(SendJobMovedFrom(r, QStringLiteral("ftp.example.net"), p, root, news, cgi));
    EXPECT_TRUE(SendJobMovedFrom(r, h, QStringLiteral("2121"), root, news, cgi));
    EXPECT_TRUE(SendJobMovedFrom(r, h, p, QStringLiteral("public_html"), news, cgi));
    EXPECT_TRUE(SendJobMovedFrom(r, h, p, root, QStringLiteral("letters"), cgi));
    EXPECT_TRUE(SendJobMovedFrom(r, h, p, root, news, QStringLiteral("cgi")));
    EXPECT_FALSE(SendJobMovedFrom(SendJobRecord(), QStringLiteral("anywhere"), p, root, news, cgi));
}

TEST(TransferJob, ThePreparedLetterBecomesTheJob)
{
    LetterObject letter;
    letter.LetterId = QStringLiteral("6B69C5");
    letter.MailSubject = QStringLiteral("Spring news");
    letter.PackIndexPath = QStringLiteral("/x/web/upl/packindex");
    letter.RecipientCount = 61;
    SendJob job = SendJobOf(letter, QStringLiteral("Spring letter"));
    EXPECT_EQ(job.letterId, letter.LetterId);
    EXPECT_EQ(job.letterName, QStringLiteral("Spring letter"));
    EXPECT_EQ(job.subject, letter.MailSubject);
    EXPECT_EQ(job.packIndexPath, letter.PackIndexPath);
    EXPECT_EQ(job.recipientCount, 61);
    // A count beyond the engine's 32 bits stays at its largest value.
    letter.RecipientCount = qint64(1) << 40;
    EXPECT_EQ(SendJobOf(letter, QString()).recipientCount, std::numeric_limits<qint32>::max());
}

// A password typed into the transfer window to be stored, where it cannot be
// stored protected (no key can be made): the user is told, and the value
// stored before stays as it was, never an empty one.
TEST(TransferPassword, APasswordThatCannotBeProtectedIsNotStored)
{
    qptest::TempProgramFolder folder(true);
    folder.setPathGlobals();
    ASSERT_TRUE(QDir().mkpath(WebUploadDir));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(NetSettingsFile).absolutePath()));
    {
        QFile kanet(NetSettingsFile);
        ASSERT_TRUE(kanet.open(QIODevice::WriteOnly));
    }
    const QString before = QStringLiteral("{QP1}c2VhbGVkIHdpdGggYW5vdGhlciBrZXk=");
    WriteMultiLineIni(QStringLiteral("FTP"), QStringLiteral("03"), before, NetSettingsFile);
    // The key's folder would lie below a plain file: no key can be made.
    QTemporaryDir config;
    const QString blocker = config.filePath(QStringLiteral("file"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    const bool hadHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));

    qptest::ScriptedPrompter prompter;
    prompter.answer(QStringLiteral("2641"), platform::Answer::Ok);
    // The window goes on to its send, whose boxes (no batch files here) do
    // not matter to this test.
    prompter.setFailOnUnexpected(false);
    int asked = 0;
    qptest::ModalHookScope modal{[&asked](QWidget* window) {
        if (qobject_cast<KaSenderAskPassword*>(window)) {
            ++asked;
            DialogStringSlot = QStringLiteral("typed secret");
            DialogNumberSlot = 1; // "store the password"
        }
        return 0;
    }};
    std::unique_ptr<QWidget> window(MakeTransferWindow());
    if (hadHome)
        qputenv("XDG_CONFIG_HOME", oldHome);
    else
        qunsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(asked, 1);
    EXPECT_EQ(prompter.messageKeys().count(QStringLiteral("2641")), 1) << "the user is told";
    EXPECT_EQ(ReadMultiLineIni(QStringLiteral("FTP"), QStringLiteral("03"), QString(), 1, NetSettingsFile).toStdString(),
              before.toStdString())
        << "the value stored before stays";
}
