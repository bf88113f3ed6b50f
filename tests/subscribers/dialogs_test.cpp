// The small dialogs: their slots, Enter and Escape as OK and Cancel, the
// address check, the import's line check and the address book.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "subscribers/AddressBookFile.h"
#include "subscribers/AddressImport.h"
#include "subscribers/KaInternetMailingListImport.h"
#include "subscribers/KaInternetlQuicklistAddressBook.h"
#include "subscribers/KaString.h"
#include "subscribers/KaSubscrEditEMail.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::string s(const QString& text)
{
    return text.toStdString();
}

// The dialogs take their input from the global string slot and answer in it, so both slots are
// cleared to keep one test's answer out of the next. The aliases below give each dialog its own
// suite name on this one fixture.
class DialogTest : public ::testing::Test {
protected:
    DialogTest()
    {
        folder.setPathGlobals();
        DialogStringSlot.clear();
        DialogResultSlot.clear();
    }
    // Shows the dialog as the active window and presses `key` where the
    // focus is.
    static void pressKey(QDialog& d, int key)
    {
        // A visible dialog is left alone, so a test can set the focus first and then press the key
        // there.
        if (!d.isVisible()) {
            d.show();
            QApplication::setActiveWindow(&d);
        }
        // The key goes to the widget that would have the focus, or to the dialog if there is none.
        // A key the widget does not take travels up to the dialog, which is how Enter and Escape
        // reach it.
        QWidget* focus = d.focusWidget() ? d.focusWidget() : &d;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &press);
    }
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
};

using KaStringTest = DialogTest;
using KaSubscrEditEMailTest = DialogTest;
using KaInternetMailingListImportTest = DialogTest;
using AddressBookDialogTest = DialogTest;

} // namespace

