// The program settings dialog: what it shows for the values in let.in, what
// Save writes, the restore of the values as delivered, the user's own sounds
// (copied and deleted at once, deletes kept to their own copies in "aud"),
// and the language list.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/KaDefaultSettings2.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/LetIn.h"
#include "frame/MultiLineIni.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// GoogleTest prints a std::string as readable text when a comparison fails, so the tests convert
// before comparing. It also allows comparing with plain literals.
std::string s(const QString& text)
{
    return text.toStdString();
}

class SettingsDialogTest : public ::testing::Test {
protected:
    void writeLetIn(const QByteArray& text) { folder.write(QStringLiteral("data/let.in"), text); }
    // The default "(absent)" tells a missing key from one stored empty: a result of "" means that
    // the key is there without a value. A test that accepts both passes "" as the third argument.
    QString letIn(const char* section, const char* key, const char* absent = "(absent)")
    {
        return ReadIni(QLatin1String(section), QLatin1String(key), QLatin1String(absent), SettingsFile);
    }
    // QColor::name() gives "#rrggbb", red first, whereas the stored colour number has red in its
    // lowest byte. The same colour therefore looks reversed in the two forms.
    QString colourOf(QLabel* label) { return label->palette().color(QPalette::WindowText).name(); }

    // The tests count on english.lng, svenska.lng and the sound "aud/tvoaud" being in this folder
    // without writing them. Declared before the prompter, it also outlives it.
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
};

} // namespace

TEST_F(SettingsDialogTest, FirstOpeningWithOnlyTheLanguageAndASaveWithoutChanges)
{
    // Only the language is stored, so the other values the dialog shows below are its defaults.
    writeLetIn("[F]\r\nLng=english.lng\r\n");
    KaDefaultSettings2 dialog;
    EXPECT_EQ(dialog.tabS->currentIndex(), 0);
    // In the colour number red is the lowest byte and blue the highest: 0x00FFFF is red 255, green
    // 255 and blue 0, the yellow "#ffff00" that the labels must show.
    EXPECT_EQ(dialog.helpColor(), 0x00FFFF);
    EXPECT_EQ(s(colourOf(dialog.lblHelpColor)), "#ffff00");
    EXPECT_EQ(s(colourOf(dialog.lblHelp[1])), "#ffff00");
    EXPECT_EQ(dialog.chkWrap->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.txtCancelSubscription->toPlainText(), LangLong(QStringLiteral("301")));
    // Without this check the comparison above would also pass if both texts were empty, for
    // instance when the language text was not found.
    EXPECT_FALSE(dialog.txtCancelSubscription->toPlainText().isEmpty());
    // The list shows the correction as a negative number but FontAC stores it without the sign:
    // "-1" here is saved as "1" further down.
    EXPECT_EQ(s(dialog.cmbAutoCorrection->currentText()), "-1");
    EXPECT_EQ(dialog.chkBird[0]->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.chkBird[1]->checkState(), Qt::Unchecked);
    EXPECT_TRUE(dialog.txtSoundFile[0]->text().isEmpty());
    EXPECT_TRUE(dialog.txtSoundFile[1]->text().isEmpty());
    EXPECT_EQ(s(dialog.cmbUserLang->currentData().toString()), "english.lng");
    EXPECT_EQ(s(dialog.windowTitle()), s(LangText(QStringLiteral("Cap"), QStringLiteral("1300"))));
    EXPECT_EQ(s(dialog.cmdSave->text()), "&Save");
    // The correction list stands between its two captions.
    EXPECT_GT(dialog.cmbAutoCorrection->x(), dialog.lblCaption[1]->geometry().right());
    // Together with the check above, this fails if a caption and the list overlap, for example
    // when a longer text pushes into its neighbour.
    EXPECT_GT(dialog.lblCaption[2]->x(), dialog.cmbAutoCorrection->geometry().right());

    // Save writes the defaults out although nothing was changed, so the keys that were missing
    // exist afterwards.
    dialog.cmdSave->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // 65535 is 0x00FFFF in decimal, the same default colour as above.
    EXPECT_EQ(s(letIn("Help", "Col")), "65535");
    // Word splitting stays on for new letters.
    EXPECT_EQ(s(letIn("DocSet", "Wrap")), "1");
    EXPECT_EQ(s(letIn("DocSet", "CSubscrNo")), "0");
    EXPECT_EQ(s(letIn("DocSet", "FontAC")), "1");
    EXPECT_EQ(s(letIn("Audio", "NoFly")), "0");
    EXPECT_EQ(s(letIn("Audio", "NoPlay")), "0");
    // An empty answer instead of "(absent)" shows that the key was written, though no sound is
    // chosen.
    EXPECT_EQ(s(letIn("Audio", "User1")), "");
    EXPECT_EQ(s(letIn("Audio", "User2")), "");
    EXPECT_EQ(s(letIn("F", "Lng")), "english.lng");
}

