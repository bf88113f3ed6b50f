// The send window offscreen: first opening, the letter choice and its
// fall-backs, ism.def and the letter's keys at close, the address book
// merge, counting, the preview, and Send driven to a written job with a
// stand-in transfer window (and Cancel in the confirm dialog changing
// nothing).
#include "RegisterFixture.h"
#include "SendFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/RecordFiles.h"
#include "letters/KaLetterSettings.h"
#include "sending/AddressSources.h"
#include "sending/KaInternetSendMail.h"
#include "sending/KaInternetSendMailConfirmSend.h"
#include "sending/NetSettings.h"
#include "sending/SendJob.h"
#include "sending/SendWindowState.h"
#include "templates/KaTemplatePicker.h"
#include "subscribers/AddressBookFile.h"
#include "subscribers/KaInternetMailingListImport.h"
#include "subscribers/KaInternetlQuicklistAddressBook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace sendfixture;
using namespace registerfixture;
using addressbook::AddressBookFile;
using platform::Answer;

namespace {

// Turns a QString into a std::string, so that a failed EXPECT_EQ prints readable text.
std::string s(const QString& text)
{
    return text.toStdString();
}

// Reads the letter's index file from disk again on each call, so a check on it proves what was
// saved and not what a widget still shows.
QString indexValue(const QString& letter, const char* key)
{
    return records::valueOf(QString::fromLatin1(readBytes(records::letterIndexPath(letter))),
                            QLatin1String(key));
}

// The members do the set-up in the order they are declared: the program folder comes first, so it
// exists when the constructor body writes its files and is removed after the other members are
// gone. A new member that needs the folder, the clock or the prompter has to be declared below
// them.
class SendWindowTest : public ::testing::Test {
protected:
    SendWindowTest()
    {
        writeFixtureTemplate();
        writeFixtureLetter(2);
        // L2 stands for a letter sent before (Send=9) and has neither subject nor template, so
        // choosing it exercises the fall-backs, the sent marker and the question "056a".
        writeLetter(QStringLiteral("L2"), {{"Name", "Sent letter"}, {"Send", "9"}, {"Edition", "Old"}},
                    {{QStringLiteral("C1"), {{"Txt0", "Only"}}}});
        writeLetter(QStringLiteral("LtrBin"), {{"Name", "Trash"}}, {});
        // With these settings Send is not refused. Tests about refusals and subject fall-backs
        // overwrite the file later.
        writeBytes(NetSettingsFile, kCompleteSettings + "11=30\r\nDb=1\r\n");
    }

    // Every setting that a send needs (the password is asked for later).
    static inline const QByteArray kCompleteSettings
        = "[FTP]\r\n00=ftp.example.org\r\n02=news\r\n04=/\r\n05=news\r\n06=cgi-bin\r\n"
          "08=https://www.example.org/\r\n09=#!/usr/bin/perl\r\n10=/usr/sbin/sendmail\r\n"
          "13=editor@example.org\r\n";

    // A window with a stand-in transfer window that records the job it finds.
    SendWindowHooks hooks()
    {
        // The lambdas write into the fixture, so a test can read transfers, jobIndex and
        // settingsLetter after the click. A test may replace single hooks in the returned object
        // before it builds its window.
        SendWindowHooks h;
        h.transferWindow = [this] {
            ++transfers;
            // Read at the moment the window asks for its transfer window, so a job that was
            // written too late would leave jobIndex empty.
            jobIndex = readBytes(WebUploadDir + QStringLiteral("/packindex"));
            return new QWidget;
        };
        h.letterSettings = [this] {
            // Records which letter is current while the dialog is being made. That is how a test
            // sees that the window switched CurrentLetter for the dialog.
            settingsLetter = CurrentLetter.ID;
            // Changes the index file behind the window's back, as a saved dialog would, so the
            // window has to read the template name again to show "chosen".
            SaveLetterIndexValue(CurrentLetter.ID, QStringLiteral("DefTempla"), QStringLiteral("chosen"));
            return new QWidget;
        };
        return h;
    }

    // Calls letterChosen() itself, so the result does not depend on which signal of the combo box
    // the window listens to. An id that is not in the box gives index -1, which means no
    // selection.
    void choose(KaInternetSendMail& w, const QString& id)
    {
        w.cmbLetter->setCurrentIndex(w.cmbLetter->findData(id));
        w.letterChosen();
    }

