// The label print log: its bytes, and the log window.
#include "PrintFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "printing/KaLabelWriterPrintLog.h"
#include "printing/LabelLog.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

class LabelLogTest : public testing::Test {
protected:
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    void SetUp() override { folder.setPathGlobals(); }
    QByteArray log() const { return folder.read(QStringLiteral("data/print.log")); }
};

TEST_F(LabelLogTest, OneAndTwoEntries)
{
    qptest::FakeClock clock(QDateTime(QDate(2024, 5, 17), QTime(13, 45, 2)));
    ASSERT_TRUE(printing::SavePrintLog(2, 30));
    const QByteArray one
        = "\r\n2024-05-17 13:45.02_______________\r\nPrinted 2 sheets.\r\nPrinted 30 labels.\r\n\r\n";
    EXPECT_EQ(log(), one);
    // 61000 ms carry into the minute, so 13:45.02 becomes 13:46.03. The new entry is added behind
    // the first one, whose bytes stay as they were.
    clock.advance(61000);
    ASSERT_TRUE(printing::SavePrintLog(0, 0));
    EXPECT_EQ(log(),
              one + "2024-05-17 13:46.03_______________\r\nPrinted 0 sheets.\r\nPrinted 0 labels.\r\n\r\n");
}

TEST_F(LabelLogTest, AnUnchangedSaveIsByteIdentical)
{
    qptest::FakeClock clock(QDateTime(QDate(2024, 5, 17), QTime(13, 45, 2)));
    printing::SavePrintLog(2, 30);
    printing::SavePrintLog(1, 3);
    const QByteArray before = log();
    {
        KaLabelWriterPrintLog w;
        w.cmdClose_Click(); // unchanged: no question
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    KaLabelWriterPrintLog w;
    // The edit box gives its text with bare line feeds, so saving has to put back CR LF and keep
    // the blank lines at both ends of an entry.
    w.cmdSave_Click();
    EXPECT_EQ(log(), before);
}

TEST_F(LabelLogTest, AChangedLogAsks985AndNoKeepsTheFile)
{
    printing::SavePrintLog(2, 30);
    const QByteArray before = log();
    {
        KaLabelWriterPrintLog w;
        w.txtLogg->setPlainText(w.txtLogg->toPlainText() + QStringLiteral("x"));
        prompter.answer(QStringLiteral("985"), platform::Answer::No);
        w.cmdClose_Click();
        EXPECT_EQ(log(), before);
        EXPECT_EQ(prompter.messages().last().title, QStringLiteral("Kestrum"));
    }
    // A new window reads the file afresh, without the change dropped above.
    KaLabelWriterPrintLog w;
    w.txtLogg->setPlainText(QStringLiteral("note"));
    prompter.answer(QStringLiteral("985"), platform::Answer::Yes);
    w.cmdClose_Click();
    // Saving ends the last line with CR LF, so the four characters typed become six bytes.
    EXPECT_EQ(log(), QByteArray("note\r\n"));
}

TEST_F(LabelLogTest, AnEmptiedLogIsSavedEmptyAndANewEntryFollows)
{
    printing::SavePrintLog(2, 30);
    {
        KaLabelWriterPrintLog w;
        w.txtLogg->clear();
        w.cmdSave_Click();
    }
    EXPECT_TRUE(folder.exists(QStringLiteral("data/print.log")));
    // Empty text is saved as no bytes at all; the line end that other text gets is not added here.
    EXPECT_EQ(log(), QByteArray());
    EXPECT_EQ(prompter.beeps(), 0);
    printing::SavePrintLog(1, 1);
    // The next entry begins with its own blank line, just as in a new log.
    EXPECT_TRUE(log().startsWith("\r\n"));
    // One is one sheet and one label.
    EXPECT_TRUE(log().endsWith("Printed 1 sheet.\r\nPrinted 1 label.\r\n\r\n")) << log().constData();
}

} // namespace
