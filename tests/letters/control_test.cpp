// The letter control and the new-letter dialog.
#include "LetterFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "letters/KaNewLetter.h"
#include "letters/KaOpen.h"
#include "letters/LetterWindows.h"
#include "platform/Timers.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <memory>

using namespace lettertest;
using platform::Answer;

namespace {

// Drives the real letter control and new-letter dialog against a temporary program folder. A test
// writes its letters, articles and templates to disk, builds the dialog, chooses rows and clicks
// buttons, then compares three things: what the widgets show, what the files hold, and what the
// dialog left in globals such as LetterChoice, DialogStringSlot, NewLetterMode and
// OrderNoticeMode. Those globals outlive a test, so the constructor puts them in a known state.
// Answers to message boxes have to be scripted before the click that asks for them.
class LetterControl : public LetterFolder {
protected:
    LetterControl()
    {
        // The order counts: Cancelled is set after the reset, so the reset cannot overwrite it.
        // Starting from 1, a later 0 can only come from an exit that confirmed a letter.
        ResetLetterChoice();
        LetterChoice.Cancelled = 1;
        NewLetterMode = 0;
        DialogStringSlot.clear();
    }

    // A row holds more than the name, so only its first 256 characters are read and the padding is
    // trimmed off. Blanks at the ends of a name are lost here too; tests about such blanks must
    // read the index instead.
    QStringList names(QListWidget* list) const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text().left(256).trimmed();
        return out;
    }
    // Chooses an item as a click does.
    static void choose(QListWidget* list, const QString& shown)
    {
        // The blank after the name keeps "One" from matching a row that begins with "Oneself". The
        // first match wins, so letters in one test need different names.
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().startsWith(shown + QLatin1Char(' '))) {
                list->setCurrentRow(i);
                return;
            }
        }
        // This failure does not stop the test: the lines after it run on with the earlier choice,
        // so look at this message first when several checks fail.
        ADD_FAILURE() << "not listed: " << s(shown);
    }

    // Stands in for the message boxes. An answer is queued by message number or text, and a box
    // nobody scripted fails the test unless setFailOnUnexpected(false) was called.
    qptest::ScriptedPrompter prompter;
};

// Adds nothing; it only gives the dialog's tests a suite name of their own with the same starting
// state.
class NewLetter : public LetterControl { };

} // namespace

TEST_F(LetterControl, ListsEveryLetterSortedWithoutRegardToCase)
{
    // Written in the reverse of the expected order, so a list that merely followed the folder
    // names would fail.
    letter(QStringLiteral("L1"), "beta");
    letter(QStringLiteral("L2"), "Alpha");
    // A name of blanks only is listed under the text of message 011 instead of as an empty row.
    letter(QStringLiteral("L3"), "  ");
    // This index is as valid as the others; the 60 characters of the folder name alone keep the
    // letter out of the list.
    letter(QString(60, QLatin1Char('x')), "Too long a folder name");
    KaOpen control;
    EXPECT_EQ(names(control.lstLetters),
              (QStringList{LangLong(QStringLiteral("011")), QStringLiteral("Alpha"), QStringLiteral("beta"),
                           TrashNames.TrashName}));
    EXPECT_EQ(control.lstLetters->currentRow(), -1);
    EXPECT_FALSE(control.cmdOpen->isEnabled());
    EXPECT_FALSE(control.lstArticles->isEnabled());
    // Called directly because the button is disabled and a click would not reach it. The method
    // has to refuse by itself, and it moves the focus to the list that still needs a choice.
    control.open(); // nothing chosen: nothing happens
    EXPECT_EQ(LetterChoice.Cancelled, 1);
    EXPECT_EQ(control.focusWidget(), control.lstLetters);
}

