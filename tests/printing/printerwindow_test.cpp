// The letter printing window offscreen, with the scripted prompter and real
// PDF output.
#include "PrintFixture.h"
#include "common/PdfPrintAnswer.h"
#include "common/Seams.h"
#include "frame/ArticleLists.h"
#include "frame/IniFiles.h"
#include "frame/RecordFiles.h"
#include "letters/KaLetterSettings.h"
#include "printing/KaPrinter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

// The %1 becomes the model's own name, which decides whether the window lists it. With Images=0 no
// picture files are needed. One test replaces the text "TextWidth=80", so that entry must keep
// this exact spelling.
const QString kLayout
    = QStringLiteral("[Model]\nName=%1\n[Header]\nImages=0\n[Articles]\nTextLeft=10\nFirstTop=40\n"
                     "NextPageTop=20\nTextWidth=80\n[Fonts]\nFontname=Arial\n");

// Puts letters, articles and layouts on disk before a test builds its window, because the window
// fills its lists and picks its letter while it is constructed. A test that needs other files or
// another DialogStringSlot must therefore set them first.
class PrinterWindowTest : public testing::Test {
protected:
    qptest::TempProgramFolder folder{true};
    qptest::PdfPrompter prompter;
    QString pdf;

    void SetUp() override
    {
        folder.setPathGlobals();
        // The slot is a global, so a letter handed in by an earlier test would otherwise be
        // preselected here.
        DialogStringSlot.clear();
        // Character 3 closes each article ID in AOrd, the last one included.
        const QChar e(3);
        writeLetter(folder, QStringLiteral("L1"),
                    {{"Name", "First letter"},
                     {"Printed", "2"},
                     {"PrintModel", "M"},
                     {"Edition", "No 4"},
                     {"AOrd", QStringLiteral("A1") + e + QStringLiteral("A2") + e}});
        writeArticle(folder, QStringLiteral("L1"), QStringLiteral("A1"),
                     {{"Txt0", "One"}, {"Txt2", "Body one"}});
        writeArticle(folder, QStringLiteral("L1"), QStringLiteral("A2"),
                     {{"Txt0", "Two"}, {"Txt2", "Body two"}});
        // A name made of blanks only, which the list has to show as "(no name)".
        writeLetter(folder, QStringLiteral("L2"), {{"Name", "  "}});
        writeLetter(folder, QStringLiteral("LtrBin"), {{"Name", "Trash"}});
        writeLayout(folder, QStringLiteral("M"), kLayout.arg(QStringLiteral("M")));
        writeLayout(folder, QStringLiteral("N"), kLayout.arg(QStringLiteral("n"))); // another name
        // Q does carry its own name, so the absent set.inf is all that can keep it off the list.
        folder.write(QStringLiteral("mod/Q/printer/print.inf"),
                     iniBytes(kLayout.arg(QStringLiteral("Q")))); // no set.inf
        writeLayout(folder, QStringLiteral("R"), kLayout.arg(QStringLiteral("R")));
        pdf = folder.file(QStringLiteral("out.pdf"));
        prompter.setPdfAnswer({pdf});
    }
    static QStringList items(QComboBox* box)
    {
        QStringList l;
        for (int i = 0; i < box->count(); ++i)
            l.append(box->itemText(i));
        return l;
    }
    // Reads the value from the file on disk, so the tests check what a run has stored and not what
    // the window shows.
    QString index(const QString& letter, const QString& key)
    {
        return records::valueOf(
            platform::fromCp1252(folder.read(QStringLiteral("ltrs/%1/indx.i").arg(letter))), key);
    }
};

TEST_F(PrinterWindowTest, ListsLettersWithoutTrashAndOnlyModelsThatNameThemselves)
{
    KaPrinter w;
    const QStringList letters = items(w.cmbLetter);
    ASSERT_EQ(letters.size(), 3);
    EXPECT_EQ(letters[0], QStringLiteral("(choose)"));
    // The names alone are shown; each item keeps its letter's ID as its data.
    EXPECT_EQ(letters[1], QStringLiteral("First letter"));
    EXPECT_EQ(letters[2], QStringLiteral("(no name)"));
    EXPECT_EQ(IdOfListItem(w.cmbLetter->itemData(1).toString()), QStringLiteral("L1"));
    EXPECT_EQ(IdOfListItem(w.cmbLetter->itemData(2).toString()), QStringLiteral("L2"));
    // N is left out because its layout says "n": the folder name and the model name must agree in
    // case too. The order here fixes the indexes used in other tests: 0 is the placeholder, 1 is
    // M, 2 is R.
    EXPECT_EQ(items(w.cmbModel),
              (QStringList{QStringLiteral("(choose)"), QStringLiteral("M"), QStringLiteral("R")}));
    // Nothing printed before: the placeholder, and no printing.
    EXPECT_EQ(w.cmbLetter->currentIndex(), 0);
    EXPECT_FALSE(w.cmdPrintLetter->isEnabled());
    EXPECT_FALSE(w.lstArticles->isEnabled());
    EXPECT_FALSE(w.cmdLetterSettings->isEnabled());
}

