// No key throws work away: at every question that guards unsaved work or a
// job on the host, Escape and the box's close box leave everything as it is
// (a Yes/No box waits for a button; a box with Cancel takes Escape as Cancel),
// and the template editor asks before Close, Open draft, Escape or its close
// box drop an unsaved design. The boxes are the program's real message boxes
// (QtPrompter); the test presses Escape and the close box on them and looks at
// the work on screen and on disk before it answers with a button.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "letters/LetterFixture.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/MultiLineIni.h"
#include "frame/RecordFiles.h"
#include "letters/KaLetter.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/QtPrompter.h"
#include "templates/KaLetterEditBasicTemplate.h"
#include "templates/KaTemplateNameDialogs.h"
#include "templates/KaTemplateRemovers.h"
#include "transport/KaSender.h"
#include "transport/KaSenderLoader.h"
#include "transport/TransferWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::Answer;

std::string s(const QString& text)
{
    return text.toStdString();
}

// The real message boxes for the scope.
class RealBoxes {
public:
    RealBoxes() { platform::setPrompter(&m_qt); }
    ~RealBoxes() { platform::setPrompter(nullptr); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

private:
    platform::QtPrompter m_qt;
};

// Escape as the user presses it: to the box's focused control, from where
// an unused key goes on to the box.
void pressEscape(QWidget* window)
{
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// What a message box did with Escape and then its close box.
struct BoxSeen {
    QString text;
    bool waited = false;       // still open, unanswered
    bool hasCloseBox = true;   // the window asks for a close box
    bool defaultDrops = false; // its default button is the one given as dropping work
};

// A modal hook for the real message boxes: each box is shown, gets Escape
// and a press on its close box, is looked at (`look`, while it is still up),
// and, when still unanswered, is answered by a click on `answer`. Other
// windows go to `other`.
class EscapeFirst {
public:
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QMessageBox::StandardButton drops = QMessageBox::No;
    std::function<void()> look;
    std::function<int(QWidget*)> other;
    QList<BoxSeen> seen;

    platform::ModalHook hook()
    {
        return [this](QWidget* w) -> int {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                if (other)
                    return other(w);
                ADD_FAILURE() << "unexpected window " << s(w->objectName());
                return 0;
            }
            BoxSeen b;
            b.text = box->text();
            b.hasCloseBox = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
            b.defaultDrops = box->defaultButton() && box->defaultButton() == box->button(drops);
            box->show();
            QApplication::setActiveWindow(box);
            pressEscape(box);
            if (box->isVisible())
                box->close(); // the title bar's close box
            b.waited = box->isVisible() && !box->clickedButton();
            if (look)
                look();
            if (b.waited && box->button(answer))
                box->button(answer)->click();
            box->hide();
            seen.append(b);
            return 0;
        };
    }
};

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A program folder with the shipped data, a letter's folders and the
// template editor's.
class NoWorkLost : public lettertest::LetterFolder {
protected:
    NoWorkLost()
    {
        for (const QString& dir : {DraftDir, TempTemplateDir, ModelsDir, DefaultsDir, OrigTemplateDir})
            QDir().mkpath(dir);
    }
    QString draft(const QString& name) const
    {
        return platform::joinPath(DraftDir, name + QStringLiteral(".drft"));
    }
    // A value of a saved draft ("" without the file).
    QString saved(const QString& name, const QByteArray& key) const
    {
        QFile f(draft(name));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith(key + '='))
                return QString::fromLatin1(line.mid(key.size() + 1).trimmed());
        }
        return QStringLiteral("?");
    }
};

// --- the prompter -------------------------------------------------------------

