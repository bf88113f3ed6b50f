// The editor's small dialogs: the date picker, the new article, the article
// order, the rename and the article settings.
#include "LetterFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "frame/Lang.h"
#include "letters/DayGrid.h"
#include "letters/FormatTime.h"
#include "letters/KaArticleNew.h"
#include "letters/KaArticleSettings.h"
#include "letters/KaArticlesOrganize.h"
#include "letters/KaDate.h"
#include "letters/KaLetterChangeName.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

using namespace lettertest;
using platform::Answer;

namespace {

// Checks the editor's small dialogs, which take their input from globals and answer in globals. A
// test fills DateInput, CurrentLetter, CurrentArticle or DialogStringSlot, builds the dialog,
// works its widgets, and then reads the result global and, where the dialog saves, the file under
// ltrs. The input has to be set before the dialog is built, because the constructor reads it. How
// a dialog reports a cancel differs from one to the next, so each has its own checks for that.
class DatePicker : public LetterFolder {
protected:
    // These scopes put the old values back when the test ends, so a mode or a date cannot leak
    // into the next test. DateInput is only saved here; each test sets its own.
    qptest::GlobalScope<qint16> dateMode{DateMode, 0};
    qptest::GlobalScope<QString> dateInput{DateInput};
    qptest::GlobalScope<QString> dateResult{DateResult, QString()};
    qptest::GlobalScope<QString> timeResult{TimeResult, QString()};
    void key(QWidget* w, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    qptest::ScriptedPrompter prompter;
};

class LetterDialogs : public LetterFolder {
protected:
    // Three articles give the order tests a first, a middle and a last row. CurrentLetter has to
    // match the folder just written, since the dialogs learn from it which letter to work on.
    LetterDialogs()
    {
        letter(QStringLiteral("L1"), "Spring", {"A1", "B2", "C3"});
        article(QStringLiteral("L1"), QStringLiteral("A1"), "One");
        article(QStringLiteral("L1"), QStringLiteral("B2"), "Two");
        article(QStringLiteral("L1"), QStringLiteral("C3"), "Three");
        CurrentLetter.ID = QStringLiteral("L1");
        CurrentLetter.Name = QStringLiteral("Spring");
        CurrentLetter.Date = QStringLiteral("2026-03-05");
    }
    qptest::ScriptedPrompter prompter;
};
// The empty classes only sort the tests into suites by dialog; the starting state is the same.
class NewArticleDialog : public LetterDialogs { };
class ArticleOrder : public LetterDialogs { };
class RenameDialog : public LetterDialogs { };
class ArticleSettings : public LetterDialogs { };

} // namespace

TEST_F(DatePicker, StartsAtTheInputDateAndAnswersThePickedDay)
{
    DateInput = QStringLiteral("2024-03-31 07:05");
    KaDate picker;
    EXPECT_EQ(s(picker.lblYear->text()), "2024");
    EXPECT_EQ(picker.cmbMonth->currentIndex(), 2);
    // Cells count from 0 with Sunday first. 1 March 2024 is a Friday, so it sits in cell 5 and the
    // 31st in cell 5 + 30 = 35, in the sixth row of the grid.
    EXPECT_EQ(picker.chosenCell(), 35);
    EXPECT_EQ(s(picker.lblDate[5]->text()), "1");
    EXPECT_EQ(s(picker.lblDate[4]->text()), "");
    EXPECT_EQ(s(picker.cmbMonth->itemText(0)), s(LangStr(QStringLiteral("M1"))));
    EXPECT_EQ(s(picker.windowTitle()), s(LangStr(QStringLiteral("D000"))));
    EXPECT_TRUE(picker.picClock->isHidden());
    picker.cmbMonth->setCurrentIndex(3); // April has no 31st: its last day
    EXPECT_EQ(picker.chosenDay(), 30);
    picker.clickCell(0); // April 2024 starts on a Monday: an empty cell changes nothing
    picker.cmdOK->click();
    EXPECT_EQ(s(DateResult), "2024-04-30");
    // In mode 0 the time is hidden and not answered, although the input carried 07:05.
    EXPECT_TRUE(TimeResult.isEmpty());
}

TEST_F(DatePicker, YearsKeysTimesAndCancel)
{
    // Neither part of this time is valid: 30 is cut to 24 and 75 to 59, the largest values the
    // fields accept.
    DateInput = QStringLiteral("2026-03-15 30:75");
    DateMode = 1;
    {
        KaDate picker;
        EXPECT_FALSE(picker.picClock->isHidden());
        EXPECT_EQ(s(picker.txtT[0]->text()), "24");
        EXPECT_EQ(s(picker.txtT[1]->text()), "59");
        // The scroll bar runs against the years: a value lower by 1 shows 2027 after 2026. The
        // chosen day stays at 15.
        picker.scrYear->setValue(picker.scrYear->value() - 1); // the upper arrow: a later year
        EXPECT_EQ(s(picker.lblYear->text()), "2027");
        EXPECT_EQ(picker.chosenDay(), 15);
        // Right adds a day and Down a week: 15 + 1 + 7 = 23.
        key(&picker, Qt::Key_Right);
        key(&picker, Qt::Key_Down);
        EXPECT_EQ(picker.chosenDay(), 23);
        // Single digits are accepted as typed and filled up to two in the answer, "07:05".
        picker.txtT[0]->setText(QStringLiteral("7"));
        picker.txtT[1]->setText(QStringLiteral("5"));
        picker.cmdOK->click();
        EXPECT_EQ(s(DateResult), "2027-03-23");
        EXPECT_EQ(s(TimeResult), "07:05");
    }
    DateMode = 0;
    DateInput = QStringLiteral("1950-02-10 00:00"); // outside 1999-2099: the clock's year
    for (int way = 0; way < 3; ++way) {
        KaDate picker;
        EXPECT_EQ(picker.shownYear(), clampYear(QDate::currentDate().year()));
        // A date is planted after the picker is built, so each of the three ways out has to write
        // "Cancel" itself and cannot pass on the word left by the round before.
        DateResult = QStringLiteral("2026-01-01");
        if (way == 0)
            picker.cmdCancel->click();
        else if (way == 1)
            key(&picker, Qt::Key_Escape);
        else
            picker.close();
        EXPECT_EQ(s(DateResult), "Cancel") << way;
    }
}

TEST_F(DatePicker, ABlankInputIsNowAndStaysForTheNextOpening)
{
    qptest::FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(14, 5, 9)));
    DateInput = QStringLiteral("  ");
    {
        KaDate picker;
        // The constructor writes the current time back into its own input, without the seconds.
        // This is why the second picker below does not ask the clock again.
        EXPECT_EQ(s(DateInput), "2026-03-05 14:05");
        EXPECT_EQ(picker.chosenDay(), 5);
    }
    // Forty days on it is 14 April, yet the picker still shows 5 March. The LL matters: the
    // product, 3,456,000,000, does not fit in 32 bits.
    clock.advance(86400000LL * 40);
    KaDate picker;
    EXPECT_EQ(picker.cmbMonth->currentIndex(), 2);
    EXPECT_EQ(picker.chosenDay(), 5);
}

