// The draft and template name dialogs: which names they take, refuse or ask
// about, what they answer, and the close box.
#include "EditorTestSupport.h"
#include "platform/ProgramFolder.h"
#include "templates/KaTemplateNameDialogs.h"
#include "templates/TemplateNames.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qptest;

namespace {

// The constructor body runs once home has been built, then puts down two drafts and two template
// folders, so each test can try names that are taken as well as names that are free.
class TemplateNameDialogs : public ::testing::Test {
protected:
    TemplateNameDialogs()
    {
        for (const char* name : {"Other.drft", "Current.drft"})
            writeBytes(platform::joinPath(DraftDir, QLatin1String(name)), "[D]\r\n");
        QDir().mkpath(
            platform::joinPath(ModelsDir, QStringLiteral("Std"))); // no set.inf: listed all the same
        writeBytes(platform::joinPath(ModelsDir, QStringLiteral("Full/set.inf")), "[Model]\r\n");
    }
    TemplateFolder home;
    ScriptedPrompter prompter;
};

struct NameCase {
    const char* typed;
    const char* box;    // expected message key, "beep", "" for none
    const char* answer; // DialogStringSlot after Save; nullptr: the dialog stays open
    // Counts only when box holds a message key; rows with "beep" or "" script no answer at all.
    platform::Answer reply = platform::Answer::Yes;
};

} // namespace