// A Yes/No box waits for a button: Escape and the close box do nothing, and
// it shows no close box. Where the box has Cancel, Escape is Cancel.
TEST_F(NoWorkLost, AYesNoBoxWaitsForAButtonEscapeMeansCancelWhereThereIsOne)
{
    RealBoxes real;
    const struct {
        platform::Buttons buttons;
        Answer answer; // after Escape and the close box (Yes: the click that followed)
        bool waited;
    } cases[] = {
        {platform::Buttons::YesNo, Answer::Yes, true},
        {platform::Buttons::YesNoCancel, Answer::Cancel, false},
        {platform::Buttons::OkCancel, Answer::Cancel, false},
        {platform::Buttons::Ok, Answer::Ok, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.buttons));
        EscapeFirst boxes;
        boxes.answer = c.buttons == platform::Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
        qptest::ModalHookScope hook(boxes.hook());
        EXPECT_EQ(platform::messageBox(QStringLiteral("Go on?"), c.buttons), c.answer);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen[0].waited, c.waited);
        EXPECT_EQ(boxes.seen[0].hasCloseBox, c.buttons != platform::Buttons::YesNo);
    }
}

// --- the letter editor --------------------------------------------------------

// File > Close letter with an unsaved article: Escape and the close box keep
// the editor open with the text, the article file as it was; Yes then saves.
TEST_F(NoWorkLost, AtCloseLetter)
{
    letter(QStringLiteral("L1"), "Spring", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "Caption");
    CurrentLetter.ID = QStringLiteral("L1");
    CurrentLetter.Date = QStringLiteral("2026-03-05");
    CurrentLetter.Name = QStringLiteral("Spring");
    auto editor = std::make_unique<KaLetter>();
    editor->resize(1000, 700);
    editor->show();
    ASSERT_TRUE(qptest::waitFor([&] { return editor->LetterLoaded == 1; }));
    editor->txtTextB[0]->moveCursor(QTextCursor::End);
    editor->txtTextB[0]->insertPlainText(QStringLiteral(" typed"));
    ASSERT_TRUE(editor->cmdSaveArticle->isEnabled());

    RealBoxes real;
    EscapeFirst boxes;
    QString onScreen;
    QString onDisk;
    bool open = false;
    boxes.look = [&] {
        onScreen = editor->boxText(0);
        onDisk = LoadArticleValue(QStringLiteral("L1"), QStringLiteral("A1"), QStringLiteral("Txt0"));
        open = editor->isVisible();
    };
    qptest::ModalHookScope hook(boxes.hook());
    editor->mnuExitLetter->trigger();

    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(s(boxes.seen[0].text), s(LangStr(QStringLiteral("006"))));
    EXPECT_TRUE(boxes.seen[0].waited) << "Escape or the close box answered";
    EXPECT_FALSE(boxes.seen[0].defaultDrops);
    EXPECT_TRUE(open);
    EXPECT_EQ(s(onScreen), "Caption typed");
    EXPECT_EQ(s(onDisk), "Caption");
    // The click on Yes that followed saved it.
    EXPECT_EQ(s(LoadArticleValue(QStringLiteral("L1"), QStringLiteral("A1"), QStringLiteral("Txt0"))),
              "Caption typed");
    EXPECT_FALSE(editor->isVisible());
}

// --- the template editor ------------------------------------------------------

