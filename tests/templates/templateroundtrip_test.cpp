// The whole way through: the main window's command opens the editor, a colour
// is changed, a picture imported, the draft saved and built into a template;
// the picker finds the template, and the editor's template remover removes it.
#include "EditorTestSupport.h"
#include "common/Seams.h"
#include "frame/Colors.h"
#include "frame/IniFiles.h"
#include "frame/KaMDI.h"
#include "platform/ProgramFolder.h"
#include "platform/SoundHost.h"
#include "templates/KaTemplateNameDialogs.h"
#include "templates/KaTemplatePicker.h"
#include "templates/KaTemplateRemovers.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qptest;

namespace {

class TemplateEditorRoundTrip : public ::testing::Test {
protected:
    TemplateFolder home;
    ScriptedPrompter prompter;
    // Declared before soundHost, which takes its address; members are destroyed in reverse order,
    // so host is still there when soundHost goes.
    platform::QtSoundHost host{platform::QtSoundHost::Device::Silent};
    qptest::GlobalScope<platform::SoundHost*> soundHost{platform::setSoundHost, &host};
};

} // namespace

TEST_F(TemplateEditorRoundTrip, DesignSaveBuildPickRemove)
{
    WriteIni(QStringLiteral("Audio"), QStringLiteral("NoPlay"), QStringLiteral("1"), SettingsFile);
    prompter.setFailOnUnexpected(true);
    KaMDI main;
    main.load();
    KaMDIWindows windows;
    windows.templateEditor = [&main]() -> QWidget* { return new KaLetterEditBasicTemplate(&main); };
    main.setWindows(windows);
    ASSERT_TRUE(main.mnuNewTemplate->isEnabled());

    const QString tile = home.file(QStringLiteral("pictures/tile.png"));
    writePicture(tile, 20, 20, "PNG");
    // Switches the editor handler between the two visits: false to design and build, true to
    // remove. The handler holds it by reference, so a later change reaches it.
    bool removing = false;
    // Counts the visits. The handlers do the work, so without this count a command that opened
    // nothing would go unnoticed.
    int editors = 0;
    DialogScript dialogs;
    dialogs.on<KaLetterEditBasicTemplate>([&](KaLetterEditBasicTemplate* editor) {
        ++editors;
        if (removing) {
            editor->cmdTemplateRemover->click();
        } else {
            // The colour, like the file below, is scripted before the click that asks for it.
            prompter.chooseColour(QStringLiteral("5000"), QColor(0x12, 0x34, 0x56));
            clickElement(*editor, QStringLiteral("lblBgr(1)"));
            prompter.chooseFile(QStringLiteral("Background picture"), tile);
            editor->cmdBgrPic[0]->click();
            editor->cmdSaveDraft[1]->click(); // the default draft: asks for a name
            // The name dialog's handler has already run inside the click above, so the name is set
            // by now. A failed ASSERT in a lambda leaves only that lambda, not the test.
            ASSERT_EQ(s(editor->DraftName), "Trip");
            editor->cmdSaveTemplate->click();
        }
        editor->cmdClose->click();
    });
    dialogs.on<KaLetterEditBasicTemplDraftSave>([](KaLetterEditBasicTemplDraftSave* d) {
        d->txtSaveFileName->setText(QStringLiteral("Trip"));
        d->cmdSave->click();
    });
    dialogs.on<KaLetterEditBasicTemplSave>([](KaLetterEditBasicTemplSave* d) {
        d->txtSaveFileName->setText(QStringLiteral("Trip"));
        d->cmdSave->click();
    });
    dialogs.on<KaLetterEditBasicTemplRemover>([&](KaLetterEditBasicTemplRemover* d) {
        // Looked up by name, so the test does not depend on the row.
        const QList<QListWidgetItem*> found = d->List1->findItems(QStringLiteral("Trip"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        Q_EMIT d->List1->itemClicked(found.first());
        prompter.answer(QStringLiteral("1482"), platform::Answer::Yes);
        d->cmdRemove->click();
        // Removing leaves the dialog open, so it is closed explicitly.
        d->cmdCancel->click();
    });
    // Has to be in place before the command is triggered, as the handlers are reached through it.
    ModalHookScope hook(dialogs.hook());

    main.mnuNewTemplate->trigger();
    ASSERT_EQ(editors, 1);
    const QString folder = platform::joinPath(ModelsDir, QStringLiteral("Trip"));
    const QString setInf = folder + QStringLiteral("/set.inf");
    // The ini file holds the colour as a decimal number, while the built .mod checked below holds
    // it as "#123456".
    EXPECT_EQ(s(ReadIni(QStringLiteral("ImgB"), QStringLiteral("F3bgc"), QString(), setInf)),
              s(QString::number(valueFromColor(QColor(0x12, 0x34, 0x56)))));
    EXPECT_EQ(s(ReadIni(QStringLiteral("ImgB"), QStringLiteral("PicBgr"), QString(), setInf)), "imgbgr.png");
    // The picture gets a fixed name but keeps its extension, and it is copied byte for byte.
    EXPECT_EQ(readBytes(folder + QStringLiteral("/img/imgbgr.png")), readBytes(tile));
    EXPECT_TRUE(readBytes(folder + QStringLiteral("/Trip_1.mod")).contains("#123456"));
    EXPECT_TRUE(QDir(TempTemplateDir).isEmpty());
    // What is remembered is the full path of the draft, not the template built from it.
    EXPECT_EQ(ReadIni(QStringLiteral("LastSaved"), QStringLiteral("File"), QString(), SettingsFile),
              platform::joinPath(DraftDir, QStringLiteral("Trip.drft")));

    DialogStringSlot = QStringLiteral("Trip");
    {
        KaLetterSettingsReadTemplate picker;
        EXPECT_EQ(s(picker.txtTemplateName->text()), "Trip");
        picker.cmdOK->click();
        EXPECT_EQ(s(DialogStringSlot), "Trip");
    }

    removing = true;
    main.mnuNewTemplate->trigger();
    EXPECT_EQ(editors, 2);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // A new picker, because the list is filled when the dialog is built.
    KaLetterSettingsReadTemplate after;
    EXPECT_TRUE(after.List1->findItems(QStringLiteral("Trip"), Qt::MatchExactly).isEmpty());
}
