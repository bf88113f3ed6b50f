// The register window on a real register file: its three states, the
// listing rules, New, Edit, Save, Cancel and Delete, the refused close, the
// settings, bad register files, and the address-list pane.
#include "SubscriberFixtures.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "subscribers/KaInternetMailingListImport.h"
#include "subscribers/KaString.h"
#include "subscribers/KaSubscrEditEMail.h"
#include "subscribers/KaSubscribers.h"
#include "subscribers/SubscriberIds.h"
#include "subscribers/SubscriberListing.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace subscribers;

namespace {

std::string s(const QString& text)
{
    return text.toStdString();
}

class KaSubscribersTest : public ::testing::Test {
protected:
    // The path globals are set before MailListDir is used, since that is one of them. The folder
    // for address lists has to exist before a window looks for lists in it.
    KaSubscribersTest()
    {
        subtest::installEmptyRegister(folder);
        folder.setPathGlobals();
        QDir().mkpath(MailListDir);
        MakeIDCompareFile();
    }
    QString path() const { return folder.file(QStringLiteral("data/sbscrs")); }
    // Writes behind the window's back: each row is the ID followed by the six box values. A window
    // that is already open shows such rows only after List is clicked.
    void rows(const QList<QStringList>& r) { subtest::pythonInsertRows(path(), r); }
    // Loads first and activates second, because the record to show is picked at the first
    // activation. The pointer owns the window, so a test that lets it really close must turn
    // WA_DeleteOnClose off first, or it would be deleted twice.
    std::unique_ptr<KaSubscribers> open()
    {
        auto w = std::make_unique<KaSubscribers>();
        w->load();
        w->activate();
        return w;
    }
    static QStringList listed(KaSubscribers& w)
    {
        QStringList out;
        for (int i = 0; i < w.listModel()->rowCount(); ++i)
            out << w.listModel()->textAt(i);
        return out;
    }
    // Without a current item the row is -1, so this is asked only where the list is known to have
    // one.
    static QString current(KaSubscribers& w) { return w.listModel()->textAt(w.lstS->currentIndex().row()); }
    // Stops at six boxes or at the end of the list, whichever comes first; the remaining boxes
    // keep their text.
    static void type(KaSubscribers& w, const QStringList& six)
    {
        for (int i = 0; i < 6 && i < six.size(); ++i)
            w.txtSubscriber[i]->setText(six[i]);
    }
    // Enabled state of New, Edit, Delete, Save, Cancel, Close and lstS, e.g. "NED--C L".
    static std::string states(KaSubscribers& w)
    {
        // A letter appears only when the button and its menu item are both enabled, and L needs
        // the list and the List button. The eighth place is B when the frame of record boxes is
        // enabled. So "NED--CL-" is a record shown, "---SX--B" a record open for editing,
        // "N----CL-" nothing picked, and "-----CL-" a register that cannot be used.
        std::string out;
        out += w.cmdNew->isEnabled() && w.mnuNewPost->isEnabled() ? 'N' : '-';
        out += w.cmdEdit->isEnabled() && w.mnuEditPost->isEnabled() ? 'E' : '-';
        out += w.cmdDel->isEnabled() && w.mnuDeletePost->isEnabled() ? 'D' : '-';
        out += w.cmdSave->isEnabled() && w.mnuSavePost->isEnabled() ? 'S' : '-';
        out += w.cmdCancel->isEnabled() && w.mnuCancelEditPost->isEnabled() ? 'X' : '-';
        out += w.cmdClose->isEnabled() && w.mnuClose->isEnabled() ? 'C' : '-';
        out += w.lstS->isEnabled() && w.cmdList->isEnabled() ? 'L' : '-';
        out += w.frameS->isEnabled() ? 'B' : '-';
        // Mixed states of a button and its menu item are a fault.
        if (w.cmdNew->isEnabled() != w.mnuNewPost->isEnabled()
            || w.cmdEdit->isEnabled() != w.mnuEditPost->isEnabled()
            || w.cmdDel->isEnabled() != w.mnuDeletePost->isEnabled()
            || w.cmdSave->isEnabled() != w.mnuSavePost->isEnabled()
            || w.cmdCancel->isEnabled() != w.mnuCancelEditPost->isEnabled())
            out += " (button and menu differ)";
        return out;
    }

    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    // The clock stands still, so the first ID drawn in a test is predictable: this time gives
    // 8BBFA3.
    qptest::FakeClock clock{QDateTime(QDate(2024, 5, 17), QTime(13, 45, 12))};
};

} // namespace

