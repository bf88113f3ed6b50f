// The register as the user meets it: the main window's command opens it (a
// second command only brings it forward), records go into the real file and
// come back in a new window, another program reads them back, and a file
// held by another process fails Save and Delete visibly without losing what
// was typed.
#include "SubscriberFixtures.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/IniFiles.h"
#include "frame/KaMDI.h"
#include "frame/Lang.h"
#include "subscribers/KaSubscribers.h"
#include "subscribers/SubscriberIds.h"
#include "subscribers/SubscriberListing.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

std::string s(const QString& text)
{
    return text.toStdString();
}

class SubscribersEndToEnd : public ::testing::Test {
protected:
    // Writes the Audio setting here so that it is already in data/let.in before a test body
    // creates its first window.
    SubscribersEndToEnd()
    {
        subtest::installEmptyRegister(folder);
        WriteIni(QStringLiteral("Audio"), QStringLiteral("NoPlay"), QStringLiteral("1"),
                 folder.file(QStringLiteral("data/let.in")));
    }
    QString path() const { return folder.file(QStringLiteral("data/sbscrs")); }
    // Fills boxes from the first one on and leaves those past the end of the list as they were.
    // The list must not be longer than txtSubscriber.
    static void type(KaSubscribers* w, const QStringList& six)
    {
        for (int i = 0; i < six.size(); ++i)
            w->txtSubscriber[i]->setText(six[i]);
    }

    // Members are destroyed in reverse order, so the folder outlives the prompter.
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
};

} // namespace

