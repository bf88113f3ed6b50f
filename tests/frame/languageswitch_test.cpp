// Switching the program's language in the settings dialog: with the shipped
// files, Swedish is listed, the main window's menus speak Swedish as soon as
// the dialog has closed, the dialog itself opens in Swedish the next time, and
// switching back gives English again.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/KaDefaultSettings2.h"
#include "frame/KaMDI.h"
#include "frame/Lang.h"
#include "platform/Prompter.h"
#include "platform/QtPrompter.h"
#include "platform/QtTranslations.h"
#include "platform/SoundHost.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Gives gtest a std::string, which it compares by content with the const char* literals of the
// tests and prints as readable text when a check fails.
std::string s(const QString& text)
{
    return text.toStdString();
}

// The main menu as one text: each menu's title and its commands.
QString mainMenu(KaMDI& w)
{
    // One line per menu, the title first and then its commands, joined by '|'. Separators are left
    // out, and only the commands directly in a menu are listed, so both the order and the
    // mnemonics marked with '&' take part in the comparison.
    QStringList menus;
    for (QAction* title : w.menuBar()->actions()) {
        QStringList items{title->text()};
        if (title->menu())
            for (QAction* a : title->menu()->actions())
                if (!a->isSeparator())
                    items << a->text();
        menus << items.join(QLatin1Char('|'));
    }
    return menus.join(QLatin1Char('\n'));
}

class LanguageSwitch : public ::testing::Test {
protected:
    // Opens the settings dialog from the main window's menu, notes what it
    // shows, picks the language file `file` and saves.
    void switchTo(KaMDI& w, const QString& file)
    {
        // Counts the settings dialogs that the hook has met, so that a menu command that opens
        // nothing, or opens the dialog twice, fails the check at the end.
        int shown = 0;
        qptest::ModalHookScope hook([&](QWidget* window) {
            auto* dialog = qobject_cast<KaDefaultSettings2*>(window);
            // EXPECT_NE only records the failure and goes on, so the explicit return must follow
            // before the pointer is used. An ASSERT macro can't stand here because the lambda
            // returns an int.
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return int(QDialog::Rejected);
            ++shown;
            // The texts are noted before anything is picked or saved. They therefore show the
            // language in which the dialog opened, not the one that this call switches to.
            dialogTitle = dialog->windowTitle();
            dialogTabs = dialog->tabS->tabText(0) + QLatin1Char('|') + dialog->tabS->tabText(1);
            dialogButtons = dialog->cmdSave->text() + QLatin1Char('|') + dialog->cmdCancel->text();
            selectedLanguage = dialog->cmbUserLang->currentText();
            // The search goes by the data of the entries, which is the file name, and not by the
            // shown name such as "Svenska". findData gives -1 for a file that isn't listed, and
            // the check below reports that.
            const int index = dialog->cmbUserLang->findData(file);
            EXPECT_GE(index, 0) << s(file) << " is not listed";
            dialog->cmbUserLang->setCurrentIndex(index);
            // Calls the save handler directly in place of a click on the button. The result that
            // the handler leaves in the dialog is then handed on as the answer of the hook.
            dialog->saveClicked();
            return dialog->result();
        });
        // The command runs the dialog to its end before trigger() returns, so the counter and the
        // noted texts are complete on the next line.
        w.mnuSettings->trigger();
        EXPECT_EQ(shown, 1);
    }

    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    // Declared before soundHost, which holds its address. Members are destroyed in reverse order,
    // so the scope of the global pointer ends while the host still exists.
    platform::QtSoundHost host{platform::QtSoundHost::Device::Silent};
    qptest::GlobalScope<platform::SoundHost*> soundHost{platform::setSoundHost, &host};
    QString dialogTitle, dialogTabs, dialogButtons, selectedLanguage;
};

// The expected result of mainMenu() for the English file: three menus, one on each line.
const char* const kEnglishMenu
    = "&File|&New letter...|&Letters...|&Subscribers|New &template...|S&ettings...|E&xit\n"
      "&Publish|Send by &e-mail|&Print letter...|&Internet settings...\n"
      "&Help|My &home page|On-line &manual|Product &web page|&About this program...";

// The same menus in the same order as above. s() gives UTF-8, so the letters outside ASCII match
// only if this source is compiled as UTF-8.
const char* const kSwedishMenu
    = "&Arkiv|&Nytt brev...|&Brev...|&Prenumeranter|Ny &mall...|&Inställningar...|&Avsluta\n"
      "&Publicera|Skicka med &e-post|Skriv &ut brev...|I&nternetinställningar...\n"
      "&Hjälp|Min &hemsida|Hand&bok på nätet|Produktens &webbsida|&Om programmet...";

} // namespace