TEST_F(LetterControl, ExitsAnswerInLetterChoice)
{
    letter(QStringLiteral("L1"), "One", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "First");
    {
        KaOpen control;
        choose(control.lstLetters, QStringLiteral("One"));
        EXPECT_TRUE(control.cmdOpen->isEnabled());
        EXPECT_EQ(s(control.txtLetterName->text()), "One");
        // Choosing an article stores its ID in the slot at once, before anything is opened; Open
        // then leaves it there for the caller.
        control.lstArticles->setCurrentRow(0);
        EXPECT_EQ(s(DialogStringSlot), "A1");
        control.cmdOpen->click();
        EXPECT_EQ(control.result(), QDialog::Accepted);
        EXPECT_EQ(LetterChoice.Cancelled, 0);
        EXPECT_EQ(s(LetterChoice.ID), "L1");
        EXPECT_EQ(s(LetterChoice.Name), "One");
        EXPECT_EQ(s(LetterChoice.Date), "2026-03-05");
        EXPECT_EQ(s(DialogStringSlot), "A1");
    }
    {
        KaOpen control;
        choose(control.lstLetters, QStringLiteral("One"));
        // Activating the letter itself opens it without an article. The slot still held "A1" from
        // the block above, so the empty value shows that it is cleared on the way.
        Q_EMIT control.lstLetters->itemActivated(control.lstLetters->currentItem());
        EXPECT_EQ(s(DialogStringSlot), "");
        EXPECT_EQ(LetterChoice.Cancelled, 0);
    }
    // The two blocks above ended with Cancelled at 0. It goes back to 1 so the next block can tell
    // whether the close box changed it.
    ResetLetterChoice();
    LetterChoice.Cancelled = 1;
    {
        KaOpen control;
        choose(control.lstLetters, QStringLiteral("One"));
        control.close(); // the close box hands back what stands
        EXPECT_EQ(LetterChoice.Cancelled, 1);
    }
    {
        KaOpen control;
        // Both globals are set to the opposite of what is expected, so the checks pass only if
        // Cancel writes them itself.
        LetterChoice.Cancelled = 0;
        OrderNoticeMode = 1;
        control.cmdCancel->click();
        EXPECT_EQ(LetterChoice.Cancelled, 1);
        EXPECT_EQ(OrderNoticeMode, 0);
    }
}

TEST_F(LetterControl, TrashAndRestoreWithPictures)
{
    letter(QStringLiteral("L1"), "One", {"A1", "B2"});
    // The two picture records name files in the letter's folder. These have to travel with the
    // article in both directions, or it would arrive without its pictures.
    article(QStringLiteral("L1"), QStringLiteral("A1"), "First",
            rec("NetIma", "n.png") + rec("PrnIma", "p.png"));
    article(QStringLiteral("L1"), QStringLiteral("B2"), "Second");
    picture(QStringLiteral("L1"), QStringLiteral("n.png"));
    picture(QStringLiteral("L1"), QStringLiteral("p.png"));
    KaOpen control;
    choose(control.lstLetters, QStringLiteral("One"));
    EXPECT_FALSE(control.cmdDelArticle->isEnabled());
    control.lstArticles->setCurrentRow(0);
    EXPECT_EQ(s(control.lblHelp->text()), "One \\ First");
    // Message 022 asks about a move into the trash; deleting from within the trash asks 023
    // instead. The number therefore also proves which path was taken.
    prompter.answer(QStringLiteral("022"), Answer::Yes);
    control.cmdDelArticle->click();
    EXPECT_TRUE(has(QStringLiteral("ltrs/LtrBin/A1.news")));
    EXPECT_TRUE(has(QStringLiteral("ltrs/LtrBin/n.png")));
    EXPECT_TRUE(has(QStringLiteral("ltrs/LtrBin/p.png")));
    // The order record goes from "A1\x03B2\x03" to "B2\x03": the ID leaves together with its
    // separator.
    EXPECT_EQ(index(QStringLiteral("L1"), "AOrd").toLatin1(), order({"B2"}));
    EXPECT_EQ(s(control.txtLetterName->text()), "One"); // chosen again
    EXPECT_EQ(control.lstArticles->count(), 1);

    // The trash is a letter folder with an index like the others, so it is chosen from the same
    // list by its shown name.
    choose(control.lstLetters, TrashNames.TrashName);
    EXPECT_EQ(s(control.lblHelp->text()), s(LangStr(QStringLiteral("014"))));
    EXPECT_TRUE(control.cmdDelLetter->isEnabled());
    control.lstArticles->setCurrentRow(0);
    EXPECT_TRUE(control.cmdRestore->isEnabled());
    // The article's Parent record says "L1"; the help line shows the name found for that ID,
    // "One".
    EXPECT_TRUE(control.lblHelp->text().endsWith(QStringLiteral(": One")));
    prompter.answer(QStringLiteral("024"), Answer::Yes);
    control.cmdRestore->click();
    EXPECT_EQ(s(prompter.messages().last().text), s(LangStr(QStringLiteral("024")) + QStringLiteral(" One")));
    // A restored article goes to the end of the order, not back to its old place: A1 was first and
    // now follows B2.
    EXPECT_EQ(index(QStringLiteral("L1"), "AOrd").toLatin1(), order({"B2", "A1"}));
    EXPECT_EQ(s(index(trash(), "AOrd")), "");
    EXPECT_TRUE(has(QStringLiteral("ltrs/L1/n.png")));
    EXPECT_TRUE(has(QStringLiteral("ltrs/L1/p.png")));
    // Restoring raised this from the 0 set by the fixture.
    EXPECT_EQ(OrderNoticeMode, 1);
    EXPECT_EQ(s(control.txtLetterName->text()), s(TrashNames.TrashName));
    // The trash's delete button follows its contents: enabled above with one article inside,
    // disabled now that the last one has left.
    EXPECT_FALSE(control.cmdDelLetter->isEnabled()); // the trash is empty
}