TEST_F(PrinterWindowTest, PreselectsTheHandedInOrLastPrintedLetterWithItsModel)
{
    // A letter ID in the slot selects that letter at construction and pulls in its articles,
    // model, edition and print count.
    DialogStringSlot = QStringLiteral("L1");
    {
        KaPrinter w;
        EXPECT_EQ(w.cmbLetter->currentIndex(), 1);
        EXPECT_EQ(w.lblLetterName->text(), QStringLiteral("First letter"));
        EXPECT_EQ(w.lstArticles->count(), 2);
        EXPECT_EQ(w.cmbModel->currentText(), QStringLiteral("M"));
        EXPECT_EQ(w.txtEdition->text(), QStringLiteral("No 4"));
        EXPECT_EQ(w.txtNumOfCopys->text(), QStringLiteral("1"));
        EXPECT_EQ(w.lblPreviousPrints->text(), QStringLiteral("This letter has been printed 2 times."));
        EXPECT_TRUE(w.cmdPrintLetter->isEnabled());
    }
    // With the slot empty the window falls back on the LID entry of the settings file.
    DialogStringSlot.clear();
    WriteIni(QStringLiteral("LastPrint"), QStringLiteral("LID"), QStringLiteral("L2"), SettingsFile);
    {
        KaPrinter w;
        EXPECT_EQ(w.cmbLetter->currentIndex(), 2);
        // L2 has no Edition in its index, so the box gets a made-up text; only its fixed beginning
        // is compared.
        EXPECT_TRUE(w.txtEdition->text().startsWith(QStringLiteral("Edition - ")));
        EXPECT_EQ(w.cmbModel->currentIndex(), 0); // no PrintModel: the list keeps its choice
        EXPECT_FALSE(w.cmdPrintLetter->isEnabled());
    }
    // LtrBin exists on disk but is not in the list, and L9 does not exist at all. Both must end at
    // the placeholder instead of a wrong letter.
    for (const char* gone : {"LtrBin", "L9"}) {
        WriteIni(QStringLiteral("LastPrint"), QStringLiteral("LID"), QString::fromLatin1(gone), SettingsFile);
        KaPrinter w;
        EXPECT_EQ(w.cmbLetter->currentIndex(), 0) << gone;
    }
}

TEST_F(PrinterWindowTest, AModelNoLongerListedSelectsThePlaceholder)
{
    DialogStringSlot = QStringLiteral("L1");
    // Replaces L1's index before the window is built. Model N is still on disk, but it is not
    // listed because its name does not match its folder.
    folder.write(
        QStringLiteral("ltrs/L1/indx.i"),
        recordBytes({{"Name", "First"}, {"PrintModel", "N"}, {"AOrd", QStringLiteral("A1") + QChar(3)}}));
    KaPrinter w;
    EXPECT_EQ(w.cmbModel->currentIndex(), 0);
    EXPECT_FALSE(w.cmdPrintLetter->isEnabled());
    // Choosing a listed model by hand, here R, is enough to allow printing again.
    w.selectModel(2);
    EXPECT_TRUE(w.cmdPrintLetter->isEnabled());
}

