// The letter settings dialog: the key table with odd values, the unsubscribe
// and link fallbacks, the resets and the reset-button rule, the link test,
// Cancel, one message for a missing index, CurrentLetter put back; and the
// template values with their samples.
#include "PictureFixture.h"

#include "common/Seams.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/MultiLineIni.h"
#include "frame/RecordFiles.h"
#include "letters/KaLetterSettings.h"
#include "platform/PictureFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qptest;
using platform::Answer;

namespace {

const QString L1 = QStringLiteral("L00001");

// An index with these values matches let.in, so a dialog opened on it starts with its reset button
// disabled. Tests lay their own values over it with insert, which replaces keys already present.
QMap<QString, QString> defaultsIndex()
{
    // The values of the shipped let.in [DocSet].
    return {{QStringLiteral("Prea"), QStringLiteral("1")},   {QStringLiteral("CFS"), QStringLiteral("2")},
            {QStringLiteral("PFS"), QStringLiteral("2")},    {QStringLiteral("TFS"), QStringLiteral("3")},
            {QStringLiteral("ImaTFS"), QStringLiteral("2")}, {QStringLiteral("FN"), QStringLiteral("0")},
            {QStringLiteral("B0"), QStringLiteral("1")},     {QStringLiteral("B1"), QStringLiteral("1")},
            {QStringLiteral("B2"), QStringLiteral("0")},     {QStringLiteral("B3"), QStringLiteral("0")},
            {QStringLiteral("I0"), QStringLiteral("0")},     {QStringLiteral("I1"), QStringLiteral("0")},
            {QStringLiteral("I2"), QStringLiteral("0")},     {QStringLiteral("I3"), QStringLiteral("1")},
            {QStringLiteral("Wrap"), QStringLiteral("1")},   {QStringLiteral("FontAC"), QStringLiteral("1")}};
}

// KaLetterSettings takes no arguments and works on the global CurrentLetter, so the fixture sets
// that before a test builds a dialog. The name ends up in the window title.
class LetterSettings : public PictureFixture {
protected:
    LetterSettings()
    {
        CurrentLetter.ID = L1;
        CurrentLetter.Name = QStringLiteral("First");
    }
    // Reads from the stored index, so checks see what was saved and not what a dialog shows.
    QString key(const char* name)
    {
        return LoadLetterIndexValue(L1, QLatin1String(name), QStringLiteral("t"));
    }
};

// Adds templates to the settings fixture. A template is a folder under mod with its values in
// set.inf and its background picture in img; a test writes only the parts it needs.
class TemplateValues : public LetterSettings {
protected:
    void writeTemplate(const QString& name, const QByteArray& imgB)
    {
        // The section header is added here, so callers pass only the key lines, each with its own
        // line end.
        folder.write(QStringLiteral("mod/") + name + QStringLiteral("/set.inf"), "[ImgB]\r\n" + imgB);
    }
    // A background picture of w x h: red at its top-left pixel, blue elsewhere.
    void writeBackground(const QString& templ, const QString& name, int w, int h)
    {
        QImage p(w, h, QImage::Format_RGB32);
        p.fill(Qt::blue);
        // The single red pixel marks where each tile begins, so a test can find the tile origins
        // in a drawn sample. PNG keeps the colours exact, which comparing pixels needs.
        p.setPixel(0, 0, qRgb(255, 0, 0));
        QDir().mkpath(folder.file(QStringLiteral("mod/") + templ + QStringLiteral("/img")));
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(platform::savePicture(
            p, folder.file(QStringLiteral("mod/") + templ + QStringLiteral("/img/") + name),
            QStringLiteral("png"), 0));
    }
};

} // namespace