    qptest::TempProgramFolder folder{true};
    // A fixed clock makes dated text predictable: the edition and the test page both show
    // 2026-03-05.
    qptest::FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(9, 30))};
    qptest::ScriptedPrompter prompter;
    SubscriberAddressSources sources;
    // Declared after sources, so it is destroyed first, while the object its pointer refers to
    // still exists.
    qptest::GlobalScope<AddressSources*> sourcesScope{setAddressSources, &sources};
    int transfers = 0;
    QByteArray jobIndex;
    QString settingsLetter;
    // 1 presses Send; any other value presses Cancel.
    int confirmAnswer = 1; // the stand-in user's button in the confirm dialog
    // Stands in for the user in every modal window. The lambda reads the members when a window
    // opens, not when it is made, so it can use confirmValues although that member is declared
    // further down.
    qptest::ModalHookScope modal{[this](QWidget* window) {
        if (auto* confirm = qobject_cast<KaInternetSendMailConfirmSend*>(window)) {
            // Keeps the source names and the total from the dialog, for example "Subscriber
            // register\nQuick list|3". An empty confirmValues therefore means that the confirm
            // dialog was not reached.
            confirmValues = confirm->lblNumOfMailsInLists[0]->text() + QLatin1Char('|')
                + confirm->lblNumOfMailAddrTotal[1]->text();
            (confirmAnswer == 1 ? confirm->cmdSend : confirm->cmdCancel)->click();
            // The click has already ended the dialog, so its result can be handed back as if the
            // dialog had run.
            return confirm->result();
        }
        return 0;
    }};
    QString confirmValues;
};

} // namespace

// Without an ism.def no source is ticked and no letter is chosen, so the buttons that need a
// letter or a source must start disabled.
TEST_F(SendWindowTest, FirstOpeningWithoutState)
{
    KaInternetSendMail w(hooks());
    EXPECT_EQ(w.cmbLetter->currentIndex(), 0);
    EXPECT_EQ(w.cmbLetter->count(), 3) << "two letters and the no-letter entry; the trash is left out";
    EXPECT_FALSE(w.chkSubscriberRegister->isChecked());
    EXPECT_FALSE(w.chkEmailLists->isChecked());
    EXPECT_FALSE(w.chkQuicklist->isChecked());
    EXPECT_EQ(w.lstMailLists->count(), 0);
    EXPECT_EQ(w.lstQuickList->count(), 0);
    EXPECT_TRUE(w.txtTemplateName->text().isEmpty());
    EXPECT_TRUE(w.txtEdition->text().isEmpty());
    EXPECT_FALSE(w.cmdSendLetter->isEnabled());
    EXPECT_FALSE(w.cmdTestHTML->isEnabled());
    EXPECT_FALSE(w.cmdCountAddresses->isEnabled());
    EXPECT_FALSE(w.cmdAddSimple->isEnabled()) << "no address import given";
    EXPECT_EQ(w.mdiMenus().size(), 1);
}

TEST_F(SendWindowTest, LetterChoiceAndItsFallBacks)
{
    KaInternetSendMail w(hooks());
    // L1 has a template of its own, which replaces this text. L2 has none, so after the second
    // choice the box must still hold "fixture" from L1.
    w.txtTemplateName->setText(QStringLiteral("kept"));
    // The subject falls back in steps. For L1, key 14 of the settings supplies "Our news"; once
    // the section is emptied below, L2 gets its own name, "Sent letter". The window is already
    // open, so the settings must be read at each choice.
    writeBytes(NetSettingsFile, "[FTP]\r\n14=Our news\r\n");
    choose(w, QStringLiteral("L1"));
    EXPECT_EQ(w.lstArticles->count(), 2);
    EXPECT_EQ(s(w.txtEdition->text()), "Edition - 2026-03-05");
    EXPECT_EQ(s(w.txtMailSubjectLine->text()), "Our news");
    EXPECT_EQ(s(w.txtTemplateName->text()), "fixture");
    EXPECT_EQ(s(w.lblLetterName->text()), "Spring letter");
    EXPECT_TRUE(w.cmdTestHTML->isEnabled());
    EXPECT_FALSE(w.cmdSendLetter->isEnabled()) << "no source ticked";
    // click() emits clicked, which setChecked() does not, and the buttons follow at once. Tests
    // that tick with setChecked() call CheckCountAddresses() before they look at the Send button.
    w.chkQuicklist->click();
    EXPECT_TRUE(w.cmdSendLetter->isEnabled());
    EXPECT_TRUE(w.cmdCountAddresses->isEnabled());

    writeBytes(NetSettingsFile, "[FTP]\r\n");
    choose(w, QStringLiteral("L2"));
    EXPECT_EQ(s(w.txtMailSubjectLine->text()), "Sent letter");
    EXPECT_EQ(s(w.txtTemplateName->text()), "fixture") << "a letter without template keeps the box";
    EXPECT_EQ(w.AlreadySent, 1);

    // The no-letter entry keeps name, edition and subject in view.
    w.cmbLetter->setCurrentIndex(0);
    w.letterChosen();
    EXPECT_EQ(w.lstArticles->count(), 0);
    // The quick list is still ticked, so it is the missing letter alone that disables Send.
    EXPECT_FALSE(w.cmdSendLetter->isEnabled());
    EXPECT_EQ(s(w.lblLetterName->text()), "Sent letter");
    EXPECT_EQ(s(w.txtEdition->text()), "Old");
}

