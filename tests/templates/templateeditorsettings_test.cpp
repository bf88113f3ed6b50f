// The template editor's settings: which colour a click chooses, a cancelled
// colour dialog, transparent frames, the printer picture, picture imports and
// their refusals, and which changes mark the design as changed.
#include "EditorTestSupport.h"
#include "frame/Colors.h"
#include "frame/IniFiles.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace qptest;

namespace {

// Each test gets its own program folder and its own scripted answers. A test queues in prompter
// what the user will say, then clicks, then reads the editor's fields. home is declared first, so
// it is built before prompter and destroyed after it.
class TemplateEditorSettings : public ::testing::Test {
protected:
    // The format is given apart from the name, so a test can pick an extension such as .GIF by
    // itself. The returned path is what the test hands to the file dialog.
    QString picture(const QString& name, int w, int h, const char* format)
    {
        const QString path = home.file(QStringLiteral("pictures/") + name);
        writePicture(path, w, h, format);
        return path;
    }
    // Reads the settings file anew on each call, so a test sees what an import really stored. A
    // missing key gives "(none)", which equals no folder the tests compare with.
    QString tbgr()
    {
        return ReadIni(QStringLiteral("PicPaths"), QStringLiteral("TBgr"), QStringLiteral("(none)"),
                       SettingsFile);
    }
    TemplateFolder home;
    ScriptedPrompter prompter;
};

} // namespace

TEST_F(TemplateEditorSettings, ClicksChooseTheColourOfTheirSlot)
{
    KaLetterEditBasicTemplate editor;
    struct Route {
        const char* element;
        int slot;
    };
    const Route routes[] = {
        {"lblTCol(3)", SlotPictureText},   {"lblTCol(2)", SlotBodyText},      {"lblTCol(0)", SlotCaption},
        {"lblTCol(1)", SlotPreamble},      {"lblBgr(0)", SlotTextFrame},      {"lblBgr(1)", SlotPictureFrame},
        {"lblClickBorder(2)", SlotBorder}, {"lblClickBorder(1)", SlotBorder},
    };
    int n = 0;
    for (const Route& r : routes) {
        // Each route gets a colour of its own, from (10, 20, 30) for the first to (17, 20, 37) for
        // the eighth. A click that reached the wrong slot, or a second border strip that changed
        // nothing, would therefore show.
        const QColor colour(10 + n, 20, 30 + n);
        ++n;
        // The answer must be queued before the click, because the click itself opens the dialog.
        prompter.chooseColour(QStringLiteral("5000"), colour);
        clickElement(editor, QLatin1String(r.element));
        EXPECT_EQ(editor.colorOf(r.slot), valueFromColor(colour)) << r.element;
    }
    // The page itself, where nothing lies on it; the swatches and their captions.
    prompter.chooseColour(QStringLiteral("5000"), QColor(1, 2, 3));
    // This point lies in the page's bottom margin, below the text frame, so no element takes the
    // click and it chooses the page colour.
    clickAt(editor.picBgr, QPoint(editor.picBgr->width() / 2, editor.picBgr->height() - 4));
    EXPECT_EQ(editor.colorOf(SlotPage), valueFromColor(QColor(1, 2, 3)));
    // Answers to the same key are used up in order: the swatch click takes (4, 5, 6), the caption
    // click (7, 8, 9).
    prompter.chooseColour(QStringLiteral("5000"), QColor(4, 5, 6)).chooseColour(QStringLiteral("5000"), QColor(7, 8, 9));
    clickAt(editor.lblColor[9], QPoint(2, 2));
    clickAt(editor.lblC[8], QPoint(2, 2));
    EXPECT_EQ(editor.colorOf(SlotVisitedLink), valueFromColor(QColor(4, 5, 6)));
    EXPECT_EQ(editor.colorOf(SlotLink), valueFromColor(QColor(7, 8, 9)));
    // The caption beside the link box belongs to no slot.
    clickAt(editor.lblC[10], QPoint(2, 2));
    // The sample texts must take their slot's new colour at once. They are numbered like their
    // labels, lblTCol(3) and lblTCol(2).
    EXPECT_EQ(editor.picBgr->sampleColor[3], colorFromValue(editor.colorOf(SlotPictureText)));
    EXPECT_EQ(editor.picBgr->sampleColor[2], colorFromValue(editor.colorOf(SlotBodyText)));
    // Eleven colours have been chosen by now and the value is still 1: it is a mark, not a count.
    EXPECT_EQ(editor.DesignChanged, 1);
}