TEST_F(LetterControl, OrphansCannotBeRestoredButDeletedForGood)
{
    letter(trash(), "Trash", {"A1", "B2"});
    // No letter folder "Gone" exists, so there is nowhere to put this article back.
    article(trash(), QStringLiteral("A1"), "Orphan", rec("NetIma", "a.png"), QStringLiteral("Gone"));
    // The path ltrs/.. does exist, so a bare test for an existing folder would accept this parent.
    // It must be refused just like a missing one.
    article(trash(), QStringLiteral("B2"), "Dots", QByteArray(), QStringLiteral(".."));
    picture(trash(), QStringLiteral("a.png"));
    KaOpen control;
    choose(control.lstLetters, TrashNames.TrashName);
    for (int row : {0, 1}) {
        control.lstArticles->setCurrentRow(row);
        EXPECT_FALSE(control.cmdRestore->isEnabled()) << row;
        EXPECT_TRUE(control.lblHelp->text().endsWith(LangStr(QStringLiteral("017")))) << row;
    }
    // Bypasses the disabled button to reach the method's own check. No answer is scripted, so a
    // question asked here would fail the test.
    control.restoreArticle(); // disabled: does nothing
    control.lstArticles->setCurrentRow(0);
    prompter.answer(QStringLiteral("023"), Answer::Yes);
    control.cmdDelArticle->click();
    EXPECT_FALSE(has(QStringLiteral("ltrs/LtrBin/A1.news")));
    // Deleting for good removes the picture named in NetIma as well, so no file is left without an
    // owner.
    EXPECT_FALSE(has(QStringLiteral("ltrs/LtrBin/a.png")));
    EXPECT_EQ(index(trash(), "AOrd").toLatin1(), order({"B2"}));

    prompter.answer(QStringLiteral("021"), Answer::Yes);
    control.cmdDelLetter->click();
    EXPECT_FALSE(has(QStringLiteral("ltrs/LtrBin/B2.news")));
    // Emptying the trash removes the articles but keeps the folder and its index, which later
    // deletions need as their target.
    EXPECT_TRUE(has(QStringLiteral("ltrs/LtrBin/indx.i")));
    EXPECT_EQ(s(control.txtLetterName->text()), s(TrashNames.TrashName));
}

TEST_F(LetterControl, AFailedMoveChangesNothingAndTheListsShowTheFolders)
{
    letter(QStringLiteral("L1"), "One", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "First");
    // A file with the article's name already lies in the trash, so the move cannot finish.
    folder.write(QStringLiteral("ltrs/LtrBin/A1.news"), "in the way");
    KaOpen control;
    choose(control.lstLetters, QStringLiteral("One"));
    control.lstArticles->setCurrentRow(0);
    prompter.answer(QStringLiteral("022"), Answer::Yes);
    // Two boxes follow each other on one click: the question, then the file error. Cancel at the
    // second gives up the move.
    prompter.answerPrefix(QStringLiteral("File already exists. #58"), Answer::Cancel);
    control.cmdDelArticle->click();
    EXPECT_EQ(folder.read(QStringLiteral("ltrs/LtrBin/A1.news")), QByteArray("in the way"));
    // The ID may leave the order only after the file has moved; otherwise the article would still
    // be on disk but listed nowhere.
    EXPECT_EQ(index(QStringLiteral("L1"), "AOrd").toLatin1(), order({"A1"}));
    EXPECT_EQ(control.lstArticles->count(), 1);
}