TEST_F(PrinterWindowTest, TheCopiesBoxTakesDigitsOnly)
{
    DialogStringSlot = QStringLiteral("L1");
    KaPrinter w;
    w.txtNumOfCopys->clear();
    EXPECT_FALSE(w.cmdPrintLetter->isEnabled());
    // Each key goes straight to the box, which needs neither focus nor a visible window. Of the
    // four only the 2 may get through; the minus sign is dropped as well, so no negative number
    // can be typed.
    for (QChar c : QStringLiteral("x2-y")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w.txtNumOfCopys, &press);
    }
    EXPECT_EQ(w.txtNumOfCopys->text(), QStringLiteral("2"));
    EXPECT_TRUE(w.cmdPrintLetter->isEnabled());
    // setText does not pass through the key filter, and 0 is a digit anyway, so the range has to
    // be checked apart from the typing.
    w.txtNumOfCopys->setText(QStringLiteral("0"));
    EXPECT_FALSE(w.cmdPrintLetter->isEnabled());
    prompter.answer(QStringLiteral("270"), platform::Answer::Ok);
    // Calls the handler directly, since click() does nothing on a disabled button. The handler
    // must refuse the 0 by itself, with box 270 and before any printer dialog opens.
    w.cmdPrintLetter_Click();
    EXPECT_EQ(prompter.messages().last().title, QStringLiteral("Kestrum"));
    EXPECT_TRUE(prompter.dialogKeys().isEmpty());
}

TEST_F(PrinterWindowTest, PrintingThreeCopiesRecordsFiveAndTheModelAndTheLetter)
{
    DialogStringSlot = QStringLiteral("L1");
    KaPrinter w;
    // L1 was last printed with M; choosing R makes the change of PrintModel visible in the index.
    w.selectModel(2); // R
    w.txtNumOfCopys->setText(QStringLiteral("3"));
    prompter.answerPrint(QStringLiteral("1900"), true);
    w.cmdPrintLetter_Click();
    // The number from the copies box is already set in the request when the printer dialog opens.
    EXPECT_EQ(prompter.presetCopies(), 3);
    // The copies are added to the stored count: 2 + 3 = 5. The label further down must show the
    // same sum without the window being reopened.
    EXPECT_EQ(index(QStringLiteral("L1"), QStringLiteral("Printed")), QStringLiteral("5"));
    EXPECT_EQ(index(QStringLiteral("L1"), QStringLiteral("PrintModel")), QStringLiteral("R"));
    EXPECT_EQ(ReadIni(QStringLiteral("LastPrint"), QStringLiteral("LID"), QString(), SettingsFile),
              QStringLiteral("L1"));
    EXPECT_EQ(w.lblPreviousPrints->text(), QStringLiteral("This letter has been printed 5 times."));
    EXPECT_EQ(w.lblProgress->text(), QStringLiteral("The letter has gone to the printer."));
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(w.cmdPrintLetter->isEnabled());
    EXPECT_TRUE(w.cmbLetter->isEnabled());
}

TEST_F(PrinterWindowTest, ACancelledPrintDialogWritesNothing)
{
    DialogStringSlot = QStringLiteral("L1");
    // Both files are read before the window exists, so the comparison also covers anything its
    // construction might write.
    const QByteArray before = folder.read(QStringLiteral("ltrs/L1/indx.i"));
    const QByteArray settings = folder.read(QStringLiteral("data/let.in"));
    KaPrinter w;
    // The false stands for a cancelled dialog. The run must then leave no trace, and the buttons
    // must be usable again.
    prompter.answerPrint(QStringLiteral("1900"), false);
    w.cmdPrintLetter_Click();
    EXPECT_EQ(folder.read(QStringLiteral("ltrs/L1/indx.i")), before);
    EXPECT_EQ(folder.read(QStringLiteral("data/let.in")), settings);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(w.cmdPrintLetter->isEnabled());
    EXPECT_TRUE(w.cmdClose->isEnabled());
}

TEST_F(PrinterWindowTest, AFailedRunShows275RemovesThePdfAndKeepsPrinted)
{
    DialogStringSlot = QStringLiteral("L1");
    writeLayout(folder, QStringLiteral("M"),
                kLayout.arg(QStringLiteral("M")) + QStringLiteral("[Articles]\n"));
    // The name stays M, so the model is still listed and the button works; the zero text width is
    // only met after the printer dialog has been accepted.
    folder.write(QStringLiteral("mod/M/printer/print.inf"),
                 iniBytes(kLayout.arg(QStringLiteral("M"))
                              .replace(QStringLiteral("TextWidth=80"), QStringLiteral("TextWidth=0"))));
    KaPrinter w;
    prompter.answerPrint(QStringLiteral("1900"), true);
    prompter.answer(QStringLiteral("275"), platform::Answer::Ok);
    w.cmdPrintLetter_Click();
    EXPECT_TRUE(prompter.messages().last().text.contains(QStringLiteral("[Articles] TextWidth=0")));
    // The output file must not remain after a failure, and the count stays at 2 because only a
    // completed run adds its copies.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(index(QStringLiteral("L1"), QStringLiteral("Printed")), QStringLiteral("2"));
    EXPECT_EQ(w.Printing, 0);
}