TEST_F(TemplateEditorSettings, ACancelledColourDialogChangesNothing)
{
    KaLetterEditBasicTemplate editor;
    const qint32 before = editor.colorOf(SlotTextFrame);
    // An invalid QColor, as the default constructor makes it, stands for a cancelled dialog.
    // QColorDialog reports a cancel in the same way.
    prompter.chooseColour(QStringLiteral("5000"), QColor());
    clickElement(editor, QStringLiteral("lblBgr(0)"));
    EXPECT_EQ(editor.colorOf(SlotTextFrame), before);
    EXPECT_EQ(editor.DesignChanged, 0);

    // A new page colour is painted over by the tiles again while a background is set.
    prompter.chooseColour(QStringLiteral("5000"), QColor(200, 0, 0));
    editor.chooseColor(SlotPage);
    EXPECT_TRUE(editor.picBgr->tilesPainted);
    editor.removePicture(PictureBackground);
    prompter.chooseColour(QStringLiteral("5000"), QColor(0, 200, 0));
    editor.chooseColor(SlotPage);
    // With the picture removed, nothing may be laid over the new colour; tiles still painted here
    // would be left over from the old background.
    EXPECT_FALSE(editor.picBgr->tilesPainted);
}

TEST_F(TemplateEditorSettings, TransparentFramesShowThePage)
{
    KaLetterEditBasicTemplate editor;
    // With a background set, a transparent frame would show tiles, and comparing its pixel with
    // the plain page colour would prove nothing.
    editor.removePicture(PictureBackground);
    // isVisible is true only inside a window that is shown, so the swatch checks below depend on
    // this call.
    editor.show();
    const QRect frame = editor.picBgr->elementRect(QStringLiteral("lblBgr(0)"));
    const QPoint spot(frame.left() + 2, frame.bottom() - 2);
    // Grabs the preview afresh on each call, so a check sees the page as painted after the last
    // click.
    auto pixel = [&] { return editor.picBgr->grab().toImage().pixelColor(spot); };
    EXPECT_EQ(pixel(), colorFromValue(editor.colorOf(SlotTextFrame)));
    editor.chkBgr[0]->click();
    EXPECT_FALSE(editor.lblColor[SlotTextFrame]->isVisible());
    EXPECT_EQ(pixel(), colorFromValue(editor.colorOf(SlotPage)));
    EXPECT_EQ(editor.DesignChanged, 1);
    // The second click brings the old colour back: transparency hides a frame's colour but leaves
    // the slot's value alone.
    editor.chkBgr[0]->click();
    EXPECT_TRUE(editor.lblColor[SlotTextFrame]->isVisible());
    EXPECT_EQ(pixel(), colorFromValue(editor.colorOf(SlotTextFrame)));
}