TEST_F(KaStringTest, NameModeKeepsBlanksAndCancelLeavesTheSlots)
{
    // The caller presets "Cancel" and the dialog clears it only when it saves, so every other way
    // out reads as cancelled.
    DialogResultSlot = QStringLiteral("Cancel");
    {
        KaString d;
        // An empty string slot gives mode 0, the input of a name.
        EXPECT_EQ(d.InputMode, 0);
        EXPECT_EQ(d.lblStr->text(), LangLong(QStringLiteral("055")));
        EXPECT_TRUE(d.lblHelp->text().isEmpty());
        EXPECT_FALSE(d.cmdSave->isEnabled());
        d.txtStr->setText(QStringLiteral("   "));
        EXPECT_FALSE(d.cmdSave->isEnabled());
        // Calling the slot directly gets past the disabled button. The handler must refuse blanks
        // by itself and leave the result at "Cancel".
        d.cmdSave_Click();
        EXPECT_EQ(s(DialogResultSlot), "Cancel");
        d.txtStr->setText(QStringLiteral(" My list "));
        EXPECT_TRUE(d.cmdSave->isEnabled());
        d.txtStr->setFocus();
        pressKey(d, Qt::Key_Return); // Enter saves, as the Save button does
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // The blanks around the name survive: they are ignored only when deciding whether anything was
    // typed.
    EXPECT_EQ(s(DialogStringSlot), " My list ");
    EXPECT_TRUE(DialogResultSlot.isEmpty());

    DialogStringSlot = QStringLiteral("kept");
    DialogResultSlot = QStringLiteral("Cancel");
    {
        KaString d;
        d.show();
        d.txtStr->setText(QStringLiteral("x"));
        // Closing the window with text in the box must not count as saving, so both slots keep
        // their values.
        d.close();
    }
    EXPECT_EQ(s(DialogStringSlot), "kept");
    EXPECT_EQ(s(DialogResultSlot), "Cancel");
}

TEST_F(KaStringTest, MailModeChecksTheAddress)
{
    // "AddMail" in the string slot is the request for mode 1. The dialog takes it out on
    // construction, so that it cannot be mistaken for an answer later.
    DialogStringSlot = QStringLiteral("AddMail");
    DialogResultSlot = QStringLiteral("Cancel");
    KaString d;
    EXPECT_EQ(d.InputMode, 1);
    EXPECT_TRUE(DialogStringSlot.isEmpty());
    EXPECT_EQ(d.lblHelp->text(), LangLong(QStringLiteral("034")));
    // The answer to message 033 is set up before the click, because the click itself brings up the
    // message.
    prompter.answer(QStringLiteral("033"), platform::Answer::Ok);
    d.txtStr->setText(QStringLiteral("a b@x.se"));
    d.cmdSave->click();
    EXPECT_EQ(s(DialogResultSlot), "Cancel");
    // After a refusal the typed text stays in the box to be corrected, and the next click checks
    // it afresh.
    EXPECT_EQ(s(d.txtStr->text()), "a b@x.se");
    d.txtStr->setText(QStringLiteral("ab@x.se"));
    d.cmdSave->click();
    EXPECT_EQ(s(DialogStringSlot), "ab@x.se");
    EXPECT_TRUE(DialogResultSlot.isEmpty());
}

TEST_F(KaSubscrEditEMailTest, OkCancelAndTheCloseBox)
{
    struct Case {
        const char* what;
        QString typed; // null: leave the box as it is
        int action;    // 0 OK, 1 Cancel, 2 close box
        QString answer;
    };
    const QString old = QStringLiteral("old@x.se");
    // Cancel and the close box differ: Cancel empties the slot, while the close box leaves the old
    // address in it.
    const QList<Case> cases = {
        {"unchanged OK", QString(), 0, old},
        {"new address", QStringLiteral("new@x.se"), 0, QStringLiteral("new@x.se")},
        {"cancel", QStringLiteral("new@x.se"), 1, QString()},
        {"close box", QStringLiteral("new@x.se"), 2, old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The slot has to be filled before the dialog is constructed, since the constructor reads
        // the old address from it.
        DialogStringSlot = old;
        KaSubscrEditEMail d;
        EXPECT_EQ(d.txtName[0]->text(), old);
        EXPECT_TRUE(d.txtName[0]->isReadOnly());
        // A null string means "do not type", which keeps the unchanged case apart from typing an
        // empty text.
        if (!c.typed.isNull())
            d.txtName[1]->setText(c.typed);
        d.show();
        if (c.action == 0)
            d.cmdOK->click();
        else if (c.action == 1)
            d.cmdCancel->click();
        else
            d.close();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(s(DialogStringSlot), s(c.answer));
    }

    // An emptied address is refused and the dialog stays open.
    DialogStringSlot = old;
    KaSubscrEditEMail d;
    prompter.answer(QStringLiteral("033"), platform::Answer::Ok);
    // The new address starts as a copy of the old one, so it has to be emptied to provoke the
    // refusal.
    d.txtName[1]->clear();
    pressKey(d, Qt::Key_Enter); // Enter is OK, with its check
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(s(DialogStringSlot), s(old));
}

// The dialog opens in the new address, all of it selected; Tab passes the
// old one by; Enter takes the new address.
TEST_F(KaSubscrEditEMailTest, OpensInTheNewAddressAndEnterTakesIt)
{
    DialogStringSlot = QStringLiteral("old@x.se");
    KaSubscrEditEMail d;
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_EQ(d.focusWidget(), d.txtName[1]);
    // With everything selected, typing replaces the old address at once.
    EXPECT_EQ(s(d.txtName[1]->selectedText()), "old@x.se");
    // The old address can be read but is no stop for Tab, so the keyboard goes from the new
    // address straight to the buttons.
    EXPECT_FALSE(d.txtName[0]->focusPolicy() & Qt::TabFocus);
    d.txtName[1]->setText(QStringLiteral("new@x.se"));
    pressKey(d, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(s(DialogStringSlot), "new@x.se");
}

// Escape leaves every dialog as its Cancel button does, without a check.
TEST_F(KaStringTest, EscapeLeavesEveryDialogAsCancelDoes)
{
    struct Case {
        const char* what;
        std::function<QDialog*()> make;
        QString slotAfter; // DialogStringSlot after Escape
    };
    const QString before = QStringLiteral("bad address");
    // The first dialog leaves the slot alone on Cancel, and the other three empty it. The expected
    // values keep this difference visible.
    const Case cases[] = {
        {"New address list", [] { return new KaString; }, before},
        {"Change e-mail address", [] { return new KaSubscrEditEMail; }, QString()},
        {"Address book", [] { return new KaInternetlQuicklistAddressBook; }, QString()},
        {"Import addresses", [] { return new KaInternetMailingListImport; }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each dialog is made only after the slot has been reset, because a constructor may read
        // it and the previous round may have emptied it.
        DialogStringSlot = before;
        std::unique_ptr<QDialog> d(c.make());
        pressKey(*d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_EQ(s(DialogStringSlot), s(c.slotAfter));
    }
}

// Enter is the address book's OK while addresses are picked, and a focused
// button takes Enter for itself.
TEST_F(AddressBookDialogTest, EnterIsOkAndAFocusedButtonTakesIt)
{
    // The book is written before either dialog exists, so both open with one entry to pick.
    addressbook::writeBook({QStringLiteral("a@x.se")}, QStringLiteral("test"));
    {
        KaInternetlQuicklistAddressBook d;
        d.show();
        QApplication::setActiveWindow(&d);
        d.lstL[0]->item(0)->setSelected(true);
        d.cmdAdd->click();
        // The focus is moved to the list of picked addresses, so Enter has to reach OK from a list
        // and not from a button.
        d.lstL[1]->setFocus();
        pressKey(d, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // Each picked address is followed by a line break, the last one too.
        EXPECT_EQ(s(DialogStringSlot), "a@x.se\r\n");
    }
    DialogStringSlot = QStringLiteral("kept");
    KaInternetlQuicklistAddressBook d;
    d.show();
    QApplication::setActiveWindow(&d);
    d.lstL[0]->item(0)->setSelected(true);
    d.cmdAdd->click();
    // An address is picked, so OK would succeed. With the focus on Cancel, Enter must press Cancel
    // instead, and the slot is emptied rather than left at "kept".
    d.cmdCancel->setFocus();
    pressKey(d, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(DialogStringSlot.isEmpty());
}

TEST_F(KaInternetMailingListImportTest, LineCheckCases)
{
    struct Case {
        const char* text;
        qsizetype badStart;
        qsizetype badLength;
    };
    const QList<Case> cases = {
        {"a@x.se\r\nb@x.se", -1, 0},
        {"a@x.se\r\nb@x.se\r\n", -1, 0},
        {"a@x.se\r\nb@x.se\r\n\r\n", 16, 1},
        {"a@x.se\r\nb@x.se \r\nc@x.se", 8, 8},
        {"a@x.se\nnot an address\nc@x.se", 7, 15},
        {"bad", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto check = addressimport::checkAddressLines(QString::fromLatin1(c.text));
        EXPECT_FALSE(check.blank);
        EXPECT_EQ(check.badStart, c.badStart);
        EXPECT_EQ(check.badLength, c.badLength);
    }
    // Text of only blanks and line breaks is reported as blank, which the dialog answers
    // differently from a bad line.
    EXPECT_TRUE(addressimport::checkAddressLines(QStringLiteral("  \r\n ")).blank);
}

TEST_F(KaInternetMailingListImportTest, OkSelectsTheFailingLineAndAnswersTheTextWithCrLf)
{
    KaInternetMailingListImport d;
    d.show();
    d.txtImpText->setPlainText(QStringLiteral("a@x.se\nb @x.se\nc@x.se"));
    prompter.answer(QStringLiteral("037"), platform::Answer::Ok);
    d.cmdOK->click();
    EXPECT_TRUE(d.isVisible());
    // The selection takes in the line and its break, matching the length from the line check. Qt
    // reports a paragraph break in a selection as U+2029, not as a newline.
    EXPECT_EQ(s(d.txtImpText->textCursor().selectedText()), "b @x.se\u2029");

    d.txtImpText->setPlainText(QStringLiteral("a@x.se\nb@x.se"));
    d.cmdOK->click();
    EXPECT_FALSE(d.isVisible());
    // The box works with plain newlines, and the answer is given with CR LF.
    EXPECT_EQ(s(DialogStringSlot), "a@x.se\r\nb@x.se");

    // Blanks only: an empty answer.
    KaInternetMailingListImport blank;
    // The slot still holds the two addresses from before, so finding it empty shows that this OK
    // has overwritten it.
    blank.txtImpText->setPlainText(QStringLiteral("   \n  "));
    blank.cmdOK->click();
    EXPECT_TRUE(DialogStringSlot.isEmpty());
}

TEST_F(KaInternetMailingListImportTest, ATextFileReplacesTheBoxAndItsFolderIsRemembered)
{
    // Over 32,767 characters.
    QByteArray file;
    // Each line is 20 characters plus the digits of its number, which makes 60,000 + 10,890 =
    // 70,890 for the 3,000 lines.
    for (int i = 0; i < 3000; ++i)
        file += "person" + QByteArray::number(i) + "@example.org\r\n";
    ASSERT_GT(file.size(), 32767);
    folder.write(QStringLiteral("import/list.txt"), file);
    KaInternetMailingListImport d;
    d.txtImpText->setPlainText(QStringLiteral("old@x.se"));
    // The file to be chosen is set up before the click that opens the file dialog.
    prompter.chooseFile(QStringLiteral("1431"), folder.file(QStringLiteral("import/list.txt")));
    d.cmdOpenTextFile->click();
    EXPECT_EQ(s(ReadIni(QStringLiteral("AddrTxt"), QStringLiteral("Path"), QString(), SettingsFile)),
              s(folder.file(QStringLiteral("import"))));
    EXPECT_FALSE(d.txtImpText->toPlainText().contains(QStringLiteral("old@x.se")));
    d.cmdOK->click();
    // The answer lacks only the final CR LF, hence 2 less. The text is plain ASCII, so bytes and
    // characters can be compared directly.
    EXPECT_EQ(DialogStringSlot.size(), file.size() - 2);
    // A cancelled file dialog leaves the box as it was.
    KaInternetMailingListImport again;
    again.txtImpText->setPlainText(QStringLiteral("keep@x.se"));
    // A null file name plays the part of the cancelled file dialog.
    prompter.chooseFile(QStringLiteral("1431"), QString());
    again.cmdOpenTextFile->click();
    EXPECT_EQ(s(again.txtImpText->toPlainText()), "keep@x.se");
}

TEST_F(AddressBookDialogTest, PickImportDeleteAndTheThreeWaysOut)
{
    EXPECT_FALSE(folder.exists(QStringLiteral("data/addrbook")));
    QString importText;
    // Stands in for the user whenever the address book opens the import dialog: it fills in the
    // text and presses OK. importText is captured by reference, so each step below sets it before
    // clicking.
    qptest::ModalHookScope hook([&](QWidget* window) {
        auto* d = qobject_cast<KaInternetMailingListImport*>(window);
        EXPECT_NE(d, nullptr);
        if (!d)
            return 0;
        d->txtImpText->setPlainText(importText);
        d->cmdOK->click();
        return d->result();
    });
    {
        KaInternetlQuicklistAddressBook d;
        EXPECT_EQ(d.lstL[0]->count(), 0);
        EXPECT_FALSE(d.cmdSaveAndExit->isEnabled());
        EXPECT_FALSE(d.cmdDelFromList[0]->isEnabled());
        // OK is enabled with nothing picked, but clicking it then only beeps and leaves the dialog
        // open.
        EXPECT_TRUE(d.cmdOK->isEnabled());
        d.show();
        d.cmdOK->click();
        EXPECT_EQ(prompter.beeps(), 1);
        EXPECT_TRUE(d.isVisible());
        importText = QStringLiteral("a@x.se\nB@x.se\nb@x.se");
        d.cmdAddAddresses->click();
        EXPECT_EQ(d.lstL[0]->count(), 3);
        EXPECT_TRUE(d.cmdSaveAndExit->isEnabled());
        // Cancel throws the imported addresses away: no book file appears and the slot is empty.
        d.cmdCancel->click();
    }
    EXPECT_FALSE(folder.exists(QStringLiteral("data/addrbook")));
    EXPECT_TRUE(DialogStringSlot.isEmpty());

    {
        KaInternetlQuicklistAddressBook d;
        importText = QStringLiteral("a@x.se\nb@x.se");
        d.cmdAddAddresses->click();
        // Save and exit is the way out that writes the imported addresses to the book.
        d.cmdSaveAndExit->click();
    }
    EXPECT_EQ(folder.read(QStringLiteral("data/addrbook")),
              QByteArray("\x05"
                         "a@x.se\x05\x05"
                         "b@x.se\x05\r\n"));

    KaInternetlQuicklistAddressBook d;
    ASSERT_EQ(d.lstL[0]->count(), 2);
    // An import of what the book holds adds nothing and leaves Save as it was.
    d.cmdAddAddresses->click();
    EXPECT_FALSE(d.cmdSaveAndExit->isEnabled());
    d.lstL[0]->item(1)->setSelected(true);
    // Adding the same selection twice puts the address in the picked list once.
    d.cmdAdd->click();
    d.cmdAdd->click();
    EXPECT_EQ(d.lstL[1]->count(), 1);
    // Making a row current is enough to enable Delete.
    d.lstL[0]->setCurrentRow(0);
    EXPECT_TRUE(d.cmdDelFromList[0]->isEnabled());
    d.lstL[0]->selectAll();
    // Deleting asks message 013 first, and the scripted Yes lets it go through.
    prompter.answer(QStringLiteral("013"), platform::Answer::Yes);
    d.cmdDelFromList[0]->click();
    EXPECT_EQ(d.lstL[0]->count(), 0);
    EXPECT_TRUE(d.cmdSaveAndExit->isEnabled());
    EXPECT_FALSE(d.cmdDelFromList[0]->isEnabled());
    d.show();
    d.cmdOK->click();
    EXPECT_FALSE(d.isVisible());
    // The picked address is still answered although its entry has been deleted from the book, so
    // the picked list holds its own copies.
    EXPECT_EQ(s(DialogStringSlot), "b@x.se\r\n");
    // Every entry deleted: the book file is gone.
    EXPECT_FALSE(folder.exists(QStringLiteral("data/addrbook")));
}