TEST_F(SendWindowTest, SentMarkerBlinksThirtyTimesThenStays)
{
    // Shortens the waits so that thirty blinks fit into a test, and has to be in force before the
    // window starts its timer.
    qptest::TimeScale fast(0.01);
    KaInternetSendMail w(hooks());
    // isVisible() is true for a child only when its window is shown, so the two checks at the end
    // need this.
    w.show();
    choose(w, QStringLiteral("L2"));
    // Without this check a timer that never started would satisfy the wait below at once.
    ASSERT_TRUE(w.tmrSent->isActive());
    EXPECT_TRUE(qptest::waitFor([&] { return !w.tmrSent->isActive(); }));
    EXPECT_EQ(w.SentBlinkCount, 30);
    EXPECT_TRUE(w.lblSent->isVisible());
    EXPECT_TRUE(w.imgSent->isVisible());
}

TEST_F(SendWindowTest, StateSurvivesCloseAndReopen)
{
    ASSERT_TRUE(
        writeList(QStringLiteral("M1"), QStringLiteral("Friends"), {QStringLiteral("f@example.org")}));
    // 72 characters (60 and 12), to show that a long address comes back whole from ism.def and
    // from the address book.
    const QString longAddress = QString(60, QLatin1Char('x')) + QStringLiteral("@example.org");
    {
        KaInternetSendMail w(hooks());
        choose(w, QStringLiteral("L1"));
        w.txtEdition->setText(QStringLiteral("March"));
        w.txtMailSubjectLine->setText(QStringLiteral("Hello"));
        w.chkEmailLists->setChecked(true);
        w.chkQuicklist->setChecked(true);
        w.AddMailingListLine(QStringLiteral("M1.mlst"));
        // No such list file exists. It must not reach ism.def, so the expected text has 100=1 and
        // a single list line.
        w.AddMailingListLine(QStringLiteral("gone.mlst"));
        w.lstQuickList->addItems({longAddress, QStringLiteral("b@example.org")});
        // The state is written on closing. Destroying a widget sends no close event, so leaving
        // the block would not be enough.
        w.close();
    }
    // Each group is a count followed by its numbered entries: 100=1 goes with 101, and 100000=2
    // with 100001 and 100002. The register was not ticked, hence 003=0. The comparison is byte for
    // byte, including the empty last line.
    const QByteArray expected = "[ISM]\r\n000=L1\r\n001=fixture\r\n002=March\r\n003=0\r\n004=1\r\n005=1\r\n"
                                "006=Hello\r\n100=1\r\n101=M1.mlst\r\n100000=2\r\n100001="
        + longAddress.toLatin1() + "\r\n100002=b@example.org\r\n\r\n";
    EXPECT_EQ(readBytes(ismPath()), expected);
    EXPECT_EQ(s(indexValue(QStringLiteral("L1"), "Edition")), "March");
    EXPECT_EQ(s(indexValue(QStringLiteral("L1"), "MailSubject")), "Hello");
    EXPECT_EQ(s(indexValue(QStringLiteral("L1"), "DefTempla")), "fixture");
    EXPECT_EQ(readBytes(AddressBookFile()),
              "\x05" + longAddress.toLatin1()
                  + "\x05\x05"
                    "b@example.org\x05\r\n");

    KaInternetSendMail again(hooks());
    EXPECT_EQ(s(again.cmbLetter->currentData().toString()), "L1");
    EXPECT_EQ(s(again.txtEdition->text()), "March");
    EXPECT_TRUE(again.chkEmailLists->isChecked());
    // ASSERT, because item(0) of an empty list is a null pointer and the next line would crash on
    // it.
    ASSERT_EQ(again.lstQuickList->count(), 2);
    EXPECT_EQ(s(again.lstQuickList->item(0)->text()), s(longAddress));
    ASSERT_EQ(again.lstMailLists->count(), 1);
    // ism.def stores the file name M1.mlst; the title shown comes from the list file itself.
    EXPECT_EQ(s(again.lstMailLists->item(0)->text()), "Friends");
}

// ism.def is written on every close, but an empty quick list must not create an address book.
TEST_F(SendWindowTest, ClosingWithNothingWritesNoAddressBook)
{
    {
        KaInternetSendMail w(hooks());
        w.close();
    }
    EXPECT_FALSE(QFile::exists(AddressBookFile()));
    EXPECT_TRUE(QFile::exists(ismPath()));
}

