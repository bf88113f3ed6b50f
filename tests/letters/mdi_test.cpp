// The letter control and the editor in the main window: the menu commands
// open them, the editor's menus take the main menu's place, and the editor's
// close handling can end the main window's close request.
#include "LetterFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "frame/IniFiles.h"
#include "frame/KaMDI.h"
#include "frame/Lang.h"
#include "letters/KaLetter.h"
#include "letters/KaOpen.h"
#include "platform/SoundHost.h"
#include "platform/Timers.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace lettertest;
using platform::Answer;

namespace {

// Base for the main window's editor tests: adds silent sound and scripted answers to the letter
// folder, so no sound device and no person is needed.
class LetterEditorInMainWindow : public LetterFolder {
protected:
    // Walks the child windows and returns the first that is a letter editor, or null when there is
    // none. The test reads null both as "did not open" and, at the end, as "has gone".
    KaLetter* editorOf(KaMDI& w)
    {
        for (QWidget* child : w.childWindows()) {
            if (auto* editor = qobject_cast<KaLetter*>(child))
                return editor;
        }
        return nullptr;
    }

    // Declared before the scope below, which holds its address. Members are destroyed in reverse
    // order, so the scope ends while this host still exists.
    platform::QtSoundHost silent{platform::QtSoundHost::Device::Silent};
    qptest::GlobalScope<platform::SoundHost*> soundHost{platform::setSoundHost, &silent};
    qptest::ScriptedPrompter prompter;
};

} // namespace

TEST_F(LetterEditorInMainWindow, OpensFromTheLetterControlAndCanHoldTheCloseRequest)
{
    WriteIni(QStringLiteral("Audio"), QStringLiteral("NoPlay"), QStringLiteral("1"), SettingsFile);
    letter(QStringLiteral("L1"), "Spring", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "Cap");
    KaMDI w;
    w.load();
    w.setEndHandler([] {});
    EXPECT_FALSE(w.mnuNewLetter->isEnabled());
    KaMDIWindows windows;
    windows.letterControl = [] { return new KaOpen; };
    windows.letterEditor = [] { return new KaLetter; };
    w.setWindows(windows);
    EXPECT_TRUE(w.mnuNewLetter->isEnabled());
    EXPECT_TRUE(w.mnuOpenKaLetter->isEnabled());
    w.show();

    {
        // The hook must be in place before openLetterControl, since the dialog is answered inside
        // that call. It finds the row by its text, because the order of the list is not assumed.
        qptest::ModalHookScope hook([](QWidget* window) {
            auto* control = qobject_cast<KaOpen*>(window);
            for (int i = 0; i < control->lstLetters->count(); ++i) {
                if (control->lstLetters->item(i)->text().startsWith(QStringLiteral("Spring ")))
                    control->lstLetters->setCurrentRow(i);
            }
            control->cmdOpen->click();
            return 1;
        });
        w.openLetterControl();
    }
    KaLetter* editor = editorOf(w);
    ASSERT_NE(editor, nullptr);
    // The letter may still be loading when the dialog call returns, so the test waits up to five
    // seconds before it reads the editor.
    EXPECT_TRUE(platform::waitUntil([&] { return editor->LetterLoaded == 1; }, 5000));
    EXPECT_EQ(s(editor->letterId()), "L1");
    QStringList titles;
    for (QAction* a : w.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles,
              (QStringList{LangText(QStringLiteral("Cap"), QStringLiteral("1601")),
                           LangText(QStringLiteral("Cap"), QStringLiteral("1610"))}));

    // A save that cannot write keeps the editor, and so the program, open.
    editor->txtTextB[0]->moveCursor(QTextCursor::End);
    editor->txtTextB[0]->insertPlainText(QStringLiteral(" typed"));
    // Deleting the file would not be enough, as a save could create it again. A folder of the same
    // name makes opening it for writing fail.
    QFile::remove(folder.file(QStringLiteral("ltrs/L1/A1.news")));
    QDir().mkpath(folder.file(QStringLiteral("ltrs/L1/A1.news")));
    prompter.setFailOnUnexpected(false); // the disk error of the failed read
    prompter.answer(QStringLiteral("006"), Answer::Yes);
    EXPECT_FALSE(w.closeRequest());
    // The same pointer, not merely some editor: the typed text lives in this window and would be
    // lost with it.
    ASSERT_EQ(editorOf(w), editor);
    EXPECT_EQ(s(editor->boxText(0)), "Cap typed");

    // The editor's letter-control command hands over to the main window.
    prompter.setFailOnUnexpected(true);
    prompter.answer(QStringLiteral("006"), Answer::No);
    editor->mnuLetterControl->trigger();
    EXPECT_TRUE(w.timerOpenLetterControl->isActive());
    // The dialog hook has ended by now, so the timer must not get to open the control.
    w.timerOpenLetterControl->stop();
    // Deferred deletions wait for the event loop, which does not run here. Delivering them by hand
    // makes the closed editor really go before it is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(editorOf(w), nullptr);
}
