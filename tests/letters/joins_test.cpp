// The program's own joins (joinProgramWindows, which the program's main()
// calls): every command of the main window, the letter editor, the letter
// control and the send window has its window, and the editor's and the
// letter control's open theirs on the editor's own letter, whatever
// CurrentLetter says before.
#include "LetterFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "frame/KaMDI.h"
#include "frame/Lang.h"
#include "frame/Paths.h"
#include "frame/ProgramWindows.h"
#include "frame/TextStyles.h"
#include "letters/KaArticlesImport.h"
#include "letters/KaImageView.h"
#include "letters/KaLetter.h"
#include "letters/KaLetterSettings.h"
#include "letters/KaOpen.h"
#include "letters/LetterWindows.h"
#include "letters/MIPMain.h"
#include "letters/PictureCommand.h"
#include "letters/PictureRequest.h"
#include "platform/PictureFile.h"
#include "platform/Timers.h"
#include "printing/KaPrinter.h"
#include "sending/AddressSources.h"
#include "sending/KaInternetSendMail.h"
#include "sending/KaInternetSendMailLog.h"
#include "sending/KaLetterPreview.h"
#include "templates/KaTemplatePicker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

using namespace lettertest;
using platform::Answer;

namespace {

// Returns the first row whose ID, taken from the row text by IdOfListItem, equals the one asked
// for, or -1 when no row has it. Going by ID keeps the tests independent of the order in which the
// list shows the letters.
int rowOf(QListWidget* list, const QString& id)
{
    for (int i = 0; i < list->count(); ++i) {
        if (IdOfListItem(list->item(i)->text()) == id)
            return i;
    }
    return -1;
}

// Two letters that differ in the values the tests read, so work on the wrong one shows up as a
// wrong number or name. The members are built before the constructor body runs, so the joins are
// made only after the scopes below have taken hold. Destruction runs backwards: the main window
// goes first, then the prompter, and the scopes last.
class JoinedWindows : public LetterFolder {
protected:
    JoinedWindows()
    {
        // The print side of 120 here against 20 in L9 tells the two letters apart when a picture
        // is scaled.
        letter(QStringLiteral("L1"), "Spring", {"A1"},
               rec("DefLSInet", "60") + rec("DefLSPrnt", "120") + rec("CFS", "2") + rec("DefTempla", "T"));
        // A1 names a net picture but no print picture. That gives the picture buttons opposite
        // work: button 0 has something to remove, button 1 something to import.
        article(QStringLiteral("L1"), QStringLiteral("A1"), "Lake", rec("NetIma", "A1n.png"));
        picture(QStringLiteral("L1"), QStringLiteral("A1n.png"), 40, 30);
        // Another window's letter, where CurrentLetter points before each command.
        letter(QStringLiteral("L9"), "Other", {"B1"}, rec("DefLSInet", "10") + rec("DefLSPrnt", "20"));
        article(QStringLiteral("L9"), QStringLiteral("B1"), "From nine");
        templ(QStringLiteral("T"), "FSiz1=20\r\n");
        // T sets no caption colour, so a 255 in the settings samples points to Bright.
        templ(QStringLiteral("Bright"), "Bcapfc=255\r\nFSiz1=24\r\n");
        // The joins the program makes at its start.
        joinProgramWindows(mainWindow);
    }
    // Empty until the joins are made; empty again at the end.
    qptest::GlobalScope<LetterWindows> windows{setLetterWindows, LetterWindows{}};
    qptest::GlobalScope<TemplatePicker> templatePicker{setLetterSettingsTemplatePicker, TemplatePicker{}};
    qptest::GlobalScope<std::function<QWidget*()>> printerSettings{KaPrinter::letterSettingsWindow()};
    qptest::GlobalScope<AddressSources*> sources{setAddressSources, nullptr};
    // The picture command leaves its wishes for the MIPMain window in this global, and the test's
    // hook reads them while that window is open.
    qptest::GlobalScope<PictureRequest> pickerRequest{PickerRequest};