TEST_F(SubscribersEndToEnd, MainWindowCommandRealFileReopenAndAnotherReader)
{
    // The start-up copies the shipped empty register.
    QFile::remove(path());
    KaMDI main;
    main.load();
    EXPECT_EQ(folder.read(QStringLiteral("data/sbscrs")), folder.read(QStringLiteral("data/sdat")));
    // The command is disabled until setWindows supplies a function that opens the register, hence
    // the check on both sides of that call.
    EXPECT_FALSE(main.mnuSubscribersReg->isEnabled());
    KaMDIWindows windows;
    windows.subscribers = [] { return KaSubscribers::showRegister(); };
    main.setWindows(windows);
    ASSERT_TRUE(main.mnuSubscribersReg->isEnabled());
    main.show();

    main.mnuSubscribersReg->trigger();
    KaSubscribers* w = KaSubscribers::openWindow();
    ASSERT_NE(w, nullptr);
    main.mnuSubscribersReg->trigger();
    EXPECT_EQ(KaSubscribers::openWindow(), w);
    EXPECT_EQ(main.childWindows().count(w), 1);
    // Equal counts show that the second trigger left no extra frame behind in the MDI area.
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), main.childWindows().size());
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    // Its own menus take the menu bar while it is active.
    main.mdiArea()->setActiveSubWindow(sub);
    QStringList titles;
    for (QAction* a : main.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles,
              (QStringList{LangText(QStringLiteral("Cap"), QStringLiteral("2071")),
                           LangText(QStringLiteral("Cap"), QStringLiteral("2073")),
                           LangText(QStringLiteral("Cap"), QStringLiteral("2080"))}));

    const QStringList anna{QStringLiteral("Anna O'Brien"),
                           QStringLiteral("anna@example.org"),
                           QStringLiteral("Storgatan 1"),
                           QStringLiteral("123 45 Östby"),
                           QString(),
                           QStringLiteral("Sverige")};
    w->mnuNewPost->trigger();
    // The label shows the ID of the open record only, so it is read now, before the next New
    // replaces it.
    const QString id = w->lblSID->text();
    type(w, anna);
    w->mnuSavePost->trigger();
    w->mnuNewPost->trigger();
    // Three values are given, so the last three boxes keep what New left in them. The empty
    // address matters when the register is listed again below.
    type(w, {QStringLiteral("Bo"), QString(), QStringLiteral("Box 7")});
    w->mnuSavePost->trigger();

    // While a record is open the program refuses to end.
    w->mnuEditPost->trigger();
    EXPECT_FALSE(main.closeRequest());
    EXPECT_NE(KaSubscribers::openWindow(), nullptr);
    w->mnuCancelEditPost->trigger();
    w->mnuClose->trigger();
    // The closed window is deleted through a posted event. No event loop runs here, so the event
    // is delivered by hand, or openWindow could still find the old window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(KaSubscribers::openWindow(), nullptr);

    const auto rows = subtest::pythonReadRows(path());
    ASSERT_EQ(rows.size(), 2);
    // A stored row has the ID in front of the six boxes, so fields[n + 1] belongs to box n:
    // fields[1] is the name and fields[2] the address.
    EXPECT_EQ(rows[0].fields, QStringList{id} + anna);
    EXPECT_EQ(rows[1].fields[1], QStringLiteral("Bo"));
    EXPECT_EQ(rows[1].fields[2], QString());
    EXPECT_LT(rows[0].rowid, rows[1].rowid);

    // Reopened: the rows are there, the last row's record is shown when
    // names are listed.
    WriteIni(QStringLiteral("Sbscr"), QStringLiteral("Lst"), QStringLiteral("1"), SettingsFile);
    main.mnuSubscribersReg->trigger();
    w = KaSubscribers::openWindow();
    ASSERT_NE(w, nullptr);
    // The first activation picks the record to show, so it is called directly instead of waiting
    // for the window system.
    w->activate();
    EXPECT_EQ(w->listModel()->rowCount(), 2);
    EXPECT_EQ(s(w->txtSubscriber[0]->text()), "Bo");
    EXPECT_EQ(s(w->txtSubscriber[2]->text()), "Box 7");
    w->mnuClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SubscribersEndToEnd, ALockedRegisterFailsSaveAndDeleteVisiblyAndLosesNothing)
{
    folder.setPathGlobals();
    MakeIDCompareFile();
    subtest::pythonInsertRows(path(), {{"A1", "Anna", "anna@x.se", "", "", "", ""}});
    KaSubscribers w;
    // The window lives on the stack, so Qt must not delete it when it closes.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.load();
    w.activate();

    w.cmdNew->click();
    type(&w, {QStringLiteral("Bo"), QStringLiteral("bo@x.se")});
    {
        subtest::ExclusiveLock lock(path());
        // Without this check a lock that was never obtained would let Save succeed and hide the
        // case under test.
        ASSERT_TRUE(lock.held());
        // The same message is expected twice: once for the Save below and once for the Delete
        // under the second lock.
        prompter.answer(QStringLiteral("4103"), platform::Answer::Ok, 2);
        w.cmdSave->click();
        // The record is still open with its text and an enabled Save, so the user can simply try
        // again.
        EXPECT_EQ(w.EditingRecord, 1);
        EXPECT_TRUE(w.cmdSave->isEnabled());
        EXPECT_EQ(s(w.txtSubscriber[0]->text()), "Bo");
        EXPECT_TRUE(prompter.messages().last().text.contains(QStringLiteral("locked")))
            << s(prompter.messages().last().text);
        EXPECT_EQ(s(prompter.messages().last().title), "Kestrum");
        lock.release();
        // Saved once after the lock.
        w.cmdSave->click();
        EXPECT_EQ(w.EditingRecord, 0);
        // Anna and one Bo make two rows; a third would mean that the failed Save had left
        // something in the file.
        ASSERT_EQ(subtest::pythonReadRows(path()).size(), 2);

        // Anna is chosen before the file is locked again, so that her record can still be read.
        // Only the Delete itself then meets the lock.
        w.lstS->setCurrentIndex(w.listModel()->index(0, 0));
        subtest::ExclusiveLock again(path());
        ASSERT_TRUE(again.held());
        // Delete asks 009 first and touches the file only after Yes, so 4103 has to be the last
        // message.
        prompter.answer(QStringLiteral("009"), platform::Answer::Yes);
        w.cmdDel->click();
        EXPECT_EQ(prompter.messageKeys().last(), QStringLiteral("4103"))
            << s(prompter.messages().last().text);
    }
    const auto rows = subtest::pythonReadRows(path());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(s(rows[1].fields[1]), "Bo");
    // A lock is a passing failure: List still works afterwards and shows both rows.
    w.cmdList->click();
    EXPECT_EQ(w.listModel()->rowCount(), 2);
}