TEST_F(PrinterWindowTest, CloseIsRefusedDuringARun)
{
    DialogStringSlot = QStringLiteral("L1");
    KaPrinter w;
    w.show();
    prompter.answerPrint(QStringLiteral("1900"), true);
    int attempts = 0;
    bool closed = true;
    // The timer is due at once but fires only when events are processed, which here happens inside
    // the click handler. That puts the attempt to close in the middle of the run.
    QTimer::singleShot(0, &w, [&] {
        ++attempts;
        EXPECT_FALSE(w.cmdClose->isEnabled());
        closed = w.close();
    });
    w.cmdPrintLetter_Click();
    // Proves that the timer really fired during the run; otherwise the checks inside it would have
    // been skipped unnoticed.
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(w.isVisible());
    // The refusal lasts only as long as the run: the same call succeeds afterwards.
    EXPECT_TRUE(w.close());
}

TEST_F(PrinterWindowTest, LetterSettingsWorkOnTheChosenLetterAndPutCurrentLetterBack)
{
    // Stands for a letter open in the editor. The settings window works on the global
    // CurrentLetter, so the printing window has to lend it the chosen letter and then put this one
    // back.
    CurrentLetter.ID = QStringLiteral("EDIT");
    CurrentLetter.Name = QStringLiteral("In the editor");
    DialogStringSlot = QStringLiteral("L1");
    QString seenId, seenName;
    // A plain dialog takes the place of the settings window, so this test depends only on what
    // CurrentLetter holds while a window is open.
    qptest::GlobalScope<std::function<QWidget*()>> settingsWindow{KaPrinter::letterSettingsWindow(),
                                                                  [] { return new QDialog; }};
    // The hook runs while the dialog is up, the only moment at which the lent letter can be seen;
    // by the time the click handler returns it has been replaced.
    qptest::ModalHookScope hook([&](QWidget*) {
        seenId = CurrentLetter.ID;
        seenName = CurrentLetter.Name;
        return int(QDialog::Accepted);
    });
    {
        KaPrinter w;
        ASSERT_TRUE(w.cmdLetterSettings->isEnabled());
        w.cmdLetterSettings_Click();
    }
    EXPECT_EQ(seenId, QStringLiteral("L1"));
    EXPECT_EQ(seenName, QStringLiteral("First letter"));
    EXPECT_EQ(CurrentLetter.ID, QStringLiteral("EDIT"));
    EXPECT_EQ(CurrentLetter.Name, QStringLiteral("In the editor"));
}

TEST_F(PrinterWindowTest, TheProgramsLetterSettingsSaveTheChosenLetter)
{
    CurrentLetter.ID = QStringLiteral("EDIT");
    CurrentLetter.Name = QStringLiteral("In the editor");
    DialogStringSlot = QStringLiteral("L1");
    // Uses the program's own settings window this time, to show that a save made there lands in
    // the chosen letter.
    qptest::GlobalScope<std::function<QWidget*()>> settingsWindow{KaPrinter::letterSettingsWindow(),
                                                                  [] { return new KaLetterSettings; }};
    QString title;
    qptest::ModalHookScope hook([&](QWidget* window) {
        auto* settings = qobject_cast<KaLetterSettings*>(window);
        EXPECT_NE(settings, nullptr);
        // ASSERT_NE cannot be used in a lambda that returns a value, so the null case is left by
        // hand before the pointer is used.
        if (!settings)
            return 0;
        title = settings->windowTitle();
        settings->cmbCaptionFS->setCurrentIndex(4);
        // The save must come before result() is read, since that value is handed back as the
        // outcome of the modal window.
        settings->cmdSaveDocSet->click();
        return settings->result();
    });
    {
        KaPrinter w;
        ASSERT_TRUE(w.cmdLetterSettings->isEnabled());
        w.cmdLetterSettings->click();
    }
    EXPECT_TRUE(title.contains(QStringLiteral("First letter"))) << title.toStdString();
    // Index 4 picked in the box is stored as the text "4" under CFS of L1, the letter chosen in
    // the printing window, not of EDIT.
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("L1"), QStringLiteral("CFS"), QStringLiteral("t")),
              QStringLiteral("4"));
    EXPECT_EQ(CurrentLetter.ID, QStringLiteral("EDIT"));
    EXPECT_EQ(CurrentLetter.Name, QStringLiteral("In the editor"));
}

} // namespace