    // The editor learns its letter from CurrentLetter, so L1 has to be set before the constructor
    // runs. The caller owns the editor, which as a local of the test is gone before the fixture's
    // windows and scopes are.
    std::unique_ptr<KaLetter> openEditor()
    {
        CurrentLetter.ID = QStringLiteral("L1");
        CurrentLetter.Name = QStringLiteral("Spring");
        // Emptied here so that a test which finds the slot empty at its end is judging what its
        // own command left behind.
        DialogStringSlot.clear();
        auto editor = std::make_unique<KaLetter>();
        editor->resize(1000, 700);
        // The letter need not be loaded when the constructor returns. Pointing CurrentLetter at L9
        // before LetterLoaded is 1 could disturb the loading itself, and the tests are about the
        // commands that come after it.
        platform::waitUntil([&] { return editor->LetterLoaded == 1; }, 5000);
        // Another window has pointed CurrentLetter elsewhere meanwhile.
        CurrentLetter.ID = QStringLiteral("L9");
        CurrentLetter.Name = QStringLiteral("Other");
        return editor;
    }
    QString articleKey(const QString& letterId, const QString& articleId, const char* key)
    {
        return LoadArticleValue(letterId, articleId, QLatin1String(key));
    }

    qptest::ScriptedPrompter prompter;
    KaMDI mainWindow;
};

// The three subclasses add nothing; they give the tests their suite names. Each test still gets a
// fixture of its own.
class EditorCommandsWindows : public JoinedWindows { };
class LetterControlWindows : public JoinedWindows { };
class MainWindowJoins : public JoinedWindows { };

} // namespace