TEST_F(NewArticleDialog, SaveWritesTheTwelveRecords)
{
    qptest::FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 58)));
    KaArticleNew dialog;
    // Opening the dialog sets -1, meaning nothing saved yet; only a successful save turns it into
    // 0.
    EXPECT_EQ(NewArticle.Status, -1);
    EXPECT_EQ(s(dialog.lblParent->text()), "Spring");
    EXPECT_EQ(s(dialog.lblDate->text()), "2026-03-05");
    EXPECT_EQ(s(dialog.txtCaption->text()), s(LangText(QStringLiteral("Cap"), QStringLiteral("1214"))));
    // The ID is handed out when the dialog opens, so the file's name is known before the save.
    const QString id = NewArticle.ID;
    ASSERT_FALSE(id.isEmpty());
    dialog.txtCaption->clear();
    prompter.answer(QStringLiteral("004"), Answer::Ok);
    dialog.cmdSave->click();
    EXPECT_EQ(NewArticle.Status, -1);
    // 23:59:58 plus 11 seconds is 00:00:09 of the next day. The file gets that new time, written
    // "00:00.09", next to the date of 5 March.
    clock.advance(11000); // after midnight: the date of opening stays
    dialog.txtCaption->setText(QStringLiteral(" Caption "));
    dialog.cmdSave->click();
    EXPECT_EQ(NewArticle.Status, 0);
    // Compared byte for byte, so the order of the records, the empty ones and the line end all
    // count.
    EXPECT_EQ(folder.read(QStringLiteral("ltrs/L1/%1.news").arg(id)),
              rec("ID", id.toLatin1()) + rec("OrigDate", "2026-03-05") + rec("Date", "2026-03-05")
                  + rec("Time", "00:00.09") + rec("Prea", "1") + rec("Txt0", " Caption ") + rec("Txt1", "")
                  + rec("Txt2", "") + rec("NetIma", "") + rec("PrnIma", "") + rec("ImaTxt", "")
                  + rec("Parent", "L1") + "\r\n");
    // The ID is new also against the letter's own folder.
    EXPECT_NE(s(id), "A1");
}