// A changed draft, Remove drafts on that very draft: the question whether to
// save the changes as a new draft waits for a button; until then the design
// is on screen as it was. Yes then saves it under a new name.
TEST_F(NoWorkLost, WhenTheEditedDraftIsRemoved)
{
    KaLetterEditBasicTemplate editor;
    editor.show();
    QStringList names{QStringLiteral("Mine"), QStringLiteral("Rescued")};
    RealBoxes real;
    EscapeFirst boxes;
    bool stillThere = false;
    boxes.look = [&] {
        stillThere = editor.isVisible() && editor.DesignChanged == 1 && editor.chkBgr[1]->isChecked()
            && editor.DraftName == QLatin1String("Mine");
    };
    boxes.other = [&](QWidget* w) {
        if (auto* save = qobject_cast<KaLetterEditBasicTemplDraftSave*>(w)) {
            save->txtSaveFileName->setText(names.takeFirst());
            save->cmdSave->click();
            return save->result();
        }
        if (auto* remover = qobject_cast<KaLetterEditBasicTemplDraftRemover*>(w)) {
            const auto found = remover->File1->findItems(QStringLiteral("Mine.drft"), Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1);
            if (!found.isEmpty()) {
                Q_EMIT remover->File1->itemClicked(found.first());
                remover->cmdRemove->click();
            }
            remover->cmdCancel->click(); // the remover's Close
            return 0;
        }
        ADD_FAILURE() << "unexpected window " << s(w->objectName());
        return 0;
    };
    qptest::ModalHookScope hook(boxes.hook());
    qint16 index = 0;
    editor.SaveDraft(index);
    ASSERT_EQ(s(editor.DraftName), "Mine");
    editor.chkBgr[1]->click();
    ASSERT_EQ(editor.DesignChanged, 1);

    boxes.seen.clear();
    editor.cmdDraftRemover->click();
    ASSERT_FALSE(QFileInfo::exists(draft(QStringLiteral("Mine"))));
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(s(boxes.seen[0].text), s(LangLong(QStringLiteral("5103"))));
    EXPECT_TRUE(boxes.seen[0].waited) << "Escape or the close box answered";
    EXPECT_FALSE(boxes.seen[0].defaultDrops);
    EXPECT_TRUE(stillThere) << "the design was replaced while the question was open";
    EXPECT_EQ(s(editor.DraftName), "Rescued");
    EXPECT_EQ(s(saved(QStringLiteral("Rescued"), "F3transp")), "1");
    EXPECT_TRUE(editor.chkBgr[1]->isChecked());
}

// Close, Open draft, Escape and the window's close box ask before an unsaved
// design goes: Escape on that question (Cancel) keeps the window and the
// design; Yes saves the draft first; No lets it go.
TEST_F(NoWorkLost, WhenTheTemplateEditorClosesOrOpensAnotherDraft)
{
    writeBytes(draft(QStringLiteral("Other")), "[D]\r\nPicWdth=300\r\nF2transp=0\r\nF3transp=0\r\n");
    const struct {
        const char* name;
        std::function<void(KaLetterEditBasicTemplate&)> act;
        bool opens; // Open draft: the other draft replaces the design
    } commands[] = {
        {"Close", [](KaLetterEditBasicTemplate& e) { e.cmdClose->click(); }, false},
        {"the close box", [](KaLetterEditBasicTemplate& e) { e.close(); }, false},
        {"Escape", [](KaLetterEditBasicTemplate& e) { pressEscape(&e); }, false},
        {"Open draft", [](KaLetterEditBasicTemplate& e) { e.cmdOpenDraft->click(); }, true},
    };
    auto dialogs = [&](QWidget* w) -> int {
        if (auto* open = qobject_cast<KaLetterEditBasicTemplDraftOpen*>(w)) {
            Q_EMIT open->File1->itemClicked(
                open->File1->findItems(QStringLiteral("Other.drft"), Qt::MatchExactly).first());
            open->cmdOpen->click();
            return open->result();
        }
        ADD_FAILURE() << "unexpected window " << s(w->objectName());
        return 0;
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        // A saved draft of its own with an unsaved change.
        writeBytes(draft(QStringLiteral("Mine")), "[D]\r\nPicWdth=300\r\nF2transp=0\r\nF3transp=0\r\n");
        auto editor = std::make_unique<KaLetterEditBasicTemplate>();
        {
            qptest::ScriptedPrompter none;
            qptest::ModalHookScope hook([&](QWidget* w) {
                auto* open = qobject_cast<KaLetterEditBasicTemplDraftOpen*>(w);
                Q_EMIT open->File1->itemClicked(
                    open->File1->findItems(QStringLiteral("Mine.drft"), Qt::MatchExactly).first());
                open->cmdOpen->click();
                return open->result();
            });
            editor->cmdOpenDraft->click();
        }
        ASSERT_EQ(s(editor->DraftName), "Mine");
        editor->show();
        editor->chkBgr[0]->click();
        ASSERT_EQ(editor->DesignChanged, 1);

        // Escape on the question: nothing happens to the window or the design.
        {
            RealBoxes real;
            EscapeFirst boxes;
            boxes.drops = QMessageBox::No;
            boxes.other = dialogs;
            qptest::ModalHookScope hook(boxes.hook());
            c.act(*editor);
            ASSERT_EQ(boxes.seen.size(), 1);
            EXPECT_EQ(s(boxes.seen[0].text), s(LangStr(QStringLiteral("5190"))));
            EXPECT_FALSE(boxes.seen[0].waited) << "Escape is Cancel here";
            EXPECT_FALSE(boxes.seen[0].defaultDrops);
        }
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(s(editor->DraftName), "Mine");
        EXPECT_TRUE(editor->chkBgr[0]->isChecked());
        EXPECT_EQ(editor->DesignChanged, 1);
        EXPECT_EQ(s(saved(QStringLiteral("Mine"), "F2transp")), "0");

        // Yes: saved first, then the command goes on.
        {
            qptest::ScriptedPrompter script;
            script.answer(QStringLiteral("5190"), Answer::Yes);
            qptest::ModalHookScope hook(dialogs);
            c.act(*editor);
        }
        EXPECT_EQ(s(saved(QStringLiteral("Mine"), "F2transp")), "1");
        if (c.opens) {
            EXPECT_EQ(s(editor->DraftName), "Other");
            EXPECT_FALSE(editor->chkBgr[0]->isChecked());
        } else {
            EXPECT_FALSE(editor->isVisible());
        }

        // No: the change goes without being saved.
        if (c.opens) {
            editor->chkBgr[1]->click();
            qptest::ScriptedPrompter script;
            script.answer(QStringLiteral("5190"), Answer::No);
            qptest::ModalHookScope hook(dialogs);
            c.act(*editor);
            EXPECT_EQ(editor->DesignChanged, 0);
            EXPECT_FALSE(editor->chkBgr[1]->isChecked());
            EXPECT_EQ(s(saved(QStringLiteral("Other"), "F3transp")), "0");
        }
    }
    // Nothing changed: nothing asked.
    KaLetterEditBasicTemplate quiet;
    quiet.show();
    qptest::ScriptedPrompter none;
    quiet.cmdClose->click();
    EXPECT_FALSE(quiet.isVisible());
}