TEST_F(KaSubscribersTest, EmptyRegisterAtLoad)
{
    auto w = open();
    // Text 083 stands for a register that is empty at load. A listing that becomes empty later
    // shows "0" and a unit instead, as the tests of New and Delete check.
    EXPECT_EQ(s(w->lblSubscrEMail->text()), s(LangLong(QStringLiteral("083"))));
    EXPECT_EQ(w->listModel()->rowCount(), 0);
    EXPECT_EQ(states(*w), "N----CL-");
    // No label writer in this build: the labels command stays disabled.
    EXPECT_FALSE(w->cmdWriteLabels->isEnabled());
    EXPECT_FALSE(w->mnuPrintLabels->isEnabled());
    EXPECT_EQ(s(w->windowTitle()), s(LangText(QStringLiteral("Cap"), QStringLiteral("2050"))));
    // With no setting stored the window lists by e-mail address, and the nameless box carries the
    // caption that goes with that option.
    EXPECT_TRUE(w->optL[0]->isChecked());
    EXPECT_EQ(w->chkNameless->text(), LangLong(QStringLiteral("086")));
}

TEST_F(KaSubscribersTest, LoadShowsTheLastRowOrTheFirstItemAndListsByTheSettings)
{
    // Cid has no address, so the last row is missing from one listing and present in the other.
    // That is what separates the two rules for the current item.
    rows({{"A1", "Anna", "anna@x.se", "", "", "", ""},
          {"A2", "Bo", "bo@x.se", "", "", "", ""},
          {"A3", "Cid", "", "", "", "", ""}});
    {
        auto w = open();
        // The last row has no address, so the first listed item is current.
        EXPECT_EQ(listed(*w), (QStringList{"anna@x.se", "bo@x.se"}));
        EXPECT_EQ(s(current(*w)), "anna@x.se");
        EXPECT_EQ(s(w->txtSubscriber[0]->text()), "Anna");
        // The number counts listed items and not stored rows: three rows, two of them with an
        // address, give 2.
        EXPECT_EQ(s(w->lblSubscrEMail->text()), "2 " + s(LangLong(QStringLiteral("052"))));
        EXPECT_EQ(states(*w), "NED--CL-");
    }
    // The first window is gone by now. The setting is read when a window loads, so a second one is
    // opened to see its effect.
    WriteIni(QStringLiteral("Sbscr"), QStringLiteral("Lst"), QStringLiteral("1"), SettingsFile);
    auto w = open();
    EXPECT_TRUE(w->optL[1]->isChecked());
    EXPECT_EQ(listed(*w), (QStringList{"Anna", "Bo", "Cid"}));
    EXPECT_EQ(s(current(*w)), "Cid");
    EXPECT_EQ(s(w->txtSubscriber[0]->text()), "Cid");
    EXPECT_EQ(w->chkNameless->text(), LangLong(QStringLiteral("087")));
}

TEST_F(KaSubscribersTest, BeforeTheFirstActivationNothingIsPicked)
{
    rows({{"A1", "Anna", "anna@x.se", "", "", "", ""}});
    // The helper open() is not used here because it would activate the window at once and hide the
    // state in between.
    KaSubscribers w;
    w.load();
    EXPECT_EQ(states(w), "N----CL-");
    w.activate();
    EXPECT_EQ(states(w), "NED--CL-");
}

TEST_F(KaSubscribersTest, NewRecordWithOnlyAnAddressIsStoredNamelessAndListedByTheRules)
{
    auto w = open();
    w->cmdNew->click();
    EXPECT_EQ(states(*w), "---SX--B");
    EXPECT_EQ(s(w->lblSID->text()), "8BBFA3");
    // The ID is in d.id as soon as New is clicked, before anything is saved. The literal is split
    // after \x05 because a hex escape takes in every hex digit that follows, and 8BBFA3 consists
    // of nothing else.
    EXPECT_EQ(folder.read(QStringLiteral("data/d.id")),
              QByteArray("\x05"
                         "8BBFA3\x05\r\n"));
    type(*w, {QString(), QStringLiteral("only@x.se")});
    w->cmdSave->click();
    EXPECT_EQ(states(*w), "NED--CL-");
    EXPECT_EQ(listed(*w), QStringList{"only@x.se"});
    const auto stored = subtest::pythonReadRows(path());
    ASSERT_EQ(stored.size(), 1);
    // A new record without a name is stored with text 011 in the name field. An edited record that
    // is emptied keeps an empty name instead, as the Edit test shows.
    EXPECT_EQ(stored[0].fields,
              (QStringList{"8BBFA3", LangLong(QStringLiteral("011")), "only@x.se", "", "", "", ""}));

    // Names listed, nameless left out: a new nameless record is stored but
    // not listed, and the first item becomes current.
    w->optL[1]->setChecked(true);
    w->cmdList->click();
    EXPECT_TRUE(listed(*w).isEmpty());
    EXPECT_EQ(s(w->lblSubscrEMail->text()), "0 " + s(LangLong(QStringLiteral("051"))));
    w->chkNameless->setChecked(true);
    w->cmdList->click();
    EXPECT_EQ(listed(*w), QStringList{LangStr(QStringLiteral("011"))});

    w->chkNameless->setChecked(false);
    w->cmdList->click();
    // Berta gives the name listing one item, so there is something to become current when the next
    // record is stored but left out.
    rows({{"B1", "Berta", "", "", "", "", ""}});
    w->cmdList->click();
    w->cmdNew->click();
    // A name made of blanks counts as no name at all, so this record follows the nameless rule.
    type(*w, {QStringLiteral("   "), QStringLiteral("n2@x.se")});
    w->cmdSave->click();
    EXPECT_EQ(listed(*w), QStringList{"Berta"});
    EXPECT_EQ(s(current(*w)), "Berta");
    // The three rows are the first nameless record, Berta and the second nameless record, of which
    // only Berta is listed.
    EXPECT_EQ(subtest::pythonReadRows(path()).size(), 3);
}