TEST_F(NewArticleDialog, AFailedWriteKeepsTheDialogOpenAndCancelWritesNothing)
{
    {
        KaArticleNew dialog;
        dialog.show();
        // The folder goes away after the constructor has read the letter, so only the save can
        // fail.
        QDir(folder.file(QStringLiteral("ltrs/L1"))).removeRecursively();
        // The error text is not scripted, so unexpected boxes are allowed here and the check below
        // makes sure that one appeared.
        prompter.setFailOnUnexpected(false);
        dialog.cmdSave->click();
        EXPECT_EQ(NewArticle.Status, -1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(prompter.unexpected().isEmpty()); // the disk error was shown
    }
    // The first half removed the folder; it has to exist again, or the missing file at the end
    // would prove nothing about Cancel.
    letter(QStringLiteral("L1"), "Spring");
    KaArticleNew dialog;
    const QString id = NewArticle.ID;
    dialog.cmdCancel->click();
    EXPECT_EQ(NewArticle.Status, -1);
    EXPECT_FALSE(has(QStringLiteral("ltrs/L1/%1.news").arg(id)));
}

TEST_F(ArticleOrder, MovesAndSaves)
{
    KaArticlesOrganize dialog;
    EXPECT_EQ(dialog.lstArticles->count(), 3);
    EXPECT_FALSE(dialog.cmdUp->isEnabled());
    EXPECT_FALSE(dialog.cmdSave->isEnabled());
    dialog.lstArticles->setCurrentRow(0);
    EXPECT_TRUE(dialog.cmdUp->isEnabled());
    // The top row cannot move up. The button is enabled by the choice and finds that out only on
    // the click, then disables itself; Save stays off because the order has not changed.
    dialog.cmdUp->click();
    EXPECT_FALSE(dialog.cmdUp->isEnabled());
    EXPECT_FALSE(dialog.cmdSave->isEnabled());
    dialog.lstArticles->setCurrentRow(2);
    // The selection moves with the article, so two clicks carry C3 from row 2 to row 0: A1, B2, C3
    // becomes C3, A1, B2.
    dialog.cmdUp->click();
    dialog.cmdUp->click();
    EXPECT_EQ(dialog.lstArticles->currentRow(), 0);
    EXPECT_FALSE(dialog.cmdUp->isEnabled());
    EXPECT_TRUE(dialog.cmdDown->isEnabled());
    dialog.cmdSave->click();
    EXPECT_EQ(CurrentArticle.Status, 0);
    EXPECT_EQ(index(QStringLiteral("L1"), "AOrd").toLatin1(), order({"C3", "A1", "B2"}));
}

TEST_F(ArticleOrder, MoveButtonsWaitForAChosenArticle)
{
    // Shown, the list takes the focus and with it a current row, but nothing
    // is chosen yet: Up and Down stay disabled until the user picks an item.
    KaArticlesOrganize dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.lstArticles->setFocus();
    QCoreApplication::processEvents();
    // An ASSERT, because without the focus the checks below would not show the case this test is
    // about.
    ASSERT_TRUE(dialog.lstArticles->hasFocus());
    EXPECT_EQ(dialog.lstArticles->currentRow(), 0);
    EXPECT_TRUE(dialog.lstArticles->selectedItems().isEmpty());
    EXPECT_FALSE(dialog.cmdUp->isEnabled());
    EXPECT_FALSE(dialog.cmdDown->isEnabled());
    // Unlike the focus, setCurrentRow also selects the row, which is what the buttons go by. The
    // middle row can move both ways.
    dialog.lstArticles->setCurrentRow(1);
    EXPECT_TRUE(dialog.cmdUp->isEnabled());
    EXPECT_TRUE(dialog.cmdDown->isEnabled());
}

TEST_F(ArticleOrder, CancelAndEscapeWriteNothing)
{
    for (bool escape : {false, true}) {
        KaArticlesOrganize dialog;
        dialog.lstArticles->setCurrentRow(1);
        // Makes a change that would be lost, so an unwanted save would show in the order.
        dialog.cmdDown->click();
        // Cancelling has to answer 1 here, so the opposite is planted first.
        CurrentArticle.Status = 0;
        if (escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &press);
        } else {
            dialog.cmdCancel->click();
        }
        EXPECT_EQ(CurrentArticle.Status, 1);
        EXPECT_EQ(index(QStringLiteral("L1"), "AOrd").toLatin1(), order({"A1", "B2", "C3"}));
    }
}

