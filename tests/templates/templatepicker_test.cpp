// The template picker and the two removers: what they list, what the picker
// answers, and that removing stays inside its own folder.
#include "EditorTestSupport.h"
#include "platform/ProgramFolder.h"
#include "templates/KaTemplatePicker.h"
#include "templates/KaTemplateRemovers.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qptest;

namespace {

// Returns the texts in row order, so comparing with a fixed list checks the sorting too.
QStringList itemsOf(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

class TemplatePicker : public ::testing::Test {
protected:
    TemplatePicker()
    {
        // Created out of alphabetical order, so the order seen in the lists comes from the dialogs
        // and not from here.
        for (const char* name : {"Beta", "Alpha", "Gamma"})
            writeBytes(platform::joinPath(ModelsDir, QLatin1String(name) + QStringLiteral("/set.inf")),
                       "[Model]\r\n");
        // Neither this folder, whose file name is in capitals, nor the one without any set.inf may
        // turn up in the lists the tests compare.
        writeBytes(platform::joinPath(ModelsDir, QStringLiteral("Upper/SET.INF")), "[Model]\r\n");
        QDir().mkpath(platform::joinPath(ModelsDir, QStringLiteral("Empty")));
    }
    TemplateFolder home;
    ScriptedPrompter prompter;
};

// Adds nothing; it gives the remover tests a suite name of their own over the same folders.
class TemplateRemovers : public TemplatePicker { };

} // namespace

TEST_F(TemplatePicker, ListsTemplatesAndPreselectsTheLettersOne)
{
    // The slot works both ways: it brings in the name to preselect and takes the answer. Beta is
    // row 1 of Alpha, Beta, Gamma.
    DialogStringSlot = QStringLiteral("Beta");
    KaLetterSettingsReadTemplate picker;
    EXPECT_EQ(itemsOf(picker.List1),
              QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    EXPECT_EQ(s(picker.txtTemplateName->text()), "Beta");
    EXPECT_EQ(picker.List1->currentRow(), 1);
    // The close box leaves the caller's name.
    picker.show();
    picker.close();
    EXPECT_EQ(s(DialogStringSlot), "Beta");

    // A name that is not in the list falls back to the first entry, Alpha.
    DialogStringSlot = QStringLiteral("gone");
    KaLetterSettingsReadTemplate other;
    EXPECT_EQ(s(other.txtTemplateName->text()), "Alpha");
    // OK takes the text of the box, not the selected row, so a name without a template is answered
    // as typed.
    other.txtTemplateName->setText(QStringLiteral("Typed by hand"));
    other.cmdOK->click();
    EXPECT_EQ(s(DialogStringSlot), "Typed by hand");

    // The Cancel button writes "Cancel" into the slot, whereas the close box above left the slot
    // as it was.
    KaLetterSettingsReadTemplate cancelled;
    cancelled.cmdCancel->click();
    EXPECT_EQ(s(DialogStringSlot), "Cancel");
}

TEST_F(TemplatePicker, RefusesPathsReportsDamageAndAnswersEmptyWithoutTemplates)
{
    DialogStringSlot = QStringLiteral("Alpha");
    KaLetterSettingsReadTemplate picker;
    // Answers have to be scripted before the click that raises the message.
    prompter.answer(QStringLiteral("1470"), platform::Answer::Ok);
    picker.txtTemplateName->setText(QStringLiteral("../Alpha"));
    picker.cmdOK->click();
    EXPECT_EQ(s(DialogStringSlot), "Alpha");
    EXPECT_NE(picker.result(), int(QDialog::Accepted));

    // Removed after the picker filled its list, so Gamma is still row 2. The click then finds the
    // file missing and reports 1391, yet the name goes into the box all the same.
    QFile::remove(platform::joinPath(ModelsDir, QStringLiteral("Gamma/set.inf")));
    prompter.answer(QStringLiteral("1391"), platform::Answer::Ok);
    Q_EMIT picker.List1->itemClicked(picker.List1->item(2));
    EXPECT_EQ(s(picker.txtTemplateName->text()), "Gamma");

    QDir(ModelsDir).removeRecursively();
    KaLetterSettingsReadTemplate empty;
    EXPECT_EQ(empty.List1->count(), 0);
    EXPECT_TRUE(empty.txtTemplateName->text().isEmpty());
    // OK with nothing to choose stores an empty string, replacing the "Alpha" still in the slot.
    empty.cmdOK->click();
    EXPECT_EQ(s(DialogStringSlot), "");
}

TEST_F(TemplateRemovers, TemplateRemoverAsksAndKeepsWhatIsNotItsOwn)
{
    const QString beta = platform::joinPath(ModelsDir, QStringLiteral("Beta"));
    writeBytes(beta + QStringLiteral("/img/blanco.gif"), "GIF");
    writeBytes(beta + QStringLiteral("/printer/print.inf"), "[Model]\r\n");
    writeBytes(beta + QStringLiteral("/Beta_1.mod"), "x");
    writeBytes(home.file(QStringLiteral("outside/keep.txt")), "keep");
    // Asserted, because without the link the later check of keep.txt would pass without testing
    // anything.
    ASSERT_TRUE(
        QFile::link(home.file(QStringLiteral("outside/keep.txt")), beta + QStringLiteral("/img/link.gif")));
    // A link to a folder: a removal that walked through it would delete keep.txt on the other
    // side.
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("outside")), beta + QStringLiteral("/printer/outside")));
    writeBytes(platform::joinPath(ModelsDir, QStringLiteral("Gamma/extra/notes.txt")), "mine");

    KaLetterEditBasicTemplRemover remover;
    EXPECT_EQ(itemsOf(remover.List1),
              QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    EXPECT_FALSE(remover.cmdRemove->isEnabled());
    Q_EMIT remover.List1->itemClicked(remover.List1->item(1));
    EXPECT_TRUE(remover.cmdRemove->isEnabled());
    // A No removes nothing and keeps the selection, so the next click on Remove asks about Beta
    // again without a new choice.
    prompter.answer(QStringLiteral("1482"), platform::Answer::No);
    remover.cmdRemove->click();
    EXPECT_TRUE(QFileInfo::exists(beta + QStringLiteral("/set.inf")));

    prompter.answer(QStringLiteral("1482"), platform::Answer::Yes);
    remover.cmdRemove->click();
    // The folder can only vanish if both links in it were removed too; the next check shows that
    // their targets were not.
    EXPECT_FALSE(QFileInfo::exists(beta));
    EXPECT_EQ(readBytes(home.file(QStringLiteral("outside/keep.txt"))), QByteArray("keep"));
    EXPECT_TRUE(remover.txtRemoveFileName->text().isEmpty());
    EXPECT_FALSE(remover.cmdRemove->isEnabled());

    // A template with a folder of its own keeps it and leaves the list.
    Q_EMIT remover.List1->itemClicked(remover.List1->item(1));
    // With Beta gone the list is Alpha, Gamma, so row 1 is now Gamma. Asserted so that a wrong row
    // stops the test before anything is removed.
    ASSERT_EQ(s(remover.txtRemoveFileName->text()), "Gamma");
    prompter.answer(QStringLiteral("1482"), platform::Answer::Yes);
    remover.cmdRemove->click();
    EXPECT_TRUE(QFileInfo::exists(platform::joinPath(ModelsDir, QStringLiteral("Gamma/extra/notes.txt"))));
    EXPECT_EQ(itemsOf(remover.List1), QStringList{QStringLiteral("Alpha")});
}