TEST_F(TemplateNameDialogs, DraftNames)
{
    // The rows pin down how case matters. "DEFAULT.drft" is refused like "default", but
    // "DEFAULT.DRFT" passes: its capital ending is not taken for the suffix, so ".drft" is added
    // and the name is another one. "other" raises no question although Other.drft exists, and
    // "Current" raises none because it is the draft being edited.
    const NameCase cases[] = {
        {"", "beep", nullptr},
        {"   ", "beep", nullptr},
        {"a:b", "1470", nullptr},
        {".", "1470", nullptr},
        {"..", "1470", nullptr},
        {"...drft", "1470", nullptr},
        {" lead", "1470", nullptr},
        {"trail ", "1470", nullptr},
        {".hidden", "1470", nullptr},
        {"x.", "1470", nullptr},
        {"default", "1481", nullptr},
        {"Default.drft", "1481", nullptr},
        {"DEFAULT.drft", "1481", nullptr},
        {"DEFAULT.DRFT", "", "DEFAULT.DRFT.drft"},
        {"Mine", "", "Mine.drft"},
        {"Mine.drft", "", "Mine.drft"},
        {"Other", "1471", nullptr, platform::Answer::No},
        {"Other.drft", "1471", "Other.drft", platform::Answer::Yes},
        {"other", "", "other.drft"},
        {"Current", "", "Current.drft"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // A prompter of its own for each row, so that beeps() and messages() hold nothing from
        // earlier rows.
        ScriptedPrompter local;
        // Wrapped in QByteArray to compare the text; == on two char pointers would compare
        // addresses.
        if (QByteArray(c.box) != "beep" && *c.box)
            local.answer(QLatin1String(c.box), c.reply);
        DialogStringSlot.clear();
        // Names the draft being edited. The dialog reads it while it is built, so it has to be set
        // first; "Current" then shows up as "Current.drft".
        DialogResultSlot = QStringLiteral("Current");
        KaLetterEditBasicTemplDraftSave dialog;
        EXPECT_EQ(s(dialog.txtSaveFileName->text()), "Current.drft");
        dialog.txtSaveFileName->setText(QLatin1String(c.typed)); // as pasted: past the key filter
        dialog.cmdSave->click();
        EXPECT_EQ(local.beeps(), QByteArray(c.box) == "beep" ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(s(DialogStringSlot), c.answer);
            EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        } else {
            // After a refusal or a No, the slot stays empty and the typed text stays in the box to
            // be corrected.
            EXPECT_EQ(s(DialogStringSlot), "");
            EXPECT_EQ(s(dialog.txtSaveFileName->text()), c.typed);
        }
        if (QByteArray(c.box) == "1471") {
            EXPECT_EQ(s(local.messages().last().title), "Warning");
        }
    }
    // The slot is global and outlives this test, so the name is not left for the next one.
    DialogResultSlot.clear();
}

TEST_F(TemplateNameDialogs, TemplateNames)
{
    // Templates have no suffix and no reserved name, so "default" passes here. "Std" raises 1471
    // although it has no set.inf: the folder alone makes the name taken.
    const NameCase cases[] = {
        {"", "beep", nullptr},
        {"..", "1470", nullptr},
        {" T", "1470", nullptr},
        {"a\\b", "1470", nullptr},
        {"\xce\xa9mega", "", "mega"}, // the box drops what Windows-1252 cannot store
        {"Std", "1471", nullptr, platform::Answer::No},
        {"Full", "1471", "Full", platform::Answer::Yes},
        {"default", "", "default"},
        {"New", "", "New"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedPrompter local;
        if (QByteArray(c.box) != "beep" && *c.box)
            local.answer(QLatin1String(c.box), c.reply);
        DialogStringSlot.clear();
        KaLetterEditBasicTemplSave dialog;
        EXPECT_EQ(dialog.lstTempl->count(), 2);
        // Read as UTF-8 because the Omega is two bytes; as Latin-1 it would arrive as two other
        // characters.
        dialog.txtSaveFileName->setText(QString::fromUtf8(c.typed));
        dialog.cmdSave->click();
        EXPECT_EQ(local.beeps(), QByteArray(c.box) == "beep" ? 1 : 0);
        EXPECT_EQ(s(DialogStringSlot), c.answer ? c.answer : "");
    }
}

TEST_F(TemplateNameDialogs, TypedForbiddenKeysAreDroppedAndTheCloseBoxCancels)
{
    // A name that reaches the check with a character Windows-1252 cannot store is refused.
    EXPECT_EQ(templates::checkTemplateName(QString::fromUtf8("\xce\xa9mega"), {}).verdict,
              templates::NameVerdict::Forbidden);

    DialogResultSlot.clear();
    KaLetterEditBasicTemplDraftSave save;
    save.txtSaveFileName->clear();
    // Sent as key strokes, unlike setText(), so the key filter sees each character and drops the
    // colon and the slash.
    typeText(save.txtSaveFileName, QStringLiteral("a:b/c"));
    EXPECT_EQ(s(save.txtSaveFileName->text()), "abc");
    save.show();
    save.close(); // the window's close box
    EXPECT_EQ(s(DialogStringSlot), "Cancel");

    // Emptied so that the "Cancel" checked below cannot be the one left by the first dialog.
    DialogStringSlot.clear();
    KaLetterEditBasicTemplSave templ;
    templ.show();
    templ.close();
    EXPECT_EQ(s(DialogStringSlot), "Cancel");
}

TEST_F(TemplateNameDialogs, DraftOpenDialog)
{
    DialogStringSlot.clear();
    {
        KaLetterEditBasicTemplDraftOpen dialog;
        EXPECT_EQ(dialog.File1->count(), 2);
        EXPECT_FALSE(dialog.cmdOpen->isEnabled());
        EXPECT_TRUE(dialog.txtOpenFileName->isReadOnly());
        // Emits the list's signal in place of a mouse click. Row 1 is Other.drft, as Current.drft
        // sorts before it.
        Q_EMIT dialog.File1->itemClicked(dialog.File1->item(1));
        EXPECT_TRUE(dialog.cmdOpen->isEnabled());
        dialog.cmdOpen->click();
        EXPECT_EQ(s(DialogStringSlot), "Other.drft");
    }
    // With the whole folder gone, the next dialog must still open, with an empty list.
    QDir(DraftDir).removeRecursively();
    KaLetterEditBasicTemplDraftOpen empty;
    EXPECT_EQ(empty.File1->count(), 0);
    EXPECT_FALSE(empty.cmdOpen->isEnabled());
    empty.cmdCancel->click();
    EXPECT_EQ(s(DialogStringSlot), "Cancel");
}
