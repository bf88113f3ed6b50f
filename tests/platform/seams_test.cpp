#include "platform/Clock.h"
#include "platform/Cp1252Guard.h"
#include "platform/LineBreaks.h"
#include "platform/Modal.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/QtPrompter.h"
#include "platform/ShellOpener.h"
#include "platform/Timers.h"
#include "platform/Twips.h"
#include "platform/UserSettings.h"

#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

using namespace platform;

namespace {

TEST(LineBreaks, WidgetBreaksBecomeCrLfAndBack)
{
    // A CR LF pair counts as one break, so text already in file form passes unchanged instead of
    // having its breaks doubled. U+2029 and U+2028 are the paragraph and line separators that Qt's
    // text classes use internally.
    const struct {
        QString widget;
        QString file;
    } cases[] = {
        {QStringLiteral("a\nb"), QStringLiteral("a\r\nb")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb")},
        {QStringLiteral("a\rb"), QStringLiteral("a\r\nb")},
        {QStringLiteral("a") + QChar(0x2029) + QStringLiteral("b") + QChar(0x2028),
         QStringLiteral("a\r\nb\r\n")},
        {QStringLiteral("\n\n"), QStringLiteral("\r\n\r\n")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toCrLf(c.widget), c.file) << c.widget.toStdString();
    // A lone CR is taken as a break on the way back too.
    EXPECT_EQ(fromCrLf(QStringLiteral("a\r\nb\rc")), QStringLiteral("a\nb\nc"));
}

TEST(Twips, ToTheNearestPixelAndNegativesAsTheirPositiveTwins)
{
    // A pixel is 15 twips: 22 twips are 1.47 pixels and give 1, 23 are 1.53 and give 2. Negatives
    // mirror the positives, so -8 gives -1; merely adding 7 and dividing by 15 would give 0 there
    // and shift places left of or above the origin.
    const struct {
        int twips;
        int pixels;
    } cases[] = {{0, 0},      {7, 0},      {8, 1},  {15, 1},  {22, 1},   {23, 2},
                 {2725, 182}, {5440, 363}, {-7, 0}, {-8, -1}, {-15, -1}, {-23, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(px(c.twips), c.pixels) << c.twips;
    // A place: each number on its own; and back to twips.
    EXPECT_EQ(px(8, -8, 2725, 7), QRect(1, -1, 182, 0));
    // The QRect form rounds by the same rule: -330 / 15 is exactly -22, and a height of 22 twips
    // becomes 1 pixel.
    EXPECT_EQ(px(QRect(-330, 90, 5440, 22)), QRect(-22, 6, 363, 1));
    EXPECT_EQ(twipsOf(-3), -45);
    static_assert(px(11880) == 792, "usable where a constant is needed");
}

TEST(GlobalScope, PutsAVariableAnArrayAndASettersValueBack)
{
    static QString name = QStringLiteral("old");
    static qint16 numbers[3] = {1, 2, 3};
    // Static, so the setter's lambda can use it without a capture.
    static int set = 7;
    const std::function<void(const int&)> setter = [](const int& v) { set = v; };
    {
        qptest::GlobalScope<QString> nameScope{name, QStringLiteral("new")};
        // The array form takes no new value: it only notes the elements, and the test changes two
        // of them itself further down.
        qptest::GlobalScope numbersScope{numbers};
        qptest::GlobalScope<int> setScope{setter, 9};
        EXPECT_EQ(name, QStringLiteral("new"));
        EXPECT_EQ(set, 9);
        numbers[0] = numbers[2] = 0;
        name.clear();
    }
    EXPECT_EQ(name, QStringLiteral("old"));
    EXPECT_EQ(std::vector<qint16>(std::begin(numbers), std::end(numbers)), (std::vector<qint16>{1, 2, 3}));
    // A setter offers no way to read the old value, so the scope cannot bring back the 7 and ends
    // by setting 0.
    EXPECT_EQ(set, 0) << "a setter's global goes back to the empty value";
}

TEST(ProgramFolder, FollowsQuillpostHomeAndJoinsWithSlashes)
{
    {
        // No resetProgramFolder() is called here, so making the temporary folder must by itself be
        // enough to redirect programFolder().
        qptest::TempProgramFolder home;
        EXPECT_EQ(programFolder(), QDir(home.path()).absolutePath());
    }
    // Exactly one slash ends up at the seam whether both sides bring one or neither does,
    // backslashes become slashes, and an empty side adds no slash of its own.
    const struct {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {
        {"/p", "data", "/p/data"},
        {"/p/", "/data", "/p/data"},
        {"C:\\x", "data\\let.in", "C:/x/data/let.in"},
        {"", "data", "data"},
        {"/p", "", "/p"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinPath(QString::fromLatin1(c.a), QString::fromLatin1(c.b)),
                  QString::fromLatin1(c.joined));
}

namespace {

// Gives a marker text for a file that cannot be opened, so that a missing file is not taken for an
// empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The program folder as a start without QUILLPOST_HOME finds it, with the
// per-user data folder in `xdg`.
QString folderWithoutHome(const QString& xdg)
{
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    // Asked separately because qgetenv gives an empty array both for an unset variable and for one
    // set to nothing; the two must be put back differently.
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray oldHome = qgetenv("QUILLPOST_HOME");
    const bool hadHome = qEnvironmentVariableIsSet("QUILLPOST_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg));
    qunsetenv("QUILLPOST_HOME");
    // Drops the remembered folder so that the next call searches again under the changed
    // environment. That call also does the filling, so calling this helper amounts to one program
    // start.
    resetProgramFolder();
    const QString folder = programFolder();
    hadXdg ? qputenv("XDG_DATA_HOME", oldXdg) : qunsetenv("XDG_DATA_HOME");
    hadHome ? qputenv("QUILLPOST_HOME", oldHome) : qunsetenv("QUILLPOST_HOME");
    // Without this second reset, later callers would still get the folder inside xdg although the
    // variables are back.
    resetProgramFolder();
    return folder;
}

} // namespace

TEST(ProgramFolder, WithoutHomeThePerUserFolderIsFilledOnceAndKeepsTheUsersFiles)
{
    QTemporaryDir xdg;
    const QString folder = folderWithoutHome(xdg.path());
    // An ASSERT, because the test goes on to overwrite and delete files in this folder; with
    // another folder it must stop here.
    ASSERT_EQ(folder, xdg.path() + QStringLiteral("/quillpost"));

    // The first start fills it with the build's shipped files.
    const QString source = QStringLiteral(QP_SOURCE_DIR);
    for (const char* name : {"data/let.in", "data/english.lng", "data/svenska.lng", "aud/tvoaud"})
        EXPECT_EQ(fileBytes(folder + QLatin1Char('/') + QLatin1String(name)),
                  fileBytes(source + QLatin1Char('/') + QLatin1String(name)))
            << name;
    // For these two only presence and kind are checked, not content.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/data/sdat")).isFile());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/mod/Standard")).isDir());

    // The user's settings, letters, templates and sounds: a later start
    // leaves them, and puts only the program's own texts back in place.
    const QList<std::pair<QString, QByteArray>> users = {
        {QStringLiteral("data/let.in"), "[F]\r\nLng=svenska.lng\r\n"},
        {QStringLiteral("ltrs/L1/indx.i"), "a letter"},
        {QStringLiteral("mod/Standard/set.inf"), "changed template"},
    };
    for (const auto& [name, bytes] : users) {
        // QFile::open creates no folders, and ltrs/L1 may not exist yet; mkpath does no harm where
        // the folder is already there.
        QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + name).path());
        // Closed by its destructor at the end of each pass, so the bytes are on disk before the
        // second start reads the folder.
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A shipped sound the user has deleted: the second start must not bring it back.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/aud/tvoaud")));
    {
        // A language file is the opposite case: it belongs to the program, so this changed text
        // has to be replaced by the shipped one.
        QFile old(folder + QStringLiteral("/data/english.lng"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[Str]\r\n001=an older program's texts\r\n");
    }
    // The second start, on a folder that now has data.
    EXPECT_EQ(folderWithoutHome(xdg.path()), folder);
    for (const auto& [name, bytes] : users)
        EXPECT_EQ(fileBytes(folder + QLatin1Char('/') + name), bytes) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/aud/tvoaud")));
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/data/english.lng")),
              fileBytes(source + QStringLiteral("/data/english.lng")));
}

// A folder named by QUILLPOST_HOME that is empty (or not there yet) is filled
// on its first start just as the per-user one, so the program starts with its
// language and settings; one that has its data is left exactly as it is.
TEST(ProgramFolder, AnEmptyFolderNamedByTheEnvironmentIsFilledOnItsFirstStart)
{
    qptest::TempProgramFolder restore; // puts QUILLPOST_HOME and the folder back
    QTemporaryDir root;
    const QString source = QStringLiteral(QP_SOURCE_DIR);
    // One folder exists but is empty; the other lacks even its parent, so the start has to create
    // the whole path.
    for (const QString& home : {root.path() + QStringLiteral("/empty"), root.path() + QStringLiteral("/new/one")}) {
        SCOPED_TRACE(home.toStdString());
        if (home.endsWith(QLatin1String("empty"))) {
            ASSERT_TRUE(QDir().mkpath(home));
        }
        qputenv("QUILLPOST_HOME", QFile::encodeName(home));
        // The variable is set directly here, so the folder remembered from the previous pass must
        // be dropped by hand.
        resetProgramFolder();
        EXPECT_EQ(programFolder(), home);
        for (const char* name : {"data/let.in", "data/english.lng", "data/svenska.lng", "aud/tvoaud"}) {
            EXPECT_EQ(fileBytes(home + QLatin1Char('/') + QLatin1String(name)),
                      fileBytes(source + QLatin1Char('/') + QLatin1String(name)))
                << name;
        }
        EXPECT_TRUE(QFileInfo(home + QStringLiteral("/mod/Standard")).isDir());
    }

    // Its data there: a later start adds and refreshes nothing.
    const QString home = root.path() + QStringLiteral("/empty");
    // The loop left the variable on new/one, so it is pointed back at the folder filled first.
    qputenv("QUILLPOST_HOME", QFile::encodeName(home));
    // One language file and one sound go, the rest of the data stays. In the per-user folder a
    // start rewrites the program's texts; in a folder named by the environment even the missing
    // language file stays missing.
    ASSERT_TRUE(QFile::remove(home + QStringLiteral("/data/svenska.lng")));
    ASSERT_TRUE(QFile::remove(home + QStringLiteral("/aud/tvoaud")));
    resetProgramFolder();
    EXPECT_EQ(programFolder(), home);
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/data/svenska.lng")));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/aud/tvoaud")));
}

TEST(Clock, FakeTimeHoldsUntilCleared)
{
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    {
        // Time stands still inside this scope, so exact comparison works; only advance(), which
        // counts in milliseconds, moves it.
        qptest::FakeClock clock(when);
        EXPECT_EQ(now(), when);
        clock.advance(1000);
        EXPECT_EQ(now(), when.addSecs(1));
        EXPECT_EQ(today(), QDate(2026, 1, 2));
    }
    EXPECT_FALSE(hasFakeNow());
    // The real clock is read twice, a moment apart, so a few seconds of difference are allowed.
    EXPECT_LT(qAbs(now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(Timers, ScaledTimeRunsAThirtySecondWaitQuickly)
{
    // 30000 ms times 0.001 gives 30 ms. 100 ms would give 0.1 and is raised to 1, so a short wait
    // does not turn into none.
    qptest::TimeScale fast(0.001);
    EXPECT_EQ(scaledMs(30000), 30);
    EXPECT_EQ(scaledMs(100), 1); // never 0 for a positive interval
    EXPECT_EQ(scaledMs(0), 0);

    // Five program seconds end before five real ones, however busy the
    // machine: timers that are both due run in the order of their times.
    bool fired = false;
    bool realSecondsOver = false;
    bool firedFirst = false;
    // Declared after the flags, so it is destroyed before them. The five-second real timer is
    // normally still pending when the test ends, and destroying its context cancels it before its
    // lambda could write to a dead flag.
    QObject context;
    // Qt's own timer, which the scale does not touch; the platform's singleShot below turns the
    // same 5000 into 5 ms.
    QTimer::singleShot(5000, &context, [&] { realSecondsOver = true; });
    singleShot(5000, &context, [&] {
        fired = true;
        firedFirst = !realSecondsOver;
    });
    EXPECT_TRUE(qptest::waitFor([&] { return fired; }));
    EXPECT_TRUE(firedFirst);

    // A flag that is never set: the wait ends at its time-out.
    QElapsedTimer clock;
    clock.start();
    // The time-out is scaled too: 20000 becomes 20 ms. The check below asks for 19 to leave room
    // for rounding to whole milliseconds.
    EXPECT_FALSE(waitUntil([] { return false; }, 20000));
    EXPECT_GE(clock.elapsed(), 19);
}

// A failing check shows Qt strings as text, control characters written out.
TEST(TestOutput, QtStringsPrintAsText)
{
    // The accented letter is printable and passes as its two UTF-8 bytes C3 A9, while the control
    // character 1 is spelled out as \x01. Quotes and backslashes are escaped, so the end of the
    // string stays visible.
    EXPECT_EQ(testing::PrintToString(QStringLiteral("a\r\n\"b\"\t\\ \u00e9\x01")),
              "\"a\\r\\n\\\"b\\\"\\t\\\\ "
              "\xc3\xa9"
              "\\x01\"");
    EXPECT_EQ(testing::PrintToString(QStringList{QStringLiteral("x"), QString()}), "{\"x\", \"\"}");
}

TEST(Modal, HookGetsTheWindowInsteadOfItsEventLoop)
{
    QDialog dialog;
    QWidget* seen = nullptr;
    {
        // What the hook returns becomes showModal's result, and the dialog is never put on the
        // screen.
        qptest::ModalHookScope hook([&](QWidget* w) {
            seen = w;
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(showModal(&dialog), int(QDialog::Accepted));
    }
    EXPECT_EQ(seen, &dialog);
    EXPECT_FALSE(dialog.isVisible());

    // Without a hook the dialog runs its own loop until it is closed.
    QTimer::singleShot(0, &dialog, [&] { dialog.done(7); });
    // The closing timer had to be set before this call, which blocks; it fires inside the dialog's
    // own loop, and the 7 given to done() comes back as the result.
    EXPECT_EQ(showModal(&dialog), 7);

    // A plain widget is waited for until it is hidden.
    QWidget plain;
    bool closed = false;
    QTimer::singleShot(0, &plain, [&] {
        plain.hide();
        closed = true;
    });
    showModal(&plain);
    EXPECT_TRUE(closed);
}

TEST(QtPrompterBoxes, ButtonsGiveTheWindowsAnswers)
{
    // Closing with Escape gives Cancel where the box has that button, but Ok where Ok is the only
    // one.
    const struct {
        Buttons buttons;
        QMessageBox::StandardButton click; // NoButton: closed with Escape
        Answer answer;
    } cases[] = {
        {Buttons::YesNoCancel, QMessageBox::No, Answer::No},
        {Buttons::RetryCancel, QMessageBox::Retry, Answer::Retry},
        {Buttons::RetryCancel, QMessageBox::NoButton, Answer::Cancel},
        {Buttons::YesNo, QMessageBox::Yes, Answer::Yes},
        {Buttons::AbortRetryIgnore, QMessageBox::Ignore, Answer::Ignore},
        {Buttons::Ok, QMessageBox::NoButton, Answer::Ok},
    };
    QtPrompter qt;
    for (const auto& c : cases) {
        QString title;
        // The hook receives the real message box and presses its real button. It returns 0 in each
        // case, so the answer has to come from the button pressed and not from the hook's result.
        qptest::ModalHookScope hook([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            title = box->windowTitle();
            if (c.click == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.click)->click();
            return 0;
        });
        MessageRequest request;
        request.text = QStringLiteral("question");
        request.buttons = c.buttons;
        EXPECT_EQ(qt.message(request), c.answer) << int(c.buttons);
        // The request sets no title, so the prompter's default must appear.
        EXPECT_EQ(title, QStringLiteral("Divududezo"));
    }
}

TEST(ScriptedPrompterSeam, AnswersByCodeOrTextAndNotesTheUnexpected)
{
    qptest::ScriptedPrompter script;
    // Otherwise the unscripted question below would itself fail the test.
    script.setFailOnUnexpected(false);
    // The first answer is found by the code passed as messageBox's last argument, whatever the
    // text says; the second by how the text begins.
    script.answer(QStringLiteral("056a"), Answer::Yes).answerPrefix(QStringLiteral("Disk"), Answer::Retry);
    EXPECT_EQ(messageBox(QStringLiteral("text from the language file"), Buttons::YesNo, Icon::Question,
                         QString(), QStringLiteral("056a")),
              Answer::Yes);
    EXPECT_EQ(messageBox(QStringLiteral("Disk full"), Buttons::RetryCancel), Answer::Retry);
    // Nothing is scripted for this text: it gets Cancel and is noted as unexpected.
    EXPECT_EQ(messageBox(QStringLiteral("surprise"), Buttons::YesNoCancel), Answer::Cancel);
    EXPECT_EQ(script.unexpected(), QStringList{QStringLiteral("surprise")});
    EXPECT_TRUE(script.unused().isEmpty());
}

// Googletest builds a new fixture for each test, so launcher.opened starts empty and its size
// counts just that test's openings.
class ShellOpenerTest : public ::testing::Test {
protected:
    qptest::RecordingLauncher launcher;
    QTemporaryDir dir;
};

TEST_F(ShellOpenerTest, OnlyWebAddressesAreOpened)
{
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"http://example.org/index.html", true},
        {"HTTPS://example.org/autoredirs/index.php?pID=10102", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"/usr/bin/xterm", false},
        {"http://", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(openWebAddress(QString::fromLatin1(c.address)), c.opened) << c.address;
    // Refused addresses must not reach the launcher at all. The ASSERT also guards first(), which
    // needs a list that is not empty.
    ASSERT_EQ(launcher.opened.size(), 2);
    EXPECT_EQ(launcher.opened.first().host(), QStringLiteral("example.org"));
}

TEST_F(ShellOpenerTest, PreviewPageMustLieInItsFolder)
{
    const QString web = dir.filePath(QStringLiteral("web/test"));
    QDir().mkpath(web);
    // Opening for writing and closing at once leaves an empty file, which is enough because the
    // page's content plays no part.
    QFile page(web + QStringLiteral("/index.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QFile outside(dir.filePath(QStringLiteral("other.html")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // The link lies inside the folder but leads out of it, so comparing the path as written would
    // let it through; the file it ends at has to be judged.
    QFile::link(dir.filePath(QStringLiteral("other.html")), web + QStringLiteral("/link.html"));

    EXPECT_TRUE(openPreviewPage(web + QStringLiteral("/index.html"), web));
    EXPECT_FALSE(openPreviewPage(dir.filePath(QStringLiteral("other.html")), web));
    EXPECT_FALSE(openPreviewPage(web + QStringLiteral("/../other.html"), web));
    EXPECT_FALSE(openPreviewPage(web + QStringLiteral("/link.html"), web));
    EXPECT_FALSE(openPreviewPage(web + QStringLiteral("/missing.html"), web));
    ASSERT_EQ(launcher.opened.size(), 1);
    EXPECT_TRUE(launcher.opened.first().isLocalFile());
}

TEST(Cp1252Guard, TextBoxesRefuseWhatTheFileCannotStore)
{
    QLineEdit line;
    guardCp1252(&line);
    // The euro sign tells the code page from Latin-1: U+20AC lies far above 255, yet Windows-1252
    // stores it as byte 0x80. U+65E5 has no place there and must be dropped.
    for (const QString& typed : {QStringLiteral("G"), QStringLiteral("\u00FC"), QStringLiteral("\u20AC"),
                                 QStringLiteral("\u65E5")}) {
        // Key code 0 with a text makes the edit insert that text, as typing would.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(&line, &press);
    }
    line.insert(QStringLiteral("\u65E5"));
    EXPECT_EQ(line.text(), QStringLiteral("G\u00FC\u20AC"));
    line.setText(QStringLiteral("a\u65E5b")); // text set by code is cleaned too
    EXPECT_EQ(line.text(), QStringLiteral("ab"));

    QPlainTextEdit edit;
    guardCp1252(&edit);
    // U+1F600 takes two UTF-16 units, and both must go; the line break is a control character but
    // has to stay.
    edit.insertPlainText(QStringLiteral("one\ntwo \U0001F600\u65E5three"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("one\ntwo three"));
}

TEST(UserSettings, ValuesSurviveInTheirOwnStore)
{
    QTemporaryDir dir;
    setUserSettingsFolder(dir.path());
    saveUserSetting(QStringLiteral("Tarnvik"), QStringLiteral("Rizeduzaru1.6"), QStringLiteral("Path"),
                    QStringLiteral("/opt/quillpost"));
    EXPECT_EQ(
        readUserSetting(QStringLiteral("Tarnvik"), QStringLiteral("Rizeduzaru1.6"), QStringLiteral("Path")),
        QStringLiteral("/opt/quillpost"));
    // A key that was not saved gives the caller's default.
    EXPECT_EQ(readUserSetting(QStringLiteral("Tarnvik"), QStringLiteral("Other"), QStringLiteral("Path"),
                              QStringLiteral("none")),
              QStringLiteral("none"));
    // Ends the redirection before dir is deleted, so that later code is not left with a folder
    // that is gone.
    setUserSettingsFolder(QString());
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