TEST_F(KaSubscribersTest, BlankNewRecordRefusedAddressAndCancelledNew)
{
    rows({{"A1", "Anna", "anna@x.se", "", "", "", ""}});
    auto w = open();
    prompter.answer(QStringLiteral("082"), platform::Answer::Ok);
    w->cmdNew->click();
    const QString blankId = w->lblSID->text();
    // The address is left empty here and not blank, because blanks in that box bring message 033
    // before the record as a whole is judged. Blanks in other boxes do not count as content, so
    // this gives 082.
    type(*w, {QStringLiteral(" "), QStringLiteral(""), QStringLiteral("  ")});
    w->cmdSave->click();
    EXPECT_EQ(states(*w), "NED--CL-");
    EXPECT_EQ(s(w->txtSubscriber[0]->text()), "Anna");
    EXPECT_EQ(subtest::pythonReadRows(path()).size(), 1);
    // The record is dropped but its ID stays in d.id, which is what keeps it from being given
    // again.
    EXPECT_TRUE(folder.read(QStringLiteral("data/d.id")).contains(blankId.toLatin1()));

    // An address of blanks only is refused and the record stays open.
    prompter.answer(QStringLiteral("033"), platform::Answer::Ok);
    w->cmdNew->click();
    type(*w, {QStringLiteral("Bo"), QStringLiteral("  ")});
    w->cmdSave->click();
    EXPECT_EQ(states(*w), "---SX--B");
    // Both blanks are selected, so the next typing replaces the refused address.
    EXPECT_EQ(w->txtSubscriber[1]->selectedText().size(), 2);
    const QString cancelledId = w->lblSID->text();
    w->cmdCancel->click();
    EXPECT_EQ(states(*w), "NED--CL-");
    EXPECT_EQ(s(w->txtSubscriber[0]->text()), "Anna");

    // Neither dropped ID is given again.
    w->cmdNew->click();
    // The clock has not moved since the first New, so the IDs can differ only because the earlier
    // ones are remembered as taken.
    EXPECT_NE(w->lblSID->text(), blankId);
    EXPECT_NE(w->lblSID->text(), cancelledId);
    w->cmdCancel->click();
    EXPECT_EQ(subtest::pythonReadRows(path()).size(), 1);
}

TEST_F(KaSubscribersTest, NewDroppedWithoutACurrentItemEmptiesTheBoxes)
{
    prompter.answer(QStringLiteral("010"), platform::Answer::Ok);
    auto w = open();
    // Every candidate is taken: the record is dropped as by Cancel.
    QByteArray used;
    // Marks the IDs for counters 0 to 101 as used, which is more than the hundred candidates tried
    // before message 010 appears.
    for (int c = 0; c <= 101; ++c)
        used += "\x05" + fileIdAt(platform::now(), c).toLatin1() + "\x05";
    folder.write(QStringLiteral("data/d.id"), used + "\r\n");
    w->cmdNew->click();
    EXPECT_EQ(states(*w), "N----CL-");
    // There is no listed item to go back to, so the boxes are emptied. With a current item its
    // record would be shown again, as after Cancel.
    EXPECT_TRUE(w->lblSID->text().isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("data/d.id")), used + "\r\n");
    EXPECT_TRUE(subtest::pythonReadRows(path()).isEmpty());
}

TEST_F(KaSubscribersTest, EditCancelAndEditThatEmptiesEverything)
{
    rows({{"A1", "Anna", "anna@x.se", "Road 1", "", "", ""}, {"A2", "Bo", "bo@x.se", "", "", "", ""}});
    auto w = open();
    // At load the last row, Bo, is current, because it has an address and is therefore listed.
    // Anna has to be chosen first.
    w->lstS->setCurrentIndex(w->listModel()->index(0, 0));
    w->cmdEdit->click();
    EXPECT_EQ(states(*w), "---SX--B");
    type(*w, {QStringLiteral("Changed"), QStringLiteral("new@x.se")});
    w->cmdCancel->click();
    EXPECT_EQ(s(w->txtSubscriber[0]->text()), "Anna");
    // Read from the file itself, since the boxes alone could not show whether Cancel had written
    // anything.
    EXPECT_EQ(s(subtest::pythonReadRows(path())[0].fields[1]), "Anna");

    w->cmdEdit->click();
    // New refuses a record that is blank throughout, but Edit accepts one. No answer is queued
    // here, as no message is expected, and the row stays in the register with its ID.
    type(*w, {"", "", "", "", "", ""});
    w->cmdSave->click();
    const auto stored = subtest::pythonReadRows(path());
    EXPECT_EQ(stored[0].fields, (QStringList{"A1", "", "", "", "", "", ""}));
    // Gone from the e-mail listing; the second row is shown.
    EXPECT_EQ(listed(*w), QStringList{"bo@x.se"});
    EXPECT_EQ(s(w->txtSubscriber[0]->text()), "Bo");
}

