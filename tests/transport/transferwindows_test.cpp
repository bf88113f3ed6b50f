// The transfer window as the send window starts it, and the question about a
// send that an interruption left: Yes resumes it in the transfer window, No
// drops the record, no record asks nothing.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "sending/LetterObject.h"
#include "transport/KaSender.h"
#include "transport/KaSenderLoader.h"
#include "transport/TransferWindows.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

class TransferWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { folder.setPathGlobals(); }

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
        auto* loader = qobject_cast<KaSenderLoader*>(window);
        EXPECT_NE(loader, nullptr) << "only the transfer window opens";
        if (auto* engine = window->findChild<KaSender*>())
            shownModes.append(engine->senderMode());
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

TEST_F(TransferWindowsTest, NoDropsTheRecordAndOpensNothing)
{
    ASSERT_TRUE(SaveSendJobRecord(WebUploadDir, record()));
    prompter.answer(QStringLiteral("2231"), platform::Answer::No);
    EXPECT_TRUE(OfferToResumeSend());
    EXPECT_TRUE(shownModes.isEmpty());
    SendJobRecord gone;
    EXPECT_FALSE(ReadSendJobRecord(WebUploadDir, gone));
}

TEST_F(TransferWindowsTest, TheTransferWindowOfAPreparedJobSendsInFullAndOwnsItsEngine)
{
    qptest::GlobalScope<LetterObject> letter{DesignLetter};
    DesignLetter.LetterId = QStringLiteral("6B69C5");
    DesignLetter.RecipientCount = 61;
    std::unique_ptr<QWidget> window(MakeTransferWindow());
    ASSERT_NE(qobject_cast<KaSenderLoader*>(window.get()), nullptr);
    auto* engine = window->findChild<KaSender*>();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->senderMode(), 1);
}
