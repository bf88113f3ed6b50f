// The small dialogs of the send preparation: the confirm dialog, the
// send-log viewer, the list picker and the letter preview.
#include "RegisterFixture.h"
#include "SendFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/RecordFiles.h"
#include "frame/SendStatus.h"
#include "frame/StartUp.h"
#include "letters/KaLetter.h"
#include "letters/LetterWindows.h"
#include "platform/Timers.h"
#include "sending/AddressSources.h"
#include "sending/KaIntenetMailingLists.h"
#include "sending/KaInternetSendMailConfirmSend.h"
#include "sending/KaInternetSendMailLog.h"
#include "sending/KaLetterPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace sendfixture;

namespace {
// Plays the user against each dialog: a temporary program folder is filled with the records the
// dialog needs, the dialog is built, its public widgets are read and clicked, and the answer is
// checked in a global or in the files left behind. Letter and answer travel through the globals
// CurrentLetter, DialogStringSlot and DialogNumberSlot, so a test sets them before it builds the
// dialog that reads them. The program folder is the first local of each test, so it is destroyed
// last, after the dialogs that use its files.
std::string s(const QString& text)
{
    return text.toStdString();
}
} // namespace

TEST(ConfirmSendTest, ShowsTheRecordAndAnswersInTheSlot)
{
    qptest::TempProgramFolder folder{true};
    // Filled by position, so the strings must keep the order of the struct's fields. The last four
    // make two rows of label and count, and the widget arrays below are indexed by row: 0 is the
    // quick list, 1 the total.
    const ConfirmSendValues values{"Spring letter",
                                   "Hello",
                                   "March",
                                   {MakeIdListItem("First", "A1"), MakeIdListItem("Second", "A2")},
                                   "Quick list",
                                   "3",
                                   "Recipients in total",
                                   "3"};
    {
        KaInternetSendMailConfirmSend dialog(values);
        // Before any click the slot already holds the Cancel answer; it turns to 1 only when Send
        // is clicked.
        EXPECT_EQ(DialogNumberSlot, -1);
        EXPECT_EQ(s(dialog.lblLetterName->text()), "Spring letter");
        EXPECT_EQ(s(dialog.txtSubject->text()), "Hello");
        EXPECT_TRUE(dialog.txtSubject->isReadOnly());
        EXPECT_EQ(s(dialog.txtEdition->text()), "March");
        ASSERT_EQ(dialog.lstArticles->count(), 2);
        EXPECT_EQ(s(dialog.lstArticles->item(1)->text()), "Second");
        EXPECT_EQ(s(dialog.lblNumOfMailsInLists[0]->text()), "Quick list");
        EXPECT_EQ(s(dialog.lblNumOfMailAddrTotal[1]->text()), "3");
        EXPECT_EQ(s(dialog.cmdSend->text()), "Send");
        dialog.cmdSend->click();
        EXPECT_EQ(DialogNumberSlot, 1);
    }
    {
        // The slot still holds 1 from the Send click above, so the -1 checked below has to come
        // from this second dialog.
        KaInternetSendMailConfirmSend dialog(values);
        dialog.cmdCancel->click();
        EXPECT_EQ(DialogNumberSlot, -1);
    }
    // 0 is neither answer, so a -1 afterwards was written by the dialog below and is not left over
    // from the one before.
    DialogNumberSlot = 0;
    KaInternetSendMailConfirmSend dialog(values);
    // QDialog turns a close into a reject only while it is visible, so the dialog must be shown
    // first.
    dialog.show();
    dialog.close(); // the close box counts as Cancel
    EXPECT_EQ(DialogNumberSlot, -1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(SendLogViewerTest, ShowsTheLetterLogReadOnly)
{
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    writeLetter(QStringLiteral("L1"), {{"Name", "x"}}, {});
    WriteSendStatus(QStringLiteral("L1"), 1, 12);
    // The viewer takes the letter's ID from this slot while it is being built, so the slot has to
    // be set first. It leaves the slot as it was.
    DialogStringSlot = QStringLiteral("L1");
    KaInternetSendMailLog viewer;
    EXPECT_TRUE(viewer.txtL->isReadOnly());
    EXPECT_TRUE(viewer.txtL->toPlainText().contains(QStringLiteral("E-mail addresses: 12")));
    EXPECT_FALSE(viewer.lblCaption->text().isEmpty());
    EXPECT_EQ(s(DialogStringSlot), "L1");

    // A letter without a log gives an empty viewer, and looking at it must not create the log
    // file.
    DialogStringSlot = QStringLiteral("L9");
    KaInternetSendMailLog none;
    EXPECT_TRUE(none.txtL->toPlainText().isEmpty());
    EXPECT_FALSE(QFile::exists(sendLogPath(QStringLiteral("L9"))));
}

TEST(ListPickerTest, TicksChosenListsAndTellsListsOfOneNameApart)
{
    qptest::TempProgramFolder folder{true};
    SubscriberAddressSources sources;
    ASSERT_TRUE(registerfixture::writeList(QStringLiteral("M1"), QStringLiteral("Friends"), {}));
    ASSERT_TRUE(registerfixture::writeList(QStringLiteral("M2"), QStringLiteral("Friends"), {}));
    ASSERT_TRUE(registerfixture::writeList(QStringLiteral("M3"), QString(), {}));
    // Both M1 and M2 are called "Friends", and only the row of M2 comes up ticked: a chosen entry
    // is matched by its list file, not by its name.
    KaIntenetMailingLists picker(&sources,
                                 {mailListItem(QStringLiteral("Friends"), QStringLiteral("M2.mlst"))});
    ASSERT_EQ(picker.lstMailLists->count(), 3);
    EXPECT_EQ(picker.lstMailLists->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(picker.lstMailLists->item(1)->checkState(), Qt::Checked);
    // By name, not by the list's file; a second list of one name by number.
    EXPECT_EQ(s(picker.lstMailLists->item(0)->text()), "Friends");
    EXPECT_EQ(s(picker.lstMailLists->item(1)->text()), "Friends (2)");
    EXPECT_TRUE(picker.lstMailLists->item(2)->text().startsWith(QStringLiteral("(no name)")));
    EXPECT_FALSE(picker.lstMailLists->item(2)->text().contains(QStringLiteral("mlst")));
    picker.lstMailLists->item(2)->setCheckState(Qt::Checked);
    // The entries come back in row order with the stored names, not the shown ones: "Friends"
    // without the "(2)", and an empty name instead of "(no name)".
    EXPECT_EQ(picker.chosenItems(),
              (QStringList{mailListItem(QStringLiteral("Friends"), QStringLiteral("M2.mlst")),
                           mailListItem(QString(), QStringLiteral("M3.mlst"))}));
    EXPECT_EQ(s(IdOfListItem(picker.chosenItems().first())), "M2.mlst");

    // Without an address source the picker is still usable: no rows and nothing chosen.
    KaIntenetMailingLists empty(nullptr, {});
    EXPECT_EQ(empty.lstMailLists->count(), 0);
    EXPECT_TRUE(empty.chosenItems().isEmpty());
}

TEST(LetterPreviewTest, ShowBuildsOpensAndStoresTheEditionOnlyWhenTicked)
{
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    qptest::FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(9, 30))};
    qptest::RecordingLauncher launcher;
    writeFixtureTemplate();
    writeFixtureLetter(2);
    CurrentLetter.ID = QStringLiteral("L1");
    // A2 stands before A1 on purpose, so that the page can show whether the order handed over is
    // kept.
    const QStringList items = {MakeIdListItem("b", "A2"), MakeIdListItem("a", "A1")};
    {
        KaLetterPreview preview(items);
        EXPECT_EQ(s(preview.txtEdition->text()), "Edition - 2026-03-05");
        EXPECT_EQ(s(preview.txtTemplateName->text()), "fixture");
        EXPECT_FALSE(preview.chkSave->isChecked());
        preview.cmdCancel->click();
    }
    EXPECT_FALSE(QFile::exists(WebTestDir + QStringLiteral("/index.html"))) << "Cancel built a page";
    // The default "(none)" keeps a missing key from passing as unticked: Cancel too leaves the
    // state of the box in the settings.
    EXPECT_EQ(s(ReadIni("Prev", "Check", "(none)", SettingsFile)), "0");
    {
        KaLetterPreview preview(items);
        preview.txtEdition->setText(QStringLiteral("Typed"));
        preview.cmdShow->click();
    }
    // One launch in all: the cancelled preview opened nothing, this one opened the page once.
    ASSERT_EQ(launcher.opened.size(), 1);
    const QByteArray page = readBytes(WebTestDir + QStringLiteral("/index.html"));
    EXPECT_LT(page.indexOf("Second"), page.indexOf("Spring")) << "the editor's order";
    // The box was not ticked, so "Typed" served for this page only and the letter's index has no
    // edition.
    EXPECT_TRUE(
        LoadLetterIndexValue(QStringLiteral("L1"), QStringLiteral("Edition"), QStringLiteral("t")).isEmpty());
    {
        // As "Typed" was not stored, this preview proposes the dated edition again, and that is
        // what the tick stores.
        KaLetterPreview preview(items);
        preview.chkSave->setChecked(true);
        preview.cmdShow->click();
    }
    EXPECT_EQ(s(LoadLetterIndexValue(QStringLiteral("L1"), QStringLiteral("Edition"), QStringLiteral("t"))),
              "Edition - 2026-03-05");
    EXPECT_EQ(s(ReadIni("Prev", "Check", "(none)", SettingsFile)), "1");
    KaLetterPreview again(items);
    EXPECT_TRUE(again.chkSave->isChecked());
}

TEST(LetterPreviewTest, TheEditorsPreviewCommandShowsItsOwnLetterInItsOrder)
{
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    qptest::FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(9, 30))};
    qptest::RecordingLauncher launcher;
    MakeDirs();
    MakeTrashIndex();
    writeFixtureTemplate();
    writeFixtureLetter(2);
    // L2 uses the same template but a text of its own, so a page built from the wrong letter gives
    // itself away by "Not this letter".
    writeLetter(QStringLiteral("L2"), {{"Name", "Other"}, {"DefTempla", "fixture"}},
                {{QStringLiteral("C1"), {{"Txt0", "Not this letter"}}}});
    // The program's join: the preview gets the editor's article list.
    LetterWindows windows;
    windows.preview = [](KaLetter* editor) { return new KaLetterPreview(editor->articleItems()); };
    qptest::GlobalScope<LetterWindows> joins{setLetterWindows, windows};

    // The editor picks up its letter from here when it is built.
    CurrentLetter.ID = QStringLiteral("L1");
    DialogStringSlot.clear();
    KaLetter editor;
    // The letter is not loaded at once when the constructor returns; the article box and the
    // preview button are looked at only after LetterLoaded is 1.
    ASSERT_TRUE(platform::waitUntil([&] { return editor.LetterLoaded == 1; }, 5000));
    ASSERT_EQ(editor.cmbArticles->count(), 2);
    ASSERT_TRUE(editor.cmdPreview->isEnabled());
    // Changed only after the editor has loaded L1: the preview must follow the editor, not
    // whatever this global held at the click.
    CurrentLetter.ID = QStringLiteral("L2"); // another window's letter
    QString templateShown;
    // The hook stands in for the user at the modal preview, so it must be in place before
    // cmdPreview is clicked.
    qptest::ModalHookScope hook([&](QWidget* window) {
        auto* preview = qobject_cast<KaLetterPreview*>(window);
        // ASSERT_NE returns without a value and cannot be used in a lambda that returns a number,
        // hence the check and the separate return.
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return 0;
        // Copied out here, while the preview is certain to exist; the check comes after the click
        // has returned.
        templateShown = preview->txtTemplateName->text();
        preview->cmdShow->click();
        return preview->result();
    });
    editor.cmdPreview->click();
    EXPECT_EQ(s(templateShown), "fixture");
    ASSERT_EQ(launcher.opened.size(), 1);
    const QByteArray page = readBytes(WebTestDir + QStringLiteral("/index.html"));
    EXPECT_LT(page.indexOf("Spring"), page.indexOf("Second 2026-03-05")) << "the editor's order";
    // indexOf gives -1 for a text that is not there, which would pass the comparison above, so the
    // presence of "Spring" is checked as well.
    EXPECT_GE(page.indexOf("Spring"), 0);
    EXPECT_FALSE(page.contains("Not this letter"));
}