TEST_F(LetterControl, DeleteLetterTakesEverythingButASubfolder)
{
    letter(QStringLiteral("L1"), "One", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "First");
    // A folder can be removed only when it is empty, so a deletion that skipped hidden files would
    // leave L1 behind.
    folder.write(QStringLiteral("ltrs/L1/.hidden"), "h");
    letter(QStringLiteral("L2"), "Two");
    folder.write(QStringLiteral("ltrs/L2/sub/file"), "f");
    KaOpen control;
    choose(control.lstLetters, QStringLiteral("One"));
    // The same question is answered No first, to show that nothing is touched before the Yes.
    prompter.answer(QStringLiteral("020"), Answer::No);
    control.cmdDelLetter->click();
    EXPECT_TRUE(has(QStringLiteral("ltrs/L1/A1.news")));
    prompter.answer(QStringLiteral("020"), Answer::Yes);
    control.cmdDelLetter->click();
    EXPECT_FALSE(has(QStringLiteral("ltrs/L1")));
    EXPECT_FALSE(has(QStringLiteral("ltrs/LtrBin/A1.news"))); // not into the trash
    EXPECT_EQ(control.lstLetters->selectedItems().size(), 0);
    EXPECT_FALSE(control.cmdOpen->isEnabled());
    choose(control.lstLetters, QStringLiteral("Two"));
    prompter.answer(QStringLiteral("020"), Answer::Yes);
    control.cmdDelLetter->click();
    // The subfolder keeps L2 from being removed. The letter stays in the list, but its name is
    // gone and it appears under the same text as a blank name.
    EXPECT_TRUE(has(QStringLiteral("ltrs/L2/sub/file")));
    EXPECT_TRUE(names(control.lstLetters).contains(LangLong(QStringLiteral("011"))));
}

TEST_F(LetterControl, SentMarkLogButtonAndTheSendLogViewer)
{
    // Shortens the timers so that the full run of blinks ends well within the wait below.
    qptest::TimeScale fast(0.01);
    // The Send record is what marks a letter as sent; L2 has none and serves as the
    // counterexample.
    letter(QStringLiteral("L1"), "Sent", {}, rec("Send", "9.0"));
    letter(QStringLiteral("L2"), "Draft");
    folder.write(QStringLiteral("ltrs/L1/send.log"), "log");
    {
        KaOpen control;
        choose(control.lstLetters, QStringLiteral("Sent"));
        EXPECT_FALSE(control.cmdLogFile->isEnabled()); // no viewer in this build
        EXPECT_TRUE(control.tmrSent->isActive());
        // The timer stops by itself after 10 blinks, and the mark must end up visible rather than
        // in a hidden phase.
        EXPECT_TRUE(qptest::waitFor([&] { return !control.tmrSent->isActive(); }));
        EXPECT_EQ(control.BlinkCount, 10);
        EXPECT_FALSE(control.lblSent->isHidden());
    }
    QString slot;
    // Only the last of the seven window factories is filled, the one for the log viewer. It copies
    // the slot while the window is being made, which is when the letter's ID has to be there
    // already.
    qptest::GlobalScope<LetterWindows> windows(setLetterWindows, LetterWindows{{}, {}, {}, {}, {}, {}, [&] {
                                                                                   slot = DialogStringSlot;
                                                                                   return new QWidget;
                                                                               }});
    // Takes the place of running the window modally, so the click returns at once instead of
    // waiting for a user.
    qptest::ModalHookScope hook([](QWidget*) { return 0; });
    KaOpen control;
    choose(control.lstLetters, QStringLiteral("Draft"));
    // With a viewer present the button still needs a log file, and only L1 has a send.log.
    EXPECT_FALSE(control.cmdLogFile->isEnabled());
    EXPECT_TRUE(control.lblSent->isHidden());
    choose(control.lstLetters, QStringLiteral("Sent"));
    ASSERT_TRUE(control.cmdLogFile->isEnabled());
    control.cmdLogFile->click();
    EXPECT_EQ(s(slot), "L1");
    // Leaving the sent letter has to stop the blinking too, or the timer would bring the mark back
    // on a draft.
    choose(control.lstLetters, QStringLiteral("Draft"));
    EXPECT_TRUE(control.lblSent->isHidden());
    EXPECT_FALSE(control.tmrSent->isActive());
}