TEST_F(TemplateEditorSettings, PrinterPictureOf1000By100)
{
    KaLetterEditBasicTemplate editor;
    const QString chosen = picture(QStringLiteral("wide.bmp"), 1000, 100, "BMP");
    prompter.chooseFile(QStringLiteral("Printer picture"), chosen);
    editor.cmdPrinterPic[0]->click();
    // At 15 twips to the pixel, 5440 / 15 is 362.7 and 544 / 15 is 36.3, hence 363 x 36.
    EXPECT_EQ(editor.imgPrinterPic->size(), QSize(363, 36)); // 5440 x 544 twips, to the nearest pixel
    EXPECT_EQ(editor.imgPrinterPic->pos(), QPoint(0, 0));
    EXPECT_EQ(s(editor.lblPrinterPicSize->text()), "Picture size: 1000 x 100");
    // An import is copied to the scratch folder under a fixed base name with the chosen file's
    // extension. The equal bytes show that it is not encoded anew, and TBgr then holds the folder
    // the file came from.
    EXPECT_EQ(editor.PicPath[2], platform::joinPath(TempTemplateDir, QStringLiteral("printerpic.bmp")));
    EXPECT_EQ(readBytes(editor.PicPath[2]), readBytes(chosen));
    EXPECT_EQ(tbgr(), home.file(QStringLiteral("pictures")));
    EXPECT_EQ(editor.DesignChanged, 1);

    // A small one is shown at its own size; removing it keeps the label.
    prompter.chooseFile(QStringLiteral("Printer picture"),
                        picture(QStringLiteral("small.jpg"), 100, 20, "JPG"));
    // A double click on the shown picture opens the same chooser as the button. 100 pixels are
    // 1500 twips, less than the 5440 the box offers, so nothing is scaled.
    doubleClickAt(editor.imgPrinterPic, QPoint(1, 1));
    EXPECT_EQ(editor.imgPrinterPic->size(), QSize(100, 20));
    editor.cmdPrinterPic[1]->click();
    EXPECT_TRUE(editor.PicPath[2].isEmpty());
    EXPECT_TRUE(editor.printerOriginal().isNull());
    EXPECT_EQ(s(editor.lblPrinterPicSize->text()), "Picture size: 100 x 20");

    // The printer switch hides the picture controls and keeps the picture.
    editor.chkPrinterActive->click();
    // isVisibleTo asks whether the control would show if the editor did. The editor is not shown
    // in this test, so isVisible would be false whatever the switch did.
    EXPECT_FALSE(editor.picPrinter->isVisibleTo(&editor));
    EXPECT_FALSE(editor.cmdPrinterPic[0]->isVisibleTo(&editor));
}

TEST_F(TemplateEditorSettings, HeaderImportsKeepTheirExtensionAndRestackThePage)
{
    KaLetterEditBasicTemplate editor;
    prompter.chooseFile(QStringLiteral("Header picture"),
                        picture(QStringLiteral("Top.GIF"), 640, 83, "GIF"));
    editor.cmdPic[0]->click();
    // Only the base name is replaced: the capitals of .GIF survive the copy.
    EXPECT_EQ(editor.PicPath[0], platform::joinPath(TempTemplateDir, QStringLiteral("imgheader.GIF")));
    // The header's 83 pixels are 1245 twips: 90 + 1245 + 105 + 1305 + 90 = 2835. That is 15 more
    // than the 2820 that fit without a scroll bar, which is also the bar's maximum.
    EXPECT_EQ(editor.picBgr->previewLayout().pageHeight, 2835);
    EXPECT_TRUE(editor.scrV->isVisibleTo(&editor));
    EXPECT_EQ(editor.scrV->maximum(), 15);
    editor.scrV->setValue(15);
    // The unscrolled page lies at 135 twips; scrolling by 15 leaves 120, which is 8 pixels.
    EXPECT_EQ(editor.picBgr->y(), 120 / 15);

    prompter.chooseFile(QStringLiteral("Header picture"),
                        picture(QStringLiteral("top.jpg"), 640, 3000, "JPG"));
    doubleClickAt(editor.picBgr, editor.picBgr->elementRect(QStringLiteral("imgHeaderPic")).center());
    EXPECT_EQ(editor.PicPath[0], platform::joinPath(TempTemplateDir, QStringLiteral("imgheader.jpg")));
    // The two copies differ in extension, so the second import does not overwrite the first. Only
    // PicPath tells which of them is in use.
    EXPECT_TRUE(QFileInfo::exists(platform::joinPath(TempTemplateDir, QStringLiteral("imgheader.GIF"))));
    EXPECT_EQ(editor.picBgr->previewLayout().pageHeight, 90 + 45000 + 105 + 1305 + 90);

    // Removing it moves the text frame up and hides the bar: the page is back at the top.
    editor.cmdPic[1]->click();
    EXPECT_TRUE(editor.PicPath[0].isEmpty());
    // Without a header both its height and the gap of 105 below it drop out, so the text frame
    // starts at the top margin of 90 and the page shrinks to 90 + 1305 + 90 = 1485.
    EXPECT_EQ(editor.picBgr->previewLayout().textFrame.top(), 90);
    EXPECT_EQ(editor.picBgr->previewLayout().pageHeight, 1485);
    EXPECT_FALSE(editor.scrV->isVisibleTo(&editor));
    // 135 twips are 9 pixels. The bar had been moved to 15 earlier, and a hidden bar must not keep
    // the page shifted.
    EXPECT_EQ(editor.picBgr->y(), 9);
}