TEST_F(EditorCommandsWindows, EveryCommandWithAWindowIsOffered)
{
    auto editor = openEditor();
    // The casts give the braced list one element type, which the loop has to deduce.
    for (QWidget* w :
         {static_cast<QWidget*>(editor->cmdPrint), static_cast<QWidget*>(editor->cmdPreview),
          static_cast<QWidget*>(editor->cmdMoveArticles), static_cast<QWidget*>(editor->cmdPicture[0]),
          static_cast<QWidget*>(editor->cmdPicture[1]),
          static_cast<QWidget*>(editor->cmdShowImageInNewWindow)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (QAction* a : {editor->mnuPrintLetter, editor->mnuMoveArticles, editor->mnuLetterSettings})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

// One hook serves both windows of this test, and both write to the same variable, so each click is
// followed by its check before the next click overwrites the text.
TEST_F(EditorCommandsWindows, ThePictureButtonsImportAndRemoveInTheEditorsLetterAndTheViewerShowsThePicture)
{
    const QString source = folder.file(QStringLiteral("pictures/land.png"));
    QDir().mkpath(QFileInfo(source).absolutePath());
    // The 4:3 shape makes the scaled size easy to predict: a longer side of 120 leaves 90 for the
    // other.
    QImage land(400, 300, QImage::Format_RGB32);
    land.fill(QColor(20, 120, 200));
    ASSERT_TRUE(land.save(source));

    auto editor = openEditor();
    // What a picture button does depends on whether its picture exists, so the test stops here if
    // the starting state is not the expected one.
    ASSERT_TRUE(editor->hasPicture(0));
    ASSERT_FALSE(editor->hasPicture(1));
    QString seen;
    // Plays the user for each modal window and hands back that window's result. It has to stay in
    // scope until the last click.
    qptest::ModalHookScope hook([&](QWidget* w) {
        if (auto* picker = qobject_cast<MIPMain*>(w)) {
            // Only the missing print picture is wanted, both targets in the editor's letter.
            seen = QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(PickerRequest.WantNetPicture)
                       .arg(PickerRequest.WantPrintPicture)
                       .arg(GetFileNamePart(PickerRequest.NetPictureTarget))
                       .arg(GetFileNamePart(PickerRequest.PrintPictureTarget))
                       .arg(PickerRequest.PrintPictureSide);
            EXPECT_TRUE(PickerRequest.PrintPictureTarget.startsWith(folder.file(QStringLiteral("ltrs/L1/"))));
            EXPECT_TRUE(picker->changeFolder(QFileInfo(source).absolutePath()));
            picker->fileClicked(QStringLiteral("land.png"));
            // Index 1 is the print picture. The format picked here is where the .bmp of A1p.bmp
            // comes from, although the source is a png.
            picker->cmbSaveFormat[1]->setCurrentText(QStringLiteral("bmp"));
            picker->cmdOK->click();
            return picker->result();
        }
        if (auto* view = qobject_cast<KaImageView*>(w)) {
            seen = view->Label1->text();
            return 0;
        }
        ADD_FAILURE() << "unexpected window " << w->metaObject()->className();
        return 0;
    });

    // The whole import happens inside this click, so the checks can follow without waiting.
    editor->cmdPicture[1]->click();
    // The print side is the editor's letter's (120), not the other letter's (20).
    EXPECT_EQ(s(seen), "0 1 A1n A1p 120");
    EXPECT_EQ(s(articleKey(QStringLiteral("L1"), QStringLiteral("A1"), "PrnIma")), "A1p.bmp");
    EXPECT_EQ(s(articleKey(QStringLiteral("L1"), QStringLiteral("A1"), "NetIma")), "A1n.png");
    // 400 x 300 brought to a side of 120 gives a height of 300 * 120 / 400 = 90. With the 20 of L9
    // it would be 15.
    EXPECT_EQ(platform::pictureHeaderSize(folder.file(QStringLiteral("ltrs/L1/A1p.bmp"))).height(), 90);
    EXPECT_TRUE(editor->hasPicture(1));
    EXPECT_TRUE(editor->imgNoPicture[1]->isHidden());
    EXPECT_EQ(s(editor->cmdPicture[1]->toolTip()), s(LangStr(QStringLiteral("804"))));
    // L9 is where CurrentLetter points during the click, so a stray import would leave its bmp
    // there.
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("ltrs/L9"))).entryList({QStringLiteral("*.bmp")}).isEmpty());

    // The viewer shows the picture the editor shows, at 1:1.
    editor->cmdShowImage[1]->click();
    // The print picture has to be chosen first, because the viewer takes over whichever picture
    // the editor is showing.
    editor->cmdShowImageInNewWindow->click();
    EXPECT_EQ(s(seen), "BMP - 1:1 - 120 x 90");

    // The question comes up inside the click, so its answer must be waiting beforehand. This time
    // the button removes, because A1 has a net picture.
    prompter.answer(QStringLiteral("028"), Answer::Yes);
    editor->cmdPicture[0]->click();
    EXPECT_FALSE(has(QStringLiteral("ltrs/L1/A1n.png")));
    EXPECT_EQ(s(articleKey(QStringLiteral("L1"), QStringLiteral("A1"), "NetIma")), "");
    EXPECT_FALSE(editor->hasPicture(0));
    EXPECT_FALSE(editor->imgNoPicture[0]->isHidden());
    EXPECT_EQ(s(editor->cmdPicture[0]->toolTip()), s(LangStr(QStringLiteral("801"))));
    // Removing the net picture leaves the print picture on show, with its own measures.
    EXPECT_EQ(s(editor->lblPictureMeasures->text()), "120 x 90");
}

TEST_F(EditorCommandsWindows, ImportBringsAnArticleIntoTheEditorsLetter)
{
    auto editor = openEditor();
    QStringList offered;
    qptest::ModalHookScope hook([&](QWidget* w) {
        auto* import = qobject_cast<KaArticlesImport*>(w);
        // ASSERT_ macros cannot be used in a lambda that returns a value. The failure is recorded
        // and 0 returned, before the null pointer could be used.
        if (!import) {
            ADD_FAILURE() << "unexpected window";
            return 0;
        }
        for (int i = 0; i < import->lstLetters->count(); ++i)
            offered << IdOfListItem(import->lstLetters->item(i)->text());
        import->letterClicked(rowOf(import->lstLetters, QStringLiteral("L9")));
        import->articleClicked(0);
        import->optCopyMode[0]->setChecked(true);
        import->cmdCopy->click();
        return import->result();
    });
    // The list of offered letters is filled during this click and can be judged only after it.
    editor->cmdMoveArticles->click();
    // The open letter is the editor's: it is not offered as a source.
    EXPECT_FALSE(offered.contains(QStringLiteral("L1")));
    EXPECT_TRUE(offered.contains(QStringLiteral("L9")));
    // A copy gets an ID of its own in the editor's letter, last in its order.
    const QStringList ids = index(QStringLiteral("L1"), "AOrd").split(QChar(3), Qt::SkipEmptyParts);
    // AOrd holds the article IDs separated by character 3. The copy's new ID is not known
    // beforehand, so it is taken from the end of the list, which must have two entries for that.
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(s(ids.first()), "A1");
    EXPECT_EQ(s(articleKey(QStringLiteral("L1"), ids.last(), "Txt0")), "From nine");
    EXPECT_TRUE(has(QStringLiteral("ltrs/L9/B1.news"))) << "copied, not moved";
    EXPECT_EQ(s(index(QStringLiteral("L9"), "AOrd")), s(QString::fromLatin1(order({"B1"}))));
    // The editor has followed the import: its list has grown and its first box shows the copied
    // article.
    EXPECT_EQ(editor->cmbArticles->count(), 2);
    EXPECT_EQ(s(editor->boxText(0)), "From nine");
    EXPECT_TRUE(DialogStringSlot.isEmpty());
}