TEST_F(LetterControl, NewLetterModeCancelKeepsTheControlOpenConfirmOpensTheLetter)
{
    // The dialog closes itself when there are no templates, so one is needed to get as far as its
    // buttons.
    templ(QStringLiteral("T"), "FBld1=1\r\n");
    NewLetterMode = 1;
    int round = 0;
    QString made;
    // Runs once for each opening of the dialog: round 1 cancels, round 2 types a name and
    // confirms. The ID is read before the click, so afterwards `made` belongs to the latest round.
    qptest::ModalHookScope hook([&](QWidget* w) {
        auto* dialog = qobject_cast<KaNewLetter*>(w);
        EXPECT_NE(dialog, nullptr);
        made = dialog->lblID->text();
        if (++round == 1) {
            dialog->cmdCancel->click();
            return 0;
        }
        dialog->txtName->setText(QStringLiteral("Made here"));
        dialog->cmdOK->click();
        return 1;
    });
    KaOpen control;
    control.show();
    // In this mode the control opens the dialog by itself once shown, but through the event loop,
    // hence the wait.
    EXPECT_TRUE(platform::waitUntil([&] { return round == 1; }, 2000));
    // The dialog creates the letter's folder when it opens; after a cancel the control has to
    // remove it again.
    EXPECT_FALSE(has(QStringLiteral("ltrs/") + made));
    EXPECT_TRUE(control.isVisible());
    EXPECT_EQ(LetterChoice.Cancelled, 1);
    control.cmdNewLetter->click();
    EXPECT_EQ(round, 2);
    EXPECT_FALSE(control.isVisible());
    EXPECT_EQ(control.result(), QDialog::Accepted);
    EXPECT_EQ(LetterChoice.Cancelled, 0);
    EXPECT_EQ(s(LetterChoice.ID), s(made));
    EXPECT_EQ(s(LetterChoice.Name), "Made here");
    EXPECT_EQ(s(DialogStringSlot), "");
    EXPECT_EQ(NewLetterMode, 0);
}

TEST_F(LetterControl, KeysChooseOpenAndCancel)
{
    letter(QStringLiteral("L1"), "One", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "First");
    auto press = [](QWidget* w, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
    };
    {
        KaOpen control;
        control.show();
        control.lstLetters->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(control.cmdOpen->isEnabled()); // the focus alone chooses nothing
        // Focus alone selects nothing, so the keys have to make the choice. Down and then Up end
        // on the first row, "One".
        press(control.lstLetters, Qt::Key_Down);
        press(control.lstLetters, Qt::Key_Up);
        EXPECT_EQ(s(control.txtLetterName->text()), "One");
        press(control.lstLetters, Qt::Key_Return);
        EXPECT_EQ(control.result(), QDialog::Accepted);
        EXPECT_EQ(s(LetterChoice.ID), "L1");
        EXPECT_EQ(s(DialogStringSlot), "");
    }
    LetterChoice.Cancelled = 0;
    KaOpen control;
    control.show();
    press(&control, Qt::Key_Escape);
    EXPECT_FALSE(control.isVisible());
    EXPECT_EQ(LetterChoice.Cancelled, 1);
}

TEST_F(NewLetter, EnterIsOk)
{
    // No name is typed in this test: the dialog fills in a default, so Enter is accepted without a
    // question.
    templ(QStringLiteral("T"), "");
    KaNewLetter dialog;
    dialog.show();
    QApplication::processEvents();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog.txtName, &enter);
    EXPECT_EQ(LetterChoice.Cancelled, 0);
    EXPECT_FALSE(dialog.isVisible());
}

// --- the new-letter dialog ----------------------------------------------------