TEST_F(TemplateEditorSettings, ImportsThatAreNoPictureAreRefused)
{
    KaLetterEditBasicTemplate editor;
    // Stores a folder other than the one the files are picked from, so that a refused import which
    // still wrote TBgr would be noticed.
    WriteIni(QStringLiteral("PicPaths"), QStringLiteral("TBgr"), home.file(QStringLiteral("data")),
             SettingsFile);
    // A JPEG whose header claims 40000 x 40000 pixels: more than Qt reads.
    QByteArray huge = readBytes(picture(QStringLiteral("small.jpg"), 16, 16, "JPG"));
    // FF C0 marks the frame header of a baseline JPEG. Two length bytes and one precision byte
    // follow, then height and width with two bytes each, high byte first: offsets 5 and 6, then 7
    // and 8.
    const int sof = huge.indexOf(QByteArray("\xff\xc0", 2));
    // indexOf gives -1 when the marker is not found, and the writes below would then damage other
    // bytes than the size.
    ASSERT_GT(sof, 0);
    // 40000 is 156 * 256 + 64, so the two bytes are 156 and 64.
    huge[sof + 5] = char(40000 >> 8);
    huge[sof + 6] = char(40000 & 0xff);
    huge[sof + 7] = char(40000 >> 8);
    huge[sof + 8] = char(40000 & 0xff);
    writeBytes(home.file(QStringLiteral("pictures/huge.jpg")), huge);
    writeBytes(home.file(QStringLiteral("pictures/.jpg")), "just text");
    writeBytes(home.file(QStringLiteral("pictures/run.pl")), "print 1;");
    writeBytes(home.file(QStringLiteral("pictures/folder.jpg/noext")),
               readBytes(home.file(QStringLiteral("pictures/small.jpg"))));
    // The cases differ in what is wrong: a size too large to read, text behind a picture's
    // extension, a script, and a readable JPEG without an extension. In the last one the only dot
    // belongs to the folder, so the extension must come from the file name and not from the whole
    // path.
    const QString names[] = {QStringLiteral("huge.jpg"), QStringLiteral(".jpg"), QStringLiteral("run.pl"),
                             QStringLiteral("folder.jpg/noext")};
    for (const QString& name : names) {
        SCOPED_TRACE(s(name));
        prompter.chooseFile(QStringLiteral("Background picture"),
                            home.file(QStringLiteral("pictures/") + name));
        prompter.answer(QStringLiteral("1406"), platform::Answer::Ok);
        editor.cmdBgrPic[0]->click();
        EXPECT_TRUE(prompter.messages().last().text.endsWith(name));
    }
    // The slot still names the default draft's background: a refusal must come before the old
    // picture is given up.
    EXPECT_EQ(editor.PicPath[1], platform::joinPath(DefaultsDir, QStringLiteral("defimg/imgbgr.png")));
    EXPECT_EQ(editor.DesignChanged, 0);
    EXPECT_EQ(tbgr(), home.file(QStringLiteral("data")));
    // A refused file must not leave a copy behind in the scratch folder either.
    EXPECT_TRUE(QDir(TempTemplateDir).isEmpty());
}

