// The letter editor: loading, modes, the trash, layout, pictures, the sent
// mark, the close request; the editing of an article; the commands.
#include "LetterFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "frame/Lang.h"
#include "frame/TextStyles.h"
#include "letters/DayGrid.h"
#include "letters/FormatTime.h"
#include "letters/KaArticleNew.h"
#include "letters/KaArticleSettings.h"
#include "letters/KaArticlesOrganize.h"
#include "letters/KaDate.h"
#include "letters/KaLetter.h"
#include "letters/KaLetterChangeName.h"
#include "letters/LetterWindows.h"
#include "platform/LineBreaks.h"
#include "platform/Timers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <memory>

using namespace lettertest;
using platform::Answer;

namespace {

// Shared base of the three suites below. A test first writes a letter folder to disk with the
// inherited helpers, then opens a real KaLetter on it, drives its widgets directly and compares
// both the boxes and the stored files. Questions are answered by the prompter and modal dialogs by
// a ModalHookScope, so nothing waits for a person.
class EditorFixture : public LetterFolder {
protected:
    // Opens an editor the way a caller in the program would: the letter is handed over in the
    // global CurrentLetter and the wanted article in DialogStringSlot, so both must be set before
    // the constructor runs. The letter's files must already be on disk. An empty atArticle asks
    // for no particular article.
    std::unique_ptr<KaLetter> openEditor(const QString& id, const QString& name = QStringLiteral("Spring"),
                                         const QString& atArticle = QString())
    {
        CurrentLetter.ID = id;
        CurrentLetter.Date = QStringLiteral("2026-03-05");
        CurrentLetter.Name = name;
        DialogStringSlot = atArticle;
        auto editor = std::make_unique<KaLetter>();
        // A fixed size keeps the layout and picture tests independent of the window system's
        // default; a 700 pixel wide picture, for one, has to be cut at this width.
        editor->resize(1000, 700);
        // Loading goes on after construction, so the boxes may be read only once LetterLoaded is
        // 1. The wait gives up after five seconds.
        platform::waitUntil([&] { return editor->LetterLoaded == 1; }, 5000);
        return editor;
    }
    // Leaving a box, as the user does by clicking elsewhere.
    static void leave(QWidget* box)
    {
        // The event is delivered straight to the box, so the box need not really have the focus
        // and the window need not be shown.
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(box, &out);
    }
    // A template because the boxes are of different widget classes that share only the names of
    // these two calls. The text is added at the end through the cursor, so the editor sees a
    // change to its document; a "\n" in it starts a new line.
    template <typename Box> static void type(Box* box, const QString& text)
    {
        box->moveCursor(QTextCursor::End);
        box->insertPlainText(text);
    }
    // Reads one value of an article from the letter's stored data, not from the editor's boxes.
    // Tests use it to tell what was really saved from what is merely typed.
    QString file(const QString& letterId, const QString& articleId, const char* key)
    {
        return LoadArticleValue(letterId, articleId, QLatin1String(key));
    }

    // Answers are queued by message key before the action that asks. A question nobody queued
    // fails the test unless setFailOnUnexpected(false) is in force, so tests without a queued
    // answer also check that nothing is asked.
    qptest::ScriptedPrompter prompter;
};

// Geometry in twips, as the layout rules speak of it.
int top(QWidget* w)
{
    // One pixel is 15 twips, so a widget at y = 3 gives 45.
    return w->y() * 15;
}
int bottom(QWidget* w)
{
    // y + height is the first row below the widget, not its last row as QRect::bottom() would
    // give. The distance between two boxes is therefore top(lower) - bottom(upper) with no
    // correction of one.
    return (w->y() + w->height()) * 15;
}

// Empty classes whose only use is to give TEST_F three suite names over the same fixture.
class LetterEditor : public EditorFixture { };
class ArticleEditing : public EditorFixture { };
class EditorCommands : public EditorFixture { };

} // namespace

// --- LetterEditor -------------------------------------------------------------

