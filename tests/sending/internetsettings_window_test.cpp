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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using platform::Answer;

namespace {
// Failures print readable text, because gtest shows a std::string as it is, and it compares
// directly with a plain literal.
std::string s(const QString& text)
{
    return text.toStdString();
}

// Sends one key press per character, so the text passes through the box's own key handling as if
// typed. The key code is 0 and only the event's text carries the character. setText would bring
// the whole string in without any key event.
void typeInto(QLineEdit* box, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

// gtest builds a new fixture for every test, so a settings file saved by one test is not there for
// the next. Members are built in the order written and destroyed in reverse: the folder exists
// before the other two and outlives them, and also outlives the dialogs, which are locals of the
// test bodies.
class InternetSettingsWindowTest : public ::testing::Test {
protected:
    qptest::TempProgramFolder folder{true};
    ConfigHomeScope home;
    qptest::ScriptedPrompter prompter;
};
} // namespace

TEST_F(InternetSettingsWindowTest, FirstOkClearsTheHomePageAndRefusesTheFirstRequiredBlank)
{
    KaInternetSettings dialog;
    // No settings file exists yet, so these are the values that loading a missing file gives; the
    // boxes must show them unchanged.
    EXPECT_EQ(s(dialog.txtSettings[1]->text()), "21");
    EXPECT_EQ(s(dialog.txtSettings[8]->text()), "http://");
    EXPECT_EQ(s(dialog.txtSettings[11]->text()), "50");
    EXPECT_EQ(s(dialog.txtSettings[12]->text()), "60");
    EXPECT_EQ(dialog.txtSettings[3]->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.windowTitle().isEmpty());

    // The host is needed for sending: said, no choice to keep it blank.
    prompter.answer(QStringLiteral("2400"), Answer::Ok);
    // The answer is scripted before the click because click() runs the OK handler, questions
    // included, before it returns.
    dialog.cmdOK->click();
    EXPECT_TRUE(dialog.txtSettings[8]->text().isEmpty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(folder.exists(QStringLiteral("data/kanet")));
    // Fields 2, 4 and others are blank too, yet only field 0 is reported: the first refusal ends
    // the OK. ASSERT stops the test here, since the next lines index the first message.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].buttons, platform::Buttons::Ok);
    EXPECT_TRUE(prompter.messages()[0].text.startsWith(QStringLiteral("The FTP host is empty.")))
        << s(prompter.messages()[0].text);
}

// Every setting a send needs is marked and refused blank; the others may stay
// blank after their question.
TEST_F(InternetSettingsWindowTest, RequiredFieldsAreMarkedAndNeverSavedBlank)
{
    // Fields 7 and 14 are asked about but may stay blank. Fields 1, 11 and 12 start with defaults,
    // and a blank password (3) raises no question.
    const QList<int> required{0, 2, 4, 5, 6, 8, 9, 10, 13};
    // Leaves fields 1, 3, 11 and 12 as loaded, which is why the saved file further down has 01=21
    // and an empty 03. Field 8 gets a full address because OK checks its prefix.
    auto fillRequired = [](KaInternetSettings& dialog) {
        for (int n : {0, 2, 4, 5, 6, 9, 10})
            dialog.txtSettings[n]->setText(QStringLiteral("x"));
        dialog.txtSettings[8]->setText(QStringLiteral("http://www.example.org/"));
        dialog.txtSettings[13]->setText(QStringLiteral("news@example.org"));
        dialog.txtSettings[7]->setText(QStringLiteral("755"));
        dialog.txtSettings[14]->setText(QStringLiteral("News"));
    };
    // One required field is blank per round, in a new dialog. No round saves, so each dialog
    // starts again from a missing file, and the field under test is the only blank one that OK can
    // complain about.
    for (int field : required) {
        KaInternetSettings dialog;
        fillRequired(dialog);
        dialog.txtSettings[field]->clear();
        prompter.answer(QStringLiteral("2400"), Answer::Ok);
        dialog.cmdOK->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << field;
        // The prompter is shared by all rounds and keeps its earlier keys, so only the last one
        // belongs to this round.
        EXPECT_EQ(prompter.messageKeys().last(), QStringLiteral("2400")) << field;
        EXPECT_FALSE(folder.exists(QStringLiteral("data/kanet"))) << field;
    }
    KaInternetSettings dialog;
    EXPECT_FALSE(dialog.lblRequired->text().isEmpty());
    for (int field = 0; field < netsettings::FieldCount; ++field) {
        // A field without a caption of its own gives a negative number, which must not be used as
        // an index into lblCaption.
        const int label = netsettings::labelOfField(field);
        if (label >= 0) {
            EXPECT_EQ(dialog.lblCaption[label]->font().bold(), required.contains(field)) << field;
        }
    }
    fillRequired(dialog);
    dialog.txtSettings[7]->clear();
    dialog.txtSettings[14]->clear();
    // The refusals of the loop above are still in the list; counting them here lets the check
    // below look at the new keys alone.
    const qsizetype before = prompter.messageKeys().size();
    // These are the questions for the cleared fields 7 and 14. Answer::No keeps a field blank and
    // lets OK go on to the next question, so the dialog is accepted in the end.
    for (const char* code : {"207", "214"})
        prompter.answer(QLatin1String(code), Answer::No);
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompter.messageKeys().mid(before), (QStringList{"207", "214"}));
    // Every key in its order: the port and the batch size and pause the boxes
    // put in when left, the two fields answered No left empty.
    EXPECT_EQ(folder.read(QStringLiteral("data/kanet")).toStdString(),
              "[FTP]\r\n00=x\r\n01=21\r\n02=x\r\n03=\r\n04=x\r\n05=x\r\n06=x\r\n07=\r\n"
              "08=http://www.example.org/\r\n09=x\r\n10=x\r\n11=50\r\n12=60\r\n13=news@example.org\r\n"
              "14=\r\nP=0\r\nDb=0\r\n\r\n");
}

TEST_F(InternetSettingsWindowTest, HomePageWithoutPrefixIsRefusedAndNothingSaved)
{
    KaInternetSettings dialog;
    dialog.txtSettings[8]->setText(QStringLiteral("www.example.org/"));
    // Only this message is scripted although the host and other required fields are blank, so the
    // prefix check has to end the OK before the blanks are asked about.
    prompter.answerPrefix(QStringLiteral("Error in homepage URL"), Answer::Ok);
    dialog.cmdOK->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(folder.exists(QStringLiteral("data/kanet")));
    // The refused text stays in the box, selected as a whole, so that the next key typed replaces
    // it.
    EXPECT_EQ(dialog.txtSettings[8]->selectedText(), dialog.txtSettings[8]->text());
}

TEST_F(InternetSettingsWindowTest, FieldRulesOnLeavingAndTyping)
{
    KaInternetSettings dialog;
    dialog.txtSettings[11]->clear();
    // Letters are dropped while typing, so "a7b" leaves "7". One digit is too small a batch size,
    // and leaving the field puts 50 in its place.
    typeInto(dialog.txtSettings[11], QStringLiteral("a7b"));
    EXPECT_EQ(s(dialog.txtSettings[11]->text()), "7");
    dialog.leaveField(11);
    EXPECT_EQ(s(dialog.txtSettings[11]->text()), "50");
    dialog.txtSettings[12]->clear();
    // The box stops at three characters: "29999" becomes "299". That is above the lowest pause
    // kept, so leaving the field does not change it.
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
    // The password is stored here as "abc" with 128 added to each byte: 0x61 + 0x80 = 0xE1, and so
    // on. The dialog has to show it in clear.
    const QByteArray before = "[FTP]\r\n00=ftp.example.org\r\n03=\xE1\xE2\xE3\r\nDb=1\r\n";
    folder.write(QStringLiteral("data/kanet"), before);
    {
        KaInternetSettings dialog;
        EXPECT_EQ(s(dialog.txtSettings[3]->text()), "abc");
        EXPECT_TRUE(dialog.chkEMailDoubles->isChecked());
        dialog.txtSettings[0]->setText(QStringLiteral("changed"));
        dialog.cmdCancel->click();
    }
    // The comparison is byte for byte, so Cancel may not even rewrite the shifted password in its
    // protected form.
    EXPECT_EQ(folder.read(QStringLiteral("data/kanet")), before);

    KaInternetSettings dialog;
    // Fields 0 and 3 keep what the file gave them. The "x" in field 13 is no address, but OK
    // accepts it: the address check belongs to leaving the field, and setText does not move the
    // focus.
    for (int n : {2, 4, 5, 6, 7, 9, 10, 13, 14})
        dialog.txtSettings[n]->setText(QStringLiteral("x"));
    dialog.txtSettings[8]->setText(QStringLiteral("https://www.example.org/"));
    dialog.cmdOK->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const QByteArray kanet = folder.read(QStringLiteral("data/kanet"));
    // Only the marker at the start of the protected value is compared here; loading the file again
    // below shows that the password itself survived.
    EXPECT_TRUE(kanet.contains("\r\n03={QP1}")) << kanet.constData();
    EXPECT_TRUE(kanet.contains("\r\n08=https://www.example.org/\r\n"));
    EXPECT_EQ(s(netsettings::load(NetSettingsFile).fields[3]), "abc");
}

// Cancel leaves at once, whatever the sender field holds: the press that
// takes the focus from the field to Cancel checks nothing, and Escape closes
// the dialog as well. Leaving the field for any other place still checks it.
TEST_F(InternetSettingsWindowTest, CancelAndEscapeLeaveWithoutCheckingTheSender)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        KaInternetSettings dialog;
        dialog.show();
        // Only a widget in the active window can hold the keyboard focus, so without this the
        // setFocus calls would not produce the focus changes under test.
        QApplication::setActiveWindow(&dialog);
        QLineEdit* sender = dialog.txtSettings[13];
        sender->setText(QStringLiteral("not an address"));
        sender->setFocus(Qt::MouseFocusReason);
        // If the sender never had the focus, nothing would be left and the test would pass without
        // testing the rule, so it stops here.
        ASSERT_EQ(QApplication::focusWidget(), sender);
        if (escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(sender, &press);
        } else {
            // As a mouse press does: the focus goes to the button, then it is clicked.
            dialog.cmdCancel->setFocus(Qt::MouseFocusReason);
            // click() does not move the focus by itself, hence the setFocus before it, which makes
            // the sender field lose the focus first.
            dialog.cmdCancel->click();
        }
        EXPECT_TRUE(prompter.messages().isEmpty()) << s(prompter.messages().value(0).text);
        // A new dialog's result() is already Rejected, so it takes the hidden window on the next
        // line to show that the dialog was closed.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_FALSE(folder.exists(QStringLiteral("data/kanet")));

