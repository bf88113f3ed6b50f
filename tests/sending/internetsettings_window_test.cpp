// The internet settings dialog offscreen: the first opening without a file,
// OK's questions in key order, the home page refusal, the field rules on
// leaving and typing, and Cancel writing nothing.
#include "ConfigHomeScope.h"
#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "sending/KaInternetSettings.h"
#include "sending/NetSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using platform::Answer;

namespace {
std::string s(const QString& text)
{
    return text.toStdString();
}

void typeInto(QLineEdit* box, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

class InternetSettingsWindowTest : public ::testing::Test {
protected:
    qptest::TempProgramFolder folder{true};
    ConfigHomeScope home;
    qptest::ScriptedPrompter prompter;
};
} // namespace

TEST_F(InternetSettingsWindowTest, FirstOkClearsTheHomePageAndAsksInKeyOrder)
{
    KaInternetSettings dialog;
    EXPECT_EQ(s(dialog.txtSettings[1]->text()), "21");
    EXPECT_EQ(s(dialog.txtSettings[8]->text()), "http://");
    EXPECT_EQ(s(dialog.txtSettings[11]->text()), "50");
    EXPECT_EQ(s(dialog.txtSettings[12]->text()), "60");
    EXPECT_EQ(dialog.txtSettings[3]->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.windowTitle().isEmpty());

    // Yes on the first question keeps the dialog open and writes nothing.
    prompter.answer(QStringLiteral("200"), Answer::Yes);
    dialog.cmdOK->click();
    EXPECT_TRUE(dialog.txtSettings[8]->text().isEmpty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(folder.exists(QStringLiteral("data/kanet")));

    for (const char* code : {"200", "202", "204", "205", "206", "207", "208", "209", "210", "213", "214"})
        prompter.answer(QLatin1String(code), Answer::No);
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompter.messageKeys().mid(1),
              (QStringList{"200", "202", "204", "205", "206", "207", "208", "209", "210", "213", "214"}));
    // Every key in its order: the empty ones, the port and the batch size and
    // pause the boxes put in when left, the home page cleared.
    EXPECT_EQ(folder.read(QStringLiteral("data/kanet")).toStdString(),
              "[FTP]\r\n00=\r\n01=21\r\n02=\r\n03=\r\n04=\r\n05=\r\n06=\r\n07=\r\n08=\r\n09=\r\n10=\r\n"
              "11=50\r\n12=60\r\n13=\r\n14=\r\nP=0\r\nDb=0\r\n\r\n");
}

TEST_F(InternetSettingsWindowTest, HomePageWithoutPrefixIsRefusedAndNothingSaved)
{
    KaInternetSettings dialog;
    dialog.txtSettings[8]->setText(QStringLiteral("www.example.org/"));
    prompter.answerPrefix(QStringLiteral("Error in homepage URL"), Answer::Ok);
    dialog.cmdOK->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(folder.exists(QStringLiteral("data/kanet")));
    EXPECT_EQ(dialog.txtSettings[8]->selectedText(), dialog.txtSettings[8]->text());
}

TEST_F(InternetSettingsWindowTest, FieldRulesOnLeavingAndTyping)
{
    KaInternetSettings dialog;
    dialog.txtSettings[11]->clear();
    typeInto(dialog.txtSettings[11], QStringLiteral("a7b"));
    EXPECT_EQ(s(dialog.txtSettings[11]->text()), "7");
    dialog.leaveField(11);
    EXPECT_EQ(s(dialog.txtSettings[11]->text()), "50");
    dialog.txtSettings[12]->clear();
    typeInto(dialog.txtSettings[12], QStringLiteral("29999"));
    EXPECT_EQ(s(dialog.txtSettings[12]->text()), "299");
    dialog.leaveField(12);
    EXPECT_EQ(s(dialog.txtSettings[12]->text()), "299");
    dialog.txtSettings[8]->setText(QStringLiteral("abc"));
    dialog.leaveField(8);
    EXPECT_EQ(s(dialog.txtSettings[8]->text()), "abc/");

    dialog.txtSettings[13]->setText(QStringLiteral("news at example.org"));
    prompter.answer(QStringLiteral("033"), Answer::Ok);
    dialog.leaveField(13);
    EXPECT_EQ(dialog.txtSettings[13]->selectedText(), dialog.txtSettings[13]->text());
}

TEST_F(InternetSettingsWindowTest, CancelLeavesTheFileAsItWasAndOkProtectsThePassword)
{
    const QByteArray before = "[FTP]\r\n00=ftp.example.org\r\n03=\xE1\xE2\xE3\r\nDb=1\r\n";
    folder.write(QStringLiteral("data/kanet"), before);
    {
        KaInternetSettings dialog;
        EXPECT_EQ(s(dialog.txtSettings[3]->text()), "abc");
        EXPECT_TRUE(dialog.chkEMailDoubles->isChecked());
        dialog.txtSettings[0]->setText(QStringLiteral("changed"));
        dialog.cmdCancel->click();
    }
    EXPECT_EQ(folder.read(QStringLiteral("data/kanet")), before);

    KaInternetSettings dialog;
    for (int n : {2, 4, 5, 6, 7, 9, 10, 13, 14})
        dialog.txtSettings[n]->setText(QStringLiteral("x"));
    dialog.txtSettings[8]->setText(QStringLiteral("https://www.example.org/"));
    dialog.cmdOK->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const QByteArray kanet = folder.read(QStringLiteral("data/kanet"));
    EXPECT_TRUE(kanet.contains("\r\n03={QP1}")) << kanet.constData();
    EXPECT_TRUE(kanet.contains("\r\n08=https://www.example.org/\r\n"));
    EXPECT_EQ(s(netsettings::load(NetSettingsFile).fields[3]), "abc");
}