// The settings window opens the template picker from within the hook, so the hook is entered a
// second time before its first call has returned. That is why it tells the windows apart by type.
TEST_F(EditorCommandsWindows, LetterSettingsWorkOnTheEditorsLetterAndTakeTheTemplatePickersAnswer)
{
    auto editor = openEditor();
    QString pickerStartedOn;
    qint32 captionColour = -1;
    qptest::ModalHookScope hook([&](QWidget* w) {
        if (auto* picker = qobject_cast<KaLetterSettingsReadTemplate*>(w)) {
            pickerStartedOn = picker->txtTemplateName->text();
            const QList<QListWidgetItem*> bright
                = picker->List1->findItems(QStringLiteral("Bright"), Qt::MatchExactly);
            EXPECT_EQ(bright.size(), 1);
            // No mouse is involved, so the click signal is sent by hand. The check keeps first()
            // away from an empty list.
            if (!bright.isEmpty())
                Q_EMIT picker->List1->itemClicked(bright.first());
            picker->cmdOK->click();
            return picker->result();
        }
        auto* settings = qobject_cast<KaLetterSettings*>(w);
        if (!settings) {
            ADD_FAILURE() << "unexpected window";
            return 0;
        }
        EXPECT_TRUE(settings->cmdPickMeasures->isEnabled());
        EXPECT_EQ(s(settings->txtTemplateName->text()), "T");
        // Returns only when the nested picker has closed, so the next line already sees its
        // answer.
        settings->cmdPickMeasures->click();
        EXPECT_EQ(s(settings->txtTemplateName->text()), "Bright");
        captionColour = settings->sampleFore(0);
        settings->cmdSaveDocSet->click();
        return settings->result();
    });
    editor->mnuLetterSettings->trigger();
    EXPECT_EQ(s(pickerStartedOn), "T");
    EXPECT_EQ(captionColour, 255) << "the picked template's values reach the samples";
    EXPECT_EQ(s(index(QStringLiteral("L1"), "DefTempla")), "Bright");
    EXPECT_TRUE(index(QStringLiteral("L9"), "DefTempla").isEmpty());
    // The editor shows the letter's new caption size at once.
    const int sizeIndex = index(QStringLiteral("L1"), "CFS").toInt();
    // CFS is a position in the caption's size list, not a point size, and has to be converted
    // before it can be compared with the font.
    EXPECT_EQ(editor->txtTextB[0]->font().pointSize(), FontSizeFromIndex(0, sizeIndex));
    // CurrentLetter said L9 before the command. The command points it at the editor's letter and
    // leaves it there.
    EXPECT_EQ(s(CurrentLetter.ID), "L1");
}