TEST_F(SendWindowTest, CloseButtonAndFileCloseCloseTheWholeFrame)
{
    // Inside the main window's area both commands close the frame too: no
    // empty "Send by e-mail" frame is left, and the settings are still saved.
    for (const char* command : {"cmdClose", "mnuExit"}) {
        SCOPED_TRACE(command);
        // The first round leaves an ism.def behind. Removing it makes the last check prove that
        // this round's command saved the state.
        QFile::remove(ismPath());
        QMdiArea area;
        auto* w = new KaInternetSendMail(hooks());
        w->setAttribute(Qt::WA_DeleteOnClose);
        // Closing may delete the frame. The QPointer then becomes null instead of dangling, and
        // the check below accepts either a deleted or a hidden frame.
        QPointer<QMdiSubWindow> frame = area.addSubWindow(w);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        frame->show();
        ASSERT_TRUE(frame->isVisible());
        if (QLatin1String(command) == QLatin1String("cmdClose"))
            w->cmdClose->click();
        else
            w->mnuExit->trigger();
        // Deletion on close is only posted, and no event loop runs here, so the pending deletions
        // are delivered by hand before the area is examined.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(frame.isNull() || !frame->isVisible());
        EXPECT_TRUE(area.subWindowList().isEmpty());
        EXPECT_TRUE(QFile::exists(ismPath()));
    }
}

TEST_F(SendWindowTest, ClosingMergesTheQuickListIntoTheAddressBook)
{
    // writeBook returns 0 on success. The book starts with an address that the quick list holds
    // too.
    ASSERT_EQ(addressbook::writeBook({QStringLiteral("a@x.org")}, QStringLiteral("test")), 0);
    {
        KaInternetSendMail w(hooks());
        w.lstQuickList->addItems(
            {QStringLiteral("a@x.org"), QStringLiteral("A@x.org"), QStringLiteral("x.org")});
        w.close();
    }
    EXPECT_EQ(readBytes(AddressBookFile()),
              "\x05"
              "a@x.org\x05\x05"
              "A@x.org\x05\x05"
              "x.org\x05\r\n");
}

TEST_F(SendWindowTest, AddressImportAndBookFillTheQuickList)
{
    SendWindowHooks h = hooks();
    h.addressImport = [] { return new KaInternetMailingListImport; };
    h.addressBook = [] { return new KaInternetlQuicklistAddressBook; };
    ASSERT_EQ(addressbook::writeBook({QStringLiteral("book@x.org"), QStringLiteral("q@x.org")},
                                     QStringLiteral("test")),
              0);
    // Takes the place of the fixture's hook for this test and plays the user in the two real
    // dialogs.
    qptest::ModalHookScope answer{[](QWidget* window) {
        if (auto* import = qobject_cast<KaInternetMailingListImport*>(window)) {
            import->txtImpText->setPlainText(QStringLiteral("q@x.org\nr@x.org\n"));
            import->cmdOK->click();
            return import->result();
        }
        if (auto* book = qobject_cast<KaInternetlQuicklistAddressBook*>(window)) {
            for (int i = 0; i < book->lstL[0]->count(); ++i) {
                book->lstL[0]->setCurrentRow(i);
                book->cmdAdd->click();
            }
            book->cmdOK->click();
            return book->result();
        }
        return 0;
    }};
    KaInternetSendMail w(h);
    ASSERT_TRUE(w.cmdAddSimple->isEnabled());
    ASSERT_TRUE(w.cmdImportFromText->isEnabled());
    w.cmdAddSimple->click();
    w.cmdImportFromText->click();
    QStringList entries;
    for (int i = 0; i < w.lstQuickList->count(); ++i)
        entries.append(w.lstQuickList->item(i)->text());
    // The import adds q and r. The book then offers book and q, and q is already in the list, so
    // only book is added at the end.
    EXPECT_EQ(entries, (QStringList{"q@x.org", "r@x.org", "book@x.org"}));
    // The slot is shared by the dialogs, so an answer left in it could be taken for that of a
    // later one.
    EXPECT_TRUE(DialogStringSlot.isEmpty());
}

