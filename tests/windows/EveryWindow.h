/*
 * Writes a small program folder and holds a list of recipes, one for each window state the look
 * checks visit. SetUp puts the letters, articles, pictures and subscribers on disk, so it has to
 * run before a recipe is used. windows() describes how to build each window, and lookAtEveryWindow
 * opens them one at a time, brings them through their other states and tab pages, and hands each
 * view to the caller's function. The letter windows also depend on the shared current letter and
 * article, which useLetter sets just before such a window is built. The name fields feed both the
 * files and the later searches in combo boxes, so they must be settled before SetUp.
 */
#pragma once
// Every window of the program, opened offscreen over a small program folder
// (two letters, three subscribers): the windows the look checks walk through.
// The names the windows show (letter, template, address list) are the
// fixture's, so a test can make them as long as the program accepts.
#include "WindowLook.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "letters/LetterFixture.h"
#include "printing/LabelFixture.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/KaAbout.h"
#include "frame/KaDefaultSettings2.h"
#include "frame/KaLogo.h"
#include "frame/KaMDI.h"
#include "letters/KaArticleNew.h"
#include "letters/KaArticleSettings.h"
#include "letters/KaArticlesImport.h"
#include "letters/KaArticlesOrganize.h"
#include "letters/KaDate.h"
#include "letters/KaImageView.h"
#include "letters/KaLetter.h"
#include "letters/KaLetterChangeName.h"
#include "letters/KaLetterSettings.h"
#include "letters/KaNewLetter.h"
#include "letters/KaOpen.h"
#include "letters/MIPJpegQuality.h"
#include "letters/MIPMain.h"
#include "platform/SoundHost.h"
#include "platform/WindowFont.h"
#include "platform/Timers.h"
#include "printing/KaLabelWriter.h"
#include "printing/KaLabelWriterPrintLog.h"
#include "printing/KaPrinter.h"
#include "sending/AddressSources.h"
#include "sending/KaIntenetMailingLists.h"
#include "sending/KaInternetSendMail.h"
#include "sending/KaInternetSendMailConfirmSend.h"
#include "sending/KaInternetSendMailLog.h"
#include "sending/KaInternetSettings.h"
#include "sending/KaLetterPreview.h"
#include "subscribers/KaInternetMailingListImport.h"
#include "subscribers/KaInternetlQuicklistAddressBook.h"
#include "subscribers/KaString.h"
#include "subscribers/KaSubscrEditEMail.h"
#include "subscribers/KaSubscribers.h"
#include "subscribers/MailListFile.h"
#include "templates/KaLetterEditBasicTemplate.h"
#include "templates/KaTemplateNameDialogs.h"
#include "templates/KaTemplatePicker.h"
#include "templates/KaTemplateRemovers.h"
#include "transport/KaSender.h"
#include "transport/KaSenderAskPassword.h"
#include "transport/KaSenderLoader.h"
#include "transport/KaSenderMessageBox.h"

#include <QApplication>
#include <QFontInfo>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace looktest {

using namespace lettertest;

// One window of the walk. Nothing is built when the entry is made; the window comes into being
// when open is called, so the entry can be listed before the program's state suits it.
struct WindowCase {
    const char* name;
    // Hands over a new window without a parent; the caller owns it and must delete it, which
    // lookAtEveryWindow does through a unique_ptr.
    std::function<QWidget*()> open;
    // Bring the window into its other states, those with other texts.
    QList<std::function<void(QWidget*)>> others = {};
};

// Controls that a window's design puts one over the other on purpose.
const QList<looktest::Stacked> kStacked = {
    {"KaLetter", "lblBgr", "*", "the white ground of the working area lies behind the article panes"},
    {"KaLetter", "lblBgr", "(outside)", "the white ground runs on past the window's right and bottom edges"},
    {"KaLetter", "Line1(0)", "(outside)", "the frame line runs on to the window's right edge"},
    {"KaLetter", "Line1(1)", "(outside)", "the frame line's light twin runs on to the window's right edge"},
    {"KaLetter", "Line2(0)", "(outside)", "the frame line runs on to the window's bottom edge"},
    {"KaLetter", "Line2(1)", "(outside)", "the frame line's light twin runs on to the window's bottom edge"},
    {"KaLetter", "lblFrame(0)", "picArticle", "the frame drawn round the article picture"},
    {"KaLetter", "lblTextFrame(0)", "txtTextB(0)", "the frame drawn round the caption box"},
    {"KaLetter", "lblTextFrame(1)", "txtTextB(1)", "the frame drawn round the preamble box"},
    {"KaLetter", "lblTextFrame(2)", "txtText", "the frame drawn round the text box"},
    {"KaLetter", "lblTextFrame(3)", "txtPictureText", "the frame drawn round the picture text box"},
    {"KaDate", "lblMark", "*", "the mark sits on the chosen day"},
    {"KaSubscribers", "frameA(0)", "*",
     "the register's frame is drawn behind the record box and its buttons"},
};