    KaInternetSettings dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.txtSettings[13]->setText(QStringLiteral("not an address"));
    dialog.txtSettings[13]->setFocus(Qt::MouseFocusReason);
    // Must come before the focus change, since the question is asked while setFocus is still
    // running.
    prompter.answer(QStringLiteral("033"), Answer::Ok);
    dialog.txtSettings[0]->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(prompter.messageKeys(), QStringList{QStringLiteral("033")});
}

// Tab goes down the left column to its end (passive FTP and the server paths
// included) before it enters the right column, and ends at the buttons.
TEST_F(InternetSettingsWindowTest, TabGoesDownTheLeftColumnFirst)
{
    KaInternetSettings dialog;
    dialog.show();
    QList<QWidget*> chain;
    QWidget* w = dialog.txtSettings[0];
    // The focus chain is a ring over all widgets of the window, so the walk ends when it is back
    // at the first field. The limit of 100 stops a walk that keeps collecting widgets without
    // getting there.
    do {
        // The ring also holds widgets that Tab passes over, such as labels, and hidden or disabled
        // ones; they are skipped so that the list holds only real Tab stops.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&dialog) && w->isEnabled()
            && w->window() == &dialog)
            chain << w;
        w = w->nextInFocusChain();
    } while (w != dialog.txtSettings[0] && chain.size() < 100);
    const QList<QWidget*> expected{dialog.txtSettings[0],  dialog.txtSettings[1],  dialog.txtSettings[2],
                                   dialog.txtSettings[3],  dialog.txtSettings[4],  dialog.txtSettings[5],
                                   dialog.txtSettings[6],  dialog.txtSettings[7],  dialog.chkP,
                                   dialog.txtSettings[8],  dialog.txtSettings[9],  dialog.txtSettings[10],
                                   dialog.txtSettings[11], dialog.txtSettings[12], dialog.txtSettings[13],
                                   dialog.chkEMailDoubles, dialog.txtSettings[14], dialog.cmdOK,
                                   dialog.cmdCancel,       dialog.cmdHelp};
    // Object names are compared instead of pointers, so a failure shows which widgets are out of
    // order.
    QStringList names, wanted;
    for (QWidget* c : chain)
        names << c->objectName();
    for (QWidget* c : expected)
        wanted << c->objectName();
    EXPECT_EQ(names, wanted);
    // As the columns stand on the screen: no step back to the left column.
    bool right = false;
    // The buttons are left out, since the column rule covers only the fields before OK.
    for (int i = 0; i < expected.indexOf(dialog.cmdOK); ++i) {
        // mapTo gives the left edge in dialog coordinates even for a widget nested in a container.
        // In a dialog 600 wide, an edge at 320 counts as right and one at 300 as left.
        const bool inRight = expected[i]->mapTo(&dialog, QPoint(0, 0)).x() > dialog.width() / 2;
        EXPECT_FALSE(right && !inRight) << s(expected[i]->objectName());
        // Stays true once the right column is reached, so a later widget on the left fails the
        // check above.
        right = right || inRight;
    }
}