TEST_F(SendWindowTest, CountingShowsOneLinePerTickedSource)
{
    QStringList seven;
    for (int i = 1; i <= 7; ++i)
        seven.append(QStringLiteral("m%1@x.org").arg(i));
    // Each source holds one address that breaks the rule: the job would not
    // take it, so it is not counted.
    ASSERT_TRUE(writeList(QStringLiteral("M1"), QStringLiteral("A"), seven + QStringList{"m8@x"}));
    // mid(2) leaves m3 to m7, five addresses that M1 holds as well.
    ASSERT_TRUE(writeList(QStringLiteral("M2"), QStringLiteral("B"), seven.mid(2)));
    ASSERT_TRUE(writeRegister({QStringLiteral("r@x.org"), QStringLiteral("  "), QString(),
                               QStringLiteral("s@x.org"), QStringLiteral("t@x..org")}));
    KaInternetSendMail w(hooks());
    w.chkSubscriberRegister->setChecked(true);
    w.chkEmailLists->setChecked(true);
    w.chkQuicklist->setChecked(true);
    w.AddMailingListLine(QStringLiteral("M1.mlst"));
    w.AddMailingListLine(QStringLiteral("M2.mlst"));
    w.lstQuickList->addItems({QStringLiteral("q@x.org"), QStringLiteral("q @x.org")});
    w.CountMailAddreses();
    EXPECT_EQ(s(w.lblNumOfMailsInLists[0]->text()), "Subscriber register\nAddress lists\nQuick list");
    EXPECT_EQ(s(w.lblNumOfMailsInLists[1]->text()), "2\n12\n1");
    EXPECT_EQ(s(w.lblNumOfMailAddrTotal[1]->text()), "15");

    // A list removed after choosing: its message, a count of 0, no new file.
    QFile::remove(MailListDir + QStringLiteral("/M2.mlst"));
    w.chkSubscriberRegister->setChecked(false);
    // The answer has to be scripted before the count, which asks while it runs.
    prompter.answerPrefix(QStringLiteral("Requested file, ") + MailListDir + QStringLiteral("/M2.mlst"),
                          Answer::Ok);
    w.CountMailAddreses();
    // The unticked register loses its line altogether, while the missing M2 counts as 0 and M1
    // still gives 7.
    EXPECT_EQ(s(w.lblNumOfMailsInLists[1]->text()), "7\n1");
    EXPECT_FALSE(QFile::exists(MailListDir + QStringLiteral("/M2.mlst")));
}

TEST_F(SendWindowTest, PreviewOpensTheTestPage)
{
    // Catches the address that the window would open, so no browser starts and the test can look
    // at it.
    qptest::RecordingLauncher launcher;
    KaInternetSendMail w(hooks());
    choose(w, QStringLiteral("L1"));
    w.cmdTestHTML->click();
    ASSERT_EQ(launcher.opened.size(), 1);
    // The expected path is made canonical, because a temporary folder can be reached through a
    // symbolic link and the plain strings would then differ.
    EXPECT_EQ(s(launcher.opened.first().toLocalFile()),
              s(QFileInfo(WebTestDir + QStringLiteral("/index.html")).canonicalFilePath()));
    EXPECT_TRUE(readBytes(WebTestDir + QStringLiteral("/index.html")).contains("Second 2026-03-05"));
}

TEST_F(SendWindowTest, LetterSettingsPutCurrentLetterBack)
{
    // CurrentLetter is global and belongs to whatever else is open, here an editor. The window may
    // point it at L1 for the dialog but must put EDITOR back afterwards.
    CurrentLetter.ID = QStringLiteral("EDITOR");
    KaInternetSendMail w(hooks());
    choose(w, QStringLiteral("L1"));
    w.cmdLetterSettings->click();
    EXPECT_EQ(s(settingsLetter), "L1");
    EXPECT_EQ(s(CurrentLetter.ID), "EDITOR");
    EXPECT_EQ(s(w.txtTemplateName->text()), "chosen");
}