// Chooses a picture of the given size in the picker's current folder.
inline void pickPicture(MIPMain* picker, int width, int height)
{
    // The list entry carries its folder path under UserRole, so the picture lands in the folder
    // the picker shows at the moment and not in a fixed one.
    const QString folder = picker->Dir1->currentItem()->data(Qt::UserRole).toString();
    // The picker opens in the test's own program folder; nothing is written elsewhere.
    ASSERT_TRUE(QDir(folder).canonicalPath().startsWith(QDir(QDir::tempPath()).canonicalPath())) << s(folder);
    // The size is part of the name: 800 by 600 gives look-800x600.png, so the pictures of two
    // states do not overwrite each other.
    const QString name = QStringLiteral("look-%1x%2.png").arg(width).arg(height);
    QImage image(width, height, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so it is filled before it is saved.
    image.fill(Qt::darkGreen);
    // A failed assertion leaves only this function, so the picker is not asked to open a file that
    // was never written; the test is marked as failed all the same.
    ASSERT_TRUE(image.save(folder + QLatin1Char('/') + name));
    // Comes last because the picker is given just the file name, and the file must be on disk by
    // then.
    picker->fileClicked(name);
}

// The fixture for the look checks. A derived test that wants longer names sets the name fields
// first and then calls this SetUp, since the files are written from them here and the windows
// later look for the same texts.
class EveryWindow : public LetterFolder {
protected:
    void SetUp() override
    {
        // All measuring rests on the font's widths, so with another font the results would mean
        // nothing. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_TRUE(platform::windowFontIsMeasured())
            << "the windows are measured for DejaVu Sans 9 pt (fonts-dejavu-core), not "
            << QFontInfo(QApplication::font()).family().toStdString();
        // The first article has both pictures, so the editor names the one it shows.
        const QByteArray templateRecords = templateName.isEmpty()
            ? QByteArray()
            : rec("DefTempla", templateName.toLatin1()) + rec("PrintModel", templateName.toLatin1());
        // Without a template name the extra records stay empty and the letter names no template of
        // its own; with one, the same name goes into both DefTempla and PrintModel. The names are
        // stored as Latin-1, so they should hold no characters outside it, or the later search for
        // letterName would not find its entry.
        letter(QStringLiteral("L1"), letterName.toLatin1(), {"A1", "A2"}, templateRecords);
        // A1 is the article useLetter makes current, so its caption is the one that tests
        // lengthen.
        article(QStringLiteral("L1"), QStringLiteral("A1"), caption.toLatin1(),
                rec("NetIma", "n.png") + rec("PrnIma", "p.png"));
        // The two pictures differ in size but share the proportion 3 to 2: 300 by 200 and 1200 by
        // 800.
        picture(QStringLiteral("L1"), QStringLiteral("n.png"), 300, 200);
        picture(QStringLiteral("L1"), QStringLiteral("p.png"), 1200, 800);
        if (!templateName.isEmpty()) {
            // The shipped template under another name.
            const QString target = folder.file(QStringLiteral("mod/") + templateName);
            // The copy has to exist before the loop below, which reads the copied files and
            // changes them in place; the source folder stays as it is.
            qptest::copyFolder(QStringLiteral(QP_SOURCE_DIR "/mod/Standard"), target);
            for (const char* file : {"set.inf", "printer/print.inf"}) {
                const QString relative = QStringLiteral("mod/%1/%2").arg(templateName, QLatin1String(file));
                QByteArray text = folder.read(relative);
                // Both files carry the template's name inside, so renaming the folder alone would
                // leave them calling it Standard. With templateName "Long" the line Name=Standard
                // becomes Name=Long.
                text.replace("Name=Standard", "Name=" + templateName.toLatin1());
                folder.write(relative, text);
            }
        }
        // The address list is written only when a test names one; otherwise the fixture adds no
        // list file.
        if (!listName.isEmpty())
            folder.write(QStringLiteral("mlst/8D2174.mlst"),
                         maillists::newListText(listName).toLatin1() + "\r\n");
        article(QStringLiteral("L1"), QStringLiteral("A2"), "Second");
        // A second letter with one article gives the import window, which is opened for L2,
        // something to show.
        letter(QStringLiteral("L2"), "Autumn", {"B1"});
        article(QStringLiteral("L2"), QStringLiteral("B1"), "Harvest");
        printtest::writeSubscribers(folder.file(QStringLiteral("data/sbscrs")),
                                    printtest::numberedSubscribers(3));
        // Windows may ask questions while they open or change state. The walk is about their
        // looks, so neither an unplanned question nor an unused answer counts as a failure.
        prompter.setFailOnUnexpected(false);
        prompter.setFailOnUnused(false);
    }

    // The names the windows show; a test may change them before SetUp.
    QString letterName = QStringLiteral("Spring news");
    // Written as the caption of article A1 and used again for the preview and the send
    // confirmation, so one change reaches all three.
    QString caption = QStringLiteral("The first article of the spring");
    // Left empty, no template folder is copied and letter L1 gets no template records.
    QString templateName;
    // Left empty, no address list file is written.
    QString listName;

    // Points the program's shared state at letter L1 and article A1. The recipes call it right
    // before building a window that works on the current letter, because windows opened earlier in
    // the walk may have changed that state.
    void useLetter()
    {
        CurrentLetter.ID = QStringLiteral("L1");
        CurrentLetter.Date = QStringLiteral("2026-03-05");
        CurrentLetter.Name = letterName;
        CurrentArticle.ID = QStringLiteral("A1");
        // Clears the slot so that a text left there by an earlier window does not turn up in the
        // next one.
        DialogStringSlot.clear();
    }

    // Builds the list afresh at each call. Many of the recipes capture this, so the list must not
    // outlive the fixture, and the names they use are read when a recipe runs, not when the list
    // is made.
    QList<WindowCase> windows()
    {
        return {
            {"KaMDI", [] { return new KaMDI; }},
            {"KaAbout", [] { return new KaAbout; }},
            {"KaDefaultSettings2", [] { return new KaDefaultSettings2; }},
            {"KaLogo", [] { return new KaLogo; }},
            {"KaLetter",
             [this] {
                 useLetter();
                 auto* w = new KaLetter;
                 // The smallest size the window allows is the tightest case: a text that is cut
                 // anywhere is most likely cut here.
                 w->resize(w->minimumSize());
                 // The letter is not in place as soon as the constructor returns, so the recipe
                 // waits, up to the limit of 5000, for LetterLoaded to become 1. Otherwise the
                 // walk might measure an editor that is still loading.
                 platform::waitUntil([w] { return w->LetterLoaded == 1; }, 5000);
                 return w;
             },
             // The print picture and the Internet picture named beside the picture.
             {[](QWidget* w) { static_cast<KaLetter*>(w)->showPicture(1); },
              [](QWidget* w) { static_cast<KaLetter*>(w)->showPicture(0); }}},
            {"KaLetterChangeName",
             [this] {
                 useLetter();
                 return new KaLetterChangeName;
             }},
            {"KaImageView", [] { return new KaImageView; }},
            {"KaOpen", [] { return new KaOpen; }},
            {"KaArticlesImport", [] { return new KaArticlesImport(QStringLiteral("L2")); }},
            {"KaArticleSettings",
             [this] {
                 useLetter();
                 return new KaArticleSettings;
             }},
            {"MIPJpegQuality", [] { return new MIPJpegQuality; }},
            {"KaArticlesOrganize",
             [this] {
                 useLetter();
                 return new KaArticlesOrganize;
             }},
            {"KaNewLetter", [] { return new KaNewLetter; }},
            {"MIPMain",
             [] { return new MIPMain; },
             // A picture smaller than the print size (its own long side is
             // recommended) and a large upright one (its height is).
             {[](QWidget* w) { pickPicture(static_cast<MIPMain*>(w), 800, 600); },
              [](QWidget* w) { pickPicture(static_cast<MIPMain*>(w), 3000, 4000); }}},
            {"KaLetterSettings",
             [this] {
                 useLetter();
                 return new KaLetterSettings;
             }},
            {"KaArticleNew",
             [this] {
                 useLetter();
                 return new KaArticleNew;
             }},
            {"KaDate",
             [this] {
                 useLetter();
                 return new KaDate;
             }},
            {"KaLetterSettingsReadTemplate", [] { return new KaLetterSettingsReadTemplate; }},
            {"KaLetterEditBasicTemplDraftSave", [] { return new KaLetterEditBasicTemplDraftSave; }},
            {"KaLetterEditBasicTemplDraftOpen", [] { return new KaLetterEditBasicTemplDraftOpen; }},
            {"KaLetterEditBasicTemplSave", [] { return new KaLetterEditBasicTemplSave; }},
            {"KaLetterEditBasicTemplate", [] { return new KaLetterEditBasicTemplate; }},
            {"KaLetterEditBasicTemplDraftRemover", [] { return new KaLetterEditBasicTemplDraftRemover; }},
            {"KaLetterEditBasicTemplRemover", [] { return new KaLetterEditBasicTemplRemover; }},
            {"KaInternetMailingListImport", [] { return new KaInternetMailingListImport; }},
            {"KaString", [] { return new KaString; }},
            {"KaSubscrEditEMail", [] { return new KaSubscrEditEMail; }},
            {"KaSubscribers",
             [] {
                 // The window is built, loaded and activated in this order before the walk shows
                 // it, so that it has its records when it is measured.
                 auto* w = new KaSubscribers;
                 w->load();
                 w->activate();
                 return w;
             },
             {[](QWidget* w) {
                 // Listing by e-mail or by name: the check box speaks of the other field.
                 auto* r = static_cast<KaSubscribers*>(w);
                 // Clicks whichever of the first two options is not chosen: with optL[0] checked
                 // it clicks optL[1], otherwise optL[0]. Using click() and not setChecked() sends
                 // the clicked signal as a user's click would.
                 r->optL[r->optL[0]->isChecked() ? 1 : 0]->click();
             }}},
            {"KaInternetlQuicklistAddressBook", [] { return new KaInternetlQuicklistAddressBook; }},
            {"KaPrinter",
             [] { return new KaPrinter; },
             // The fixture's first letter and the last template chosen: their names shown.
             {[this](QWidget* w) {
                 auto* printer = static_cast<KaPrinter*>(w);
                 // The entry may go on after the letter's name, so only its beginning is compared.
                 const int index = printer->cmbLetter->findText(letterName, Qt::MatchStartsWith);
                 // findText gives -1 when nothing matches, and entry 0 is not accepted as the
                 // letter either, so the index must be 1 or more.
                 EXPECT_GE(index, 1) << "the printer lists the fixture's letter";
                 printer->selectLetter(index);
                 // Entries count from 0, so the last of, say, four templates has index 3.
                 printer->selectModel(printer->cmbModel->count() - 1);
             }}},
            {"KaLabelWriterPrintLog", [] { return new KaLabelWriterPrintLog; }},
            {"KaLabelWriter",
             [] {
                 // Measures that let Print reach the print dialog, which is
                 // cancelled: the gauge shows the failure text.
                 for (const auto& [key, value] : {std::pair{"F0", "Arial"},
                                                  {"F1", "10"},
                                                  {"F2", "Bold"},
                                                  {"X1", "5"},
                                                  {"X2", "70"},
                                                  {"Y1", "5"},
                                                  {"Y2", "37"},
                                                  {"H", "3"},
                                                  {"V", "8"}})
                     WriteIni(QStringLiteral("LblW"), QLatin1String(key), QLatin1String(value), SettingsFile);
                 // Built only after the measures above are in the settings file, so they are there
                 // for the window from its start.
                 auto* w = new KaLabelWriter;
                 // Runs the print command before the window is shown. The fixture's modal hook
                 // answers the dialog with Rejected, so nothing waits for a user.
                 w->cmdPrint_Click(0);
                 return w;
             }},
            {"KaInternetSendMail",
             [] { return new KaInternetSendMail; },
             // The fixture's first letter chosen: its name, template and edition shown.
             {[this](QWidget* w) {
                 auto* send = static_cast<KaInternetSendMail*>(w);
                 const int index = send->cmbLetter->findText(letterName, Qt::MatchStartsWith);
                 EXPECT_GE(index, 1) << "the send window lists the fixture's letter";
                 send->cmbLetter->setCurrentIndex(index);
                 // setCurrentIndex alone does not send activated, which Qt keeps for a choice made
                 // by the user. The signal is sent by hand so that whatever listens to it runs as
                 // after a real choice.
                 Q_EMIT send->cmbLetter->activated(index);
             }}},
            {"KaInternetSendMail (reopened)",
             // Closed with the fixture's first letter chosen and opened
             // again: the window takes up that letter and its template.
             [this] {
                 {
                     // Lives in a block of its own, so it is closed and destroyed before the
                     // second window is built, and the second cannot find the first still open.
                     KaInternetSendMail first;
                     const int index = first.cmbLetter->findText(letterName, Qt::MatchStartsWith);
                     // An EXPECT and not an ASSERT, because this function returns a window and a
                     // fatal assertion would need one that returns nothing.
                     EXPECT_GE(index, 1) << "the send window lists the fixture's letter";
                     first.cmbLetter->setCurrentIndex(index);
                     Q_EMIT first.cmbLetter->activated(index);
                     first.close();
                 }
                 return new KaInternetSendMail;
             }},
            {"KaInternetSendMailLog", [] { return new KaInternetSendMailLog; }},
            {"KaLetterPreview",
             [this] {
                 // Joins the caption with the article's id A1 in one list entry, so the preview is
                 // given the article the fixture wrote to disk.
                 return new KaLetterPreview(QStringList{MakeIdListItem(caption, QStringLiteral("A1"))});
             }},
            {"KaIntenetMailingLists", [this] { return new KaIntenetMailingLists(&sources, {}); }},
            {"KaInternetSendMailConfirmSend",
             [this] {
                 // These values are set by hand and not gathered from the send window. Only the
                 // letter's name, also used as the subject, and the caption follow the fixture;
                 // the rest stays short and fixed.
                 ConfirmSendValues values;
                 values.letterName = letterName;
                 values.subject = letterName;
                 values.edition = QStringLiteral("No 4");
                 values.articleItems = {caption};
                 values.sourceCaptions = QStringLiteral("Register");
                 values.sourceCounts = QStringLiteral("3");
                 values.totalCaption = QStringLiteral("Total");
                 values.total = QStringLiteral("3");
                 return new KaInternetSendMailConfirmSend(values);
             }},
            {"KaInternetSettings", [] { return new KaInternetSettings; }},
            {"KaSenderAskPassword", [] { return new KaSenderAskPassword; }},
            {"KaSenderMessageBox",
             [] { return new KaSenderMessageBox(QStringLiteral("The server did not answer."), 30); }},
            {"KaSenderLoader", [this] { return new KaSenderLoader(&engine); }},
        };
    }

    // Opens each window, shows it and hands it to `look` once per page of
    // each of its tab widgets.
    void lookAtEveryWindow(const std::function<void(const QString&, QWidget*)>& look)
    {
        for (const WindowCase& c : windows()) {
            // The owner lives for one turn of the loop, so a window is gone before the next is
            // opened, even when the turn ends early.
            std::unique_ptr<QWidget> w(c.open());
            // Stops the whole walk, not just this window, because everything below uses the
            // pointer.
            ASSERT_NE(w, nullptr) << c.name;
            w->show();
            // Lets pending layout and paint events run, as sizes taken straight after show() may
            // not be the final ones.
            QApplication::processEvents();
            const QString name = QString::fromLatin1(c.name);
            lookAtPages(name, w.get(), look);
            // The states build on one another: each is applied to the same window as the one
            // before left it, so their order in the list matters.
            for (int i = 0; i < c.others.size(); ++i) {
                c.others[i](w.get());
                QApplication::processEvents();
                // The window as first opened counts as state 1, so the first entry, with i = 0, is
                // reported as "(state 2)".
                lookAtPages(name + QStringLiteral(" (state %1)").arg(i + 2), w.get(), look);
            }
            w->hide();
        }
    }

    static void lookAtPages(const QString& name, QWidget* w,
                            const std::function<void(const QString&, QWidget*)>& look)
    {
        // The search goes through all levels, so a tab widget inside another one's page is found
        // too.
        const QList<QTabWidget*> tabs = w->findChildren<QTabWidget*>();
        if (tabs.isEmpty())
            look(name, w);
        // The tab widgets are paged one after the other, not in all combinations: with three pages
        // in one and two in the other, look runs five times. While the second is paged, the first
        // stays on its last page.
        for (QTabWidget* t : tabs) {
            for (int i = 0; i < t->count(); ++i) {
                t->setCurrentIndex(i);
                QApplication::processEvents();
                // The page number starts at 0, and it does not tell which tab widget the page
                // belongs to.
                look(QStringLiteral("%1 tab %2").arg(name).arg(i), w);
            }
        }
    }

    // Declared before soundHost, which holds its address. Members are destroyed in reverse order,
    // so the host outlives the scope that points to it.
    platform::QtSoundHost host{platform::QtSoundHost::Device::Silent};
    qptest::GlobalScope<platform::SoundHost*> soundHost{platform::setSoundHost, &host};
    qptest::ScriptedPrompter prompter;
    // Answers a modal dialog as cancelled, so that a recipe which opens one does not stop and wait
    // for input.
    qptest::ModalHookScope modal{[](QWidget*) { return int(QDialog::Rejected); }};
    qptest::TimeScale fast{0.001};
    // The mailing lists window is given this object's address, so it belongs to the fixture, which
    // outlives the windows of the walk.
    SubscriberAddressSources sources;
    // Shared by address with the loader window and therefore kept here, not inside the recipe,
    // where it would be gone once the window was returned.
    KaSender engine;
};

} // namespace looktest