// Each chooser is titled for its own picture in the user's language, and a
// cancelled choice is no failure: no message, nothing changed.
TEST_F(TemplateEditorSettings, PictureChoosersHaveTheirOwnTitlesAndACancelIsNoFailure)
{
    struct Case {
        const char* language;
        QStringList titles; // header, background, printer
    };
    const Case cases[] = {
        {"english.lng", {"Header picture", "Background picture", "Printer picture"}},
        {"svenska.lng", {"Sidhuvudbild", "Bakgrundsbild", "Utskriftsbild"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language must be set before the editor is built, because the captions are already in
        // place when the constructor returns.
        qptest::GlobalScope<QString> language{
            LanguageFile, platform::joinPath(home.file(QStringLiteral("data")), QLatin1String(c.language))};
        KaLetterEditBasicTemplate editor;
        EXPECT_EQ(s(editor.frameA[0]->title()), s(c.titles[0]))
            << "the header's chooser is named as its frame";
        const QString before[3] = {editor.PicPath[0], editor.PicPath[1], editor.PicPath[2]};
        // An empty path stands for a cancelled file dialog. The titles are queued in the order of
        // the three clicks below.
        for (const QString& title : c.titles)
            prompter.chooseFile(title, QString());
        editor.cmdPic[0]->click();
        editor.cmdBgrPic[0]->click();
        editor.cmdPrinterPic[0]->click();
        // One prompter serves both languages, so only the last three keys belong to this pass.
        EXPECT_EQ(prompter.dialogKeys().mid(prompter.dialogKeys().size() - 3), c.titles);
        EXPECT_TRUE(prompter.messages().isEmpty()) << s(prompter.messages().value(0).text);
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(editor.PicPath[slot], before[slot]);
        EXPECT_EQ(editor.DesignChanged, 0);
    }
}

TEST_F(TemplateEditorSettings, WhichChangesMarkTheDesign)
{
    struct Change {
        const char* what;
        std::function<void(KaLetterEditBasicTemplate&)> act;
    };
    const Change changes[] = {
        {"transparent box", [](KaLetterEditBasicTemplate& e) { e.chkBgr[1]->click(); }},
        {"bold box", [](KaLetterEditBasicTemplate& e) { e.chkBold[2]->click(); }},
        {"italic box", [](KaLetterEditBasicTemplate& e) { e.chkItalic[0]->click(); }},
        {"size list",
         [](KaLetterEditBasicTemplate& e) {
             // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user,
             // so the test emits it by hand.
             e.cmbFS[1]->setCurrentIndex(5);
             Q_EMIT e.cmbFS[1]->activated(5);
         }},
        {"printer switch", [](KaLetterEditBasicTemplate& e) { e.chkPrinterActive->click(); }},
        {"font family", [](KaLetterEditBasicTemplate& e) { e.optF[0]->click(); }},
        {"link box", [](KaLetterEditBasicTemplate& e) { e.chkImageLink->click(); }},
        {"picture width",
         [](KaLetterEditBasicTemplate& e) {
             // The box takes three digits and already holds some, so it is emptied first;
             // otherwise the typed digit could be refused and nothing would change.
             e.txtAImgWidth->clear();
             typeText(e.txtAImgWidth, QStringLiteral("1"));
         }},
        {"background removed", [](KaLetterEditBasicTemplate& e) { e.cmdBgrPic[1]->click(); }},
    };
    for (const Change& c : changes) {
        // The mark stays at 1 once set, so each change needs a fresh editor. In a shared one only
        // the first change would prove anything.
        KaLetterEditBasicTemplate editor;
        ASSERT_EQ(editor.DesignChanged, 0);
        c.act(editor);
        EXPECT_EQ(editor.DesignChanged, 1) << c.what;
    }
    // A bold box and a size list change the sample at once.
    KaLetterEditBasicTemplate editor;
    editor.chkItalic[2]->click();
    editor.cmbFS[2]->setCurrentIndex(5);
    Q_EMIT editor.cmbFS[2]->activated(5);
    // Number 2 is the same sample for the italic box, the size list and the font, and both changes
    // must be in it together. Index 5 of this list is 14 points.
    EXPECT_TRUE(editor.picBgr->sampleFont[2].italic());
    EXPECT_EQ(editor.picBgr->sampleFont[2].pointSizeF(), 14);
}