TEST_F(SendWindowTest, TheRealLetterSettingsTakeThePickersAnswerAndPutCurrentLetterBack)
{
    // The program's joins: the letter settings dialog, and its template picker.
    qptest::GlobalScope<TemplatePicker> pickerScope{setLetterSettingsTemplatePicker, pickTemplateName};
    writeFixtureTemplate(QStringLiteral("second"));
    SendWindowHooks h = hooks();
    h.letterSettings = [] { return new KaLetterSettings; };
    CurrentLetter.ID = QStringLiteral("EDITOR");
    KaInternetSendMail w(h);
    choose(w, QStringLiteral("L1"));
    ASSERT_TRUE(w.cmdLetterSettings->isEnabled());

    // The picker is left by Cancel, by its close box, then by OK on "second".
    int round = 0;
    QStringList afterEachPick;
    // Hides the fixture's member of the same name, which stays empty here because its
    // letterSettings hook has been replaced.
    QString settingsLetter;
    // This hook is entered again while it is still running: the click on cmdPickMeasures inside
    // the settings branch opens the picker, which arrives here as a second window.
    qptest::ModalHookScope hook([&](QWidget* window) {
        if (auto* picker = qobject_cast<KaLetterSettingsReadTemplate*>(window)) {
            switch (round++) {
            case 0:
                picker->cmdCancel->click();
                break;
            case 1:
                // QDialog turns a close into a rejection only while it is visible, so the picker
                // has to be shown first.
                picker->show();
                picker->close();
                break;
            default:
                picker->txtTemplateName->setText(QStringLiteral("second"));
                picker->cmdOK->click();
            }
            return picker->result();
        }
        auto* settings = qobject_cast<KaLetterSettings*>(window);
        if (!settings) {
            // An ASSERT would need a function that returns nothing. This lambda returns an int, so
            // it records the failure and returns by itself.
            ADD_FAILURE() << "unexpected window " << window->metaObject()->className();
            return 0;
        }
        settingsLetter = CurrentLetter.ID;
        // An edit of the user's that Cancel and the close box must keep.
        settings->chkItalic[0]->click();
        // One pass for each way of leaving the picker. The italic box shows whether the template's
        // values were read: the edit survives the first two passes and is replaced in the third.
        for (int i = 0; i < 3; ++i) {
            settings->cmdPickMeasures->click();
            afterEachPick << settings->txtTemplateName->text()
                    + (settings->chkItalic[0]->isChecked() ? QStringLiteral(" italic") : QString());
        }
        settings->cmdSaveDocSet->click();
        return settings->result();
    });
    w.cmdLetterSettings->click();
    EXPECT_EQ(s(settingsLetter), "L1");
    EXPECT_EQ(afterEachPick,
              (QStringList{QStringLiteral("fixture italic"), QStringLiteral("fixture italic"),
                           QStringLiteral("second")}))
        << "Cancel and the close box change nothing; OK reads the template's values";
    EXPECT_EQ(s(CurrentLetter.ID), "EDITOR");
    EXPECT_EQ(s(indexValue(QStringLiteral("L1"), "DefTempla")), "second");
    EXPECT_EQ(s(w.txtTemplateName->text()), "second");
}

TEST_F(SendWindowTest, SendRunsToAWrittenJobAndHandsItOn)
{
    ASSERT_TRUE(writeRegister({QStringLiteral("r@x.org"), QStringLiteral("q@x.org")}));
    KaInternetSendMail w(hooks());
    choose(w, QStringLiteral("L1"));
    w.chkSubscriberRegister->setChecked(true);
    w.chkQuicklist->setChecked(true);
    w.lstQuickList->addItems({QStringLiteral("q@x.org"), QStringLiteral("bad address")});
    w.CheckCountAddresses();
    ASSERT_TRUE(w.cmdSendLetter->isEnabled());
    w.cmdSendLetter->click();
    EXPECT_EQ(s(confirmValues), "Subscriber register\nQuick list|3");
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(jobIndex, "patch_count=1\r\n1=000001.pack\r\n");
    // The written job holds r and q once each. The repeated address is dropped during preparation,
    // which is why this number is lower than the one in the dialog.
    EXPECT_EQ(readBytes(WebUploadDir + QStringLiteral("/000001.pack")).count("@x.org"), 2);
    EXPECT_EQ(DesignLetter.RecipientCount, 2);
    EXPECT_EQ(s(indexValue(QStringLiteral("L1"), "Send")), "1");
    EXPECT_TRUE(readBytes(AddressBookFile()).contains("\x05q@x.org\x05"));
    EXPECT_TRUE(w.cmdSendLetter->isEnabled());
    EXPECT_TRUE(w.cmdLetterSettings->isEnabled());
    EXPECT_EQ(DialogNumberSlot, 0);
}