TEST_F(TemplateRemovers, DraftRemoverDeletesTheDraftAndOnlyLinksThatPointOut)
{
    writeBytes(platform::joinPath(DraftDir, QStringLiteral("A.drft")), "[D]\r\n");
    writeBytes(platform::joinPath(DraftDir, QStringLiteral("A/imgheader.jpg")), "jpg");
    writeBytes(platform::joinPath(DraftDir, QStringLiteral("B.drft")), "[D]\r\n");
    writeBytes(home.file(QStringLiteral("outside/keep.jpg")), "keep");
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("outside/keep.jpg")),
                            platform::joinPath(DraftDir, QStringLiteral("A/imgbgr.jpg"))));
    // B's picture folder is itself a link to a folder elsewhere.
    ASSERT_TRUE(
        QFile::link(home.file(QStringLiteral("outside")), platform::joinPath(DraftDir, QStringLiteral("B"))));

    KaLetterEditBasicTemplDraftRemover remover;
    EXPECT_EQ(itemsOf(remover.File1), QStringList({QStringLiteral("A.drft"), QStringLiteral("B.drft")}));
    // The list shrinks with each removal, so row 0 is A.drft in the first round and B.drft in the
    // second.
    for (int round = 0; round < 2; ++round) {
        Q_EMIT remover.File1->itemClicked(remover.File1->item(0));
        remover.cmdRemove->click();
    }
    EXPECT_EQ(remover.File1->count(), 0);
    EXPECT_FALSE(QFileInfo::exists(platform::joinPath(DraftDir, QStringLiteral("A"))));
    // Asks about the link itself, not about the folder it points to, which has to stay.
    EXPECT_FALSE(QFileInfo(platform::joinPath(DraftDir, QStringLiteral("B"))).isSymLink());
    EXPECT_EQ(readBytes(home.file(QStringLiteral("outside/keep.jpg"))), QByteArray("keep"));
    // Unlike the template remover with its 1482, the draft remover asks nothing.
    EXPECT_TRUE(prompter.messages().isEmpty());
}