TEST_F(KaSubscribersTest, DeleteShowsTheNeighbourAndWaitsForTheNextClick)
{
    rows({{"A1", "Anna", "a@x.se", "", "", "", ""},
          {"A2", "Bo", "b@x.se", "", "", "", ""},
          {"A3", "Cid", "c@x.se", "", "", "", ""}});
    auto w = open();
    // Five clicks on Delete follow but only four questions: Yes for Bo, Yes for Cid, No, then Yes
    // for Anna. The third click finds the button disabled and asks nothing.
    prompter.answer(QStringLiteral("009"), platform::Answer::Yes, 2)
        .answer(QStringLiteral("009"), platform::Answer::No)
        .answer(QStringLiteral("009"), platform::Answer::Yes);
    // The middle item: the item taking its place becomes current.
    w->lstS->setCurrentIndex(w->listModel()->index(1, 0));
    w->cmdDel->click();
    EXPECT_EQ(s(prompter.messages().last().text), s(LangStr(QStringLiteral("009")) + "\r\nBo?"));
    EXPECT_EQ(listed(*w), (QStringList{"a@x.se", "c@x.se"}));
    EXPECT_EQ(s(current(*w)), "c@x.se");
    EXPECT_EQ(s(w->txtSubscriber[0]->text()), "Cid");
    // The neighbour's record is shown, yet Edit and Delete stay off, so a repeated click cannot
    // remove it unseen.
    EXPECT_EQ(states(*w), "N----CL-");
    // The last item: the one before it.
    w->lstS->setCurrentIndex(w->listModel()->index(0, 0));
    w->lstS->setCurrentIndex(w->listModel()->index(1, 0));
    w->cmdDel->click();
    EXPECT_EQ(s(current(*w)), "a@x.se");
    // Delete waits for a click in the list; then No changes nothing.
    w->cmdDel->click();
    // With one item left no change of the current item is possible, so the click handler is called
    // directly to enable Delete.
    w->lstS_Click();
    w->cmdDel->click();
    EXPECT_EQ(listed(*w), QStringList{"a@x.se"});
    // Needs no new click in the list, because answering No left Delete enabled.
    w->cmdDel->click();
    EXPECT_TRUE(listed(*w).isEmpty());
    EXPECT_EQ(s(w->lblSubscrEMail->text()), "0 " + s(LangLong(QStringLiteral("052"))));
    EXPECT_EQ(states(*w), "N----CL-");
    EXPECT_TRUE(subtest::pythonReadRows(path()).isEmpty());
}

TEST_F(KaSubscribersTest, ItemsStandForRowsByKeyEvenWithSharedIdsAndVanishedRows)
{
    // Two rows with the same ID (made by another tool): Delete removes the
    // shown one only.
    rows({{"SAME", "First", "1@x.se", "", "", "", ""}, {"SAME", "Second", "2@x.se", "", "", "", ""}});
    auto w = open();
    w->lstS->setCurrentIndex(w->listModel()->index(1, 0));
    // The boxes must show the second row although a search by ID would meet the first one just as
    // well.
    EXPECT_EQ(s(w->txtSubscriber[0]->text()), "Second");
    prompter.answer(QStringLiteral("009"), platform::Answer::Yes);
    w->cmdDel->click();
    const auto stored = subtest::pythonReadRows(path());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(s(stored[0].fields[1]), "First");

    // A row deleted by another program: the click shows nothing.
    rows({{"X", "Xena", "x@x.se", "", "", "", ""}});
    w->cmdList->click();
    // The row goes away after the window has listed it, so the list still holds an item for Xena
    // without a row behind it.
    QProcess::execute(QStringLiteral("python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import sqlite3,sys\nc=sqlite3.connect(sys.argv[1])\n"
                                      "c.execute(\"DELETE FROM Subscribers WHERE ID='X'\")\n"
                                      "c.commit()\n"),
                       path()});
    // Passing through the first item makes the step to the second a real change, whichever item
    // the listing left current.
    w->lstS->setCurrentIndex(w->listModel()->index(0, 0));
    w->lstS->setCurrentIndex(w->listModel()->index(1, 0));
    EXPECT_TRUE(w->txtSubscriber[0]->text().isEmpty());
    // Edit and Delete are off because there is no record to act on, while New and List remain
    // available.
    EXPECT_EQ(states(*w), "N----CL-");
}