TEST_F(LetterEditor, OpensAtTheArticleAskedForWithItsTextsInModeOne)
{
    letter(QStringLiteral("L1"), "Spring", {"A1", "B2"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "First");
    article(QStringLiteral("L1"), QStringLiteral("B2"), "Second",
            rec("Txt1", "") + rec("ImaTxt", "Under the picture"));
    // Replaces the B2 file just made, so that the exact records are known: a preamble that is
    // switched on, a body of two lines and a text under the picture.
    folder.write(QStringLiteral("ltrs/L1/B2.news"),
                 rec("ID", "B2") + rec("Prea", "1") + rec("Txt0", "Second") + rec("Txt1", "Pre")
                     + rec("Txt2", "Line one\r\nLine two") + rec("ImaTxt", "Under") + rec("Parent", "L1")
                     + "\r\n");
    auto editor = openEditor(QStringLiteral("L1"), QStringLiteral("Spring"), QStringLiteral("B2"));
    EXPECT_EQ(editor->cmbArticles->count(), 2);
    EXPECT_EQ(editor->cmbArticles->currentIndex(), 1);
    EXPECT_EQ(s(editor->boxText(0)), "Second");
    EXPECT_EQ(s(editor->boxText(1)), "Pre");
    // boxText gives line breaks as CR LF, the form used in the file, and not as the single line
    // feed Qt keeps inside a text box.
    EXPECT_EQ(s(editor->boxText(2)), "Line one\r\nLine two");
    EXPECT_EQ(s(editor->boxText(3)), "Under");
    EXPECT_EQ(s(editor->txtName->text()), "Spring");
    EXPECT_EQ(s(editor->lblDate->text()), "2026-03-05");
    EXPECT_EQ(s(editor->windowTitle()), "Spring");
    // The editor empties the slot once it has taken the article from it. A value left there would
    // be read by the next window that uses the same global.
    EXPECT_TRUE(DialogStringSlot.isEmpty());
    EXPECT_FALSE(editor->picBgr->isHidden());
    EXPECT_TRUE(editor->cmdDelArticle->isEnabled());
    EXPECT_TRUE(editor->mnuSendToBin->isEnabled());
    // Filling the boxes during the load must not count as an edit by the user; otherwise every
    // opened article would ask to be saved.
    EXPECT_FALSE(editor->cmdSaveArticle->isEnabled());
    EXPECT_FALSE(editor->mnuSaveArticle->isEnabled());
    EXPECT_EQ(editor->mdiMenus().size(), 2);

    // An article the letter does not hold opens the first.
    auto other = openEditor(QStringLiteral("L1"), QStringLiteral("Spring"), QStringLiteral("ZZ9"));
    EXPECT_EQ(other->cmbArticles->currentIndex(), 0);
}

TEST_F(LetterEditor, ALetterWithoutArticlesOffersTheNewArticleDialogOnce)
{
    letter(QStringLiteral("L1"), "Empty");
    int shown = 0;
    // The hook stands in for the user at the modal dialog. It must press a button itself, since
    // nobody else will close the dialog.
    qptest::ModalHookScope hook([&](QWidget* w) {
        EXPECT_NE(qobject_cast<KaArticleNew*>(w), nullptr);
        ++shown;
        qobject_cast<KaArticleNew*>(w)->cmdCancel->click();
        return 0;
    });
    auto editor = openEditor(QStringLiteral("L1"));
    platform::serveEventsOnce(); // whatever the load left queued runs
    // Checked only after the queued events have run, so that a second offer waiting in the event
    // queue would be counted too.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(editor->picBgr->isHidden());
    EXPECT_FALSE(editor->cmdDelArticle->isEnabled());
    EXPECT_FALSE(editor->cmdPreview->isEnabled());
    EXPECT_FALSE(editor->cmdPrint->isEnabled());

    // The empty trash asks nothing.
    auto trashEditor = openEditor(trash(), "Trash");
    // The count is still the 1 from the first editor: opening the trash added no dialog, although
    // it has no article to show either.
    EXPECT_EQ(shown, 1);
}

TEST_F(LetterEditor, TheTrashIsReadOnlyAndItsHiddenCommandsAreInert)
{
    letter(trash(), "Trash", {"A1"});
    article(trash(), QStringLiteral("A1"), "Gone", rec("PrnIma", "p.png"), QStringLiteral("L1"));
    // Only the print picture exists. Picture 0 is missing, which is the case where an ordinary
    // letter may offer an import.
    picture(trash(), QStringLiteral("p.png"));
    // Fails the test on any modal dialog, so the commands set off further down are shown to do
    // nothing visible and not just to leave the files alone.
    qptest::ModalHookScope hook([](QWidget* w) {
        ADD_FAILURE() << "no dialog in the trash: " << w->objectName().toStdString();
        return 0;
    });
    int pictureCommands = 0;
    // The fifth entry is the picture command. It is filled in on purpose: with a command present,
    // a count of 0 can only mean that the trash holds it back, not that there was nothing to call.
    qptest::GlobalScope<LetterWindows> windows(
        setLetterWindows, LetterWindows{{}, {}, {}, {}, [&](KaLetter*, int) { ++pictureCommands; }, {}, {}});
    auto editor = openEditor(trash(), "Trash");
    EXPECT_TRUE(editor->txtTextB[0]->isReadOnly());
    EXPECT_TRUE(editor->txtTextB[1]->isReadOnly());
    EXPECT_TRUE(editor->txtText->isReadOnly());
    EXPECT_TRUE(editor->txtPictureText->isReadOnly());
    EXPECT_TRUE(editor->txtName->isHidden());
    EXPECT_TRUE(editor->cmdDate->isHidden());
    EXPECT_TRUE(editor->cmdNewArticle->isHidden());
    EXPECT_TRUE(editor->cmdDelArticle->isHidden());
    EXPECT_FALSE(editor->imgPaperBin[0]->isHidden());
    EXPECT_FALSE(editor->mnuSendToBin->isVisible());
    EXPECT_FALSE(editor->mnuNewArticle->isVisible());
    EXPECT_TRUE(editor->mnuPrintLetter->isVisible());
    EXPECT_TRUE(editor->mnuLetterControl->isVisible());
    EXPECT_TRUE(editor->mnuExitLetter->isVisible());
    // An ordinary letter has two menus here; the trash keeps one.
    EXPECT_EQ(editor->mdiMenus().size(), 1);

    // The commands are set off in code because hiding a control does not by itself stop a shortcut
    // or another caller from reaching its handler. Each of them has to do nothing in the trash.
    editor->mnuSendToBin->trigger();
    editor->mnuNewArticle->trigger();
    editor->cmdChangeLetterName->click();
    editor->cmdDate->click();
    editor->showPicture(0); // missing: no import offered
    editor->pictureCommand(1);
    EXPECT_EQ(pictureCommands, 0);
    // Sending to the bin from within the bin must leave the article where it is.
    EXPECT_TRUE(has(QStringLiteral("ltrs/LtrBin/A1.news")));
    EXPECT_TRUE(prompter.messageKeys().isEmpty());
}

TEST_F(LetterEditor, TheSentMarkBlinksThirtyTimesAndStays)
{
    // Shortens the timers to a hundredth, so thirty blinks pass quickly. It has to be set before
    // the editor starts its timer.
    qptest::TimeScale fast(0.01);
    letter(QStringLiteral("L1"), "Sent", {"A1"}, rec("Send", "9"));
    // The trailing blank makes this a different value: only exactly "9" marks a letter as sent, so
    // L2 must show neither the mark nor the blinking.
    letter(QStringLiteral("L2"), "Not quite", {"A1"}, rec("Send", "9 "));
    article(QStringLiteral("L1"), QStringLiteral("A1"), "x");
    article(QStringLiteral("L2"), QStringLiteral("A1"), "x");
    auto sent = openEditor(QStringLiteral("L1"));
    EXPECT_TRUE(sent->tmrSent->isActive());
    // The timer stops by itself; the count and the mark are looked at only afterwards, when they
    // no longer change.
    EXPECT_TRUE(qptest::waitFor([&] { return !sent->tmrSent->isActive(); }));
    EXPECT_EQ(sent->SentBlinks, 30);
    // Blinking has to end with the mark shown. Stopping in the hidden half of a blink would make a
    // sent letter look unsent.
    EXPECT_FALSE(sent->lblSent->isHidden());
    EXPECT_FALSE(sent->imgSent->isHidden());
    auto other = openEditor(QStringLiteral("L2"));
    EXPECT_TRUE(other->lblSent->isHidden());
    EXPECT_FALSE(other->tmrSent->isActive());
}

TEST_F(LetterEditor, BoxesStackAndGrowWithTheirText)
{
    letter(QStringLiteral("L1"), "L", {"A1", "B2"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "Cap", rec("Txt2", "Body"));
    // Written by hand to get Prea=0, the value that switches the preamble off. A1 keeps its
    // preamble, so one editor shows both layouts.
    folder.write(QStringLiteral("ltrs/L1/B2.news"),
                 rec("ID", "B2") + rec("Prea", "0") + rec("Txt0", "No preamble") + rec("Parent", "L1")
                     + "\r\n");
    auto editor = openEditor(QStringLiteral("L1"));
    QWidget* caption = editor->txtTextB[0];
    QWidget* preamble = editor->txtTextB[1];
    QWidget* body = editor->txtText;
    EXPECT_FALSE(preamble->isHidden());
    // 45 twips are 3 pixels above the first box, and the 90 twips between boxes are 6 pixels.
    // These are exact sums, so a rounding error of one pixel already fails.
    EXPECT_EQ(top(caption), 45);
    EXPECT_EQ(top(preamble), bottom(caption) + 90);
    EXPECT_EQ(top(body), bottom(preamble) + 90);
    // The body takes the height that is left: it ends 90 twips, 6 pixels, above the lower edge of
    // the container.
    EXPECT_EQ(bottom(body), editor->picContainer->height() * 15 - 90);
    // Every frame stands one pixel (15 twips) outside its box.
    for (int n = 0; n < 3; ++n) {
        QWidget* box = n == 0 ? caption : n == 1 ? preamble : body;
        EXPECT_EQ(editor->lblTextFrame[n]->geometry(), box->geometry().adjusted(-1, -1, 1, 1)) << n;
    }

    const int captionHeight = caption->height();
    const int bodyTop = body->y();
    // The added text has two line breaks, so the caption becomes at least three lines high and the
    // boxes below have to make room.
    type(editor->txtTextB[0], QStringLiteral("\nsecond line\nthird line"));
    EXPECT_GT(caption->height(), captionHeight);
    // The body moves down by just as much as the caption grew: if the caption gains 30 pixels, the
    // body starts 30 pixels lower. The gaps themselves do not change.
    EXPECT_EQ(body->y() - bodyTop, caption->height() - captionHeight);
    EXPECT_EQ(top(preamble), bottom(caption) + 90);

    // setCurrentIndex alone does not emit activated, which Qt reserves for a choice by the user.
    // The test therefore sets the index and then emits the signal, as a real choice would do both.
    editor->cmbArticles->setCurrentIndex(1);
    // The caption was typed into above, so leaving the article asks whether to save. The answer
    // must be queued before the signal, which is handled at once.
    prompter.answer(QStringLiteral("006"), Answer::No);
    Q_EMIT editor->cmbArticles->activated(1);
    EXPECT_TRUE(preamble->isHidden());
    EXPECT_TRUE(editor->lblTextFrame[1]->isHidden());
    // A hidden preamble leaves no gap: the body stands directly under the caption with a single
    // distance of 90 twips.
    EXPECT_EQ(top(body), bottom(caption) + 90);
}

TEST_F(LetterEditor, PicturesMarksAndMeasures)
{
    // Four articles for four cases: both pictures, the print picture only, no picture named, and
    // two names of which neither gives a picture.
    letter(QStringLiteral("L1"), "L", {"A1", "B2", "C3", "D4"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "both",
            rec("NetIma", "n.png") + rec("PrnIma", "p.jpg"));
    article(QStringLiteral("L1"), QStringLiteral("B2"), "print only", rec("PrnIma", "p.jpg"));
    article(QStringLiteral("L1"), QStringLiteral("C3"), "none");
    article(QStringLiteral("L1"), QStringLiteral("D4"), "damaged and not bare",
            rec("NetIma", "bad.gif") + rec("PrnIma", "../L1/p.jpg"));
    picture(QStringLiteral("L1"), QStringLiteral("n.png"), 700, 40);
    picture(QStringLiteral("L1"), QStringLiteral("p.jpg"), 30, 20, "JPEG");
    // The file starts like a GIF but cannot be read as one, so the file being there is not enough
    // for a picture to be shown.
    folder.write(QStringLiteral("ltrs/L1/bad.gif"), "GIF89a this is no picture");
    auto editor = openEditor(QStringLiteral("L1"));

    EXPECT_EQ(s(editor->lblPictureMeasures->text()), "700 x 40"); // its whole size, shown cut
    // The pixmap is as wide as its label, not 700 pixels: the view holds the cut picture while the
    // measures above still speak of the whole one.
    EXPECT_EQ(editor->picArticle->pixmap().width(), editor->picArticle->width());
    // The button of the picture already on view is disabled, and the other one is enabled because
    // there is a picture to switch to.
    EXPECT_FALSE(editor->cmdShowImage[0]->isEnabled());
    EXPECT_TRUE(editor->cmdShowImage[1]->isEnabled());
    EXPECT_EQ(s(editor->lblImagesMissing->text()), "");
    EXPECT_TRUE(editor->imgNoPicture[0]->isHidden());
    editor->cmdShowImage[1]->click();
    EXPECT_EQ(editor->ShownPicture, 1);
    EXPECT_EQ(s(editor->lblPictureMeasures->text()), "30 x 20");

    // Each row gives the article's place in the list, the language key of the expected notice, and
    // whether a picture is on view. For example, B2 at place 1 lacks only its NetIma picture:
    // notice 903, and the print picture is shown instead.
    const struct {
        int index;
        const char* notice;
        bool picture;
    } rows[] = {{1, "903", true}, {2, "905", false}, {3, "904", false}};
    for (const auto& row : rows) {
        // The combo's own index is not changed here. The article shown follows the number carried
        // by the signal, which is why the rows differ although currentIndex stays the same.
        Q_EMIT editor->cmbArticles->activated(row.index);
        EXPECT_EQ(s(editor->lblImagesMissing->text()), s(LangStr(QLatin1String(row.notice)))) << row.index;
        EXPECT_EQ(!editor->picArticle->pixmap().isNull(), row.picture) << row.index;
    }
    // A picture name that is no bare name counts as missing: nothing to show.
    EXPECT_FALSE(editor->imgNoPicture[1]->isHidden());
    // D4 is still the article on view, the last row of the table. Its NetIma file exists but is
    // damaged, so the button that would show it is disabled too.
    EXPECT_FALSE(editor->cmdShowImage[0]->isEnabled());
    EXPECT_TRUE(prompter.messageKeys().isEmpty());
}

TEST_F(LetterEditor, TheCloseRequestAsksKeepsAFailedSaveOpenAndWaitsForDialogs)
{
    letter(QStringLiteral("L1"), "L", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "Cap");
    {
        // Each part runs in its own block, so one editor is gone before the next is opened on the
        // same letter.
        auto editor = openEditor(QStringLiteral("L1"));
        type(editor->txtTextB[0], QStringLiteral("!"));
        prompter.answer(QStringLiteral("006"), Answer::Yes);
        // close() returns whether the window accepted the request. With Yes it may do so only
        // after the save has succeeded.
        EXPECT_TRUE(editor->close());
        EXPECT_EQ(s(file(QStringLiteral("L1"), QStringLiteral("A1"), "Txt0")), "Cap!");
        EXPECT_EQ(editor->LetterLoaded, 0);
    }
    {
        auto editor = openEditor(QStringLiteral("L1"));
        type(editor->txtTextB[0], QStringLiteral("?"));
        prompter.answer(QStringLiteral("006"), Answer::No);
        EXPECT_TRUE(editor->close());
        // The value is still the one saved in the first part. The "?" was typed on top of "Cap!"
        // and dropped with No.
        EXPECT_EQ(s(file(QStringLiteral("L1"), QStringLiteral("A1"), "Txt0")), "Cap!");
    }
    {
        auto editor = openEditor(QStringLiteral("L1"));
        type(editor->txtTextB[0], QStringLiteral("?"));
        // The article file is gone and a folder stands in its place: nothing can be written.
        QFile::remove(folder.file(QStringLiteral("ltrs/L1/A1.news")));
        // A folder with the article's name makes the save fail on every platform, without
        // depending on file permissions.
        QDir().mkpath(folder.file(QStringLiteral("ltrs/L1/A1.news")));
        prompter.answer(QStringLiteral("006"), Answer::Yes);
        // The failure brings messages that are not queued. They are allowed only for this one
        // attempt and become errors again below.
        prompter.setFailOnUnexpected(false);
        // A failed save must refuse the close, since closing would lose the only copy of the typed
        // text: "Cap!" from the file plus "?" from the box.
        EXPECT_FALSE(editor->close());
        EXPECT_EQ(s(editor->boxText(0)), "Cap!?");
        EXPECT_TRUE(editor->cmdSaveArticle->isEnabled());
        prompter.setFailOnUnexpected(true);
        // The blocking folder is removed, but the changes are still pending, so the last close has
        // to ask again.
        QDir(folder.file(QStringLiteral("ltrs/L1/A1.news"))).removeRecursively();
        prompter.answer(QStringLiteral("006"), Answer::No);
        EXPECT_TRUE(editor->close());
    }
    // The earlier part destroyed the article file, so it is written anew; without it the letter
    // would open with an article that is not there.
    article(QStringLiteral("L1"), QStringLiteral("A1"), "Cap");
    auto editor = openEditor(QStringLiteral("L1"));
    bool closed = true;
    qptest::ModalHookScope hook([&](QWidget* w) {
        // The close is tried from inside the modal dialog, while the editor's own click handler is
        // still running. Destroying or closing the window at this point would pull it away from
        // under that handler, so the request must be refused.
        closed = editor->close();
        // Ends the dialog, so that the click that opened it can return.
        qobject_cast<KaLetterChangeName*>(w)->cmdCancel->click();
        return 0;
    });
    editor->cmdChangeLetterName->click();
    EXPECT_FALSE(closed);
}

TEST_F(LetterEditor, DamagedFilesOpenWithoutLossOrCrash)
{
    // An order naming a missing article and one article twice; an article whose
    // body is megabytes of text with control bytes and has no closing mark; a
    // picture whose header claims 20000 x 20000 pixels.
    letter(QStringLiteral("L1"), "L", {"ZZ1", "A1", "A1"});
    // 3 * 1024 * 1024 is 3145728 bytes. Position 0 and every 97th after it hold the control byte
    // 0x01, the others a letter picked by i % 26: position 1 gives 'b', position 27 gives 'b'
    // again.
    QByteArray body;
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        body += char(i % 97 == 0 ? '\x01' : 'a' + i % 26);
    // The last record is put together by hand instead of with rec, so that it lacks its closing
    // mark. The escape \x05 ends before the T, which is no hexadecimal digit.
    folder.write(QStringLiteral("ltrs/L1/A1.news"),
                 rec("ID", "A1") + rec("Prea", "1") + rec("Txt0", "Cap") + rec("NetIma", "huge.png")
                     + "\x05Txt2=" + body + "\r\n");
    folder.write(
        QStringLiteral("ltrs/L1/huge.png"),
        QByteArray("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x4e\x20\x00\x00"
                   "\x4e\x20\x08\x02\x00\x00\x00\x6c\x12\xd1\x6e\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c"
                   "\x63\x60\xa0\x0c\x00\x00\x00\x40\x00\x01\xb7\x34\x7c\xef\x00\x00\x00\x00\x49\x45\x4e"
                   "\x44\xae\x42\x60\x82",
                   69));
    // The bytes on disk are kept for comparison at the end: opening, leaving a box and closing
    // must not rewrite a file that could only be read in part.
    const QByteArray before = folder.read(QStringLiteral("ltrs/L1/A1.news"));
    prompter.answer(QStringLiteral("007"), Answer::Ok, -1);
    auto editor = openEditor(QStringLiteral("L1"));
    // The test does not fix how many entries such an order yields, only that the readable article
    // is among them. ASSERT stops here if there is none, since the checks below need a loaded
    // article.
    ASSERT_GE(editor->cmbArticles->count(), 1);
    EXPECT_EQ(s(editor->boxText(0)), "Cap");
    // The claimed size would need a huge image in memory, so no pixmap may result, and no measures
    // are shown for it either.
    EXPECT_TRUE(editor->picArticle->pixmap().isNull());
    EXPECT_EQ(s(editor->lblPictureMeasures->text()), "");
    leave(editor->txtText);
    EXPECT_FALSE(editor->cmdSaveArticle->isEnabled());
    // No answer to "006" is queued, so this also checks that the damaged article does not count as
    // changed.
    EXPECT_TRUE(editor->close());
    EXPECT_EQ(folder.read(QStringLiteral("ltrs/L1/A1.news")), before);
}

// --- ArticleEditing -----------------------------------------------------------

TEST_F(ArticleEditing, AnArticleLeftAloneNeverAsksAndSavesByteForByte)
{
    letter(QStringLiteral("L1"), "L", {"A1", "B2"});
    // The literal is split after \xa0 because a hexadecimal escape takes as many digits as it
    // finds, and the b of "break" would be one of them. The content is what text boxes tend to
    // alter: Qt's plain text, for instance, turns a no-break space into an ordinary one.
    const QByteArray body = "Tab\there, no\xa0"
                            "break, trailing   \r\n\x80\x82\x83\x8a\x9c\x9f end  \r\n\r\nlast";
    // The blanks, tabs and high bytes are spread over all four texts, so each box is tested for
    // passing its own text through unchanged.
    folder.write(QStringLiteral("ltrs/L1/A1.news"),
                 rec("ID", "A1") + rec("Date", "2026-03-05") + rec("NetIma", "") + rec("PrnIma", "")
                     + rec("Parent", "L1") + rec("Prea", "1") + rec("Txt0", "Cap \xa0")
                     + rec("Txt1", " pre\t") + rec("Txt2", body) + rec("ImaTxt", "\x93quoted\x94 ") + "\r\n");
    article(QStringLiteral("L1"), QStringLiteral("B2"), "Other");
    const QByteArray before = folder.read(QStringLiteral("ltrs/L1/A1.news"));
    auto editor = openEditor(QStringLiteral("L1"));
    // The boxes are of different classes, so they are cast to a common type to fit in one list.
    // Leaving a box is a moment at which the editor may restyle its text, and that must not count
    // as an edit.
    for (QWidget* box :
         {static_cast<QWidget*>(editor->txtTextB[0]), static_cast<QWidget*>(editor->txtTextB[1]),
          static_cast<QWidget*>(editor->txtText), static_cast<QWidget*>(editor->txtPictureText)})
        leave(box);
    EXPECT_FALSE(editor->cmdSaveArticle->isEnabled());
    Q_EMIT editor->cmbArticles->activated(1); // no "006"
    Q_EMIT editor->cmbArticles->activated(0);
    // With nothing changed, saving still has to report success, and the file must afterwards equal
    // the original byte for byte.
    EXPECT_TRUE(editor->saveArticle());
    EXPECT_EQ(folder.read(QStringLiteral("ltrs/L1/A1.news")), before);
}

TEST_F(ArticleEditing, ChangesAskBeforeAnotherArticleIsShown)
{
    letter(QStringLiteral("L1"), "L", {"A1", "B2"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "One");
    article(QStringLiteral("L1"), QStringLiteral("B2"), "Two");
    auto editor = openEditor(QStringLiteral("L1"));
    type(editor->txtTextB[0], QStringLiteral("x"));
    EXPECT_TRUE(editor->cmdSaveArticle->isEnabled());
    // Puts the original text back in two ways, by deleting the typed character and by setting the
    // whole text. The mark of a change is not taken back when the texts happen to be equal again.
    editor->txtTextB[0]->textCursor().deletePreviousChar();
    editor->txtTextB[0]->setPlainText(QStringLiteral("One"));
    EXPECT_TRUE(editor->cmdSaveArticle->isEnabled()); // undone by hand: still a change

    prompter.answer(QStringLiteral("006"), Answer::No);
    type(editor->txtText, QStringLiteral("lost"));
    Q_EMIT editor->cmbArticles->activated(1);
    EXPECT_EQ(s(editor->boxText(0)), "Two");
    // No was answered, so "lost" must not have reached the file of the article that was left.
    EXPECT_EQ(s(file(QStringLiteral("L1"), QStringLiteral("A1"), "Txt2")), "");

    type(editor->txtTextB[1], QStringLiteral("kept"));
    prompter.answer(QStringLiteral("006"), Answer::Yes);
    Q_EMIT editor->cmbArticles->activated(0);
    // Yes saves into B2, the article being left, and not into A1, which was chosen. The save must
    // therefore come before the boxes are filled with the new article.
    EXPECT_EQ(s(file(QStringLiteral("L1"), QStringLiteral("B2"), "Txt1")), "kept");
    EXPECT_EQ(s(editor->boxText(0)), "One");
    EXPECT_FALSE(editor->cmdSaveArticle->isEnabled());
}

TEST_F(ArticleEditing, AFailedSaveStaysOnTheArticleWithItsText)
{
    letter(QStringLiteral("L1"), "L", {"A1", "B2"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "One");
    article(QStringLiteral("L1"), QStringLiteral("B2"), "Two");
    auto editor = openEditor(QStringLiteral("L1"));
    type(editor->txtText, QStringLiteral("typed"));
    QFile::remove(folder.file(QStringLiteral("ltrs/L1/A1.news")));
    QDir().mkpath(folder.file(QStringLiteral("ltrs/L1/A1.news")));
    prompter.setFailOnUnexpected(false); // the disk error of the failed read
    prompter.answer(QStringLiteral("006"), Answer::Yes);
    // The combo already stands on the second article when the signal arrives, just as after a
    // click by the user.
    editor->cmbArticles->setCurrentIndex(1);
    Q_EMIT editor->cmbArticles->activated(1);
    // The save failed, so the list has to go back to the first article. Otherwise it would name B2
    // while the boxes hold the text of A1, and a later save could go to the wrong article.
    EXPECT_EQ(editor->cmbArticles->currentIndex(), 0);
    EXPECT_EQ(s(editor->boxText(2)), "typed");
    EXPECT_TRUE(editor->cmdSaveArticle->isEnabled());
}

TEST_F(ArticleEditing, TheCountCountsTheBodyWithItsLineBreaks)
{
    letter(QStringLiteral("L1"), "L", {"A1"});
    // 12343 letters plus CR LF make 12345, which the label shows with a blank between the
    // thousands.
    article(QStringLiteral("L1"), QStringLiteral("A1"), "One", rec("Txt2", QByteArray(12343, 'a') + "\r\n"));
    auto editor = openEditor(QStringLiteral("L1"));
    EXPECT_EQ(
        s(editor->lblCharacters->text()),
        s(LangLong(QStringLiteral("073")) + QStringLiteral(" 12 345 ") + LangLong(QStringLiteral("074"))));
    // Two letters, a line break counted as two, and two letters: 2 + 2 + 2 = 6. The count follows
    // the CR LF of the file, not the single line feed in the box.
    editor->txtText->setPlainText(QStringLiteral("ab\ncd"));
    EXPECT_EQ(s(editor->lblCharacters->text()),
              s(LangLong(QStringLiteral("073")) + QStringLiteral(" 6 ") + LangLong(QStringLiteral("074"))));
}

TEST_F(ArticleEditing, TheBodyTakesTheLetterStyleAfterAPaste)
{
    // TFS=4 is the size index looked up again below with FontSizeFromIndex(2, 4), and B2=1 goes
    // with the bold type expected there.
    letter(QStringLiteral("L1"), "L", {"A1"}, rec("FN", "1") + rec("TFS", "4") + rec("B2", "1"));
    article(QStringLiteral("L1"), QStringLiteral("A1"), "One");
    auto editor = openEditor(QStringLiteral("L1"));
    auto* mime = new QMimeData;
    // Right alignment, underline and 30 points all differ from the letter's style, so each of them
    // would show if it survived the paste.
    mime->setHtml(QStringLiteral("<p align=right><u><span style='font-size:30pt'>Big</span></u> text</p>"));
    mime->setText(QStringLiteral("Big text"));
    // The clipboard takes over the mime object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    editor->txtText->paste();
    leave(editor->txtText);
    EXPECT_EQ(s(editor->boxText(2)), "Big text");
    QTextCursor cursor(editor->txtText->document());
    // The format at position 1 is that of the character before it, the "B" of "Big", which is the
    // part that came in underlined and at 30 points.
    cursor.setPosition(1);
    const QTextCharFormat format = cursor.charFormat();
    EXPECT_EQ(int(format.fontPointSize()), FontSizeFromIndex(2, 4));
    EXPECT_TRUE(format.font().bold());
    EXPECT_FALSE(format.fontUnderline());
    // The mask drops the vertical bits, so only left or right is compared.
    EXPECT_EQ(cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // A paste is an edit by the user. Restyling the text on leaving the box must neither hide that
    // nor add anything to the saved text.
    EXPECT_TRUE(editor->cmdSaveArticle->isEnabled());
    EXPECT_TRUE(editor->saveArticle());
    EXPECT_EQ(s(file(QStringLiteral("L1"), QStringLiteral("A1"), "Txt2")), "Big text");
}

TEST_F(ArticleEditing, SwitchingToAMissingPictureOffersThePictureCommandWhenThereIsOne)
{
    letter(QStringLiteral("L1"), "L", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "One", rec("PrnIma", "p.png"));
    picture(QStringLiteral("L1"), QStringLiteral("p.png"));
    {
        auto editor = openEditor(QStringLiteral("L1"));
        // The article has only a print picture, so the editor starts on picture 1 and picture 0 is
        // the missing one.
        EXPECT_EQ(editor->ShownPicture, 1);
        EXPECT_FALSE(editor->cmdPicture[0]->isEnabled());
        editor->cmdShowImage[0]->click(); // no picture command: nothing asked
        EXPECT_EQ(editor->ShownPicture, 1);
    }
    // Collects the numbers the picture command is called with, so the test sees both whether it
    // ran and for which picture.
    QList<int> asked;
    qptest::GlobalScope<LetterWindows> windows(
        setLetterWindows, LetterWindows{{}, {}, {}, {}, [&](KaLetter*, int n) { asked.append(n); }, {}, {}});
    auto editor = openEditor(QStringLiteral("L1"));
    EXPECT_TRUE(editor->cmdPicture[0]->isEnabled());
    // The command may run only after a Yes. The No comes first, so that an early call would show
    // up in the still empty list.
    prompter.answer(QStringLiteral("071"), Answer::No);
    editor->cmdShowImage[0]->click();
    EXPECT_TRUE(asked.isEmpty());
    prompter.answer(QStringLiteral("071"), Answer::Yes);
    editor->cmdShowImage[0]->click();
    // One call, with the number of the missing picture and not of the one on view.
    EXPECT_EQ(asked, QList<int>{0});
}

// --- EditorCommands -----------------------------------------------------------

TEST_F(EditorCommands, NewArticleGoesLastAndIsShown)
{
    letter(QStringLiteral("L1"), "L", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "One");
    auto editor = openEditor(QStringLiteral("L1"));
    QString madeIn;
    {
        qptest::ModalHookScope hook([&](QWidget* w) {
            auto* dialog = qobject_cast<KaArticleNew*>(w);
            // Notes which letter is current at the moment the dialog runs. The editor has to set
            // CurrentLetter back to its own letter before opening it, or the article would go into
            // whatever letter was chosen last.
            madeIn = CurrentLetter.ID;
            dialog->txtCaption->setText(QStringLiteral("Fresh"));
            dialog->cmdSave->click();
            return 1;
        });
        CurrentLetter.ID = QStringLiteral("elsewhere"); // another window repointed it
        editor->mnuNewArticle->trigger();
    }
    EXPECT_EQ(s(madeIn), "L1");
    const QStringList order = idListEntries(index(QStringLiteral("L1"), "AOrd"));
    // ASSERT and not EXPECT, because order[1] is read below.
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(editor->cmbArticles->currentIndex(), 1);
    EXPECT_EQ(s(editor->boxText(0)), "Fresh");
    EXPECT_EQ(s(CurrentArticle.ID), s(order[1]));
    // The global that carries the new article's ID is emptied after use, so that a later cancelled
    // dialog cannot be taken for a new article.
    EXPECT_TRUE(NewArticle.ID.isEmpty());

    qptest::ModalHookScope cancel([](QWidget* w) {
        qobject_cast<KaArticleNew*>(w)->cmdCancel->click();
        return 0;
    });
    editor->cmdNewArticle->click();
    // Cancel must leave the order as it was, with no entry for an article that was never made.
    EXPECT_EQ(idListEntries(index(QStringLiteral("L1"), "AOrd")), order);
}

TEST_F(EditorCommands, TheTrashCommandMovesTheArticleAndItsPictures)
{
    letter(QStringLiteral("L1"), "L", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "One", rec("NetIma", "n.png"));
    picture(QStringLiteral("L1"), QStringLiteral("n.png"));
    // The first two entries open printing and the preview. They are filled in so that both buttons
    // are enabled at first; that they are disabled at the end then comes from the letter being
    // empty.
    qptest::GlobalScope<LetterWindows> windows(
        setLetterWindows,
        LetterWindows{[] { return new QWidget; }, [](KaLetter*) { return new QWidget; }, {}, {}, {}, {}, {}});
    auto editor = openEditor(QStringLiteral("L1"));
    EXPECT_TRUE(editor->cmdPreview->isEnabled());
    prompter.answer(QStringLiteral("015"), Answer::No);
    editor->cmdDelArticle->click();
    // After No the article has to be in its old place, before any file has been touched.
    EXPECT_TRUE(has(QStringLiteral("ltrs/L1/A1.news")));
    // Two questions follow one after the other: "015" asks about the move, and "006" about the
    // character typed just below. Both answers have to be queued before the command runs.
    prompter.answer(QStringLiteral("015"), Answer::Yes);
    type(editor->txtTextB[0], QStringLiteral("x"));
    prompter.answer(QStringLiteral("006"), Answer::No);
    editor->mnuSendToBin->trigger();
    EXPECT_TRUE(has(QStringLiteral("ltrs/LtrBin/A1.news")));
    EXPECT_TRUE(has(QStringLiteral("ltrs/LtrBin/n.png")));
    EXPECT_EQ(index(trash(), "AOrd").toLatin1(), order({"A1"}));
    EXPECT_EQ(s(index(QStringLiteral("L1"), "AOrd")), "");
    // The "x" was given up with No, so the trash receives the saved text "One" and not "Onex".
    EXPECT_EQ(s(LoadArticleValue(trash(), QStringLiteral("A1"), QStringLiteral("Txt0"))), "One");
    // The moved article was the last one, so the editor has to reach the state of an empty letter,
    // with no box left that could be saved into a file that has moved.
    EXPECT_EQ(editor->cmbArticles->count(), 0);
    EXPECT_TRUE(editor->picBgr->isHidden());
    EXPECT_FALSE(editor->cmdPreview->isEnabled());
    EXPECT_FALSE(editor->cmdPrint->isEnabled());
    EXPECT_FALSE(editor->cmdSaveArticle->isEnabled());
}

TEST_F(EditorCommands, RenameAndDateWorkOnTheEditorsOwnLetter)
{
    letter(QStringLiteral("L1"), "Old", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "One");
    letter(QStringLiteral("L2"), "Other");
    auto editor = openEditor(QStringLiteral("L1"), QStringLiteral("Old"));
    CurrentLetter.ID = QStringLiteral("L2"); // the send window chose another letter
    CurrentLetter.Name = QStringLiteral("Other");
    {
        qptest::ModalHookScope hook([&](QWidget* w) {
            auto* dialog = qobject_cast<KaLetterChangeName*>(w);
            EXPECT_EQ(s(dialog->txtName[0]->text()), "Old");
            // While the dialog is open, CurrentLetter points at the editor's own letter again,
            // although it was set to L2 before the click.
            EXPECT_EQ(s(CurrentLetter.ID), "L1");
            // The leading blanks are deliberate: the name is stored and shown as typed, without
            // trimming.
            dialog->txtName[1]->setText(QStringLiteral("  New name"));
            dialog->cmdOK->click();
            return 1;
        });
        editor->cmdChangeLetterName->click();
    }
    EXPECT_EQ(s(index(QStringLiteral("L1"), "Name")), "  New name");
    EXPECT_EQ(s(index(QStringLiteral("L2"), "Name")), "Other");
    EXPECT_EQ(s(editor->txtName->text()), "  New name");
    EXPECT_EQ(s(editor->windowTitle()), "  New name") << "the title follows the new name";
    EXPECT_TRUE(DialogStringSlot.isEmpty());

    // Repointed once more, because the rename has set CurrentLetter to L1; the date command has to
    // find its own letter by itself.
    CurrentLetter.ID = QStringLiteral("L2");
    qptest::GlobalScope<QString> dateInput{DateInput, QStringLiteral("2026-03-01 10:00")};
    {
        qptest::ModalHookScope hook([&](QWidget* w) {
            auto* dialog = qobject_cast<KaDate*>(w);
            dialog->clickCell(cellOfDay(2026, 3, 5));
            dialog->cmdOK->click();
            return 1;
        });
        editor->cmdDate->click();
    }
    EXPECT_EQ(s(editor->lblDate->text()), "2026-03-05");
    EXPECT_EQ(s(index(QStringLiteral("L1"), "Date")), "2026-03-05");
    EXPECT_EQ(s(index(QStringLiteral("L2"), "Date")), "2026-03-05"); // as written by the fixture
    {
        qptest::ModalHookScope hook([&](QWidget* w) {
            qobject_cast<KaDate*>(w)->cmdCancel->click();
            return 0;
        });
        editor->cmdDate->click();
    }
    // A cancelled date dialog writes nothing, so the date chosen before it stays.
    EXPECT_EQ(s(index(QStringLiteral("L1"), "Date")), "2026-03-05");

    // Saving goes into the editor's letter too.
    CurrentLetter.ID = QStringLiteral("L2");
    type(editor->txtTextB[1], QStringLiteral("pre"));
    leave(editor->txtTextB[1]);
    // CurrentLetter still names L2 here. The text must be stored under L1, which shows that saving
    // goes by the editor's letter and not by the global.
    EXPECT_TRUE(editor->saveArticle());
    EXPECT_EQ(s(file(QStringLiteral("L1"), QStringLiteral("A1"), "Txt1")), "pre");
}

// File > Save article (Ctrl+S) is the toolbar's Save: enabled together, and
// it saves; a saved caption shows in the article list at once.
TEST_F(EditorCommands, MenuSaveFollowsTheToolbarSaveAndTheListShowsTheSavedCaption)
{
    letter(QStringLiteral("L1"), "L", {"A1", "B2"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "One");
    article(QStringLiteral("L1"), QStringLiteral("B2"), "Two");
    auto editor = openEditor(QStringLiteral("L1"));
    EXPECT_EQ(editor->mnuSaveArticle->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_FALSE(editor->cmdSaveArticle->isEnabled());
    EXPECT_FALSE(editor->mnuSaveArticle->isEnabled());

    type(editor->txtTextB[0], QStringLiteral(" renamed"));
    EXPECT_TRUE(editor->cmdSaveArticle->isEnabled());
    EXPECT_TRUE(editor->mnuSaveArticle->isEnabled());
    editor->mnuSaveArticle->trigger();
    EXPECT_EQ(s(file(QStringLiteral("L1"), QStringLiteral("A1"), "Txt0")), "One renamed");
    EXPECT_FALSE(editor->cmdSaveArticle->isEnabled());
    EXPECT_FALSE(editor->mnuSaveArticle->isEnabled());
    // Showing the new caption means changing the list, and that must not move the selection or
    // load the article again.
    EXPECT_EQ(editor->cmbArticles->currentIndex(), 0);
    // Only the beginning is compared, since an entry may hold more than the caption.
    EXPECT_TRUE(editor->cmbArticles->currentText().startsWith(QStringLiteral("One renamed")))
        << s(editor->cmbArticles->currentText());

    // Saved on the way to another article: the list shows the new caption
    // and the article chosen.
    type(editor->txtTextB[0], QStringLiteral(" again"));
    prompter.answer(QStringLiteral("006"), Answer::Yes);
    editor->cmbArticles->setCurrentIndex(1);
    Q_EMIT editor->cmbArticles->activated(1);
    // The save changes the entry of A1 while the user is moving to B2. The choice has to survive
    // that, so the list ends on 1 and entry 0 has the new caption.
    EXPECT_EQ(editor->cmbArticles->currentIndex(), 1);
    EXPECT_EQ(s(editor->boxText(0)), "Two");
    EXPECT_TRUE(editor->cmbArticles->itemText(0).startsWith(QStringLiteral("One renamed again")))
        << s(editor->cmbArticles->itemText(0));
}

TEST_F(EditorCommands, ExportAndClipboardTakeTheBoxesAsTheyStand)
{
    letter(QStringLiteral("L1"), "L", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "Cap", rec("ImaTxt", "not exported"));
    auto editor = openEditor(QStringLiteral("L1"));
    type(editor->txtText, QStringLiteral("one\ntwo"));
    // The ending in capitals counts as a text ending: the file keeps this name and gets no second
    // one.
    const QString target = folder.file(QStringLiteral("out.TXT"));
    prompter.chooseFile(QStringLiteral("1604"), target);
    editor->mnuSaveArticleAs->trigger();
    // Caption and preamble are each followed by two line breaks and the body by one. The preamble
    // is empty here, so four breaks stand between "Cap" and "one". The text under the picture is
    // left out.
    EXPECT_EQ(folder.read(QStringLiteral("out.TXT")), QByteArray("Cap\r\n\r\n\r\n\r\none\r\ntwo\r\n"));
    prompter.chooseFile(QStringLiteral("1604"), folder.file(QStringLiteral("article.doc")));
    editor->mnuSaveArticleAs->trigger();
    // Any other ending is kept and .txt is added after it.
    EXPECT_TRUE(has(QStringLiteral("article.doc.txt")));
    prompter.chooseFile(QStringLiteral("1604"), QString()); // cancelled
    editor->mnuSaveArticleAs->trigger();

    editor->mnuCopyToClipboard->trigger();
    // The same text as in the exported file, but without the final line break.
    EXPECT_EQ(s(QGuiApplication::clipboard()->text()), "Cap\n\n\n\none\ntwo");
    // The typed body went to a file and to the clipboard, yet the article itself has not been
    // saved, so Save must stay enabled.
    EXPECT_TRUE(editor->cmdSaveArticle->isEnabled()); // still unsaved
}

TEST_F(EditorCommands, CommandsWithoutTheirWindowsStayDisabled)
{
    letter(QStringLiteral("L1"), "L", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "Cap", rec("NetIma", "n.png"));
    picture(QStringLiteral("L1"), QStringLiteral("n.png"));
    {
        // No LetterWindows are set at this point, and each of these commands depends on a window
        // from there.
        auto editor = openEditor(QStringLiteral("L1"));
        for (QWidget* w :
             {static_cast<QWidget*>(editor->cmdPrint), static_cast<QWidget*>(editor->cmdPreview),
              static_cast<QWidget*>(editor->cmdMoveArticles), static_cast<QWidget*>(editor->cmdPicture[0]),
              static_cast<QWidget*>(editor->cmdPicture[1]),
              static_cast<QWidget*>(editor->cmdShowImageInNewWindow)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        for (QAction* a : {editor->mnuPrintLetter, editor->mnuMoveArticles, editor->mnuLetterSettings})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        qptest::ModalHookScope hook([](QWidget*) {
            ADD_FAILURE() << "no window to show";
            return 0;
        });
        // A double click on the picture reaches the viewer without passing a button, so the
        // disabled button alone would not stop it. The event is sent directly to the picture
        // widget.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->picArticle, &dbl);
    }

    QStringList shown;
    QString printSlot;
    QString viewerSlot;
    qptest::GlobalScope<LetterWindows> windows(
        setLetterWindows,
        LetterWindows{[&] {
                          printSlot = DialogStringSlot;
                          return new QWidget;
                      },
                      [&](KaLetter* e) {
                          shown << QStringLiteral("preview %1").arg(e->cmbArticles->count());
                          return new QWidget;
                      },
                      [&](KaLetter*) {
                          shown << QStringLiteral("import");
                          return new QWidget;
                      },
                      [&] {
                          shown << QStringLiteral("settings ") + CurrentLetter.ID;
                          return new QWidget;
                      },
                      [&](KaLetter*, int) {},
                      [&] {
                          viewerSlot = DialogStringSlot;
                          return new QWidget;
                      },
                      {}});
    // Returns at once for any window, so the commands below run through without waiting.
    qptest::ModalHookScope hook([](QWidget*) { return 0; });
    auto editor = openEditor(QStringLiteral("L1"));
    for (QWidget* w :
         {static_cast<QWidget*>(editor->cmdPrint), static_cast<QWidget*>(editor->cmdPreview),
          static_cast<QWidget*>(editor->cmdMoveArticles), static_cast<QWidget*>(editor->cmdPicture[0]),
          static_cast<QWidget*>(editor->cmdShowImageInNewWindow)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    editor->cmdPrint->click();
    // The print window gets the letter's ID through the slot, which is empty again as soon as the
    // command is over.
    EXPECT_EQ(s(printSlot), "L1");
    EXPECT_TRUE(DialogStringSlot.isEmpty());

    type(editor->txtTextB[0], QStringLiteral("x"));
    prompter.answer(QStringLiteral("006"), Answer::Cancel);
    editor->cmdPreview->click();
    // Cancel stops the command before the preview window is even made.
    EXPECT_TRUE(shown.isEmpty());
    prompter.answer(QStringLiteral("006"), Answer::No);
    // No means here: show the preview without saving. It does not throw the changes away as it
    // does when another article is chosen.
    editor->cmdPreview->click();
    EXPECT_EQ(shown, QStringList{QStringLiteral("preview 1")});
    EXPECT_TRUE(editor->cmdSaveArticle->isEnabled()); // the changes stay in the boxes

    CurrentLetter.ID = QStringLiteral("L9");
    editor->mnuLetterSettings->trigger();
    // The settings window takes its letter from CurrentLetter, so the editor has to put L1 there
    // in place of L9 first.
    EXPECT_EQ(shown.last(), QStringLiteral("settings L1"));
    editor->cmdShowImageInNewWindow->click();
    // The viewer is given a full path through the slot. Only its end is compared, as the folder in
    // front of it belongs to the test run.
    EXPECT_TRUE(viewerSlot.endsWith(QStringLiteral("/ltrs/L1/n.png")));
}

TEST_F(EditorCommands, OrderAndArticleSettingsListAndLayOutAgain)
{
    letter(QStringLiteral("L1"), "L", {"A1", "B2", "C3"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "One");
    article(QStringLiteral("L1"), QStringLiteral("B2"), "Two");
    article(QStringLiteral("L1"), QStringLiteral("C3"), "Three");
    auto editor = openEditor(QStringLiteral("L1"), QStringLiteral("L"), QStringLiteral("C3"));
    {
        qptest::ModalHookScope hook([](QWidget* w) {
            auto* dialog = qobject_cast<KaArticlesOrganize*>(w);
            // Row 2 is C3. The first step up gives A1, C3, B2 and the second C3, A1, B2, the order
            // expected below.
            dialog->lstArticles->setCurrentRow(2);
            dialog->cmdUp->click();
            dialog->cmdUp->click();
            dialog->cmdSave->click();
            return 1;
        });
        editor->cmdOrganizeArticles->click();
    }
    EXPECT_EQ(index(QStringLiteral("L1"), "AOrd").toLatin1(), order({"C3", "A1", "B2"}));
    // C3 was on view before and still is, now at place 0: the selection follows the article and
    // not its old row number.
    EXPECT_EQ(editor->cmbArticles->currentIndex(), 0);
    EXPECT_EQ(s(editor->boxText(0)), "Three");
    EXPECT_EQ(CurrentArticle.Status, 0);

    // Makes sure the preamble is visible before the setting is changed, so that its being hidden
    // afterwards proves the new layout.
    EXPECT_FALSE(editor->txtTextB[1]->isHidden());
    {
        qptest::ModalHookScope hook([](QWidget* w) {
            auto* dialog = qobject_cast<KaArticleSettings*>(w);
            dialog->chkTextField[1]->setChecked(false);
            dialog->cmdSave->click();
            return 1;
        });
        editor->mnuArticleSettings->trigger();
    }
    EXPECT_TRUE(editor->txtTextB[1]->isHidden());
    // The setting is stored with the article on view, C3, and not just applied to the boxes.
    EXPECT_EQ(s(file(QStringLiteral("L1"), QStringLiteral("C3"), "Prea")), "0");
}

TEST_F(EditorCommands, CloseAfterNoDropsTheChangesWithoutASecondQuestion)
{
    letter(QStringLiteral("L1"), "L", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "One");
    auto editor = openEditor(QStringLiteral("L1"));
    // The window must be shown, because isVisible would otherwise be false from the start and
    // prove nothing about closing.
    editor->show();
    type(editor->txtTextB[0], QStringLiteral("x"));
    prompter.answer(QStringLiteral("006"), Answer::Cancel);
    editor->mnuLetterControl->trigger(); // Cancel stays
    EXPECT_TRUE(editor->isVisible());
    // One answer only. If the close request asked again after the button had already been told No,
    // the second "006" would find nothing queued and fail the test.
    prompter.answer(QStringLiteral("006"), Answer::No);
    editor->cmdClose->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(s(file(QStringLiteral("L1"), QStringLiteral("A1"), "Txt0")), "One");
}