TEST_F(EditorCommandsWindows, PrintOpensOnTheEditorsLetterAndItsLetterSettingsPutCurrentLetterBack)
{
    auto editor = openEditor();
    QString printerLetter;
    QString settingsLetter;
    qptest::ModalHookScope hook([&](QWidget* w) {
        if (auto* printer = qobject_cast<KaPrinter*>(w)) {
            // Read before another letter is selected below, so this is the letter the window
            // opened with.
            printerLetter = printer->lblLetterName->text();
            // The user picks the other letter and opens its settings.
            const int other = printer->cmbLetter->findText(QStringLiteral("Other"), Qt::MatchStartsWith);
            printer->selectLetter(other);
            EXPECT_TRUE(printer->cmdLetterSettings->isEnabled());
            printer->cmdLetterSettings->click();
            EXPECT_EQ(s(CurrentLetter.ID), "L1") << "put back after the settings";
            return 0;
        }
        if (auto* settings = qobject_cast<KaLetterSettings*>(w)) {
            // The settings window works on CurrentLetter, so for as long as it is open this must
            // be the letter chosen in the print window, not the editor's.
            settingsLetter = CurrentLetter.ID;
            settings->cmdCancel->click();
            return settings->result();
        }
        ADD_FAILURE() << "unexpected window";
        return 0;
    });
    editor->cmdPrint->click();
    EXPECT_EQ(s(printerLetter), "Spring");
    EXPECT_EQ(s(settingsLetter), "L9");
    EXPECT_TRUE(DialogStringSlot.isEmpty());
}

TEST_F(LetterControlWindows, TheLogButtonShowsTheChosenLettersSendLog)
{
    folder.write(QStringLiteral("ltrs/L1/send.log"), "2026-03-05 12:00 sent to 3\r\n");
    folder.write(QStringLiteral("ltrs/L9/send.log"), "not this one\r\n");
    KaOpen control;
    // The user picks the letter in the list.
    control.lstLetters->setCurrentRow(rowOf(control.lstLetters, QStringLiteral("L1")));
    // Clicking a disabled button does nothing in Qt, and the hook would then never run.
    ASSERT_TRUE(control.cmdLogFile->isEnabled());
    QString shown;
    qptest::ModalHookScope hook([&](QWidget* w) {
        auto* log = qobject_cast<KaInternetSendMailLog*>(w);
        EXPECT_NE(log, nullptr);
        if (log)
            shown = log->txtL->toPlainText();
        return 0;
    });
    control.cmdLogFile->click();
    EXPECT_EQ(s(shown), "2026-03-05 12:00 sent to 3");
    // The letter's ID reaches the log window through this slot and stays in it afterwards.
    EXPECT_EQ(s(DialogStringSlot), "L1");
}

TEST_F(MainWindowJoins, EveryMenuCommandHasItsWindowAndTheSendWindowItsOwn)
{
    for (QAction* a : {mainWindow.mnuNewLetter, mainWindow.mnuOpenKaLetter, mainWindow.mnuSubscribersReg,
                       mainWindow.mnuNewTemplate, mainWindow.mnuEMailer, mainWindow.mnuPrint,
                       mainWindow.mnuNetSet})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // The send window opens once; its commands have their windows and the
    // register and the address lists are offered as sources.
    mainWindow.showSendWindow();
    QList<KaInternetSendMail*> sendWindows = mainWindow.findChildren<KaInternetSendMail*>();
    // Also guards first(), which needs a list that is not empty.
    ASSERT_EQ(sendWindows.size(), 1);
    KaInternetSendMail* send = sendWindows.first();
    EXPECT_TRUE(send->mnuInternetSettings->isEnabled());
    EXPECT_TRUE(send->cmdAddSimple->isEnabled());
    EXPECT_TRUE(send->cmdImportFromText->isEnabled());
    EXPECT_TRUE(send->chkSubscriberRegister->isEnabled());
    EXPECT_TRUE(send->chkEmailLists->isEnabled());
    send->cmbLetter->setCurrentIndex(send->cmbLetter->findData(QStringLiteral("L1")));
    send->letterChosen();
    send->chkQuicklist->setChecked(true);
    // Runs after both a letter and a source of addresses have been chosen; the two buttons checked
    // next show the outcome.
    send->CheckSendMail();
    EXPECT_TRUE(send->cmdLetterSettings->isEnabled());
    EXPECT_TRUE(send->cmdSendLetter->isEnabled()) << "the transfer window is joined";
    // A second call has to reuse the window, so the main window still has a single child of this
    // type.
    mainWindow.showSendWindow();
    EXPECT_EQ(mainWindow.findChildren<KaInternetSendMail*>().size(), 1);
}