TEST_F(LetterSettings, KeysAreShownWithinTheirRangesAndSavedInOneRewrite)
{
    QMap<QString, QString> index = defaultsIndex();
    // These replace the defaults of the same name. Most lie outside the range of their control,
    // some are valid but unusual, and Other is a key the dialog does not know.
    index.insert({{QStringLiteral("CFS"), QStringLiteral("5")},
                  {QStringLiteral("PFS"), QStringLiteral("7")},
                  {QStringLiteral("B0"), QStringLiteral("3")},
                  {QStringLiteral("I3"), QStringLiteral("-1")},
                  {QStringLiteral("Prea"), QStringLiteral("2")},
                  {QStringLiteral("Wrap"), QStringLiteral("9")},
                  {QStringLiteral("FN"), QStringLiteral("5")},
                  {QStringLiteral("FontAC"), QStringLiteral("3")},
                  {QStringLiteral("picBgr0"), QStringLiteral("-1")},
                  {QStringLiteral("ForeC1"), QStringLiteral("16777216")},
                  {QStringLiteral("picBgr2"), QStringLiteral("255")},
                  {QStringLiteral("DefLSInet"), QStringLiteral("abc")},
                  {QStringLiteral("DefTempla"), QStringLiteral("Blue")},
                  {QStringLiteral("Other"), QStringLiteral("kept")}});
    writeIndex(L1, index);
    // The same index, for writing key by key.
    writeIndex(QStringLiteral("L00002"), index);
    KaLetterSettings dialog;
    EXPECT_EQ(dialog.cmbCaptionFS->currentIndex(), 5);
    // A value out of range falls back to 0 and not to the nearest end: 7 selects the first entry,
    // not the last.
    EXPECT_EQ(dialog.cmbPreambleFS->currentIndex(), 0);
    EXPECT_EQ(dialog.chkBold[0]->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.chkItalic[3]->checkState(), Qt::Unchecked);
    // A stored 2 stands for the half-ticked state. Qt numbers its states differently, with
    // PartiallyChecked as 1 and Checked as 2, so the stored number cannot simply be cast.
    EXPECT_EQ(dialog.chkTextField[1]->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(dialog.chkWrap->checkState(), Qt::Unchecked);
    EXPECT_TRUE(dialog.optFN[0]->isChecked());
    // The list shows corrections with a minus sign, so the stored 3 appears as -3.
    EXPECT_EQ(s(dialog.cmbAutoCorrection->currentText()), "-3");
    EXPECT_EQ(dialog.sampleBack(0), 0);
    // Colours run from 0 to 16777215. The stored 16777216 is one too many and becomes 0, as does
    // the -1 for the first background.
    EXPECT_EQ(dialog.sampleFore(1), 0);
    EXPECT_EQ(dialog.sampleBack(2), 255);
    // The red part sits in the lowest byte, so 255 is pure red; in the same way 65280 is green and
    // 16711680 blue.
    EXPECT_EQ(dialog.picBgr[2]->palette().color(QPalette::Window), QColor(255, 0, 0));
    // The long sides are plain text to this dialog: "abc" is shown and saved as it stands.
    EXPECT_EQ(s(dialog.txtLongSide[0]->text()), "abc");
    EXPECT_EQ(s(dialog.txtTemplateName->text()), "Blue");
    EXPECT_FALSE(dialog.chkTextField[0]->isEnabled());
    EXPECT_TRUE(dialog.chkTextField[1]->isEnabled());
    EXPECT_EQ(s(dialog.windowTitle()),
              s(LangText(QStringLiteral("Cap"), QStringLiteral("1670")) + QStringLiteral(" [First]")));
    // The caption sizes come from let.in [CaptFS].
    EXPECT_EQ(s(dialog.cmbCaptionFS->itemText(3)), "20");

    // Taken before saving, because the comparison at the end writes these same values to the
    // second letter.
    const LetterSettingsValues shown = dialog.shownValues();
    dialog.cmdSaveDocSet->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Saving stores what the controls show, so values out of range are replaced by 0 in the file.
    // Other survives untouched, and AHREFAuto is new: a missing key ticks the box, and the ticked
    // box is saved as 1.
    const std::pair<const char*, const char*> saved[]
        = {{"CFS", "5"},       {"PFS", "0"},         {"B0", "0"},       {"I3", "0"},       {"Prea", "2"},
           {"Wrap", "0"},      {"FN", "0"},          {"FontAC", "3"},   {"picBgr0", "0"},  {"ForeC1", "0"},
           {"picBgr2", "255"}, {"DefLSInet", "abc"}, {"Other", "kept"}, {"AHREFAuto", "1"}};
    for (const auto& [k, v] : saved)
        EXPECT_EQ(s(key(k)), v) << k;
    // The same file as 31 writes of one key each.
    const QString copy = QStringLiteral("L00002");
    // Starting from an empty index, indexWithSettings returns just the dialog's own entries as
    // key=value pieces separated by records::Mark. Empty pieces are skipped because they hold no
    // key.
    for (const QString& line : indexWithSettings(QString(), shown).split(records::Mark, Qt::SkipEmptyParts)) {
        // The split is at the first equals sign, so a value may contain more of them.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        SaveLetterIndexValue(copy, line.left(eq), line.mid(eq + 1));
    }
    // Comparing the raw bytes also covers the order of the keys and the entries the dialog does
    // not know, which reading key by key would miss.
    EXPECT_EQ(readAll(records::letterIndexPath(L1)), readAll(records::letterIndexPath(copy)));
}

TEST_F(LetterSettings, UnsubscribeTextAndLinkFallbacks)
{
    // Entry 08 of [FTP] supplies the link when the letter has no AHREF of its own.
    folder.write(QStringLiteral("data/kanet"), "[FTP]\r\n08=https://news.example.org/\r\n");
    QMap<QString, QString> index = defaultsIndex();
    // CSubscrNo set to 1 wins over a stored text: the box opens empty although CSubscr still holds
    // "Old text".
    index.insert(QStringLiteral("CSubscrNo"), QStringLiteral("1"));
    index.insert(QStringLiteral("CSubscr"), QStringLiteral("Old text"));
    writeIndex(L1, index);
    {
        KaLetterSettings dialog;
        EXPECT_TRUE(dialog.txtCancelSubscription->toPlainText().isEmpty());
        EXPECT_EQ(dialog.chkAHREF->checkState(), Qt::Checked) << "no AHREFAuto ticks the box";
        EXPECT_EQ(s(dialog.txtAHREF->text()), "https://news.example.org/");
        // Saving makes the fallbacks permanent: the empty text replaces "Old text", and the link
        // from data/kanet becomes the letter's own AHREF.
        dialog.cmdSaveDocSet->click();
    }
    EXPECT_EQ(s(key("CSubscr")), "");
    EXPECT_EQ(s(key("AHREF")), "https://news.example.org/");
    EXPECT_EQ(s(key("AHREFAuto")), "1");
    {
        KaLetterSettings dialog;
        // The box is ticked from CSubscrNo, so this click clears it. The text is still empty when
        // it is saved.
        dialog.chkNoCancelTxt->click();
        dialog.cmdSaveDocSet->click();
    }
    KaLetterSettings dialog;
    // With no text stored and the box cleared, the dialog offers the language file's text 301
    // instead of an empty field.
    EXPECT_EQ(dialog.txtCancelSubscription->toPlainText(), LangLong(QStringLiteral("301")));
    // The reset takes let.in's text, line breaks and all.
    WriteMultiLineIni(QStringLiteral("DocSet"), QStringLiteral("CSubscr"),
                      QStringLiteral("Line one\r\nLine two"), SettingsFile);
    // Text typed by the user, so that the check below can only pass if the reset replaced it.
    dialog.txtCancelSubscription->setPlainText(QStringLiteral("mine"));
    dialog.cmdResetCancelSubscription->click();
    // QPlainTextEdit returns line breaks as a bare \n. Saving turns them back into \r\n, as the
    // stored key shows.
    EXPECT_EQ(s(dialog.txtCancelSubscription->toPlainText()), "Line one\nLine two");
    dialog.cmdSaveDocSet->click();
    EXPECT_EQ(s(key("CSubscr")), "Line one\r\nLine two");
}

// Checks when the reset button is enabled and what a click on it changes. The button compares the
// shown values with let.in, so a change that is undone disables it again.
TEST_F(LetterSettings, ResetsAndTheResetButtonRule)
{
    struct Row {
        const char* what;
        QMap<QString, QString> index; // over the defaults
        QByteArray docSet;            // let.in [DocSet] in place of the shipped one
        std::function<void(KaLetterSettings&)> act;
        bool enabledAfter;
    };
    // Qt ignores click() on a disabled button. The row with CFS 4 does nothing but click, so an
    // enabled button at its end means it was enabled from the moment the dialog opened.
    const Row rows[] = {
        {"stored values equal the defaults", {}, {}, [](KaLetterSettings&) {}, false},
        {"a size changed by the user",
         {},
         {},
         [](KaLetterSettings& d) { d.cmbTextFS->setCurrentIndex(5); },
         true},
        {"changed and changed back",
         {},
         {},
         [](KaLetterSettings& d) {
             d.chkItalic[2]->click();
             d.chkItalic[2]->click();
         },
         false},
        {"the font option", {}, {}, [](KaLetterSettings& d) { d.optFN[1]->click(); }, true},
        {"a stored value differing from let.in",
         {{QStringLiteral("CFS"), QStringLiteral("4")}},
         {},
         [](KaLetterSettings& d) { d.cmdReset->click(); },
         true},
        {"let.in without Wrap: the reset clears the box, the rule compares with 1",
         {},
         "Prea=1\r\nCFS=2\r\nPFS=2\r\nTFS=3\r\nImaTFS=2\r\nFN=0\r\nB0=1\r\nB1=1\r\nB2=0\r\nB3=0\r\nI0="
         "0\r\nI1=0\r\nI2=0\r\nI3=1\r\n",
         [](KaLetterSettings& d) {
             // Changing a size first enables the button; with the defaults shown it would be
             // disabled and the reset click would do nothing.
             d.cmbTextFS->setCurrentIndex(5);
             d.cmdReset->click();
             EXPECT_EQ(d.cmbTextFS->currentIndex(), 3);
             EXPECT_EQ(d.chkWrap->checkState(), Qt::Unchecked);
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QMap<QString, QString> index = defaultsIndex();
        index.insert(row.index);
        // Each row gets a fresh index, but let.in is not restored between rows. The row that
        // replaces [DocSet] comes last, and the checks after the loop work on the file it leaves
        // behind.
        writeIndex(L1, index);
        if (!row.docSet.isEmpty()) {
            QByteArray letIn = folder.read(QStringLiteral("data/let.in"));
            // The header is 8 characters and its line end 2, so adding 10 leads to the first
            // entry.
            const qsizetype from = letIn.indexOf("[DocSet]\r\n") + 10;
            // Finds the line end of the last entry, which the blank line after the section follows
            // directly.
            const qsizetype to = letIn.indexOf("\r\n\r\n", from);
            // The 2 extra characters take in the last entry's own line end. The replacement brings
            // its own, so the blank line before the next section stays.
            letIn.replace(from, to - from + 2, row.docSet);
            folder.write(QStringLiteral("data/let.in"), letIn);
        }
        KaLetterSettings dialog;
        row.act(dialog);
        EXPECT_EQ(dialog.cmdReset->isEnabled(), row.enabledAfter);
    }

    // The reset takes the sizes from let.in.
    WriteIni(QStringLiteral("DocSet"), QStringLiteral("ImaTFS"), QStringLiteral("4"), SettingsFile);
    WriteIni(QStringLiteral("DocSet"), QStringLiteral("FN"), QStringLiteral("9"), SettingsFile);
    KaLetterSettings dialog;
    // Moves the size away from 3, so that the 3 expected below can only come from the reset.
    dialog.cmbTextFS->setCurrentIndex(0);
    dialog.cmdReset->click();
    EXPECT_EQ(dialog.cmbTextFS->currentIndex(), 3);
    EXPECT_EQ(dialog.cmbImageTextFS->currentIndex(), 4);
    // This differs from opening a letter, where a stored family out of range selects the first
    // option; the reset selects the second.
    EXPECT_TRUE(dialog.optFN[1]->isChecked()) << "a family out of range resets to Arial";
    EXPECT_EQ(s(dialog.lblTextExample[2]->font().family()), "Arial");
}

// This button follows only the correction: it is enabled while the shown entry differs from FontAC
// in let.in. With 2 there, the stored 1 enables it, entry 2 disables it, entry 4 enables it, and
// the reset goes back to entry 2, shown as -2.
TEST_F(LetterSettings, TheCorrectionResetFollowsLetIn)
{
    writeIndex(L1, defaultsIndex());
    WriteIni(QStringLiteral("DocSet"), QStringLiteral("FontAC"), QStringLiteral("2"), SettingsFile);
    KaLetterSettings dialog;
    EXPECT_TRUE(dialog.cmdResetAutoCorrection->isEnabled()) << "the letter stores 1";
    dialog.cmbAutoCorrection->setCurrentIndex(2);
    EXPECT_FALSE(dialog.cmdResetAutoCorrection->isEnabled());
    dialog.cmbAutoCorrection->setCurrentIndex(4);
    EXPECT_TRUE(dialog.cmdResetAutoCorrection->isEnabled());
    dialog.cmdResetAutoCorrection->click();
    EXPECT_EQ(s(dialog.cmbAutoCorrection->currentText()), "-2");
    EXPECT_FALSE(dialog.cmdResetAutoCorrection->isEnabled());
}

TEST_F(LetterSettings, TheLinkTestOpensOnlyWebAddresses)
{
    writeIndex(L1, defaultsIndex());
    // Records the addresses handed over for opening, so the test needs no browser.
    RecordingLauncher launcher;
    KaLetterSettings dialog;
    // The scheme is recognised in capitals too, and both http and https are accepted.
    for (const char* good : {"HTTP://Example.org/news", "https://example.org/"}) {
        dialog.txtAHREF->setText(QLatin1String(good));
        dialog.cmdLinkTest->click();
    }
    ASSERT_EQ(launcher.opened.size(), 2);
    // QUrl turns scheme and host into lower case, hence "example.org" for the typed "Example.org".
    EXPECT_EQ(s(launcher.opened[0].toString()), "http://example.org/news");
    dialog.txtAHREF->setText(QStringLiteral("example.org"));
    prompter.answer(QStringLiteral("Invalid URL - \"http://\" missing."), Answer::Ok);
    dialog.cmdLinkTest->click();
    // The count is still 2: an address without a scheme gives the message and is not opened, and
    // the typed text is neither completed nor cleared.
    EXPECT_EQ(launcher.opened.size(), 2);
    EXPECT_EQ(s(prompter.messages().last().title), "");
    EXPECT_EQ(s(dialog.txtAHREF->text()), "example.org");
}

TEST_F(LetterSettings, CancelWritesNothingAndAMissingIndexGivesOneMessage)
{
    writeIndex(L1, defaultsIndex());
    const QByteArray before = readAll(records::letterIndexPath(L1));
    {
        KaLetterSettings dialog;
        dialog.cmbCaptionFS->setCurrentIndex(0);
        // A template fills many controls at once, and even that must not reach the index before a
        // save.
        dialog.TakeTemplateAnswer(QStringLiteral("Blue"), false);
        dialog.cmdCancel->click();
    }
    {
        KaLetterSettings dialog;
        // Shown first so that close() acts on a visible window, as the button in its title bar
        // would.
        dialog.show();
        dialog.chkBold[3]->click();
        dialog.close();
    }
    EXPECT_EQ(readAll(records::letterIndexPath(L1)), before);

    // Without an index the dialog still opens, and the steps that follow each give it a reason to
    // complain again: two changes, a reset and a save.
    QFile::remove(records::letterIndexPath(L1));
    prompter.answer(QStringLiteral("045"), Answer::Ok);
    KaLetterSettings dialog;
    dialog.cmbTextFS->setCurrentIndex(4);
    dialog.chkBold[1]->click();
    dialog.cmdReset->click();
    dialog.cmdSaveDocSet->click();
    // The prompter has counted since the start of the test, so the two cancelled dialogs gave no
    // message either.
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(s(key("TFS")), "3");
}

TEST_F(LetterSettings, CurrentLetterIsPutBackHoweverTheDialogCloses)
{
    writeIndex(QStringLiteral("L00002"), defaultsIndex());
    // The order matters: the first round stores 640, and the second has to find it unchanged after
    // typing 999 and closing the window.
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved" : "closed by its box");
        // showLetterSettings runs the dialog modally, so the checks on its title and on the
        // switched CurrentLetter have to happen in here, while it is open.
        ModalHookScope hook([save](QWidget* window) {
            auto* dialog = qobject_cast<KaLetterSettings*>(window);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return 0;
            EXPECT_TRUE(dialog->windowTitle().endsWith(QStringLiteral(" [Second]")));
            EXPECT_EQ(s(CurrentLetter.ID), "L00002");
            dialog->txtLongSide[0]->setText(save ? QStringLiteral("640") : QStringLiteral("999"));
            if (save)
                dialog->cmdSaveDocSet->click();
            else
                dialog->close();
            return dialog->result();
        });
        showLetterSettings(QStringLiteral("L00002"), QStringLiteral("Second"));
        // The letter that was current before the call is back, whichever way the dialog was left.
        EXPECT_EQ(s(CurrentLetter.ID), s(L1));
        EXPECT_EQ(s(CurrentLetter.Name), "First");
        EXPECT_EQ(s(LoadLetterIndexValue(QStringLiteral("L00002"), QStringLiteral("DefLSInet"),
                                         QStringLiteral("t"))),
                  save ? "640" : "640")
            << "written by the first round only";
    }
}

// ---------------------------------------------------------------------------

TEST_F(TemplateValues, ATemplatesValuesReachTheControlsAndSamples)
{
    writeIndex(L1, defaultsIndex());
    // The keys in set.inf count from 1 and the controls from 0: FBld1 clears chkBold[0], FBld3
    // ticks chkBold[2] and FIta2 ticks chkItalic[1]. Font sizes are matched by the text of the
    // list entry, not by position.
    writeTemplate(QStringLiteral("Blue"),
                  "FBld1=0\r\nFBld3=1\r\nFIta2=1\r\nFSiz1=20\r\nFSiz2=99\r\nF1bgc=255\r\nF2bgc="
                  "65280\r\nF3bgc=16711680\r\n"
                  "F2transp=1\r\nF3transp=0\r\nBcapfc=1\r\nBpreafc=2\r\nBbtfc=3\r\nPtfc=4\r\nFName="
                  "1\r\nPicBgr=tile.png\r\n"
                  "FDW=320\r\nSDW=1280\r\n");
    // Has to exist before the template is taken. Its sides differ, so swapping width and height
    // while tiling would show.
    writeBackground(QStringLiteral("Blue"), QStringLiteral("tile.png"), 50, 20);
    KaLetterSettings dialog;
    const int preambleBefore = dialog.cmbPreambleFS->currentIndex();
    dialog.TakeTemplateAnswer(QStringLiteral("Blue"), false);
    EXPECT_EQ(s(dialog.txtTemplateName->text()), "Blue");
    EXPECT_EQ(dialog.cmbCaptionFS->currentIndex(), 3) << "\"20\" is the fourth caption entry";
    EXPECT_EQ(dialog.cmbPreambleFS->currentIndex(), preambleBefore) << "no entry shows 99";
    EXPECT_EQ(dialog.chkBold[0]->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.chkBold[2]->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.chkItalic[1]->checkState(), Qt::Checked);
    EXPECT_TRUE(dialog.optFN[1]->isChecked());
    // The first three samples share the text area of F2. It is transparent, so they take the page
    // colour 255 from F1bgc and not the 65280 of F2bgc.
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(dialog.sampleBack(n), 255) << "transparent text area: the page colour";
        EXPECT_EQ(dialog.transparent(n), 1);
        EXPECT_EQ(dialog.sampleFore(n), n + 1);
        EXPECT_EQ(s(dialog.lblTextExample[n]->font().family()), "Arial");
    }
    // The fourth sample stands for the picture text. F3transp is 0, so it shows its own F3bgc and
    // gets no tiles.
    EXPECT_EQ(dialog.sampleBack(3), 16711680);
    EXPECT_TRUE(dialog.sampleDrawing(3).isNull()) << "no tiles behind an opaque area";
    EXPECT_EQ(s(dialog.txtLongSide[0]->text()), "320");
    EXPECT_EQ(s(dialog.txtLongSide[1]->text()), "1280");
    // Tiles in pixels from the top-left corner, running past the edges.
    const QImage& drawn = dialog.sampleDrawing(0);
    // The pixel checks below need a real image, so the test stops here if nothing was drawn.
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.size(), dialog.picBgr[0]->size());
    // With tiles of 50 x 20, origins lie at multiples of 50 across and 20 down: (100, 20) begins
    // the third column in the second row, and (150, 40) the fourth in the third.
    for (QPoint corner : {QPoint(0, 0), QPoint(50, 0), QPoint(100, 20), QPoint(150, 40)})
        EXPECT_EQ(drawn.pixel(corner), qRgb(255, 0, 0)) << corner.x() << "," << corner.y();
    // One pixel right of and below the origin at (50, 20), so the blue of the tile and not its red
    // mark.
    EXPECT_EQ(drawn.pixel(51, 21), qRgb(0, 0, 255));
    // Choosing the same template again undoes the user's changes.
    dialog.cmbCaptionFS->setCurrentIndex(0);
    // The name is the same as before, but the values have to be read and applied again.
    dialog.TakeTemplateAnswer(QStringLiteral("Blue"), false);
    EXPECT_EQ(dialog.cmbCaptionFS->currentIndex(), 3);
    dialog.cmdSaveDocSet->click();
    EXPECT_EQ(s(key("DefTempla")), "Blue");
    // The colour saved is the one the sample shows, so the page colour of a transparent area ends
    // up in the letter.
    EXPECT_EQ(s(key("picBgr0")), "255");
    EXPECT_EQ(s(key("ForeC3")), "4");
}

