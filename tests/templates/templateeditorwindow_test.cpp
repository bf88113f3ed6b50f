// The template editor window: the preview's geometry, the size lists, the
// captions, and the commands around drafts and templates.
#include "EditorTestSupport.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "platform/ProgramFolder.h"
#include "templates/ClickLabel.h"
#include "templates/KaTemplateNameDialogs.h"
#include "templates/KaTemplateRemovers.h"
#include "templates/PreviewLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace qptest;

namespace {

// The folder is in place before a test builds its editor, which loads the default draft from it.
// Tests that need other defaults or another let.in must therefore change the files first. The
// prompter records messages and file dialogs; the program's own dialogs are played by a
// DialogScript in the tests that open them.
class TemplateEditorWindow : public ::testing::Test {
protected:
    TemplateFolder home;
    ScriptedPrompter prompter;
};

// Keeps the order and the repeated entries, so a test can compare the whole list as one string.
QStringList itemsOf(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

TEST_F(TemplateEditorWindow, LayoutTable)
{
    // Lengths are in twips, 15 to the pixel, except for headerPixels and the picture width, which
    // are in pixels.
    struct Case {
        int headerPixels; // 0: no header
        int width;        // picture width box
        int scroll;       // scroll bar value asked for
        int textTop, pageHeight, pageTop;
        bool scrollVisible;
        int scrollMax;
    };
    // With a header of 80 pixels the text frame starts at 90 + 1200 + 105 = 1395, and the page is
    // 1395 longer: 2790. Up to 2820 fits, so the bar stays hidden. With 83 pixels the page is 2835
    // and can scroll by 15. With 3000 pixels it is 46590, so the 100000 asked for is cut to 46590
    // - 2820 = 43770.
    const Case cases[] = {
        {80, 300, 0, 1395, 2790, 135, false, 0},
        {83, 300, 15, 1440, 2835, 120, true, 15},
        {0, 300, 0, 90, 1485, 135, false, 0},
        {0, 300, 200, 90, 1485, 135, false, 0}, // a hidden bar keeps the page at the top
        {3000, 300, 100000, 45195, 46590, 135 - 43770, true, 43770},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headerPixels);
        const auto l = templates::layoutPreview(640 * 15, c.headerPixels * 15, c.width, c.scroll);
        EXPECT_EQ(l.textFrame.top(), c.textTop);
        // The offsets from the text frame's top are the same in all cases: a taller header moves
        // the whole block down without changing its inner spacing.
        EXPECT_EQ(l.pictureFrame.top(), c.textTop + 60);
        EXPECT_EQ(l.articleImage.top(), c.textTop + 120);
        EXPECT_EQ(l.captionTop, c.textTop + 90);
        EXPECT_EQ(l.preambleTop, c.textTop + 540);
        EXPECT_EQ(l.bodyTop, c.textTop + 915);
        EXPECT_EQ(l.pageHeight, c.pageHeight);
        // The lower border is one pixel high and lies inside the page, not below it.
        EXPECT_EQ(l.border[2].top(), c.pageHeight - 15);
        EXPECT_EQ(l.pageTop, c.pageTop);
        EXPECT_EQ(l.scrollVisible, c.scrollVisible);
        EXPECT_EQ(l.scrollMaximum, c.scrollMax);
    }
    // Picture widths: the frame ends 60 before the text frame, the picture is centred in it.
    const auto w300 = templates::layoutPreview(0, 0, 300, 0);
    // 300 pixels are 4500 twips, and 60 on either side make 4620.
    EXPECT_EQ(w300.pictureFrame.width(), 4620);
    // The right edge stays at 9630, so a wider picture makes the frame grow to the left; here it
    // starts at 5010.
    EXPECT_EQ(w300.pictureFrame.left() + w300.pictureFrame.width(), 90 + 9600 - 60);
    EXPECT_EQ(w300.articleImage.width(), 4500);
    EXPECT_EQ(w300.articleImage.left(), w300.pictureFrame.left() + 60);
    EXPECT_EQ(w300.pictureTextLeft, w300.pictureFrame.left() + 60);
    const auto w0 = templates::layoutPreview(0, 0, 0, 0);
    // A width of 0 leaves just the two margins of 60. The frame neither vanishes nor gets a
    // negative width.
    EXPECT_EQ(w0.pictureFrame.width(), 120);
    EXPECT_EQ(w0.articleImage.width(), 0);
    // The printer picture fits its box with its proportions, never enlarged.
    EXPECT_EQ(templates::fitPrinterPicture(15000, 1500), QSize(5440, 544));
    EXPECT_EQ(templates::fitPrinterPicture(300, 150), QSize(300, 150));
}

TEST_F(TemplateEditorWindow, OpensWithTheDefaultDraftAndItsCaptions)
{
    KaLetterEditBasicTemplate editor;
    EXPECT_EQ(editor.size(), QSize(724, 589));
    EXPECT_EQ(s(editor.windowTitle()), "Template editor - Default draft");
    EXPECT_EQ(s(editor.DraftName), "Default");
    // Loading sets the same boxes and lists a user would, and that must not count as a change.
    // FormLoading must be back at 0 when the constructor is done.
    EXPECT_EQ(editor.DesignChanged, 0);
    EXPECT_EQ(editor.FormLoading, 0);
    // The default draft cannot be turned into a template directly, so the button stays off until a
    // draft has a name of its own.
    EXPECT_FALSE(editor.cmdSaveTemplate->isEnabled());
    EXPECT_TRUE(prompter.messages().isEmpty());
    // The default draft's values and pictures.
    EXPECT_EQ(editor.colorOf(SlotPage), 15397364);
    EXPECT_TRUE(editor.chkPrinterActive->isChecked());
    EXPECT_TRUE(editor.optF[1]->isChecked());
    EXPECT_EQ(editor.PicPath[0], platform::joinPath(DefaultsDir, QStringLiteral("defimg/imgheader.jpg")));
    EXPECT_EQ(editor.picBgr->header.size(), QSize(640, 80));
    EXPECT_TRUE(editor.picBgr->tilesPainted);
    EXPECT_EQ(s(editor.lblPrinterPicSize->text()), "Picture size: 2000 x 240");
    EXPECT_FALSE(editor.scrV->isVisible());
    // In twips the page is 9780 x 2790 and lies at 135, 135; divided by 15 this gives 652 x 186
    // pixels at 9, 9.
    EXPECT_EQ(editor.picBgr->geometry(), QRect(9, 9, 652, 186));
    // The click strips lie along the page as it was while loading (2820 high).
    EXPECT_EQ(editor.picBgr->clickBorder[2], QRect(0, 2805, 9780, 15));
    EXPECT_EQ(editor.picBgr->clickBorder[1], QRect(9765, 0, 15, 2820));

    // Captions from the language file, and the three that stay English.
    auto cap = [](const char* key) { return LangText(QStringLiteral("Cap"), QLatin1String(key)); };
    EXPECT_EQ(editor.lblC[10]->text(), cap("220410"));
    EXPECT_EQ(editor.lblC[9]->text(), cap("22049"));
    EXPECT_EQ(editor.lblPicWidth[8]->text(), cap("22028"));
    EXPECT_EQ(editor.frameA[7]->title(), cap("22037"));
    EXPECT_EQ(editor.picBgr->sampleText[3], cap("22013"));
    EXPECT_EQ(editor.chkBgr[1]->text(), cap("2207"));
    EXPECT_EQ(editor.cmdSaveDraft[0]->text(), cap("2216"));
    EXPECT_EQ(editor.cmdSaveDraft[1]->text(), cap("22161"));
    EXPECT_EQ(editor.cmdDraftRemover->text(), cap("22162"));
    EXPECT_FALSE(editor.lblHelp[4]->text().isEmpty());
    EXPECT_EQ(s(editor.cmdTemplateRemover->text()), "Template Remover");
    EXPECT_EQ(s(editor.optF[0]->text()), "Times, Times N. Roman");
    EXPECT_EQ(s(editor.optF[1]->text()), "Helvetica, Arial");
}

// "Picture column" and "width:" read as two words in either language: the
// first label's text ends at least a blank before the second one's begins.
TEST_F(TemplateEditorWindow, PictureColumnWidthReadsAsTwoWords)
{
    for (const char* language : {"english.lng", "svenska.lng"}) {
        SCOPED_TRACE(language);
        // This must stand before the editor, which takes its captions from the file while it is
        // built.
        GlobalScope<QString> file{
            LanguageFile, platform::joinPath(home.file(QStringLiteral("data")), QLatin1String(language))};
        KaLetterEditBasicTemplate editor;
        QLabel* column = editor.lblPicWidth[6];
        QLabel* width = editor.lblPicWidth[7];
        const QFontMetrics metrics(column->font());
        // QRect::right() is the last pixel inside, hence the + 1. The first label's text is taken
        // to end at this edge, so its start is found by subtracting the text's width.
        const int columnTextEnd = column->x() + column->contentsRect().right() + 1;
        const int columnTextStart = columnTextEnd - metrics.horizontalAdvance(column->text());
        // indent() is -1 while none has been set, so qMax keeps it from shifting the start to the
        // left.
        const int widthTextStart = width->x() + width->contentsRect().left() + qMax(0, width->indent());
        // A caption wider than its label would start left of it and be cut off, and the gap
        // measured next would mean little.
        EXPECT_GE(columnTextStart, column->x()) << "the first word fits its label";
        EXPECT_GE(widthTextStart - columnTextEnd, metrics.horizontalAdvance(QLatin1Char(' ')))
            << s(column->text()) << "|" << s(width->text());
    }
}

TEST_F(TemplateEditorWindow, SizeListsAndTheirPresets)
{
    // No size keys in let.in and no default draft: the built-in sizes and the presets.
    home.folder.write(QStringLiteral("data/let.in"), "[F]\r\nLng=english.lng\r\n");
    // Both changes must come before the editor is built, since it reads its sizes and its draft
    // only then.
    QDir(DefaultsDir).removeRecursively();
    KaLetterEditBasicTemplate editor;
    // Repeated sizes are not merged: 20 stands at places 3, 6 and 7 of this list, so a text alone
    // does not tell which entry is chosen.
    EXPECT_EQ(s(itemsOf(editor.cmbFS[0]).join(QLatin1Char(' '))), "14 16 18 20 22 24 20 20");
    EXPECT_EQ(s(itemsOf(editor.cmbFS[1]).join(QLatin1Char(' '))), "10 12 14 16 18 20 12 12");
    EXPECT_EQ(s(itemsOf(editor.cmbFS[3]).join(QLatin1Char(' '))), "8 9 10 11 12 14 11 11");
    // The presets are chosen on their own and need not be the size a list ends with: the second
    // list ends with 12 but starts at 16.
    const char* chosen[4] = {"20", "16", "10", "9"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s(editor.cmbFS[i]->currentText()), chosen[i]);
    EXPECT_EQ(editor.picBgr->sampleFont[0].pointSizeF(), 20);
    // Every key at its default: black, width 300, Times, no printer part, no pictures.
    EXPECT_EQ(editor.colorOf(SlotPage), 0);
    EXPECT_EQ(s(editor.txtAImgWidth->text()), "300");
    EXPECT_TRUE(editor.optF[0]->isChecked());
    EXPECT_FALSE(editor.picPrinter->isVisibleTo(&editor));
    // No picture is named, yet the header below still measures 640 x 80: an empty slot 0 falls
    // back to the example, whereas an empty background simply means no tiles.
    for (const QString& path : editor.PicPath)
        EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(editor.picBgr->header.size(), QSize(640, 80)); // the example header stays
    EXPECT_FALSE(editor.picBgr->tilesPainted);
}

TEST_F(TemplateEditorWindow, WidthBoxTakesThreeDigitsOnly)
{
    KaLetterEditBasicTemplate editor;
    editor.txtAImgWidth->clear();
    // 4, 5 and 0 get through; the letter, the minus sign and the point are dropped one by one, and
    // 7 would be the fourth digit.
    typeText(editor.txtAImgWidth, QStringLiteral("4a-5.07"));
    EXPECT_EQ(s(editor.txtAImgWidth->text()), "450");
    // The preview follows while typing: 450 pixels and 4 on either side are 458, or 6870 twips.
    EXPECT_EQ(editor.picBgr->previewLayout().pictureFrame.width(), (450 + 8) * 15);
}

TEST_F(TemplateEditorWindow, SaveAsTemplateFromTheDefaultDraftAsksForADraftFirst)
{
    KaLetterEditBasicTemplate editor;
    DialogScript dialogs;
    // This function plays the user whenever the draft dialog opens: it types a name and saves.
    // Without it a modal dialog would wait for input that never comes.
    dialogs.on<KaLetterEditBasicTemplDraftSave>([](KaLetterEditBasicTemplDraftSave* d) {
        d->txtSaveFileName->setText(QStringLiteral("Mine"));
        d->cmdSave->click();
    });
    // The hook has to stay alive as long as dialogs may open, so it is held in a variable to the
    // end of the test.
    ModalHookScope hook(dialogs.hook());
    // Both answers belong to the same question and are used in order: the first call gets No, the
    // second Yes.
    prompter.answer(QStringLiteral("1408"), platform::Answer::No)
        .answer(QStringLiteral("1408"), platform::Answer::Yes);
    editor.saveAsTemplate(); // No: nothing
    EXPECT_EQ(dialogs.shown, 0);
    editor.saveAsTemplate(); // Yes: the draft is saved, no template yet
    // The count includes the second call only, and just one dialog: the name for the draft was
    // asked, a name for a template was not.
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(s(prompter.messages().last().title), "Tarnvik");
    EXPECT_EQ(s(editor.DraftName), "Mine");
    EXPECT_EQ(s(editor.windowTitle()), "Template editor - Mine");
    EXPECT_TRUE(editor.cmdSaveTemplate->isEnabled());
    // The user has to start the command again to get a template; this call must not have made a
    // folder for one.
    EXPECT_TRUE(QDir(ModelsDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // The default draft's pictures were copied into the new draft's folder.
    for (const char* name : {"imgheader.jpg", "imgbgr.png", "printerpic.jpg"})
        EXPECT_TRUE(
            QFileInfo::exists(platform::joinPath(DraftDir, QStringLiteral("Mine/") + QLatin1String(name))));
}

TEST_F(TemplateEditorWindow, SaveAsTemplateAfterAChange)
{
    KaLetterEditBasicTemplate editor;
    QString templateName = QStringLiteral("Built");
    DialogScript dialogs;
    dialogs
        .on<KaLetterEditBasicTemplDraftSave>([](KaLetterEditBasicTemplDraftSave* d) {
            d->txtSaveFileName->setText(QStringLiteral("Mine"));
            d->cmdSave->click();
        })
        .on<KaLetterEditBasicTemplSave>([&](KaLetterEditBasicTemplSave* d) {
            d->txtSaveFileName->setText(templateName);
            d->cmdSave->click();
        });
    ModalHookScope hook(dialogs.hook());
    qint16 index = 0;
    // Gives the draft a name first, so that saveAsTemplate does not stop at the question for the
    // default draft.
    editor.SaveDraft(index);
    ASSERT_EQ(s(editor.DraftName), "Mine");
    // Leaves the saved draft with one open change, which is what the question 1483 is about.
    editor.chkBgr[0]->click();
    ASSERT_EQ(editor.DesignChanged, 1);

    // No ends the command before the template dialog: there is no folder and the change is still
    // marked as open.
    prompter.answer(QStringLiteral("1483"), platform::Answer::No);
    editor.saveAsTemplate();
    EXPECT_FALSE(QFileInfo::exists(platform::joinPath(ModelsDir, templateName)));
    EXPECT_EQ(editor.DesignChanged, 1);

    prompter.answer(QStringLiteral("1483"), platform::Answer::Yes);
    editor.saveAsTemplate();
    // Yes saves the draft and goes on to the template in the same call, so the mark is gone
    // afterwards.
    EXPECT_EQ(editor.DesignChanged, 0);
    const QString setInf = platform::joinPath(ModelsDir, templateName + QStringLiteral("/set.inf"));
    // The tick set in chkBgr[0] after the first save arrives here as F2transp=1, so the template
    // holds the latest state and not the draft as it was first saved.
    EXPECT_EQ(s(ReadIni(QStringLiteral("ImgB"), QStringLiteral("F2transp"), QString(), setInf)), "1");
    EXPECT_TRUE(QFileInfo::exists(
        platform::joinPath(ModelsDir, templateName + QStringLiteral("/printer/print.inf"))));
}

TEST_F(TemplateEditorWindow, CloseEmptiesTheScratchFolderTheCloseBoxDoesNot)
{
    writePicture(platform::joinPath(TempTemplateDir, QStringLiteral("imgbgr.png")), 4, 4, "PNG");
    {
        KaLetterEditBasicTemplate editor;
        // The inner block destroys this editor before the check, so neither closing the window nor
        // its destructor may touch the scratch folder.
        editor.close(); // the title-bar close box
    }
    EXPECT_TRUE(QFileInfo::exists(platform::joinPath(TempTemplateDir, QStringLiteral("imgbgr.png"))));
    KaLetterEditBasicTemplate editor;
    // Set by hand, as no draft is saved here. The path is only remembered, so the file need not
    // exist.
    editor.SavedDraftPath = platform::joinPath(DraftDir, QStringLiteral("x.drft"));
    // The button does more than the close box: it empties the scratch folder, stores the last
    // draft's path in the settings and ends the dialog as accepted.
    editor.cmdClose->click();
    EXPECT_TRUE(QDir(TempTemplateDir).isEmpty());
    EXPECT_EQ(ReadIni(QStringLiteral("LastSaved"), QStringLiteral("File"), QString(), SettingsFile),
              editor.SavedDraftPath);
    EXPECT_EQ(editor.result(), int(QDialog::Accepted));
}

TEST_F(TemplateEditorWindow, DraftRemoverFallsBackToTheDefaultDraft)
{
    KaLetterEditBasicTemplate editor;
    DialogScript dialogs;
    dialogs.on<KaLetterEditBasicTemplDraftSave>([](KaLetterEditBasicTemplDraftSave* d) {
        d->txtSaveFileName->setText(QStringLiteral("Mine"));
        d->cmdSave->click();
    });
    dialogs.on<KaLetterEditBasicTemplDraftRemover>([](KaLetterEditBasicTemplDraftRemover* d) {
        // The list shows Mine.drft alone, so the default draft is not offered for removal. A
        // failing ASSERT leaves just this function, not the test.
        ASSERT_EQ(d->File1->count(), 1);
        QListWidgetItem* item = d->File1->item(0);
        // The signal is emitted by hand to stand for a mouse click on the entry; cmdRemove then
        // acts on it.
        Q_EMIT d->File1->itemClicked(item);
        d->cmdRemove->click();
        d->cmdCancel->click();
    });
    ModalHookScope hook(dialogs.hook());
    qint16 index = 0;
    editor.SaveDraft(index);
    editor.chooseColor(99); // no such slot: nothing
    // Only this message is expected. The draft was just saved, so there are no changes to ask
    // about before the default draft is loaded.
    prompter.answer(QStringLiteral("1480"), platform::Answer::Ok);
    editor.draftRemover();
    EXPECT_EQ(s(editor.DraftName), "Default");
    EXPECT_EQ(s(editor.windowTitle()), "Template editor - Default draft");
    EXPECT_FALSE(editor.cmdSaveTemplate->isEnabled());
    // A draft is a file and a folder of pictures with the same name, and both must go.
    EXPECT_FALSE(QFileInfo::exists(platform::joinPath(DraftDir, QStringLiteral("Mine.drft"))));
    EXPECT_FALSE(QFileInfo::exists(platform::joinPath(DraftDir, QStringLiteral("Mine"))));
}

// The remover removes what the user chose and nothing else: the work in the
// editor stays, and the editor says nothing when its own draft was not
// removed (the default draft has no file to remove).
TEST_F(TemplateEditorWindow, DraftRemoverKeepsTheEditorsWorkUnlessItsOwnDraftGoes)
{
    KaLetterEditBasicTemplate editor;
    // Captured by reference: the test changes it before each call and so decides what the remover
    // takes next.
    QStringList toRemove;
    QStringList saveNames = {QStringLiteral("Other"), QStringLiteral("Rescued")};
    DialogScript dialogs;
    dialogs.on<KaLetterEditBasicTemplDraftSave>([&](KaLetterEditBasicTemplDraftSave* d) {
        // Each save uses up one name, Other and then Rescued. A third save would fail here instead
        // of opening an endless dialog.
        ASSERT_FALSE(saveNames.isEmpty());
        d->txtSaveFileName->setText(saveNames.takeFirst());
        d->cmdSave->click();
    });
    dialogs.on<KaLetterEditBasicTemplDraftRemover>([&](KaLetterEditBasicTemplDraftRemover* d) {
        for (const QString& name : toRemove) {
            const auto found = d->File1->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << s(name);
            Q_EMIT d->File1->itemClicked(found.first());
            d->cmdRemove->click();
        }
        d->cmdCancel->click();
    });
    ModalHookScope hook(dialogs.hook());
    // This draft only has to appear in the remover's list, so it is written straight to the folder
    // and never opened.
    writeBytes(platform::joinPath(DraftDir, QStringLiteral("Spare.drft")), "[D]\r\nPicWdth=300\r\n");

    // The default draft with a change: removing another draft, or nothing,
    // leaves it as it is, without a word.
    editor.chkBgr[0]->click();
    ASSERT_EQ(editor.DesignChanged, 1);
    // Two passes with the same checks: the user first closes the remover without removing
    // anything, then removes a draft that is not being edited. No answer is queued, and none may
    // be needed.
    for (const QStringList& removed : {QStringList{}, QStringList{QStringLiteral("Spare.drft")}}) {
        toRemove = removed;
        editor.draftRemover();
        EXPECT_TRUE(prompter.messages().isEmpty());
        EXPECT_EQ(s(editor.DraftName), "Default");
        EXPECT_EQ(editor.DesignChanged, 1);
        EXPECT_TRUE(editor.chkBgr[0]->isChecked());
    }
    EXPECT_FALSE(QFileInfo::exists(platform::joinPath(DraftDir, QStringLiteral("Spare.drft"))));

    // The draft being edited removed while the window holds changes: the
    // usual question first; Yes saves them under a new name and keeps them.
    qint16 index = 0;
    // Saving also clears the mark set by chkBgr[0], so the change made next is the only open one.
    editor.SaveDraft(index); // named "Other" by the dialog
    ASSERT_EQ(s(editor.DraftName), "Other");
    editor.chkBgr[1]->click();
    toRemove = {QStringLiteral("Other.drft")};
    // The question leads to the save dialog, which takes the second name. The message 1480 is not
    // expected, because the default draft is not loaded.
    prompter.answer(QStringLiteral("5103"), platform::Answer::Yes);
    editor.draftRemover();
    EXPECT_EQ(prompter.messageKeys(), QStringList{QStringLiteral("5103")});
    EXPECT_EQ(s(editor.DraftName), "Rescued");
    EXPECT_EQ(editor.DesignChanged, 0);
    // The tick made after the last save is still there: the editor went on with its work under the
    // new name and did not reload anything.
    EXPECT_TRUE(editor.chkBgr[1]->isChecked());
    EXPECT_TRUE(QFileInfo::exists(platform::joinPath(DraftDir, QStringLiteral("Rescued.drft"))));

    // No lets the changes go: the default draft is loaded, as said.
    editor.chkBgr[1]->click();
    toRemove = {QStringLiteral("Rescued.drft")};
    // After No there are two messages: the question, then the notice that the default draft is
    // loaded.
    prompter.answer(QStringLiteral("5103"), platform::Answer::No);
    prompter.answer(QStringLiteral("1480"), platform::Answer::Ok);
    editor.draftRemover();
    EXPECT_EQ(s(editor.DraftName), "Default");
    EXPECT_EQ(editor.DesignChanged, 0);
}

TEST_F(TemplateEditorWindow, DoubleClickOnTheSamplePictureExplainsIt)
{
    KaLetterEditBasicTemplate editor;
    prompter.answer(QStringLiteral("1405"), platform::Answer::Ok);
    // The header opens a file chooser when double-clicked; the article picture is only a sample,
    // so it gives a message and leaves the design alone.
    doubleClickAt(editor.picBgr, editor.picBgr->elementRect(QStringLiteral("imgArticleImage")).center());
    EXPECT_EQ(prompter.messageKeys(), QStringList{QStringLiteral("1405")});
    EXPECT_EQ(editor.DesignChanged, 0);
}

TEST_F(TemplateEditorWindow, OpenDraftLoadsItAndReportsAMissingBackground)
{
    // A draft saved with width 450 and all three pictures; then its background goes.
    const QString folder = platform::joinPath(DraftDir, QStringLiteral("Wide"));
    writePicture(folder + QStringLiteral("/top.jpg"), 640, 40, "JPG");
    writePicture(folder + QStringLiteral("/tile.png"), 8, 8, "PNG");
    writePicture(folder + QStringLiteral("/printerpic.bmp"), 200, 20, "BMP");
    // FSiz0=99 is a size no list offers, and tile.png is removed right after this, so the draft
    // names two things that cannot be honoured.
    writeBytes(
        platform::joinPath(DraftDir, QStringLiteral("Wide.drft")),
        "[D]\r\nPicWdth=450\r\nPicHd=top.jpg\r\nPicBgr=tile.png\r\nPicPrntr=printerpic.bmp\r\nPrinterA=1\r\n"
        "FSiz0=99\r\nFName=1\r\nF1bgc=255\r\n");
    QFile::remove(folder + QStringLiteral("/tile.png"));

    KaLetterEditBasicTemplate editor;
    // Creates an unsaved change, without which opening another draft would not ask anything.
    editor.chkBgr[0]->click();
    // Captured by reference and read each time the dialog opens: "Cancel" closes it, any other
    // text is the file to pick.
    QString answer = QStringLiteral("Cancel");
    DialogScript dialogs;
    dialogs.on<KaLetterEditBasicTemplDraftOpen>([&](KaLetterEditBasicTemplDraftOpen* d) {
        if (answer == QLatin1String("Cancel")) {
            d->cmdCancel->click();
            return;
        }
        Q_EMIT d->File1->itemClicked(d->File1->findItems(answer, Qt::MatchExactly).first());
        d->cmdOpen->click();
    });
    ModalHookScope hook(dialogs.hook());
    // No answer is queued for this click. The question about the change comes only after a draft
    // has been picked, so a cancelled dialog asks nothing.
    editor.cmdOpenDraft->click(); // cancelled: the unsaved change stays
    EXPECT_EQ(editor.DesignChanged, 1);
    EXPECT_EQ(s(editor.DraftName), "Default");

    answer = QStringLiteral("Wide.drft");
    prompter.answer(QStringLiteral("5190"), platform::Answer::No); // the change may go
    prompter.answer(QStringLiteral("1412"), platform::Answer::Ok);
    editor.cmdOpenDraft->click();
    // The complete list in order: first the open change, then the missing background. It also
    // proves that the cancelled attempt left no message.
    EXPECT_EQ(prompter.messageKeys(), (QStringList{QStringLiteral("5190"), QStringLiteral("1412")}));
    EXPECT_EQ(s(editor.DraftName), "Wide");
    EXPECT_EQ(s(editor.windowTitle()), "Template editor - Wide");
    EXPECT_TRUE(editor.cmdSaveTemplate->isEnabled());
    EXPECT_EQ(editor.DesignChanged, 0);
    EXPECT_EQ(s(editor.txtAImgWidth->text()), "450");
    EXPECT_EQ(editor.picBgr->previewLayout().pictureFrame.width(), (450 + 8) * 15);
    // The header of 40 pixels is 600 twips high, so the text frame starts at 795.
    EXPECT_EQ(editor.picBgr->previewLayout().textFrame.top(), 90 + 600 + 105);
    // A picture file that is missing empties its slot, so the editor does not go on naming a file
    // that is not there.
    EXPECT_TRUE(editor.PicPath[1].isEmpty());
    EXPECT_FALSE(editor.picBgr->tilesPainted);
    // The path leads into the draft's own folder: opening a draft does not move its pictures to
    // the scratch folder.
    EXPECT_EQ(editor.PicPath[2], folder + QStringLiteral("/printerpic.bmp"));
    EXPECT_EQ(editor.imgPrinterPic->size(), QSize(200, 20));
    // 20 is the size that was chosen before the draft was opened. A size outside the list is
    // passed over without a message.
    EXPECT_EQ(s(editor.cmbFS[0]->currentText()), "20"); // 99 is not in the list: the choice stays
    EXPECT_TRUE(editor.optF[1]->isChecked());
    EXPECT_EQ(editor.colorOf(SlotPage), 255);
}

TEST_F(TemplateEditorWindow, UnreadableDefaultPicturesLeaveTheExampleHeaderAndNoTiles)
{
    // The files exist but hold text, so this is the case of a picture that cannot be read, not of
    // one that is missing. It has to be set up before the editor loads them.
    for (const char* name : {"defimg/imgheader.jpg", "defimg/imgbgr.png", "printer/printerpic.jpg"})
        writeBytes(platform::joinPath(DefaultsDir, QLatin1String(name)), "not a picture");
    KaLetterEditBasicTemplate editor;
    // Unlike the missing background of an opened draft, unreadable defaults are passed over in
    // silence, and each picture has its own fallback: the example header, no tiles, no printer
    // picture.
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(editor.picBgr->header.size(), QSize(640, 80));
    EXPECT_FALSE(editor.picBgr->tilesPainted);
    EXPECT_TRUE(editor.printerOriginal().isNull());
    // The slots still name the files, as the default draft gives them.
    EXPECT_EQ(editor.PicPath[1], platform::joinPath(DefaultsDir, QStringLiteral("defimg/imgbgr.png")));
}