// --- the send window's question about an unfinished send ---------------------

// "A send of the following letter was not finished ... resume it now?":
// Escape and the close box take neither way, so the job on the host is not
// ended; the transfer window runs only after a button, in its mode.
TEST_F(NoWorkLost, AtTheResumeQuestion)
{
    ASSERT_TRUE(QDir().mkpath(WebUploadDir));
    SendJobRecord r;
    r.letterId = QStringLiteral("6B69C5");
    r.letterName = QStringLiteral("Spring letter");
    r.recipientCount = 25;
    r.jobCode = QStringLiteral("12345678901234567890");
    r.host = QStringLiteral("ftp.example.org");
    ASSERT_TRUE(SaveSendJobRecord(WebUploadDir, r));

    for (const QMessageBox::StandardButton click : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(int(click));
        RealBoxes real;
        EscapeFirst boxes;
        boxes.answer = click;
        QList<qint16> modes;
        bool recordKept = false;
        boxes.look = [&] {
            SendJobRecord kept;
            recordKept = ReadSendJobRecord(WebUploadDir, kept) && kept.jobCode == r.jobCode;
        };
        boxes.other = [&](QWidget* w) {
            if (qobject_cast<KaSenderLoader*>(w)) {
                if (auto* engine = w->findChild<KaSender*>())
                    modes.append(engine->senderMode());
            }
            return 0;
        };
        qptest::ModalHookScope hook(boxes.hook());
        EXPECT_TRUE(OfferToResumeSend());
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_TRUE(boxes.seen[0].text.contains(QStringLiteral("Spring letter")));
        EXPECT_TRUE(boxes.seen[0].waited) << "Escape or the close box answered";
        EXPECT_FALSE(boxes.seen[0].defaultDrops) << "the default button ends the job";
        EXPECT_TRUE(recordKept);
        // Only the click chose: Yes resumes (2), No ends the job (4).
        EXPECT_EQ(modes, QList<qint16>{qint16(click == QMessageBox::Yes ? 2 : 4)});
    }
}

} // namespace