TEST_F(NewLetter, OffersTemplatesPreselectsTheRememberedOneAndWritesTheIndex)
{
    templ(QStringLiteral("Alpha"), "");
    templ(QStringLiteral("Beta"), "FBld1=1\r\nFSiz1=20\r\nImaLnk=1\r\n");
    // The file name differs from set.inf in case only, and Gamma is not offered: the count below
    // is 2, not 3.
    folder.write(QStringLiteral("mod/Gamma/SET.INF"), "");
    WriteIni(QStringLiteral("LP"), QStringLiteral("Tmpl"), QStringLiteral("Beta"), SettingsFile);
    KaNewLetter dialog;
    ASSERT_FALSE(dialog.failed());
    const QString id = LetterChoice.ID;
    // The index is on disk before OK is clicked, while Cancelled is still 1.
    EXPECT_TRUE(has(QStringLiteral("ltrs/%1/indx.i").arg(id)));
    EXPECT_EQ(LetterChoice.Cancelled, 1);
    EXPECT_EQ(dialog.cmbModel->count(), 2);
    EXPECT_EQ(s(dialog.cmbModel->currentText()), "Beta");
    EXPECT_EQ(s(dialog.txtName->text()),
              s(LangStr(QStringLiteral("100")) + QStringLiteral(" - ") + LetterChoice.Date
                + QStringLiteral(" - ") + id));
    EXPECT_EQ(dialog.focusWidget(), dialog.txtName);

    dialog.txtName->setText(QStringLiteral("   "));
    prompter.answer(QStringLiteral("002"), Answer::Ok);
    dialog.cmdOK->click();
    EXPECT_EQ(LetterChoice.Cancelled, 1);
    dialog.txtName->setText(QStringLiteral(" Kept blanks "));
    dialog.cmdOK->click();
    EXPECT_EQ(LetterChoice.Cancelled, 0);
    EXPECT_EQ(s(LetterChoice.Name), " Kept blanks ");
    EXPECT_EQ(s(index(id, "Name")), " Kept blanks ");
    // With FBld1=1, FSiz1=20 and ImaLnk=1 in the template, the index ends with B0=1, CFS=3 and
    // AHREFAuto=1. The keys change their names, and the size is not stored as the 20 of the file.
    EXPECT_EQ(s(index(id, "DefTempla")), "Beta");
    EXPECT_EQ(s(index(id, "B0")), "1");
    EXPECT_EQ(s(index(id, "CFS")), "3");
    EXPECT_EQ(s(index(id, "AHREFAuto")), "1");
    EXPECT_EQ(s(ReadIni(QStringLiteral("LP"), QStringLiteral("Tmpl"), QString(), SettingsFile)), "Beta");
}

TEST_F(NewLetter, ARememberedNameOfAnotherCaseGivesTheFirstAndCancelAnswersCancelled)
{
    templ(QStringLiteral("Alpha"), "");
    templ(QStringLiteral("Beta"), "");
    // "beta" does not match the listed "Beta", so the selection falls back to row 0, Alpha.
    WriteIni(QStringLiteral("LP"), QStringLiteral("Tmpl"), QStringLiteral("beta"), SettingsFile);
    KaNewLetter dialog;
    EXPECT_EQ(dialog.cmbModel->currentIndex(), 0);
    dialog.cmdCancel->click();
    EXPECT_EQ(LetterChoice.Cancelled, 1);
    EXPECT_FALSE(LetterChoice.ID.isEmpty()); // the caller removes the letter
}

TEST_F(NewLetter, WithoutTemplatesItSaysSoAndClosesItself)
{
    NewLetterMode = 1;
    // This box is scripted by its full text, since it has no message number; any change of wording
    // has to be made here too.
    prompter.answer(QStringLiteral("There is no templates to use.\r\nYou need to create a template."),
                    Answer::Ok);
    KaNewLetter dialog;
    dialog.show();
    // The dialog can be shown first and closes from the event loop, so the test waits instead of
    // checking at once.
    EXPECT_TRUE(platform::waitUntil([&] { return !dialog.isVisible(); }, 2000));
    EXPECT_EQ(LetterChoice.Cancelled, 1);
    EXPECT_EQ(NewLetterMode, 0);
}