// Send while an unfinished send is recorded: the unfinished one is settled
// first (resumed, or ended and then the new one sent); its record and files
// in the upload folder are never overwritten by the new preparation.
TEST_F(SendWindowTest, AnUnfinishedSendIsSettledBeforeANewOneIsPrepared)
{
    ASSERT_TRUE(writeRegister({QStringLiteral("r@x.org")}));
    const QString record = WebUploadDir + QLatin1Char('/') + sendJobRecordFileName();
    const QByteArray oldJob = "letter=L9\r\ncode=12345678901234567890\r\n";
    // One way the question about the old job can end, with the number of transfer windows that
    // must follow.
    struct Case {
        const char* name;
        bool hook;
        bool endsIt; // the hook's user ended the old job (its record goes)
        bool answer; // what the hook returns
        int transfers;
    };
    // In the third case the hook returns true but the record is still there. The window must go by
    // the file and not by the answer, so nothing is sent.
    const Case cases[] = {
        {"no way to settle it here", false, false, false, 0},
        {"resumed (or left): no new send", true, false, false, 0},
        {"a hook that says done while the record stays", true, false, true, 0},
        {"ended: the new send goes on", true, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(record, oldJob);
        writeBytes(WebUploadDir + QStringLiteral("/000001.pack"), "old job's batch");
        SendWindowHooks h = hooks();
        int asked = 0;
        // Without a hook the member stays empty and the window can only report the unfinished
        // send, with message "2755".
        if (c.hook)
            h.unfinishedSend = [&] {
                ++asked;
                if (c.endsIt)
                    QFile::remove(record);
                return c.answer;
            };
        transfers = 0;
        KaInternetSendMail w(h);
        choose(w, QStringLiteral("L1"));
        w.chkSubscriberRegister->setChecked(true);
        w.CheckCountAddresses();
        ASSERT_TRUE(w.cmdSendLetter->isEnabled());
        if (!c.hook)
            prompter.answer(QStringLiteral("2755"), Answer::Ok);
        w.cmdSendLetter->click();
        EXPECT_EQ(asked, c.hook ? 1 : 0);
        EXPECT_EQ(transfers, c.transfers);
        // The record and the old batch must be unchanged byte for byte, and the user must not have
        // been asked to confirm a send that cannot go on.
        if (c.transfers == 0) {
            EXPECT_EQ(readBytes(record), oldJob);
            EXPECT_EQ(readBytes(WebUploadDir + QStringLiteral("/000001.pack")), "old job's batch");
            EXPECT_TRUE(confirmValues.isEmpty()) << "the confirm dialog was shown";
        } else {
            EXPECT_TRUE(readBytes(WebUploadDir + QStringLiteral("/000001.pack")).contains("r@x.org"));
        }
        EXPECT_TRUE(w.cmdSendLetter->isEnabled());
        // Record and confirmValues outlive the round. The last case does reach the confirm dialog,
        // so a case added after it would otherwise start with a filled confirmValues.
        QFile::remove(record);
        confirmValues.clear();
    }
}

// A send the internet settings cannot carry is refused first: no question,
// no confirmation, no preparation and no transfer window (whose password
// prompt would come before the refusal).
TEST_F(SendWindowTest, MissingSettingsRefuseTheSendBeforeAnythingIsAsked)
{
    KaInternetSendMail w(hooks());
    choose(w, QStringLiteral("L2")); // sent before: would ask "056a"
    w.chkQuicklist->setChecked(true);
    w.lstQuickList->addItems({QStringLiteral("q@x.org")});
    w.CheckCountAddresses();
    ASSERT_TRUE(w.cmdSendLetter->isEnabled());
    struct Case {
        QByteArray settings;
        const char* code;
    };
    // A missing field gives 2401, whether the section is empty or just the host is gone. A sender
    // that is present but is no address gives 2402. The settings are copied first because
    // replace() changes the array it is called on.
    const Case cases[] = {
        {"[FTP]\r\n", "2401"},
        {QByteArray(kCompleteSettings).replace("00=ftp.example.org\r\n", ""), "2401"},
        {QByteArray(kCompleteSettings).replace("13=editor@example.org", "13=editor at example.org"), "2402"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.constData());
        // The window stays open while the file changes, so each click has to read the settings
        // afresh.
        writeBytes(NetSettingsFile, c.settings);
        prompter.answer(QLatin1String(c.code), Answer::Ok);
        w.cmdSendLetter->click();
        EXPECT_EQ(prompter.messageKeys().last(), QLatin1String(c.code));
        EXPECT_TRUE(confirmValues.isEmpty()) << "the confirm dialog was shown";
        EXPECT_EQ(transfers, 0);
        EXPECT_TRUE(w.cmdSendLetter->isEnabled());
    }
    // L2 was sent before, so a refusal that came too late would have left a "056a" among the keys.
    EXPECT_EQ(prompter.messageKeys().filter(QStringLiteral("056")).size(), 0);
    EXPECT_TRUE(prompter.messages().first().text.contains(netsettings::fieldName(netsettings::FtpHost)));
}

TEST_F(SendWindowTest, CancelInTheConfirmDialogChangesNothing)
{
    writeBytes(WebUploadDir + QStringLiteral("/000001.pack"), "earlier job");
    KaInternetSendMail w(hooks());
    choose(w, QStringLiteral("L2"));
    w.chkQuicklist->setChecked(true);
    w.lstQuickList->addItems({QStringLiteral("q@x.org")});
    w.CheckCountAddresses();
    // Taken after the letter was chosen, so the comparison covers what Send does and not what
    // choosing did.
    const QByteArray index = readBytes(records::letterIndexPath(QStringLiteral("L2")));
    confirmAnswer = -1;
    // Yes to the question about a sent letter is needed to get as far as the confirm dialog, where
    // Cancel is then pressed.
    prompter.answer(QStringLiteral("056a"), Answer::Yes);
    w.cmdSendLetter->click();
    EXPECT_EQ(transfers, 0);
    EXPECT_FALSE(QFile::exists(AddressBookFile()));
    EXPECT_EQ(readBytes(WebUploadDir + QStringLiteral("/000001.pack")), "earlier job");
    EXPECT_EQ(readBytes(records::letterIndexPath(QStringLiteral("L2"))), index);
    EXPECT_TRUE(w.cmdSendLetter->isEnabled());
    EXPECT_TRUE(w.cmdLetterSettings->isEnabled());
    EXPECT_EQ(DialogNumberSlot, 0);

    // No to the question about a sent letter ends the command at once.
    confirmValues.clear();
    // The first half filled confirmValues, so it was cleared above; if it is still empty after No,
    // the dialog did not open again.
    prompter.answer(QStringLiteral("056a"), Answer::No);
    w.cmdSendLetter->click();
    EXPECT_TRUE(confirmValues.isEmpty()) << "the confirm dialog was shown";
}

TEST_F(SendWindowTest, WithoutATransferWindowSendStaysDisabled)
{
    // Letter and source are both chosen below, so the missing transferWindow hook is the one thing
    // left that keeps Send disabled. The test page does not need it.
    SendWindowHooks none;
    KaInternetSendMail w(none);
    choose(w, QStringLiteral("L1"));
    w.chkQuicklist->setChecked(true);
    w.CheckCountAddresses();
    EXPECT_FALSE(w.cmdSendLetter->isEnabled());
    EXPECT_TRUE(w.cmdTestHTML->isEnabled());
    EXPECT_FALSE(w.cmdLetterSettings->isEnabled());
}

TEST(SendWindowStateTest, DamagedOrMissingStateFileReadsWhatIsThere)
{
    qptest::TempProgramFolder folder;
    EXPECT_TRUE(readIsm(ismPath()).letterId.isEmpty());
    EXPECT_FALSE(QFile::exists(ismPath())) << "reading made the file";
    // Each line is damaged in its own way. The spaces around L7 are trimmed and 003=x reads as 0.
    // The count 99999999 yields just the one entry that exists, since 102 belongs to another
    // section, and the count -5 yields none although 100001 is there.
    writeBytes(ismPath(),
               "[ISM]\r\n000= L7 \r\n003=x\r\n100=99999999\r\n101=a.mlst\r\n100000=-5\r\n"
               "100001=q@x.org\r\n[Other]\r\n102=b.mlst\r\n");
    const SendWindowState state = readIsm(ismPath());
    EXPECT_EQ(s(state.letterId), "L7");
    EXPECT_EQ(state.subscriberRegister, 0);
    EXPECT_EQ(state.listFiles, QStringList{"a.mlst"});
    EXPECT_TRUE(state.quickEntries.isEmpty());
    // A value with a line break cannot break the file it is written to.
    SendWindowState broken;
    // Written as it stands, this would add a second 000 line and so choose a letter. The line
    // breaks are dropped instead, and the rest stays plain text within the edition.
    broken.edition = QStringLiteral("one\r\n[ISM]\r\n000=evil");
    // The comma operator writes the file first and then passes its path to readIsm.
    EXPECT_EQ(s(readIsm((writeBytes(ismPath(), ismText(broken).toLatin1()), ismPath())).edition),
              "one[ISM]000=evil");
    EXPECT_TRUE(readIsm(ismPath()).letterId.isEmpty());
}

// No address sources are set here. The state file ticks all three sources, and the register and
// the lists must still come up unticked and disabled, with the saved list left out.
TEST(SendWindowWithoutSources, OnlyTheQuickListIsOffered)
{
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    writeBytes(ismPath(), "[ISM]\r\n003=1\r\n004=1\r\n005=1\r\n100=1\r\n101=M1.mlst\r\n");
    KaInternetSendMail w;
    EXPECT_FALSE(w.chkSubscriberRegister->isEnabled());
    EXPECT_FALSE(w.chkSubscriberRegister->isChecked());
    EXPECT_FALSE(w.chkEmailLists->isEnabled());
    EXPECT_FALSE(w.chkEmailLists->isChecked());
    EXPECT_EQ(w.lstMailLists->count(), 0);
    EXPECT_TRUE(w.chkQuicklist->isEnabled());
    EXPECT_TRUE(w.chkQuicklist->isChecked());
    // Text that Windows-1252 cannot store is refused where it is typed.
    w.txtEdition->setText(QStringLiteral("Spring"));
    // A key event carrying text goes through the same path as typing, which setText() would
    // bypass. The character is outside Windows-1252, so the box must keep "Spring".
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u4e2d"));
    QApplication::sendEvent(w.txtEdition, &key);
    EXPECT_EQ(s(w.txtEdition->text()), "Spring");
}
