// The main window: its start-up, its menus and their captions, the commands
// that open windows and web pages, and the close request that ends the
// program once through the logo's farewell.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/KaDefaultSettings2.h"
#include "frame/KaLogo.h"
#include "frame/KaMDI.h"
#include "frame/MultiLineIni.h"
#include "frame/RecordFiles.h"
#include "platform/SoundHost.h"
#include "platform/UserSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The silent host, with what was opened and played written down.
class RecordingSoundHost : public platform::QtSoundHost {
public:
    RecordingSoundHost()
        : QtSoundHost(Device::Silent)
    {
    }
    // The hook runs before the base class opens anything, so a test can look at the program's
    // state at that very moment. Only a successful open is written down, and by bare file name: a
    // path ending in aud/mine.wav is noted as "mine.wav".
    bool open() override
    {
        if (onOpen)
            onOpen();
        const bool ok = QtSoundHost::open();
        if (ok)
            opened << QFileInfo(fileName()).fileName();
        return ok;
    }
    // Without an open file nothing is noted, but the call still goes on to the base class.
    void play() override
    {
        if (isOpen())
            played << QFileInfo(fileName()).fileName();
        QtSoundHost::play();
    }
    std::function<void()> onOpen;
    QStringList opened;
    QStringList played;
};

// A 16-bit mono wave file of `ms` milliseconds of silence.
QByteArray silentWave(int ms)
{
    const quint32 rate = 8000;
    // Two bytes per sample: 50 ms gives 8000 * 2 * 50 / 1000 = 800 bytes. The product is taken in
    // 32 bits before the division, so `ms` must stay at or below 268435 and must not be negative.
    const quint32 bytes = rate * 2 * ms / 1000;
    QByteArray b("RIFF");
    auto put32 = [&b](quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    auto put16 = [&b](quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36, plus the samples. For 50 ms that is 836 in a file
    // of 844 bytes.
    put32(36 + bytes);
    b.append("WAVEfmt ");
    // The format chunk has a fixed field order: its length 16, PCM, one channel, the sample rate,
    // bytes per second (16000), bytes per frame (2), bits per sample (16).
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    b.append("data");
    put32(bytes);
    b.append(QByteArray(int(bytes), '\0'));
    return b;
}

// Turns a text into UTF-8 so that a failed comparison prints it readably.
std::string s(const QString& text)
{
    return text.toStdString();
}

// A child window that may refuse to close, and counts the asks.
class Child : public QWidget {
public:
    bool refuse = false;
    int closeAsks = 0;

protected:
    // The ask is counted before the answer, so refused closes are in `closeAsks` too. An ignored
    // event makes QWidget::close() return false and leaves the window open.
    void closeEvent(QCloseEvent* e) override
    {
        ++closeAsks;
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

// A child that brings its own menu. The widget is the menu's parent, so the menu is deleted with
// it.
class MenuChild : public QWidget, public platform::MdiMenuProvider {
public:
    MenuChild()
        : menu(new QMenu(QStringLiteral("Letter"), this))
    {
    }
    QList<QMenu*> mdiMenus() const override { return {menu}; }
    QMenu* menu;
};

class MainWindowTest : public ::testing::Test {
protected:
    // These are globals that outlive a test, so they are put back before each one; otherwise a
    // test's result would depend on which ran before it.
    void SetUp() override
    {
        SoundOff = NoFlyIn = SoundFinished = 0;
        LogoShownBefore = 0;
    }
    // Start-up reads these settings, so call this before load().
    void setLetIn(const QString& section, const QString& key, const QString& value)
    {
        WriteIni(section, key, value, folder.file(QStringLiteral("data/let.in")));
    }

    // The order of these members matters, as they are destroyed in reverse: `soundHost`, which
    // holds the address of `host`, goes first, and the folder goes last, after everything that may
    // still use its files.
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    RecordingSoundHost host;
    qptest::GlobalScope<platform::SoundHost*> soundHost{platform::setSoundHost, &host};
    int LogoShownBefore = 0;
};

// The titles come in menu bar order, and a menu without a caption gives an empty entry instead of
// being left out.
QStringList menuBarTitles(QMainWindow& w)
{
    QStringList titles;
    for (QAction* a : w.menuBar()->actions())
        titles << a->text();
    return titles;
}

} // namespace

TEST_F(MainWindowTest, StartUpSetsUpEverythingBeforeTheStartSoundAndCaptionsLast)
{
    setLetIn(QStringLiteral("C"), QStringLiteral("Name"), QStringLiteral("Ada Lovelace"));
    KaMDI w;
    QStringList seenAtOpen;
    // Must be set before load(), which opens the start sound. The hook notes each finished step it
    // finds; the order of the notes is that of the checks below, not that of the start-up steps.
    host.onOpen = [&] {
        // What must be done when the start sound is opened, and what not yet.
        if (folder.exists(QStringLiteral("ltrs/LtrBin/indx.i")))
            seenAtOpen << QStringLiteral("folders");
        if (folder.exists(QStringLiteral("data/usedid")))
            seenAtOpen << QStringLiteral("used IDs");
        if (platform::readUserSetting(QStringLiteral("Tarnvik"), QStringLiteral("Rizeduzaru1.6"),
                                      QStringLiteral("Path"))
            == folder.path())
            seenAtOpen << QStringLiteral("program folder stored");
        if (UserName == QLatin1String("Ada Lovelace"))
            seenAtOpen << QStringLiteral("user name");
        // This note is missing from the expected text, so a window title or File caption set
        // before the sound makes the test fail.
        if (!w.windowTitle().isEmpty() || !w.mnuFile->title().isEmpty())
            seenAtOpen << QStringLiteral("captions too early");
    };
    w.load();
    EXPECT_EQ(s(seenAtOpen.join(QStringLiteral(", "))),
              "folders, used IDs, program folder stored, user name");
    EXPECT_EQ(s(host.opened.join(QLatin1Char(' '))), "tvoaud");
    EXPECT_EQ(s(w.windowTitle()), "Tarnvik Divududezo");
    EXPECT_EQ(s(menuBarTitles(w).join(QLatin1Char('|'))), "&File|&Publish|&Help");
    EXPECT_EQ(s(w.mnuNewTemplate->text()), "New &template...");
    EXPECT_EQ(s(w.mnuAboutThisSoftware->text()), "&About this program...");
    EXPECT_EQ(w.mnuNewLetter->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(w.mnuNetManual->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    EXPECT_EQ(w.LogoShown, 0);
}

TEST_F(MainWindowTest, SoundSwitchesAndTheStartSoundsName)
{
    folder.write(QStringLiteral("aud/mine.wav"), silentWave(50));
    struct Row {
        const char* noPlay; // nullptr: no key
        const char* user1;
        const char* opened;
    };
    // NoPlay counts as a number: "1" and "7" switch the sound off, while "0", "abc", an empty
    // value and a missing key leave it on. An empty User1 means the built-in start sound. A User1
    // that cannot be used, absent or pointing out of the sound folder, opens nothing and does not
    // fall back to the built-in one.
    const Row rows[] = {
        {"0", "", "tvoaud"},           {"", "", "tvoaud"},      {nullptr, "", "tvoaud"},
        {"abc", "", "tvoaud"},         {"1", "", ""},           {"7", "", ""},
        {"0", "mine.wav", "mine.wav"}, {"0", "absent.wav", ""}, {"0", "../data/let.in", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "NoPlay " << (row.noPlay ? row.noPlay : "(none)") << ", User1 " << row.user1);
        // The whole file is written anew for each row, because a NoPlay key left from the row
        // before would spoil the row that must have none.
        QString letIn = QStringLiteral("[F]\r\nLng=english.lng\r\n[Audio]\r\n");
        if (row.noPlay)
            letIn += QStringLiteral("NoPlay=%1\r\n").arg(QLatin1String(row.noPlay));
        letIn += QStringLiteral("User1=%1\r\n").arg(QLatin1String(row.user1));
        folder.write(QStringLiteral("data/let.in"), letIn.toLatin1());
        // The host serves all rows, so the names from the row before have to go.
        host.opened.clear();
        KaMDI w;
        w.load();
        EXPECT_EQ(s(host.opened.join(QLatin1Char(' '))), row.opened);
        // Only the two NoPlay rows have both columns empty, and only they may set SoundOff. An
        // unusable User1 is silent but leaves it 0. The "mine.wav" row follows "7", so load() must
        // also clear the switch.
        EXPECT_EQ(SoundOff != 0, QByteArray(row.opened).isEmpty() && QByteArray(row.user1).isEmpty());
    }
}

TEST_F(MainWindowTest, CommandsWithoutTheirWindowsAreDisabled)
{
    KaMDI w;
    w.load();
    for (QAction* a : {w.mnuNewLetter, w.mnuOpenKaLetter, w.mnuSubscribersReg, w.mnuNewTemplate, w.mnuEMailer,
                       w.mnuPrint, w.mnuNetSet})
        EXPECT_FALSE(a->isEnabled()) << s(a->objectName());
    for (QAction* a : {w.mnuSettings, w.mnuExit, w.mnuMyHomepage, w.mnuNetManual, w.mnuRizeDuzaruHome,
                       w.mnuAboutThisSoftware})
        EXPECT_TRUE(a->isEnabled()) << s(a->objectName());

    // Only the subscriber register is supplied, so its command turns on while the mailer's stays
    // off.
    KaMDIWindows windows;
    windows.subscribers = [] { return new QWidget; };
    w.setWindows(windows);
    EXPECT_TRUE(w.mnuSubscribersReg->isEnabled());
    EXPECT_FALSE(w.mnuEMailer->isEnabled());
}

TEST_F(MainWindowTest, ChangingTheLanguageInTheSettingsRenamesTheMainMenu)
{
    folder.write(QStringLiteral("data/second.lng"),
                 "[Me]\r\nL=Second language\r\nLID=DE\r\n[Cap]\r\n1700=Datei\r\n1710=Hilfe\r\n");
    KaMDI w;
    w.load();
    ASSERT_EQ(s(w.mnuFile->title()), "&File");
    int shown = 0;
    // Acts as the user in the modal settings window: picks the second language, saves, and hands
    // back the dialog's own result. An ASSERT cannot be used in a lambda that returns a value,
    // hence the check and the early return.
    qptest::ModalHookScope hook([&](QWidget* window) {
        auto* dialog = qobject_cast<KaDefaultSettings2*>(window);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        ++shown;
        dialog->cmbUserLang->setCurrentIndex(dialog->cmbUserLang->findData(QStringLiteral("second.lng")));
        dialog->saveClicked();
        return dialog->result();
    });
    w.mnuSettings->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(LanguageFile.endsWith(QLatin1String("/data/second.lng"))) << s(LanguageFile);
    // The second file has no code 1706, so the middle menu loses its caption and its title is
    // empty between the two bars.
    EXPECT_EQ(s(menuBarTitles(w).join(QLatin1Char('|'))), "Datei||Hilfe");
}

TEST_F(MainWindowTest, AnActiveChildsMenuTakesThePlaceOfTheMainMenu)
{
    KaMDI w;
    w.load();
    w.show();
    auto* child = new MenuChild;
    QMdiSubWindow* sub = w.addChild(child);
    child->show();
    w.mdiArea()->setActiveSubWindow(sub);
    EXPECT_EQ(s(menuBarTitles(w).join(QLatin1Char('|'))), "Letter");
    sub->close();
    // Lets the events queued by the close run before the menu bar is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(s(menuBarTitles(w).join(QLatin1Char('|'))), "&File|&Publish|&Help");
}

TEST_F(MainWindowTest, AChildThatStaysOpenEndsTheCloseRequest)
{
    KaMDI w;
    w.load();
    // The end of the farewell calls this handler, which here does nothing.
    w.setEndHandler([] {});
    auto* stubborn = new Child;
    stubborn->refuse = true;
    auto* willing = new Child;
    w.addChild(stubborn)->show();
    w.addChild(willing)->show();
    // A marker value: the farewell sets SoundFinished to 0, so a 42 that is still there shows that
    // it has not begun.
    SoundFinished = 42;

    EXPECT_FALSE(w.close());
    // The willing child is asked although the stubborn one, added before it, refuses.
    EXPECT_EQ(willing->closeAsks, 1);
    EXPECT_EQ(stubborn->closeAsks, 1);
    EXPECT_EQ(SoundFinished, 42) << "the farewell started";
    EXPECT_TRUE(LogoWindow() == nullptr || !LogoWindow()->tmrFlyAway->isActive());
    EXPECT_EQ(s(host.opened.join(QLatin1Char(' '))), "tvoaud");

    stubborn->refuse = false;
    // With all children willing, close() still returns false: the request starts the farewell, and
    // the program ends only when that is over.
    EXPECT_FALSE(w.close()) << "the main window itself closed";
    ASSERT_NE(LogoWindow(), nullptr);
    EXPECT_TRUE(LogoWindow()->tmrFlyAway->isActive());
    EXPECT_EQ(SoundFinished, 0);
    EXPECT_EQ(s(host.opened.join(QLatin1Char(' '))), "tvoaud tvcaud");
    // Both test children are gone by now, and the logo is the one child window left.
    EXPECT_EQ(s(w.childWindows().first()->objectName()), "KaLogo");
    EXPECT_EQ(w.childWindows().size(), 1);
}

TEST_F(MainWindowTest, TwoCloseRequestsPlayTheCloseSoundAgainAndEndTheProgramOnce)
{
    folder.write(QStringLiteral("aud/bye.wav"), silentWave(150));
    setLetIn(QStringLiteral("Audio"), QStringLiteral("User2"), QStringLiteral("bye.wav"));
    KaMDI w;
    w.load();
    int ends = 0;
    w.setEndHandler([&] { ++ends; });
    w.show();
    w.activateWindow();
    // The fly-in must be under way first, so that the close request meets a logo already in
    // motion.
    ASSERT_TRUE(platform::waitUntil([&] { return LogoWindow() && LogoWindow()->FlyInState > 0; }, 2000));

    w.close();
    // Waits until the close sound has been played once, so the second request falls into the
    // middle of the farewell.
    ASSERT_TRUE(platform::waitUntil([&] { return SoundFinished == 1; }, 2000));
    w.mnuExit->trigger();
    // The second request starts the wait for the sound afresh, which is why "bye.wav" is played
    // twice.
    EXPECT_EQ(SoundFinished, 0);
    ASSERT_TRUE(platform::waitUntil([&] { return ends > 0; }, 5000));
    // The farewell is over (no sound, no timer left) and has ended the program once.
    EXPECT_TRUE(qptest::waitFor([&] {
        return SoundFinished == 99 && !LogoWindow()->tmrFlyAway->isActive() && !LogoWindow()->tmrEnd->isActive();
    }));
    // Counted only after both timers have stopped, when no late second end can follow.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(s(host.played.join(QLatin1Char(' '))), "tvoaud bye.wav bye.wav");
    EXPECT_EQ(LogoWindow()->FlyAwayState, 99);
}

TEST_F(MainWindowTest, WebPageCommands)
{
    qptest::RecordingLauncher launcher;
    KaMDI w;
    w.load();

    // No home page is stored yet, so the command shows message 089 and must not launch anything.
    prompter.answer(QStringLiteral("089"), platform::Answer::Ok);
    w.mnuMyHomepage->trigger();
    EXPECT_EQ(s(prompter.messageKeys().join(QLatin1Char(' '))), "089");
    EXPECT_TRUE(launcher.opened.isEmpty());

    WriteMultiLineIni(QStringLiteral("FTP"), QStringLiteral("08"), QStringLiteral("www.example.org/news"),
                      NetSettingsFile);
    w.mnuMyHomepage->trigger();
    w.mnuRizeDuzaruHome->trigger();
    w.mnuNetManual->trigger();
    ASSERT_EQ(launcher.opened.size(), 3);
    EXPECT_EQ(s(launcher.opened[0].toString()), "http://www.example.org/news");
    EXPECT_EQ(s(launcher.opened[1].toString()), s(WebAddresses.ProductPageUrl));
    EXPECT_TRUE(WebAddresses.ProductPageUrl.endsWith(QLatin1String("pID=10101")));
    // Only the beginning is compared, since the command may add to the help address.
    EXPECT_TRUE(launcher.opened[2].toString().startsWith(WebAddresses.HelpUrl))
        << s(launcher.opened[2].toString());
}

TEST_F(MainWindowTest, OpeningALetterClosesTheEditorFirstAndOpensTheChosenLetter)
{
    KaMDI w;
    w.load();
    w.show();

    QList<Child*> editors;
    QString choice; // what the letter control answers; empty: cancelled
    QStringList shownWith;
    KaMDIWindows windows;
    windows.letterControl = [] {
        auto* d = new QDialog;
        d->setObjectName(QStringLiteral("KaOpen"));
        return d;
    };
    // The editor is named after CurrentLetter at the moment it is made, so the name shows whether
    // the choice was taken over before the editor was created.
    windows.letterEditor = [&] {
        auto* e = new Child;
        e->setObjectName(QStringLiteral("KaLetter:") + CurrentLetter.ID);
        editors << e;
        return e;
    };
    w.setWindows(windows);
    // Stands in for the user in the letter control and writes down the state it was opened in: the
    // mode, the cancelled mark, and how many editors are still open.
    qptest::ModalHookScope hook([&](QWidget* window) {
        int openEditors = 0;
        for (QWidget* c : w.childWindows())
            openEditors += c->objectName().startsWith(QLatin1String("KaLetter")) ? 1 : 0;
        shownWith << QStringLiteral("%1 mode %2 cancelled %3 editors %4")
                         .arg(window->objectName())
                         .arg(NewLetterMode)
                         .arg(LetterChoice.Cancelled)
                         .arg(openEditors);
        // LetterChoice arrives marked as cancelled, and an empty `choice` leaves it so. The dialog
        // result is Accepted either way, so the caller has to go by LetterChoice.Cancelled.
        if (!choice.isEmpty()) {
            LetterChoice.ID = choice;
            LetterChoice.Name = QStringLiteral("Spring");
            LetterChoice.Date = QStringLiteral("2026-03-01");
            LetterChoice.Cancelled = 0;
        }
        return int(QDialog::Accepted);
    });

    CurrentLetter.ID = QStringLiteral("OLD");
    w.mnuNewLetter->trigger(); // cancelled
    // The mode was 1 while the control was open and must return to 0 even after a cancel.
    EXPECT_EQ(NewLetterMode, 0);
    EXPECT_EQ(s(CurrentLetter.ID), "OLD");
    EXPECT_TRUE(editors.isEmpty());

    choice = QStringLiteral("A1B2C3");
    w.mnuOpenKaLetter->trigger();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(s(editors[0]->objectName()), "KaLetter:A1B2C3");
    EXPECT_EQ(s(CurrentLetter.Name), "Spring");
    EXPECT_EQ(CurrentLetter.Cancelled, 0);
    EXPECT_TRUE(LetterChoice.ID.isEmpty()) << "LetterChoice was not reset";

    // The editor refuses to close (its save question cancelled): nothing opens.
    editors[0]->refuse = true;
    w.mnuOpenKaLetter->trigger();
    // Still the two earlier openings: the letter control was not shown a third time.
    EXPECT_EQ(shownWith.size(), 2);
    editors[0]->refuse = false;

    // Through the editor's timer, and cancelled: the editor is closed first
    // and stays closed.
    choice.clear();
    w.timerOpenLetterControl->start();
    ASSERT_TRUE(platform::waitUntil([&] { return shownWith.size() == 3; }, 2000));
    EXPECT_FALSE(w.timerOpenLetterControl->isActive());
    // One ask was refused above and one was granted here; the first opening had no editor to ask.
    EXPECT_EQ(editors[0]->closeAsks, 2);
    EXPECT_EQ(editors.size(), 1);
    EXPECT_EQ(s(shownWith.join(QLatin1Char('\n'))),
              "KaOpen mode 1 cancelled 1 editors 0\n"
              "KaOpen mode 0 cancelled 1 editors 0\n"
              "KaOpen mode 0 cancelled 1 editors 0");
    EXPECT_EQ(s(CurrentLetter.ID), "A1B2C3");
}

TEST_F(MainWindowTest, EachMenusAccessKeysAreDistinct)
{
    KaMDI w;
    w.load();
    for (QMenu* menu : {w.mnuFile, w.mnuPublishing, w.mnuAbout}) {
        QStringList keys;
        for (QAction* a : menu->actions()) {
            // In "New &template..." the sign is at 4, so the key is "t". Lower case is used
            // because "N" and "n" are the same key.
            const int amp = a->text().indexOf(QLatin1Char('&'));
            if (!a->isSeparator() && amp >= 0 && amp + 1 < a->text().size())
                keys << a->text().mid(amp + 1, 1).toLower();
        }
        // The set drops repeats: the keys n, t, n give 3 against 2 and fail.
        EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size())
            << s(menu->title()) << ": " << s(keys.join(QLatin1Char(' ')));
    }
}