TEST_F(TemplateValues, OpeningTilesTheLettersTemplateAndAMissingSetInfGivesDefaults)
{
    QMap<QString, QString> index = defaultsIndex();
    index.insert(QStringLiteral("DefTempla"), QStringLiteral("Green"));
    index.insert(QStringLiteral("picBgr3"), QStringLiteral("123"));
    writeIndex(L1, index);
    // The reverse of Blue: here the first three samples are opaque and only the picture text is
    // transparent. F3bgc differs from the letter's picBgr3, so the check can tell which one was
    // used.
    writeTemplate(QStringLiteral("Green"), "F2transp=0\r\nF3transp=1\r\nPicBgr=bg.png\r\nF3bgc=999\r\n");
    writeBackground(QStringLiteral("Green"), QStringLiteral("bg.png"), 30, 30);
    KaLetterSettings dialog;
    EXPECT_FALSE(dialog.sampleDrawing(3).isNull()) << "the picture text area is transparent";
    EXPECT_TRUE(dialog.sampleDrawing(0).isNull());
    EXPECT_EQ(dialog.sampleBack(3), 123) << "opening keeps the letter's colours";
    // Opening reads transparency and the background picture from the template, while the colours
    // stay those of the letter.
    EXPECT_EQ(dialog.backgroundPicture().size(), QSize(30, 30));

    // A template without set.inf: defaults, lists unchanged, no picture.
    dialog.cmbTextFS->setCurrentIndex(5);
    dialog.TakeTemplateAnswer(QStringLiteral("Gone"), false);
    // The size lists keep the user's choice, because no size was read that could match an entry.
    EXPECT_EQ(dialog.cmbTextFS->currentIndex(), 5);
    // Everything else falls back to 0 or off, even the boxes that the letter's own values had
    // ticked.
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(dialog.sampleBack(n), 0);
        EXPECT_EQ(dialog.sampleFore(n), 0);
        EXPECT_EQ(dialog.transparent(n), 0);
        EXPECT_TRUE(dialog.sampleDrawing(n).isNull());
        EXPECT_EQ(dialog.chkBold[n]->checkState(), Qt::Unchecked);
    }
    // The picture of Green must not stay behind when the new template has none.
    EXPECT_TRUE(dialog.backgroundPicture().isNull());
    EXPECT_TRUE(dialog.optFN[0]->isChecked());
    EXPECT_EQ(s(dialog.txtLongSide[0]->text()), "0");
    EXPECT_EQ(s(dialog.txtLongSide[1]->text()), "0");
}