TEST_F(KaSubscribersTest, StoredTextIsKeptWholeAndOnlyTypingIsLimited)
{
    // Far longer than the 30 characters that can be typed into this box, so any cut on showing or
    // saving would be noticed.
    const QString longName(400, QLatin1Char('n'));
    rows({{"A1", longName, "a@x.se", QStringLiteral("Łódź 東京"), "", "", ""}});
    auto w = open();
    EXPECT_EQ(w->txtSubscriber[0]->text(), longName);
    w->cmdEdit->click();
    // Only this box is changed, but Save must hand back the others unharmed, including letters
    // that could not have been typed here.
    w->txtSubscriber[3]->setText(QStringLiteral("Floor 2"));
    w->cmdSave->click();
    const auto stored = subtest::pythonReadRows(path());
    EXPECT_EQ(stored[0].fields,
              (QStringList{"A1", longName, "a@x.se", QStringLiteral("Łódź 東京"), "Floor 2", "", ""}));

    // Typing: at most 30 characters in the name box of a new record, and
    // no character outside Windows-1252.
    w->cmdNew->click();
    QLineEdit* name = w->txtSubscriber[0];
    name->setFocus();
    for (int i = 0; i < 35; ++i) {
        // Real key events are sent because the limit applies to typing; setText would pass it by.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(name, &press);
    }
    EXPECT_EQ(name->text().size(), 30);
    name->clear();
    QKeyEvent foreign(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("東"));
    QCoreApplication::sendEvent(name, &foreign);
    EXPECT_TRUE(name->text().isEmpty());
    // Of the 35 key presses 5 go past the limit of 30, and the foreign character is refused as
    // well, which makes at least 6 beeps.
    EXPECT_GE(prompter.beeps(), 6);
    w->cmdCancel->click();
}

TEST_F(KaSubscribersTest, BadValuesTypedAreStoredListedAndShownAsTheyWere)
{
    // Texts that would end or alter an SQL statement if they were pasted into one: quotes, a
    // closing bracket with a second statement, pattern signs and a backslash.
    const QStringList values = {QStringLiteral("O'Brien"), QStringLiteral("x'); DROP TABLE Subscribers;--"),
                                QStringLiteral("\"quoted\" %_ \\ ;")};
    // The records below have no address, so they would never appear in the e-mail listing.
    WriteIni(QStringLiteral("Sbscr"), QStringLiteral("Lst"), QStringLiteral("1"), SettingsFile);
    auto w = open();
    for (const QString& v : values) {
        w->cmdNew->click();
        type(*w, {v, QString(), v.left(30)});
        w->cmdSave->click();
        EXPECT_EQ(w->EditingRecord, 0);
        // A saved record that the listing includes becomes the current item.
        EXPECT_EQ(current(*w), v);
        EXPECT_EQ(w->txtSubscriber[0]->text(), v);
    }
    // The listing keeps the order in which the records were stored. Sorted by text, the value that
    // begins with a double quote would come first.
    EXPECT_EQ(listed(*w), values);
    const auto stored = subtest::pythonReadRows(path());
    ASSERT_EQ(stored.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i].fields[1], values[i]);
        EXPECT_EQ(stored[i].fields[3], values[i].left(30));
    }
}

TEST_F(KaSubscribersTest, NewEndsWithoutARowWhenTheIdFileCannotBeRead)
{
    // A folder in place of d.id makes reading it fail, whatever rights the user running the test
    // has.
    QDir().mkpath(folder.file(QStringLiteral("data/d.id")));
    // This test does not fix which messages appear on the way, so an answer left unused is not
    // counted as a failure.
    prompter.setFailOnUnused(false);
    prompter.answerPrefix(QString(), platform::Answer::Cancel, -1);
    auto w = open();
    w->cmdNew->click();
    // New ends as if it had been cancelled: no record is open and nothing is picked.
    EXPECT_EQ(states(*w), "N----CL-");
    EXPECT_EQ(w->EditingRecord, 0);
    EXPECT_TRUE(subtest::pythonReadRows(path()).isEmpty());
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("data/d.id"))).isDir());
}

