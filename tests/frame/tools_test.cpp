// Form, list and file-name helpers.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Paths.h"
#include "platform/Codec1252.h"
#include "platform/Prompter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The form, list and file-name helpers run here on real widgets, temporary files and an in-memory
// database, with a scripted prompter in the user's place. Lists are turned into their texts for
// comparison, so order and content are checked together. Settings and language lookups go through
// global paths, which a test has to set before it calls the helper. The widget tests need a
// QApplication to exist before they start.
QStringList itemsOf(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.item(i)->text());
    return items;
}

// Both "/" and "\" separate, and the last of either kind counts. Without a separator the file name
// part is empty, not the whole text. Without a dot the extension is the whole name, so "plain"
// gives "plain", and a caller can't recognise a missing extension by an empty result.
TEST(PathParts, SplitAtTheLastSeparatorAndTheLastDotOfTheName)
{
    const struct {
        const char* path;
        const char* folder;
        const char* file;
        const char* extension;
        const char* stripped;
    } cases[] = {
        {"C:\\letters\\photo.jpg", "C:\\letters", "photo.jpg", "jpg", "C:\\letters\\photo"},
        {"/home/anna/sound.wav", "/home/anna", "sound.wav", "wav", "/home/anna/sound"},
        {"data\\mix/a.b.c", "data\\mix", "a.b.c", "c", "data\\mix/a.b"},
        {"archive.tar.gz", "", "", "gz", "archive.tar"},
        {"plain", "", "", "plain", "plain"},
        // a dot in a folder name is no extension of the file
        {"/music/my.sounds/beep", "/music/my.sounds", "beep", "beep", "/music/my.sounds/beep"},
        {"folder\\", "folder", "", "", "folder\\"},
        {".news", "", "", "news", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(GetFolderPart(path), QLatin1String(c.folder)) << c.path;
        EXPECT_EQ(GetFileNamePart(path), QLatin1String(c.file)) << c.path;
        EXPECT_EQ(GetExtension(path), QLatin1String(c.extension)) << c.path;
        EXPECT_EQ(StripExtension(path), QLatin1String(c.stripped)) << c.path;
    }
}

TEST(FileNameChecks, RefuseControlCodesAndTheNineReservedCharacters)
{
    for (const char c : QByteArray("\"*/:<>?\\|")) {
        if (c == 0)
            continue;
        EXPECT_TRUE(HasForbiddenFileChars(QStringLiteral("name") + QLatin1Char(c))) << c;
        // A result of 0 means the key is dropped; an accepted key comes back unchanged.
        EXPECT_EQ(FilterFileNameKey(c), 0) << c;
    }
    EXPECT_TRUE(HasForbiddenFileChars(QStringLiteral("tab\there")));
    EXPECT_FALSE(HasForbiddenFileChars(QStringLiteral("Spring issue - 2024 (draft) ÅÄÖ.drft")));
    EXPECT_FALSE(HasForbiddenFileChars(QString()));

    // Backspace has to pass, or typed text could not be corrected. Enter and Escape are dropped
    // like other control codes.
    EXPECT_EQ(FilterFileNameKey(8), 8);
    EXPECT_EQ(FilterFileNameKey(13), 0);
    EXPECT_EQ(FilterFileNameKey(27), 0);
    EXPECT_EQ(FilterFileNameKey('a'), 'a');
    // Letters above 127, here a Windows-1252 "ä", pass as themselves.
    EXPECT_EQ(FilterFileNameKey(0xE4), 0xE4);

    EXPECT_EQ(FilterDigitKey('5'), '5');
    EXPECT_EQ(FilterDigitKey('0'), '0');
    EXPECT_EQ(FilterDigitKey(8), 8);
    EXPECT_EQ(FilterDigitKey('-'), 0);
    EXPECT_EQ(FilterDigitKey('a'), 0);
    EXPECT_EQ(FilterDigitKey(13), 0);
}

// The boxes check a whole insertion at once: one bad character refuses all of it, so neither "a"
// nor "b" of "a/b" arrives. A backspace character is refused as text although the key filters let
// its code through.
TEST(FileNameChecks, BoxFiltersRefuseTypedAndPastedCharacters)
{
    QLineEdit name;
    UseFileNameKeyFilter(&name);
    name.insert(QStringLiteral("spring"));
    name.insert(QStringLiteral("?"));
    name.insert(QStringLiteral("a/b")); // a paste holding a separator
    name.insert(QStringLiteral(" 2024"));
    name.insert(QStringLiteral("\b")); // a pasted backspace character
    EXPECT_EQ(name.text(), QStringLiteral("spring 2024"));

    QLineEdit number;
    UseDigitKeyFilter(&number);
    number.insert(QStringLiteral("12"));
    // The digit is refused together with the sign, so no 3 shows up in the result.
    number.insert(QStringLiteral("-3"));
    number.insert(QStringLiteral("4"));
    number.insert(QStringLiteral("5\b"));
    EXPECT_EQ(number.text(), QStringLiteral("124"));
}

TEST(AddLinesToListBox, AddsEachNewNonEmptyLineOnce)
{
    QListWidget list;
    list.addItem(QStringLiteral("anna@example.org"));
    AddLinesToListBox(&list, QStringLiteral("anna@example.org\r\n\r\nbo@example.org"));
    EXPECT_EQ(itemsOf(list), (QStringList{"anna@example.org", "bo@example.org"}));

    // exact comparison; repeats within the text are added once; lines are not trimmed
    AddLinesToListBox(&list,
                      QStringLiteral("Anna@example.org\r\ncy@example.org\r\ncy@example.org\r\n d@x.y\r\n"));
    EXPECT_EQ(
        itemsOf(list),
        (QStringList{"anna@example.org", "bo@example.org", "Anna@example.org", "cy@example.org", " d@x.y"}));

    // line breaks as a text widget gives them
    AddLinesToListBox(&list, QStringLiteral("e@x.y\nf@x.y"));
    // Five items stood in the list before, and the two lines split at a bare line feed make seven.
    EXPECT_EQ(list.count(), 7);

    // Lines of nothing but blanks count as empty, although blanks around other text are kept.
    AddLinesToListBox(&list, QStringLiteral("  \r\n  "));
    EXPECT_EQ(list.count(), 7);

    QListWidget sorted;
    // A sorting list puts each new item in its place, so the order of the text is lost.
    sorted.setSortingEnabled(true);
    AddLinesToListBox(&sorted, QStringLiteral("b\r\na\r\nc"));
    EXPECT_EQ(itemsOf(sorted), (QStringList{"a", "b", "c"}));

    QComboBox combo;
    // The combo box overload follows the same rule: "a" is there already, so just "b" is added.
    combo.addItem(QStringLiteral("a"));
    AddLinesToListBox(&combo, QStringLiteral("a\r\nb"));
    EXPECT_EQ(combo.count(), 2);
}

TEST(TryKillFile, DeletesFilesOnlyAndReportsFailureAsMinusOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.pack"));
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    for (const QString& path : {file, target}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The link needs an existing target, so that its removal can be told apart from the removal of
    // the file behind it.
    ASSERT_TRUE(QFile::link(target, link));

    EXPECT_EQ(TryKillFile(file), 1);
    EXPECT_FALSE(QFileInfo::exists(file));
    // The file is gone by now, and a missing file counts as a failure.
    EXPECT_EQ(TryKillFile(file), -1);
    // A folder is refused and must still be there afterwards.
    EXPECT_EQ(TryKillFile(dir.path()), -1);
    EXPECT_TRUE(QFileInfo::exists(dir.path()));
    EXPECT_EQ(TryKillFile(QString()), -1);

    EXPECT_EQ(TryKillFile(link), 1);
    // Asks about the link itself, since exists() would follow it to the target.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));

    // A path joined with "\" names the same file.
    EXPECT_EQ(TryKillFile(dir.path() + QStringLiteral("\\target.txt")), 1);
    // Looks for the file under its "/" path, which shows that the "\" was taken as a separator and
    // not as part of a name.
    EXPECT_FALSE(QFileInfo::exists(target));
}

// Gives each test its own settings file path in a temporary folder. No file exists there until
// writeSettings makes one.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Replaces the whole file, encoded in Windows-1252; the file is closed when f goes out of
    // scope.
    void writeSettings(const QString& text)
    {
        QFile f(SettingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(platform::toCp1252(text));
    }

    // Must stay declared before m_settingsFile, whose initialiser asks this folder for its path;
    // members are built in the order of their declaration.
    QTemporaryDir m_dir;
    qptest::GlobalScope<QString> m_settingsFile{SettingsFile, m_dir.filePath(QStringLiteral("let.in"))};
};

// The number keeps red in its lowest byte: 8388608 is 0x800000 and gives blue 128. A missing file
// and "NoCol" give yellow, while an empty or unreadable value counts as 0 and gives black. Section
// and key names match in either case.
TEST_F(SettingsTest, HelpColourComesFromTheSettingsFile)
{
    const struct {
        const char* file; // empty: no settings file at all
        QColor expected;
    } cases[] = {
        {"", QColor(255, 255, 0)},
        {"[Help]\r\nCol=NoCol\r\n", QColor(255, 255, 0)},
        {"[Help]\r\nCol=255\r\n", QColor(255, 0, 0)},
        {"[help]\r\ncol=8388608\r\n", QColor(0, 0, 128)},
        {"[Help]\r\nCol=65280\r\n", QColor(0, 255, 0)},
        {"[Help]\r\nCol=yellow\r\n", QColor(0, 0, 0)},
        {"[Help]\r\nCol=\r\n", QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        // Removes the file of the row before, so that a row without text really runs without a
        // settings file.
        QFile::remove(SettingsFile);
        if (*c.file)
            writeSettings(QString::fromLatin1(c.file));
        QLabel label;
        SetHelpColor(&label);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), c.expected) << c.file;
        // A light colour is read on a dark ground, a dark one on the window's own.
        const bool light = qGray(c.expected.rgb()) > 128;
        // Yellow is the one light colour in the table: its qGray is 215, against 127 for pure
        // green and 87 for red, which both stay at or below 128.
        EXPECT_EQ(label.autoFillBackground(), light) << c.file;
        if (light) {
            EXPECT_LT(qGray(label.palette().color(QPalette::Window).rgb()), 80) << c.file;
        }
    }
}

TEST(DeleteSelectedListItems, AsksAndKeepsTheUnselectedItemsInOrder)
{
    // The language lookups read the shipped English file.
    qptest::GlobalScope<QString> language{LanguageFile, QStringLiteral(QP_SOURCE_DIR "/data/english.lng")};
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.addItems({"a", "b", "c", "d"});
    list.setCurrentRow(1); // selects b
    // Selects "c" beside "b", so that two neighbouring items have to go in one call.
    list.item(2)->setSelected(true);

    {
        qptest::ScriptedPrompter prompter;
        prompter.answer(QStringLiteral("013"), platform::Answer::No);
        DeleteSelectedListItems(&list);
        ASSERT_EQ(prompter.messages().size(), 1);
        const platform::MessageRequest& question = prompter.messages()[0];
        EXPECT_EQ(question.buttons, platform::Buttons::YesNo);
        EXPECT_EQ(question.title, QStringLiteral("Kestrum"));
        EXPECT_EQ(question.text, QStringLiteral("Do you want to delete the selected items?"));
        // After No the list is untouched and the selection still stands; the second call below
        // relies on that, as nothing is selected again.
        EXPECT_EQ(itemsOf(list), (QStringList{"a", "b", "c", "d"}));
    }
    qptest::ScriptedPrompter prompter;
    prompter.answer(QStringLiteral("013"), platform::Answer::Yes);
    DeleteSelectedListItems(&list);
    EXPECT_EQ(itemsOf(list), (QStringList{"a", "d"}));
}

TEST(DeleteSelectedListItems, TellsWhenNothingIsSelectedAndSkipsAnEmptyList)
{
    // The language lookups read the shipped English file.
    qptest::GlobalScope<QString> language{LanguageFile, QStringLiteral(QP_SOURCE_DIR "/data/english.lng")};
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    {
        qptest::ScriptedPrompter prompter; // no box for an empty list
        DeleteSelectedListItems(&list);
    }
    list.addItems({"a", "b"});
    // Leaves a current row without a selected one, so the helper has to go by the selection and
    // not by the current item.
    list.setCurrentRow(0);
    list.clearSelection();
    qptest::ScriptedPrompter prompter;
    // The question comes first and the notice second: the helper asks before it finds that nothing
    // is selected.
    prompter.answer(QStringLiteral("013"), platform::Answer::Yes)
        .answer(QStringLiteral("040"), platform::Answer::Ok);
    DeleteSelectedListItems(&list);
    // Both boxes must have been shown before the second is read by index.
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_TRUE(prompter.messages()[1].text.startsWith(QStringLiteral("No item is selected.\r\n")));
    EXPECT_EQ(list.count(), 2);
}

TEST(ShowColorDialog, GivesTheChosenColourValueOrMinusOne)
{
    qptest::TempProgramFolder folder{true};
    folder.setPathGlobals();
    // Also notes the colour that the dialog opens with, and its title.
    struct Prompter : qptest::ScriptedPrompter {
        QList<QColor> initial;
        QStringList titles;
        // Notes the request and hands it on to the base class, which still gives the scripted
        // answers.
        QColor colour(const platform::ColourRequest& request) override
        {
            initial.append(request.initial);
            titles.append(request.title);
            return ScriptedPrompter::colour(request);
        }
    } prompter;
    // The second answer is an invalid QColor, which stands for a cancelled dialog.
    prompter.chooseColour(QStringLiteral("5000"), QColor(0x12, 0x34, 0x56))
        .chooseColour(QStringLiteral("5000"), QColor());
    // Red ends up in the lowest byte, so 12, 34, 56 in hex becomes 0x563412.
    EXPECT_EQ(ShowColorDialog(255), 0x563412);
    // No colour value is negative, so -1 can't be mistaken for a choice.
    EXPECT_EQ(ShowColorDialog(0x800000), -1);
    EXPECT_EQ(prompter.initial, (QList<QColor>{QColor(255, 0, 0), QColor(0, 0, 128)}));
    // The title is the language's, not Qt's "Select Color".
    EXPECT_EQ(prompter.titles, (QStringList{QStringLiteral("Choose a colour"), QStringLiteral("Choose a colour")}));
}

TEST(TextHeightOfTextBox, CountsTheLinesAsTheBoxWrapsThem)
{
    QPlainTextEdit box;
    box.resize(240, 400); // tall enough to need no scroll bar
    // One pixel is 15 twips at 96 pixels per inch (1440 / 96). Each line is expected to add this
    // height plus 30, and the sum is rounded once at the end, not line by line.
    const double lineTwips = QFontMetricsF(box.font()).height() * 15.0;

    box.setPlainText(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(TextHeightOfTextBox(&box), qRound(3 * (lineTwips + 30.0)));

    // 300 characters do not fit on one line of a box 240 pixels wide, so the first paragraph has
    // to wrap; counting paragraphs alone would give 2.
    box.setPlainText(QStringLiteral("word ").repeated(60) + QStringLiteral("\nlast"));
    // Measured before the box is shown, to be compared with the height after it has been laid out.
    const qint32 hidden = TextHeightOfTextBox(&box);
    EXPECT_GT(hidden, qRound(4 * (lineTwips + 30.0)));

    // Once shown, the box's own wrapping gives the same count as before.
    box.show();
    // Lets the show and layout events run first, or the line counts read below could be stale.
    QCoreApplication::processEvents();
    int boxLines = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        boxLines += block.layout()->lineCount();
    EXPECT_EQ(TextHeightOfTextBox(&box), qRound(boxLines * (lineTwips + 30.0)));
    EXPECT_EQ(TextHeightOfTextBox(&box), hidden);

    QTextEdit rich;
    rich.resize(240, 100);
    rich.setPlainText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(TextHeightOfTextBox(&rich), qRound(2 * (QFontMetricsF(rich.font()).height() * 15.0 + 30.0)));
}

TEST(RecordCountOf, CountsRowsAndGivesZeroOnFailure)
{
    {
        // The connection and the objects that use it live in this inner block, so they are gone
        // before removeDatabase() is called; Qt wants no user of a connection left at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count_test"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE Subscribers (ID TEXT, EMail TEXT)")));
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO Subscribers VALUES ('%1', 'x')").arg(i)));

        EXPECT_EQ(RecordCountOf(db, QStringLiteral("Subscribers")), 300);
        // A failed count gives 0 as well, so the result can't tell a missing table from an empty
        // one.
        EXPECT_EQ(RecordCountOf(db, QStringLiteral("Missing")), 0);

        QSqlTableModel model(nullptr, db);
        // The model is given its table but never selected here, so the helper has to get the rows
        // itself.
        model.setTable(QStringLiteral("Subscribers"));
        EXPECT_EQ(RecordCountOf(&model), 300); // beyond the first fetched batch

        QSqlTableModel broken(nullptr, db);
        broken.setTable(QStringLiteral("Missing"));
        EXPECT_EQ(RecordCountOf(&broken), 0);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count_test"));
    // The cast gives the null pointer a type, which picks the model overload.
    EXPECT_EQ(RecordCountOf(static_cast<QSqlQueryModel*>(nullptr)), 0);
}

TEST(CenterForm, PutsTheWindowInTheMiddleOfItsScreen)
{
    QWidget window;
    window.resize(300, 200);
    EXPECT_EQ(CenterDialog(&window), 0);
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    // QRect::center() rounds to whole pixels, so odd sizes can put the two centres one pixel
    // apart.
    EXPECT_LE(qAbs(frame.center().x() - area.center().x()), 1);
    EXPECT_LE(qAbs(frame.center().y() - area.center().y()), 1);
}

// Codes other than 1 are tried on both sides, and each gives an empty text.
TEST(ProductCaption, IsTheProductTitleForCodeOneOnly)
{
    EXPECT_EQ(ProductCaption(1), QStringLiteral("Tarnvik Divududezo"));
    EXPECT_EQ(ProductCaption(0), QString());
    EXPECT_EQ(ProductCaption(2), QString());
}

} // namespace