TEST_F(TemplateValues, PickerAnswersThatChangeNothing)
{
    writeIndex(L1, defaultsIndex());
    writeTemplate(QStringLiteral("Blue"), "FSiz1=24\r\nFName=1\r\n");
    KaLetterSettings dialog;
    EXPECT_FALSE(dialog.cmdPickMeasures->isEnabled()) << "no template picker yet";
    // Entry 1 is neither the stored size nor the one Blue would select, so an answer taken by
    // mistake would show.
    dialog.cmbCaptionFS->setCurrentIndex(1);
    struct Row {
        const char* answer;
        bool closedByBox;
    };
    // Four ways to be refused: the word Cancel, a valid name with the window closed by its box,
    // and two names that contain a path instead of a bare folder name.
    for (const Row& row :
         {Row{"Cancel", false}, Row{"Blue", true}, Row{"../Blue", false}, Row{"a/b", false}}) {
        SCOPED_TRACE(row.answer);
        // The slot has to be emptied even when the answer is refused, so that no later dialog
        // finds the old text in it.
        DialogStringSlot = QStringLiteral("something");
        dialog.TakeTemplateAnswer(QLatin1String(row.answer), row.closedByBox);
        EXPECT_EQ(dialog.cmbCaptionFS->currentIndex(), 1);
        EXPECT_TRUE(dialog.txtTemplateName->text().isEmpty());
        EXPECT_TRUE(DialogStringSlot.isEmpty());
    }
    // A registered picker enables the button; its answer is taken.
    qptest::GlobalScope<TemplatePicker> picker{setLetterSettingsTemplatePicker,
                                               [](const QString& current, bool* closedByBox) {
                                                   // The picker is told the current template, which is
                                                   // empty because this letter has no DefTempla.
                                                   EXPECT_TRUE(current.isEmpty());
                                                   *closedByBox = false;
                                                   return QStringLiteral("Blue");
                                               }};
    // A new dialog is needed, since the one above was built before a picker was registered.
    KaLetterSettings withPicker;
    // ASSERT, because a click on a disabled button does nothing and the checks below would fail
    // for the wrong reason.
    ASSERT_TRUE(withPicker.cmdPickMeasures->isEnabled());
    withPicker.cmdPickMeasures->click();
    EXPECT_EQ(s(withPicker.txtTemplateName->text()), "Blue");
    // FSiz1=24 selects the entry that shows 24, the sixth in the list.
    EXPECT_EQ(withPicker.cmbCaptionFS->currentIndex(), 5);
    // An empty answer (no template folder at all) empties the name and reads defaults.
    withPicker.TakeTemplateAnswer(QString(), false);
    // An empty answer is not a refusal like Cancel: it is taken, the name is cleared, and the font
    // option goes back from Blue's second to the first.
    EXPECT_TRUE(withPicker.txtTemplateName->text().isEmpty());
    EXPECT_TRUE(withPicker.optFN[0]->isChecked());
}