TEST_F(SettingsDialogTest, StoredValuesAreShownAndSavedBack)
{
    // One stored let.in and what becomes of it: check looks at the dialog as loaded, and saved
    // lists what must be in the file after a Save without changes.
    struct Row {
        const char* what;
        QByteArray letIn;
        std::function<void(KaDefaultSettings2&)> check;
        std::vector<std::pair<const char*, const char*>> saved; // "Section/Key" -> value
    };
    // Wrap uses 0 for off, 1 for ticked and 2 for greyed. Qt numbers the last two the other way
    // round, with Qt::PartiallyChecked as 1 and Qt::Checked as 2, so a plain cast between them
    // would swap the states.
    const Row rows[] = {
        {"a correction out of range shows 0",
         "[DocSet]\r\nFontAC=7\r\n",
         [](KaDefaultSettings2& d) { EXPECT_EQ(s(d.cmbAutoCorrection->currentText()), "0"); },
         {{"DocSet/FontAC", "0"}}},
        {"the greyed word-split state stays greyed",
         "[DocSet]\r\nWrap=2\r\n",
         [](KaDefaultSettings2& d) { EXPECT_EQ(d.chkWrap->checkState(), Qt::PartiallyChecked); },
         {{"DocSet/Wrap", "2"}}},
        {"word splitting off",
         "[DocSet]\r\nWrap=0\r\n",
         [](KaDefaultSettings2& d) { EXPECT_EQ(d.chkWrap->checkState(), Qt::Unchecked); },
         {{"DocSet/Wrap", "0"}}},
        {"switches as the program reads them",
         "[Audio]\r\nNoPlay=5\r\nNoFly=5\r\n[DocSet]\r\nCSubscrNo=1\r\n",
         [](KaDefaultSettings2& d) {
             // The boxes stand in the opposite order to the keys: index 1 belongs to NoPlay and
             // index 0 to NoFly. The stored 5 means on for NoPlay but off for NoFly, and Save
             // turns it into the plain values 1 and 0.
             EXPECT_EQ(d.chkBird[1]->checkState(), Qt::Checked) << "any NoPlay but 0 silences the program";
             EXPECT_EQ(d.chkBird[0]->checkState(), Qt::Unchecked) << "only NoFly 1 stops the pictures";
             EXPECT_EQ(d.chkNoCancelTxt->checkState(), Qt::Checked);
         },
         {{"Audio/NoPlay", "1"}, {"Audio/NoFly", "0"}, {"DocSet/CSubscrNo", "1"}}},
        {"a help colour number",
         "[Help]\r\nCol=255\r\n",
         [](KaDefaultSettings2& d) { EXPECT_EQ(d.helpColor(), 255); },
         {{"Help/Col", "255"}}},
        {"sound names",
         "[Audio]\r\nUser1=userdefiniedaudio0.wav\r\nUser2=userdefiniedaudio1.wav\r\n",
         [](KaDefaultSettings2& d) { EXPECT_EQ(s(d.txtSoundFile[1]->text()), "userdefiniedaudio1.wav"); },
         {{"Audio/User1", "userdefiniedaudio0.wav"}, {"Audio/User2", "userdefiniedaudio1.wav"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Writing the whole file again keeps the values saved by the row before out of this one.
        // It must come before the dialog is made, which reads the settings while it is
        // constructed.
        writeLetIn("[F]\r\nLng=english.lng\r\n" + row.letIn);
        KaDefaultSettings2 dialog;
        row.check(dialog);
        dialog.saveClicked();
        for (const auto& [where, value] : row.saved) {
            // "DocSet/FontAC" becomes the section "DocSet" and the key "FontAC".
            const QStringList parts = QString::fromLatin1(where).split(QLatin1Char('/'));
            EXPECT_EQ(s(ReadIni(parts[0], parts[1], QStringLiteral("(absent)"), SettingsFile)), value)
                << where;
        }
    }
}

TEST_F(SettingsDialogTest, ALetInWithLfLineEndsShowsTheUsersTextAndSavesOneDocSet)
{
    // The byte \x82 stands for a line break inside a stored value, since an ini value has to fit
    // on one line. In C++ a hex escape takes in the hex digits that follow it, so a word starting
    // with a to f could not come directly after it in this literal.
    writeLetIn("[F]\nLng=english.lng\n\n[DocSet]\nCSubscr=Mail us\x82to leave.\n");
    KaDefaultSettings2 dialog;
    EXPECT_EQ(s(dialog.txtCancelSubscription->toPlainText()), "Mail us\nto leave.");
    dialog.saveClicked();
    const QByteArray saved = folder.read(QStringLiteral("data/let.in"));
    // If Save did not recognise the section because of the bare LF line ends, it would add a
    // second [DocSet] and the count would be 2.
    EXPECT_EQ(saved.count("[DocSet]"), 1) << saved.toStdString();
    EXPECT_EQ(s(letIn("F", "Lng")), "english.lng");
}

TEST_F(SettingsDialogTest, AClickOnTheGreyedWordSplitBoxTicksIt)
{
    // 2 is the greyed state, which can be loaded from the file but must not come back through
    // clicks.
    writeLetIn("[DocSet]\r\nWrap=2\r\n");
    KaDefaultSettings2 dialog;
    dialog.chkWrap->click();
    EXPECT_EQ(dialog.chkWrap->checkState(), Qt::Checked);
    dialog.chkWrap->click();
    EXPECT_EQ(dialog.chkWrap->checkState(), Qt::Unchecked);
    // This click is the telling one: a three-state QCheckBox left to itself goes from unticked to
    // greyed, so the box has to behave as a two-state one once it has left the greyed state.
    dialog.chkWrap->click();
    EXPECT_EQ(dialog.chkWrap->checkState(), Qt::Checked);
}

TEST_F(SettingsDialogTest, AnEmptiedUnsubscribeTextIsStoredEmptyAndShownAsTheDefaultText)
{
    KaDefaultSettings2 first;
    first.txtCancelSubscription->setPlainText(QStringLiteral("Reply STOP\nto leave"));
    first.saveClicked();
    // A new dialog reads let.in again, so what it shows has been through the file and is not left
    // over from the first dialog.
    KaDefaultSettings2 second;
    EXPECT_EQ(s(second.txtCancelSubscription->toPlainText()), "Reply STOP\nto leave");
    second.txtCancelSubscription->clear();
    second.saveClicked();
    // The key must stay in the file with an empty value; it is not enough that the old text is
    // gone.
    EXPECT_TRUE(folder.read(QStringLiteral("data/let.in")).contains("CSubscr=\r\n"));
    KaDefaultSettings2 third;
    // The empty text counts as no text of the user's own, so the language's default is shown
    // again.
    EXPECT_EQ(third.txtCancelSubscription->toPlainText(), LangLong(QStringLiteral("301")));
}

TEST_F(SettingsDialogTest, RestoreLoadsTheDeliveredValuesAfterAskingAndWritesNothing)
{
    writeLetIn(
        "[F]\r\nLng=english.lng\r\n[Help]\r\nCol=255\r\n[DocSet]\r\nWrap=0\r\nFontAC=4\r\nCSubscr=Mine\r\n"
        "[Audio]\r\nNoPlay=1\r\n");
    // let.ino holds the values as delivered. It has no [Audio] section, so the NoPlay stored in
    // let.in must survive the restore.
    folder.write(QStringLiteral("data/let.ino"),
                 "[Help]\r\nCol=65280\r\n[DocSet]\r\nWrap=1\r\nFontAC=2\r\nCSubscr=Theirs\r\n");
    // Kept so that the end of the restore can be compared byte for byte with the file as it was.
    const QByteArray before = folder.read(QStringLiteral("data/let.in"));
    KaDefaultSettings2 dialog;

    // The answer is set before the click because the question is asked while the click is being
    // handled. With No, the stored colour 255 must remain.
    prompter.answer(QStringLiteral("1390"), platform::Answer::No);
    dialog.cmdRestore->click();
    EXPECT_EQ(dialog.helpColor(), 255);

    prompter.answer(QStringLiteral("1390"), platform::Answer::Yes);
    dialog.cmdRestore->click();
    EXPECT_EQ(s(prompter.messages().last().title), "Kestrum");
    // 65280 is 0x00FF00, green alone, which reads the same in both byte orders and appears as
    // "#00ff00" on the label.
    EXPECT_EQ(dialog.helpColor(), 65280);
    EXPECT_EQ(s(colourOf(dialog.lblHelp[0])), "#00ff00");
    EXPECT_EQ(dialog.chkWrap->checkState(), Qt::Checked);
    // FontAC=2 from let.ino is shown with its sign changed, in place of the 4 from let.in.
    EXPECT_EQ(s(dialog.cmbAutoCorrection->currentText()), "-2");
    EXPECT_EQ(s(dialog.txtCancelSubscription->toPlainText()), "Theirs");
    EXPECT_EQ(dialog.chkBird[1]->checkState(), Qt::Checked) << "a value that is not restored changed";
    // Restore fills in the dialog and leaves writing to Save, so a user who cancels afterwards
    // keeps the old settings.
    EXPECT_EQ(folder.read(QStringLiteral("data/let.in")), before);

    // Without let.ino the defaults come back.
    QFile::remove(folder.file(QStringLiteral("data/let.ino")));
    prompter.answer(QStringLiteral("1390"), platform::Answer::Yes);
    dialog.cmdRestore->click();
    // The fallback is the built-in defaults. Neither the restored green nor the 255 still stored
    // in let.in may be left showing.
    EXPECT_EQ(dialog.helpColor(), 0x00FFFF);
    EXPECT_EQ(s(dialog.cmbAutoCorrection->currentText()), "-1");
    EXPECT_EQ(dialog.txtCancelSubscription->toPlainText(), LangLong(QStringLiteral("301")));
}

// "NoCol" has one meaning: the help labels of every window show the same
// colour before and after a Save of the settings, and in the dialog itself.
TEST_F(SettingsDialogTest, ASaveKeepsTheHelpColourOfEveryWindow)
{
    // The two inputs are the word "NoCol" and no colour at all, the cases in which the dialog has
    // no number to start from.
    for (const QByteArray& stored : {QByteArray("[Help]\r\nCol=NoCol\r\n"), QByteArray()}) {
        writeLetIn("[F]\r\nLng=english.lng\r\n" + stored);
        // Stands for a help label in some other window, coloured by the shared function and not by
        // the dialog.
        QLabel other;
        SetHelpColor(&other);
        const QString before = colourOf(&other);
        KaDefaultSettings2 dialog;
        EXPECT_EQ(colourOf(dialog.lblHelp[0]), before);
        dialog.cmdSave->click();
        // Called again so that the label takes its colour from what Save has just written. It has
        // to match the colour noted before the dialog was opened.
        SetHelpColor(&other);
        EXPECT_EQ(s(colourOf(&other)), s(before)) << stored.constData();
    }
}

// The default unsubscribe text stands for "the language's own": a Save
// stores it as no text, so a switch of language gives new letters that
// language's text. A text the user typed is kept whatever the language.
TEST_F(SettingsDialogTest, TheDefaultUnsubscribeTextFollowsTheLanguage)
{
    writeLetIn("[F]\r\nLng=english.lng\r\n");
    // Fetched while the language is still English, since the same number gives the Swedish text
    // after the switch.
    const QString english = LangLong(QStringLiteral("301"));
    {
        KaDefaultSettings2 dialog;
        // The entries carry the file name as their data, so the language is found by file and not
        // by the name shown. The text box still holds the English default when Save is clicked.
        dialog.cmbUserLang->setCurrentIndex(dialog.cmbUserLang->findData(QStringLiteral("svenska.lng")));
        dialog.cmdSave->click();
    }
    EXPECT_EQ(s(letIn("F", "Lng")), "svenska.lng");
    // From here on the texts come from the Swedish file, as they would after the switch of
    // language.
    qptest::GlobalScope<QString> swedish{LanguageFile, folder.file(QStringLiteral("data/svenska.lng"))};
    const QString svenska = LangLong(QStringLiteral("301"));
    // If both languages had the same text, the comparisons that follow would prove nothing, so the
    // test stops here.
    ASSERT_NE(s(svenska), s(english));
    EXPECT_EQ(s(ReadUnsubscribeText(SettingsFile)), s(svenska));

    // A let.in that holds another language's default as if typed reads as
    // the default too; a typed text stays.
    WriteMultiLineIni(QStringLiteral("DocSet"), QStringLiteral("CSubscr"), english, SettingsFile);
    // The stored English text must be recognised as a default of another language, although it
    // differs from the current one.
    EXPECT_EQ(s(ReadUnsubscribeText(SettingsFile)), s(svenska));
    WriteMultiLineIni(QStringLiteral("DocSet"), QStringLiteral("CSubscr"), QStringLiteral("Skriv till oss."),
                      SettingsFile);
    EXPECT_EQ(s(ReadUnsubscribeText(SettingsFile)), "Skriv till oss.");
}

TEST_F(SettingsDialogTest, ChoosingASoundCopiesItAtOnceAndRemembersItsFolder)
{
    const QString mine = folder.file(QStringLiteral("mysounds"));
    folder.write(QStringLiteral("mysounds/bell.wav"), "first");
    folder.write(QStringLiteral("mysounds/gong.wav"), "second");
    folder.write(QStringLiteral("mysounds/horn.WAVE"), "third");
    KaDefaultSettings2 dialog;

    // Cancelled: nothing changes.
    prompter.chooseFile(QString(), QString());
    // The click runs the whole choice, with the file name set up on the line before as the user's
    // answer. An empty name means cancelled.
    dialog.cmdPickSound[0]->click();
    EXPECT_TRUE(dialog.txtSoundFile[0]->text().isEmpty());
    EXPECT_EQ(s(letIn("LastP", "Audio")), "(absent)");

    prompter.chooseFile(QString(), mine + QStringLiteral("/bell.wav"));
    dialog.cmdPickSound[0]->click();
    // The copy is named after the sound's index and the chosen file's extension: bell.wav for
    // index 0 becomes userdefiniedaudio0.wav.
    EXPECT_EQ(s(dialog.txtSoundFile[0]->text()), "userdefiniedaudio0.wav");
    // The copy is in place although Save has not been clicked.
    EXPECT_EQ(folder.read(QStringLiteral("aud/userdefiniedaudio0.wav")), "first");
    // The folder is stored without the file name and without a closing slash.
    EXPECT_EQ(s(letIn("LastP", "Audio")), s(mine));

    // The same extension again replaces the copy; another one adds a file.
    prompter.chooseFile(QString(), mine + QStringLiteral("/gong.wav"));
    dialog.cmdPickSound[0]->click();
    EXPECT_EQ(folder.read(QStringLiteral("aud/userdefiniedaudio0.wav")), "second");
    prompter.chooseFile(QString(), mine + QStringLiteral("/horn.WAVE"));
    dialog.cmdPickSound[0]->click();
    // The extension keeps its capitals, so horn.WAVE leads to a name of its own and the earlier
    // .wav copy stays.
    EXPECT_EQ(s(dialog.txtSoundFile[0]->text()), "userdefiniedaudio0.WAVE");
    EXPECT_TRUE(folder.exists(QStringLiteral("aud/userdefiniedaudio0.wav")));

    // Cancel keeps the copies but not the setting.
    dialog.cmdCancel->click();
    // Here "" is also the default, so the check passes for a missing key as well as for an empty
    // one.
    EXPECT_EQ(s(letIn("Audio", "User1", "")), "");
    EXPECT_TRUE(folder.exists(QStringLiteral("aud/userdefiniedaudio0.WAVE")));
}

TEST_F(SettingsDialogTest, TheFileDialogStartsInTheRememberedFolderOrTheProgramFolder)
{
    // Notes what the file dialog was asked for and cancels it.
    struct Spy : platform::Prompter {
        platform::FileRequest request;
        platform::Answer message(const platform::MessageRequest&) override { return platform::Answer::Ok; }
        QString file(const platform::FileRequest& r) override
        {
            // The request is kept for the checks after the click, and the empty name returned next
            // makes the dialog treat the choice as cancelled.
            request = r;
            return QString();
        }
        QString folder(const platform::FolderRequest&) override { return QString(); }
        QColor colour(const platform::ColourRequest&) override { return QColor(); }
        bool font(const platform::FontRequest&, QFont&) override { return false; }
        bool print(platform::PrintRequest&) override { return false; }
    } spy;
    const QString mine = folder.file(QStringLiteral("mysounds"));
    // The folder must really exist; otherwise the third row would fall back to the program folder
    // just like the second.
    QDir().mkpath(mine);
    struct Row {
        QString remembered;
        QString expected;
    };
    // Nothing remembered and a remembered folder that is gone both lead to the program folder.
    const Row rows[] = {
        {QString(), folder.path()},
        {folder.file(QStringLiteral("gone")), folder.path()},
        {mine, mine},
    };
    // The spy takes the place of the fixture's prompter for this test. The scope is declared after
    // the spy and so ends before it, which keeps the installed pointer from outliving its object.
    qptest::GlobalScope<platform::Prompter*> spyScope{platform::setPrompter, &spy, &prompter};
    for (const Row& row : rows) {
        SCOPED_TRACE(s(row.remembered));
        // Stored before the dialog is made and the button is clicked, so the click finds this
        // row's folder.
        WriteIni(QStringLiteral("LastP"), QStringLiteral("Audio"), row.remembered, SettingsFile);
        KaDefaultSettings2 dialog;
        dialog.cmdPickSound[0]->click();
        EXPECT_EQ(s(spy.request.folder), s(row.expected));
        EXPECT_EQ(s(spy.request.filters.join(QLatin1Char(';'))), "Wave Audio (*.wav)");
        EXPECT_TRUE(dialog.txtSoundFile[0]->text().isEmpty());
    }
}

TEST_F(SettingsDialogTest, ACopyThatFailsIsReportedAndTheNameStays)
{
    folder.write(QStringLiteral("mysounds/bell.wav"), "first");
    // A plain file named "aud" takes the place of the folder, so nothing can be created beneath it
    // and the copy is bound to fail.
    QDir(folder.file(QStringLiteral("aud"))).removeRecursively();
    folder.write(QStringLiteral("aud"), "a file where the sound folder should be");
    KaDefaultSettings2 dialog;
    prompter.chooseFile(QString(), folder.file(QStringLiteral("mysounds/bell.wav")));
    prompter.answer(QStringLiteral("025"), platform::Answer::Ok);
    dialog.cmdPickSound[1]->click();
    // The name is set even though there is no copy behind it; the failure shows only in the
    // message.
    EXPECT_EQ(s(dialog.txtSoundFile[1]->text()), "userdefiniedaudio1.wav");
    // The joined list also proves that the message came once and that no other message came with
    // it.
    EXPECT_EQ(s(prompter.messageKeys().join(QLatin1Char(' '))), "025");
}

TEST_F(SettingsDialogTest, RemoveDeletesOnlyTheUsersOwnCopiesInTheSoundFolder)
{
    folder.write(QStringLiteral("aud/userdefiniedaudio0.wav"), "mine");
    folder.write(QStringLiteral("outside.wav"), "not in aud");
    // The link has the name of a user's copy but leads out of the sound folder, which makes it
    // possible to tell deleting the link from deleting its target.
    QFile::link(folder.file(QStringLiteral("outside.wav")),
                folder.file(QStringLiteral("aud/userdefiniedaudio1.wav")));
    // gone and kept are paths in the program folder; a null pointer means that there is nothing to
    // check on that side.
    struct Row {
        const char* name;
        const char* gone;
        const char* kept;
    };
    // The names cover a copy of the user's, a link, a sound in the folder that does not have a
    // user copy's name, a path that leads out of the folder, and a file that does not exist. The
    // field is emptied in each case, whether or not a file goes.
    const Row rows[] = {
        {"userdefiniedaudio0.wav", "aud/userdefiniedaudio0.wav", nullptr},
        // A link: the link goes, what it points at stays.
        {"userdefiniedaudio1.wav", "aud/userdefiniedaudio1.wav", "outside.wav"},
        {"tvoaud", nullptr, "aud/tvoaud"},
        {"../outside.wav", nullptr, "outside.wav"},
        {"missing.wav", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each name is loaded as User1 and so lands in the first field, even the one with a 1 in
        // its name.
        writeLetIn(QByteArray("[Audio]\r\nUser1=") + row.name + "\r\n");
        KaDefaultSettings2 dialog;
        dialog.cmdKillSound[0]->click();
        EXPECT_TRUE(dialog.txtSoundFile[0]->text().isEmpty());
        if (row.gone) {
            // Both questions are needed, because exists() follows a link and is false for one
            // whose target is missing. isSymLink() catches a link that was left behind.
            EXPECT_FALSE(QFileInfo(folder.file(QLatin1String(row.gone))).exists()
                         || QFileInfo(folder.file(QLatin1String(row.gone))).isSymLink());
        }
        if (row.kept) {
            EXPECT_TRUE(folder.exists(QLatin1String(row.kept)));
        }
        // Removing changes the setting only with Save.
        EXPECT_EQ(s(letIn("Audio", "User1")), row.name);
    }
}

TEST_F(SettingsDialogTest, TheLanguageListIsSortedByNameAndHiddenWhenEmpty)
{
    // The names are set against the file names, Alpha in zeta.lng and Zulu in alpha.lng, so a list
    // sorted by file name would be noticed. The small b in "beta speech" does the same for a sort
    // by character code, which would put it last.
    folder.write(QStringLiteral("data/zeta.lng"), "[Me]\r\nL=Alpha speech\r\n");
    folder.write(QStringLiteral("data/alpha.lng"), "[Me]\r\nL=Zulu speech\r\n");
    folder.write(QStringLiteral("data/beta.lng"), "[Me]\r\nL=beta speech\r\n");
    // Without a name under L there is nothing to show, so this file must not appear in the list.
    folder.write(QStringLiteral("data/nameless.lng"), "[Me]\r\nLID=XX\r\n");
    // 47 letters and ".lng" make a file name of 51 characters, which is too long to be listed
    // although the file has a name under L.
    folder.write(QStringLiteral("data/") + QString(47, QLatin1Char('x')) + QStringLiteral(".lng"),
                 "[Me]\r\nL=Too long\r\n");
    writeLetIn("[F]\r\nLng=Zeta.lng\r\n");
    LanguageFile = folder.file(QStringLiteral("data/Zeta.lng"));
    // The long texts of a missing language file are reported as missing.
    prompter.answer(QStringLiteral("088"), platform::Answer::Ok, -1);
    {
        KaDefaultSettings2 dialog;
        QStringList entries;
        for (int i = 0; i < dialog.cmbUserLang->count(); ++i)
            entries << dialog.cmbUserLang->itemText(i) + QLatin1Char('=')
                    + dialog.cmbUserLang->itemData(i).toString();
        // Five of the seven files are expected, the two English and Swedish ones that were already
        // there among the three added with a proper name.
        EXPECT_EQ(s(entries.join(QStringLiteral(", "))),
                  "Alpha speech=zeta.lng, beta speech=beta.lng, English=english.lng, Svenska=svenska.lng, "
                  "Zulu speech=alpha.lng");
        // "Zeta.lng" is not "zeta.lng": the first entry is selected.
        EXPECT_EQ(dialog.cmbUserLang->currentIndex(), 0);
        // Index 4 is "Zulu speech", so Save has to write its file name alpha.lng and not the name
        // shown.
        dialog.cmbUserLang->setCurrentIndex(4);
        dialog.saveClicked();
        EXPECT_EQ(s(letIn("F", "Lng")), "alpha.lng");
    }
    // The nameless file and the one with the long name stay in the folder, so the list must be
    // empty even though .lng files are still there.
    for (const char* name : {"zeta.lng", "alpha.lng", "beta.lng", "english.lng", "svenska.lng"})
        QFile::remove(folder.file(QStringLiteral("data/") + QLatin1String(name)));
    KaDefaultSettings2 dialog;
    EXPECT_TRUE(dialog.cmbUserLang->isHidden());
    EXPECT_TRUE(dialog.lblCaption[0]->isHidden());
    // With no entry to choose from, Save must leave the stored language alone instead of replacing
    // it with an empty name.
    dialog.saveClicked();
    EXPECT_EQ(s(letIn("F", "Lng")), "alpha.lng");
}