TEST_F(LanguageSwitch, TheSettingsDialogSwitchesTheMainMenuToSwedishAndBack)
{
    KaMDI w;
    w.load();
    // An ASSERT, because the later comparisons say nothing about switching unless the window
    // starts in English.
    ASSERT_EQ(s(mainMenu(w)), kEnglishMenu);

    switchTo(w, QStringLiteral("svenska.lng"));
    // The dialog opened while English was still in force, so the noted entry and title are English
    // although this call picked Swedish.
    EXPECT_EQ(s(selectedLanguage), "English");
    EXPECT_EQ(s(dialogTitle), "Program settings");
    // The choice is checked in three places: the settings file holds the bare file name, the
    // global holds the full path in the data folder, and the menus of the same window, which isn't
    // loaded again, hold the new texts.
    EXPECT_EQ(s(ReadIni(QStringLiteral("F"), QStringLiteral("Lng"), QString(), SettingsFile)), "svenska.lng");
    EXPECT_TRUE(LanguageFile.endsWith(QLatin1String("/data/svenska.lng"))) << s(LanguageFile);
    EXPECT_EQ(s(mainMenu(w)), kSwedishMenu);

    // The dialog reads its captions afresh: the second time it speaks Swedish.
    switchTo(w, QStringLiteral("english.lng"));
    EXPECT_EQ(s(selectedLanguage), "Svenska");
    EXPECT_EQ(s(dialogTitle), "Programinställningar");
    EXPECT_EQ(s(dialogTabs), "Nya brev|Program");
    EXPECT_EQ(s(dialogButtons), "&Spara|Avbryt");
    EXPECT_TRUE(LanguageFile.endsWith(QLatin1String("/data/english.lng"))) << s(LanguageFile);
    EXPECT_EQ(s(mainMenu(w)), kEnglishMenu);
}

TEST_F(LanguageSwitch, CancellingTheDialogKeepsTheLanguage)
{
    KaMDI w;
    w.load();
    // Saves Swedish first, so that the English entry picked and then cancelled below differs from
    // the language in force. Without this a wrongly applied choice would go unnoticed.
    switchTo(w, QStringLiteral("svenska.lng"));
    // Unlike the hook in switchTo(), this one changes the selection but doesn't call
    // saveClicked(), and it answers with Rejected.
    qptest::ModalHookScope hook([](QWidget* window) {
        auto* dialog = qobject_cast<KaDefaultSettings2*>(window);
        if (dialog)
            dialog->cmbUserLang->setCurrentIndex(
                dialog->cmbUserLang->findData(QStringLiteral("english.lng")));
        return int(QDialog::Rejected);
    });
    w.mnuSettings->trigger();
    EXPECT_TRUE(LanguageFile.endsWith(QLatin1String("/data/svenska.lng"))) << s(LanguageFile);
    EXPECT_EQ(s(mainMenu(w)), kSwedishMenu);
}

// Qt's own texts follow the program's language: a question box shown through
// the program's message box answers in the language chosen in the settings.
class MessageBoxButtons : public LanguageSwitch {
protected:
    // Qt's translations apply to the whole process and outlive the fixture. One of the tests below
    // ends in Swedish, so English is put back for the tests that run after it.
    void TearDown() override { platform::useQtTranslations(QStringLiteral("en")); }

    // The texts of the buttons of a Yes/No question box, mnemonics removed.
    static QStringList questionButtons()
    {
        QStringList texts;
        // The hook reads the captions from the message box itself and then answers No, so that the
        // box needs no user.
        qptest::ModalHookScope hook([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            EXPECT_NE(box, nullptr);
            if (box)
                for (QAbstractButton* button : box->buttons())
                    texts << button->text().remove(QLatin1Char('&'));
            return int(QMessageBox::No);
        });
        // Uses the Qt prompter directly instead of the scripted one of the fixture, because the
        // test needs the buttons of a real QMessageBox.
        platform::QtPrompter qt;
        platform::MessageRequest request;
        request.text = QStringLiteral("?");
        request.buttons = platform::Buttons::YesNo;
        qt.message(request);
        // The order of the buttons in a box depends on the platform's style. Sorting makes the
        // expected lists the same everywhere: No, Yes in English and Ja, Nej in Swedish.
        texts.sort();
        return texts;
    }
};

TEST_F(MessageBoxButtons, SpeakTheLanguageChosenInTheSettings)
{
    KaMDI w;
    w.load();
    EXPECT_EQ(questionButtons(), (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));

    switchTo(w, QStringLiteral("svenska.lng"));
    EXPECT_EQ(questionButtons(), (QStringList{QStringLiteral("Ja"), QStringLiteral("Nej")}));

    switchTo(w, QStringLiteral("english.lng"));
    EXPECT_EQ(questionButtons(), (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
}

TEST_F(MessageBoxButtons, SpeakSwedishFromTheStartWhenSwedishIsChosen)
{
    // The settings must be written before the path globals are set again, since the language is
    // taken from them there. No main window and no dialog takes part, so setPathGlobals() alone
    // has to bring Qt's texts into Swedish.
    WriteIni(QStringLiteral("F"), QStringLiteral("Lng"), QStringLiteral("svenska.lng"), SettingsFile);
    folder.setPathGlobals();
    EXPECT_EQ(questionButtons(), (QStringList{QStringLiteral("Ja"), QStringLiteral("Nej")}));
    // The language follows from the file name whatever its case and with either kind of slash. A
    // file such as deutsch.lng gives "en" and not a code made from its name.
    EXPECT_EQ(s(QtLanguageOf(QStringLiteral("C:\\x\\SVENSKA.LNG"))), "sv");
    EXPECT_EQ(s(QtLanguageOf(QStringLiteral("/p/data/deutsch.lng"))), "en");
}