TEST_F(KaSubscribersTest, MenuShortcutsWinOverTheRecordBoxesKeys)
{
    auto w = open();
    w->cmdNew->click();
    // Qt sends this event to the box with the focus before it looks for a shortcut. If the box
    // accepts it, the key goes to the box and the menu command never runs. A line edit would
    // normally claim Ctrl+Z for its own undo.
    QKeyEvent undo(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    // Events start out accepted, so the flag is cleared first. Otherwise the check below would not
    // tell what the box did.
    undo.ignore();
    QCoreApplication::sendEvent(w->txtSubscriber[0], &undo);
    EXPECT_FALSE(undo.isAccepted()) << "the box took Ctrl+Z for itself";
    // A key that is no command of the window stays the box's.
    QKeyEvent selectAll(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);
    selectAll.ignore();
    QCoreApplication::sendEvent(w->txtSubscriber[0], &selectAll);
    EXPECT_TRUE(selectAll.isAccepted());
    EXPECT_EQ(w->mnuCancelEditPost->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    w->mnuCancelEditPost->trigger();
    EXPECT_EQ(states(*w), "N----CL-");
}

TEST_F(KaSubscribersTest, CloseIsRefusedWhileARecordIsOpenAndTheSettingsAreWritten)
{
    auto w = open();
    w->optL[1]->setChecked(true);
    w->chkNameless->setChecked(true);
    w->cmdList->click();
    w->cmdNew->click();
    // The refused close returns false and leaves the window alive with its record still open.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(w->EditingRecord, 1);
    EXPECT_EQ(states(*w), "---SX--B");
    // Checked before the successful close below, which shows that even the refused attempt has
    // written the settings.
    EXPECT_EQ(s(ReadIni(QStringLiteral("Sbscr"), QStringLiteral("Lst"), QString(), SettingsFile)), "1");
    EXPECT_EQ(s(ReadIni(QStringLiteral("Sbscr"), QStringLiteral("NLess"), QString(), SettingsFile)), "1");
    w->cmdCancel->click();
    // The unique pointer still owns the window, so the real close must not delete it as well.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(w->close());
}

TEST_F(KaSubscribersTest, ChoosingAnOptionWithoutListChangesOnlyThePictureAndTheCaption)
{
    rows({{"A1", "Anna", "a@x.se", "", "", "", ""}});
    auto w = open();
    // Kept for comparison: the tool tip follows the mode last listed, not the option just chosen.
    const QString tip = w->cmdList->toolTip();
    w->optL[1]->setChecked(true);
    EXPECT_EQ(listed(*w), QStringList{"a@x.se"});
    // RegisterListMode changes with List, so until then the new option and the listed items may
    // disagree.
    EXPECT_EQ(w->RegisterListMode, 0);
    EXPECT_EQ(w->chkNameless->text(), LangLong(QStringLiteral("087")));
    EXPECT_EQ(w->cmdList->toolTip(), tip);
    w->cmdList->click();
    EXPECT_EQ(w->cmdList->toolTip(), LangLong(QStringLiteral("084")));
    EXPECT_EQ(listed(*w), QStringList{"Anna"});
}

TEST_F(KaSubscribersTest, BadRegisterFilesAreNamedAndLeftAlone)
{
    // A page of zeros with the Access signature from byte 4 on is enough for the file to be
    // recognised as 4102 instead of 4101.
    QByteArray access(4096, '\0');
    access.replace(4, 15, "Standard Jet DB");
    const QList<std::pair<QByteArray, QString>> cases = {
        {QByteArray("this is not a database at all"), QStringLiteral("4101")},
        {access, QStringLiteral("4102")},
    };
    for (const auto& [bytes, code] : cases) {
        SCOPED_TRACE(s(code));
        folder.write(QStringLiteral("data/sbscrs"), bytes);
        // One answer is queued for each file, for the message at opening. The clicks further down
        // are not expected to bring another.
        prompter.answer(code, platform::Answer::Ok);
        auto w = open();
        EXPECT_EQ(prompter.messageKeys().last(), code);
        EXPECT_EQ(s(w->lblSubscrEMail->text()), s(LangLong(QStringLiteral("083"))));
        EXPECT_EQ(states(*w), "-----CL-");
        // New is disabled as button and as menu item, so neither does anything. List is still
        // enabled and must leave the bytes of the file alone.
        w->cmdNew->click();
        w->mnuNewPost->trigger();
        w->cmdList->click();
        EXPECT_EQ(folder.read(QStringLiteral("data/sbscrs")), bytes);
    }
}

TEST_F(KaSubscribersTest, DamageFoundWhileListingIsShownOnce)
{
    // Enough rows to spread the register well beyond its first 8192 bytes.
    subtest::pythonFillRegister(path(), 3000);
    QByteArray bytes = folder.read(QStringLiteral("data/sbscrs"));
    // Bytes 4096 to 8191 are overwritten and the first 4096, with the SQLite header, are kept. The
    // file therefore still passes as a database and the damage shows only when its content is
    // read.
    for (int i = 4096; i < 8192; ++i)
        bytes[i] = char(0x5A);
    folder.write(QStringLiteral("data/sbscrs"), bytes);
    prompter.answer(QStringLiteral("4101"), platform::Answer::Ok);
    auto w = open();
    EXPECT_EQ(w->listModel()->rowCount(), 0);
    EXPECT_EQ(states(*w), "-----CL-");
    // Listing again after the damage was found must neither repeat the message nor write to the
    // file.
    w->cmdList->click();
    EXPECT_EQ(folder.read(QStringLiteral("data/sbscrs")), bytes);
}

// ------------------------------------------------------------ the pane

namespace {

class AddressListPaneTest : public KaSubscribersTest {
protected:
    QByteArray list(const QString& file) { return folder.read(QStringLiteral("mlst/") + file); }
};

} // namespace

TEST_F(AddressListPaneTest, NewListIsMadeChosenAndSavedBeforeTheNextChoice)
{
    auto w = open();
    // The one entry stands for no list chosen, so the lists themselves start at index 1 and the
    // frame stays hidden at index 0.
    EXPECT_EQ(w->cmbEMailLists->count(), 1);
    EXPECT_TRUE(w->frameEMailList->isHidden());
    EXPECT_FALSE(w->cmdDelEMailList->isEnabled());
    EXPECT_FALSE(w->mnuAddMailAddress->isEnabled());

    QString answer = QStringLiteral(" Club ");
    // The hook stands in for the user in modal windows: it fills in the window, clicks its button
    // and returns its result. Any other window is reported as a failure.
    qptest::ModalHookScope hook([&](QWidget* window) {
        if (auto* d = qobject_cast<KaString*>(window)) {
            EXPECT_EQ(d->InputMode, 0);
            d->txtStr->setText(answer);
            d->cmdSave->click();
            return d->result();
        }
        if (auto* d = qobject_cast<KaInternetMailingListImport*>(window)) {
            d->txtImpText->setPlainText(QStringLiteral("a@x.se\nb@x.se\na@x.se\nA@x.se"));
            d->cmdOK->click();
            return d->result();
        }
        ADD_FAILURE() << "unexpected window " << s(window->objectName());
        return 0;
    });
    w->cmdNewEMailList->click();
    const QStringList files = QDir(MailListDir).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = files.first();
    // The name is first written as typed, blanks included, while CurrentListName is trimmed. The
    // file gets the trimmed name only when the list is saved.
    EXPECT_EQ(list(file), QByteArray("\x03 Club \x03\r\n"));
    EXPECT_EQ(w->cmbEMailLists->currentIndex(), 1);
    EXPECT_FALSE(w->frameEMailList->isHidden());
    EXPECT_EQ(s(w->CurrentListName), "Club");
    EXPECT_EQ(s(w->lblNumOfInList->text()), "0 " + s(LangLong(QStringLiteral("051"))));
    EXPECT_TRUE(w->mnuAddMailAddress->isEnabled());

    w->cmdAddSimple->click();
    EXPECT_EQ(w->lstSimple->count(), 3);
    EXPECT_EQ(w->ListChanged, 1);
    EXPECT_EQ(list(file), QByteArray("\x03 Club \x03\r\n")) << "written before the next choice";
    w->cmbEMailLists->setCurrentIndex(0);
    // Each address ends with \x05, the name stands between \x03 marks, and the count between \x04
    // marks, here C=3 for three addresses. The literals are split wherever a hex digit such as b,
    // A or C follows an escape.
    EXPECT_EQ(list(file),
              QByteArray("a@x.se\x05"
                         "b@x.se\x05"
                         "A@x.se\x05\x03"
                         "Club\x03\x04"
                         "C=3\x04\r\n"));
    EXPECT_TRUE(w->frameEMailList->isHidden());

    // A second list with the same name: the first in the combo's order is chosen.
    w->cmdNewEMailList->click();
    ASSERT_EQ(w->cmbEMailLists->count(), 3);
    // The choice after New goes by name, so of two lists called Club the one higher up is chosen,
    // even though the other was just made.
    EXPECT_EQ(w->cmbEMailLists->currentIndex(), 1);
    EXPECT_EQ(s(w->cmbEMailLists->itemData(1).toString()), s(file));
}

TEST_F(AddressListPaneTest, EditDeleteAndTheDeleteOfAListWithUnsavedChanges)
{
    folder.write(QStringLiteral("mlst/AAAAA1.mlst"),
                 "a@x.se\x05"
                 "b@x.se\x05\x03"
                 "One\x03\x04"
                 "C=2\x04\r\n");
    // A list without a name, which the combo shows with text 011.
    folder.write(QStringLiteral("mlst/AAAAA2.mlst"), "\x03\x03\r\n");
    auto w = open();
    ASSERT_EQ(w->cmbEMailLists->count(), 3);
    EXPECT_EQ(s(w->cmbEMailLists->itemText(2)), s(LangLong(QStringLiteral("011"))));
    w->cmbEMailLists->setCurrentIndex(1);
    EXPECT_EQ(w->lstSimple->count(), 2);
    EXPECT_FALSE(w->cmdEditLine->isEnabled());
    EXPECT_FALSE(w->cmdDelSimple->isEnabled());

    // Edit: Cancel changes nothing; the close box returns the old address,
    // which marks the list changed.
    int mode = 0;
    qptest::ModalHookScope hook([&](QWidget* window) {
        auto* d = qobject_cast<KaSubscrEditEMail*>(window);
        EXPECT_NE(d, nullptr);
        if (!d)
            return 0;
        EXPECT_EQ(s(d->txtName[0]->text()), "b@x.se");
        if (mode == 0)
            d->cmdCancel->click();
        else if (mode == 1)
            d->close();
        else {
            d->txtName[1]->setText(QStringLiteral("bee@x.se"));
            d->cmdOK->click();
        }
        return d->result();
    });
    w->lstSimple->setCurrentRow(1);
    EXPECT_TRUE(w->cmdEditLine->isEnabled());
    EXPECT_TRUE(w->mnuDelSelected->isEnabled());
    w->cmdEditLine->click();
    EXPECT_EQ(w->ListChanged, 0);
    mode = 1;
    w->cmdEditLine->click();
    // The text is the same as before, but any address returned by the dialog counts as a change.
    EXPECT_EQ(w->ListChanged, 1);
    EXPECT_EQ(s(w->lstSimple->item(1)->text()), "b@x.se");
    mode = 2;
    w->cmdEditLine->click();
    EXPECT_EQ(s(w->lstSimple->item(1)->text()), "bee@x.se");

    // Delete with nothing selected: "040".
    prompter.answer(QStringLiteral("013"), platform::Answer::Yes, 2)
        .answer(QStringLiteral("040"), platform::Answer::Ok);
    // Clearing the selection leaves the current row in place, and the button can still be clicked.
    w->lstSimple->clearSelection();
    w->cmdDelSimple->click();
    EXPECT_EQ(w->lstSimple->count(), 2);
    w->lstSimple->item(0)->setSelected(true);
    w->cmdDelSimple->click();
    EXPECT_EQ(w->lstSimple->count(), 1);
    EXPECT_FALSE(w->cmdDelSimple->isEnabled());
    EXPECT_EQ(s(w->lblNumOfInList->text()), "1 " + s(LangLong(QStringLiteral("051"))));

    // Deleting the list drops its unsaved changes and leaves no file.
    prompter.answer(QStringLiteral("031"), platform::Answer::Yes);
    w->cmdDelEMailList->click();
    EXPECT_TRUE(prompter.messages().last().text.endsWith(QStringLiteral("\r\nOne?")));
    EXPECT_FALSE(folder.exists(QStringLiteral("mlst/AAAAA1.mlst")));
    EXPECT_EQ(w->cmbEMailLists->count(), 2);
    EXPECT_TRUE(w->frameEMailList->isHidden());
    // Destroying the window must not save the deleted list and so bring its file back.
    w.reset();
    EXPECT_FALSE(folder.exists(QStringLiteral("mlst/AAAAA1.mlst")));
}

TEST_F(AddressListPaneTest, AVanishedListShowsEmptyAndGetsNothingOfTheListBefore)
{
    folder.write(QStringLiteral("mlst/AAAAA1.mlst"),
                 "a@x.se\x05\x03One\x03\x04"
                 "C=1\x04\r\n");
    folder.write(QStringLiteral("mlst/AAAAA2.mlst"),
                 "z@x.se\x05\x03Two\x03\x04"
                 "C=1\x04\r\n");
    auto w = open();
    w->cmbEMailLists->setCurrentIndex(1);
    EXPECT_EQ(w->lstSimple->count(), 1);
    // Removed after the window has filled its combo, so the entry remains while its file is gone.
    QFile::remove(folder.file(QStringLiteral("mlst/AAAAA2.mlst")));
    w->cmbEMailLists->setCurrentIndex(2);
    EXPECT_EQ(w->lstSimple->count(), 0);
    EXPECT_EQ(s(w->lblNumOfInList->text()), "0 " + s(LangLong(QStringLiteral("051"))));
    // Leaving a list is the moment when changes are saved; an unchanged empty view must not create
    // the file anew.
    w->cmbEMailLists->setCurrentIndex(0);
    EXPECT_FALSE(folder.exists(QStringLiteral("mlst/AAAAA2.mlst")));
}

TEST_F(AddressListPaneTest, TheWindowsCloseSavesTheChangedListAndTheEditingStateLocksThePane)
{
    folder.write(QStringLiteral("mlst/AAAAA1.mlst"),
                 "a@x.se\x05\x03One\x03\x04"
                 "C=1\x04\r\n");
    auto w = open();
    w->cmbEMailLists->setCurrentIndex(1);
    w->lstSimple->setCurrentRow(0);
    // An open record locks the whole pane, including the commands for the selected line, although
    // a line was selected beforehand.
    w->cmdNew->click();
    EXPECT_FALSE(w->cmbEMailLists->isEnabled());
    EXPECT_FALSE(w->cmdAddSimple->isEnabled());
    EXPECT_FALSE(w->cmdEditLine->isEnabled());
    EXPECT_FALSE(w->mnuAddMailAddress->isEnabled());
    EXPECT_FALSE(w->mnuNewList->isEnabled());
    w->cmdCancel->click();
    EXPECT_TRUE(w->cmbEMailLists->isEnabled());
    EXPECT_TRUE(w->mnuAddMailAddress->isEnabled());
    // Cancel brings back the commands for the list, but those for a single line wait for a new
    // selection.
    EXPECT_FALSE(w->mnuEditSelected->isEnabled());

    w->lstSimple->item(0)->setText(QStringLiteral("changed@x.se"));
    // Set by hand because changing the item directly skips the commands that mark the list as
    // changed.
    w->ListChanged = 1;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->close();
    // No other entry was chosen in the combo, so the close itself must have saved the list, with
    // its name and count intact.
    EXPECT_EQ(folder.read(QStringLiteral("mlst/AAAAA1.mlst")),
              QByteArray("changed@x.se\x05\x03One\x03\x04"
                         "C=1\x04\r\n"));
}