TEST_F(RenameDialog, AnswersTheNameAsTyped)
{
    const struct {
        const char* typed;
        int way; // 0 OK, 1 Cancel, 2 Escape, 3 close box
        const char* slot;
    } rows[]
        = {{"  Lead", 0, "  Lead"}, {"Spring", 0, "Spring"}, {"x", 1, ""}, {"x", 2, ""}, {"x", 3, "Spring"}};
    for (const auto& row : rows) {
        // The slot is both input and answer, so it is filled again for each row; otherwise the
        // answer of one round would be the old name of the next.
        DialogStringSlot = QStringLiteral("Spring");
        KaLetterChangeName dialog;
        EXPECT_EQ(s(dialog.txtName[0]->text()), "Spring");
        EXPECT_TRUE(dialog.txtName[0]->isReadOnly());
        dialog.txtName[1]->setText(QLatin1String(row.typed));
        if (row.way == 0) {
            dialog.cmdOK->click();
        } else if (row.way == 1) {
            dialog.cmdCancel->click();
        } else if (row.way == 2) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &press);
        } else {
            dialog.close();
        }
        EXPECT_EQ(s(DialogStringSlot), row.slot) << row.typed << row.way;
    }
    DialogStringSlot = QStringLiteral("Spring");
    KaLetterChangeName dialog;
    dialog.txtName[1]->setText(QStringLiteral("   "));
    prompter.answer(QStringLiteral("003"), Answer::Ok);
    // A name of blanks only brings up message 003 and is not taken over: the slot still holds the
    // old name.
    dialog.cmdOK->click();
    EXPECT_EQ(s(DialogStringSlot), "Spring");
}

TEST_F(ArticleSettings, SwitchesThePreambleInTheFile)
{
    CurrentArticle.ID = QStringLiteral("A1");
    const QByteArray before = folder.read(QStringLiteral("ltrs/L1/A1.news"));
    {
        KaArticleSettings dialog;
        EXPECT_EQ(CurrentArticle.Status, -1);
        EXPECT_TRUE(dialog.chkTextField[1]->isChecked());
        // The first box cannot be switched at all; only the preamble's box, index 1, is used here.
        EXPECT_FALSE(dialog.chkTextField[0]->isEnabled());
        dialog.chkTextField[1]->setChecked(false);
        dialog.cmdCancel->click();
        // A cancel leaves the -1 of the opening, unlike the article order dialog, which answers 1.
        EXPECT_EQ(CurrentArticle.Status, -1);
        EXPECT_EQ(folder.read(QStringLiteral("ltrs/L1/A1.news")), before);
    }
    KaArticleSettings dialog;
    dialog.chkTextField[1]->setChecked(false);
    dialog.cmdSave->click();
    EXPECT_EQ(CurrentArticle.Status, 0);
    // The new value goes into the global as well as the file, so the two agree after a save.
    EXPECT_EQ(CurrentArticle.Prea, 0);
    QByteArray expected = before;
    // Only the one record may differ. Replacing it in the saved bytes checks that the rest of the
    // file, including the order of its records, came through the rewrite unchanged.
    expected.replace(rec("Prea", "1"), rec("Prea", "0"));
    EXPECT_EQ(folder.read(QStringLiteral("ltrs/L1/A1.news")), expected);
}
