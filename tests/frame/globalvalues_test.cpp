// The start-up values, folders, trash letter, subscriber database and the
// used-ID list, run against a temporary program folder.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/FormTools.h"
#include "frame/RecordFiles.h"
#include "frame/StartUp.h"
#include "platform/UserSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using platform::Answer;

// Two entries are equal only if kind, content hash and modification time all agree, so a file
// rewritten with the very same bytes still counts as changed. For a folder only `dir` is filled
// in; the other two fields keep their defaults.
struct Entry {
    bool dir = false;
    QByteArray hash;
    QDateTime modified;
    bool operator==(const Entry& o) const { return dir == o.dir && hash == o.hash && modified == o.modified; }
};

// Every file and folder below `root` (relative path -> kind, content, mtime).
QMap<QString, Entry> listing(const QString& root)
{
    QMap<QString, Entry> all;
    // AllEntries alone leaves out hidden entries, so Hidden and System are asked for as well; a
    // stray dot file made by the start-up code would otherwise go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        // The prefix test drops the entry itself and whatever lies below it, so the per-user
        // settings take no part in the comparisons.
        if (relative.startsWith(QStringLiteral(".usersettings")))
            continue;
        Entry e;
        e.dir = it.fileInfo().isDir();
        if (!e.dir) {
            QFile f(path);
            // A file that cannot be opened stays in the listing with an empty hash.
            if (f.open(QIODevice::ReadOnly))
                e.hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
            // Taken for files only: making data/usedid changes the time of the folder data too,
            // and that folder would then be reported as changed.
            e.modified = it.fileInfo().lastModified();
        }
        // QMap keeps its keys sorted, so the keys() of two listings, or of a listing and a
        // written-out list, can be compared without sorting.
        all.insert(relative, e);
    }
    return all;
}

// Puts the files' modification times back an hour, so a rewrite shows.
void ageFiles(const QString& root)
{
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    while (it.hasNext()) {
        QFile f(it.next());
        // setFileTime needs an open file, and Append opens it for writing without cutting its
        // content.
        if (f.open(QIODevice::Append))
            f.setFileTime(old, QFileDevice::FileModificationTime);
    }
}

// The whole code has to match: "ENG" begins with "EN" but gets 10 as a code that is not known,
// just as "DE" and the empty string do. Both "SV" and "se" give 20.
TEST(LangCodeNumber, MapsLanguageCodesWithoutRegardToCase)
{
    const char* cases[][2] = {
        {"EN", "10"}, {"en", "10"}, {"SV", "20"}, {"Sv", "20"}, {"se", "20"},
        {"FI", "30"}, {"fi", "30"}, {"DE", "10"}, {"", "10"},   {"ENG", "10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LangCodeNumber(QString::fromLatin1(c[0])), QString::fromLatin1(c[1])) << c[0];
}

class GlobalValuesTest : public ::testing::Test {
protected:
    // Built anew for each test and in place before its body runs, so the start-up code meets the
    // same time of day in every run.
    qptest::FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(1, 33, 8))};
};

TEST_F(GlobalValuesTest, AFirstStartMakesExactlyTheProgramsFoldersAndFiles)
{
    qptest::TempProgramFolder home(true);
    // The same bytes are looked for in data/sbscrs further down, which shows that the subscriber
    // database is made as a copy of data/sdat.
    home.write(QStringLiteral("data/sdat"), "empty database");
    const QMap<QString, Entry> shipped = listing(home.path());
    qptest::ScriptedPrompter prompter; // any box fails the test

    MakeGlobalValues();
    MakeIDCompareFile();

    QMap<QString, Entry> after = listing(home.path());
    // Each shipped entry must still be there unchanged and is then taken out of `after`. What is
    // left over at the end is exactly what the start-up added.
    for (auto it = shipped.begin(); it != shipped.end(); ++it) {
        ASSERT_TRUE(after.contains(it.key())) << it.key().toStdString();
        EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString() << " changed";
        after.remove(it.key());
    }
    // The default draft (tvtdef) and the template sources (tvotmpl) ship.
    const QStringList added = after.keys();
    // Comparing the whole list catches a missing entry as well as one too many. The names must
    // stand in sorted order, a folder before its content, since that is how the map returns them.
    EXPECT_EQ(added,
              (QStringList{
                  "app",
                  "data/sbscrs",
                  "data/tvtdraft",
                  "data/tvttemp",
                  "data/usedid",
                  "ltrs",
                  "ltrs/LtrBin",
                  "ltrs/LtrBin/indx.i",
                  "mlst",
                  "mod",
                  "sav",
                  "web",
                  "web/mlst",
                  "web/temp",
                  "web/test",
                  "web/upl",
              }));

    EXPECT_EQ(home.read(QStringLiteral("app")), QByteArray("Tarnvik Divududezo\r\n"));
    // With no articles to record, the list holds the single entry "iempty", closed by the byte 3
    // and a line end.
    EXPECT_EQ(home.read(QStringLiteral("data/usedid")), QByteArray("iempty\x03\r\n"));
    EXPECT_EQ(home.read(QStringLiteral("data/sbscrs")), QByteArray("empty database"));
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("LtrBin"), QStringLiteral("ID"), QStringLiteral("T")),
              QStringLiteral("LtrBin"));
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("LtrBin"), QStringLiteral("Name"), QStringLiteral("T")),
              TrashNames.TrashName);
    // Without this check the comparison above would also pass if both names were empty.
    EXPECT_FALSE(TrashNames.TrashName.isEmpty());

    const QString p = home.path();
    EXPECT_EQ(ProgramDir, p);
    EXPECT_EQ(LettersDir, p + QStringLiteral("/ltrs"));
    EXPECT_EQ(SettingsFile, p + QStringLiteral("/data/let.in"));
    EXPECT_EQ(LanguageFile, p + QStringLiteral("/data/english.lng"));
    EXPECT_EQ(NetSettingsFile, p + QStringLiteral("/data/kanet"));
    EXPECT_EQ(UsedIdFile, p + QStringLiteral("/data/usedid"));
    EXPECT_EQ(WebUploadDir, p + QStringLiteral("/web/upl"));
    EXPECT_EQ(TrashNames.TrashIndexFile, p + QStringLiteral("/ltrs/LtrBin/indx.i"));
    EXPECT_EQ(IndexFileName, QStringLiteral("indx.i"));
    EXPECT_EQ(ArticleFileExt, QStringLiteral(".news"));
    EXPECT_EQ(CrLf, QStringLiteral("\r\n"));
    // An address ends in the two digits of LangCodeNumber followed by a three-digit page number:
    // language code EN gives "10", and with page "101" that makes "10101".
    EXPECT_EQ(WebAddresses.ProductPageUrl, HelpRedirect + QStringLiteral("10101"));
    EXPECT_EQ(WebAddresses.HelpUrl, HelpRedirect + QStringLiteral("10102"));
    EXPECT_EQ(WebAddresses.ThirdUrl, HelpRedirect + QStringLiteral("10103"));
}

TEST_F(GlobalValuesTest, ASecondStartRewritesOnlyTheMarkerAndTheUsedIdList)
{
    qptest::TempProgramFolder home(true);
    home.write(QStringLiteral("data/sdat"), "empty database");
    qptest::ScriptedPrompter prompter;
    MakeGlobalValues();
    MakeIDCompareFile();
    // A letter with articles made during the first run.
    home.write(QStringLiteral("ltrs/2B0000/indx.i"),
               "\x05"
               "AOrd=AAAAA1\x03\x05\r\n");
    // A changed source shows whether the second start copies it again. It must not, because
    // data/sbscrs holds the user's subscribers by then.
    home.write(QStringLiteral("data/sdat"), "a newer empty database");
    // Without this a rewrite shortly after the first start could leave the same modification time
    // and pass unseen.
    ageFiles(home.path());
    const QMap<QString, Entry> before = listing(home.path());

    clock.advance(24 * 3600 * 1000);
    MakeGlobalValues();
    MakeIDCompareFile();

    const QMap<QString, Entry> after = listing(home.path());
    // The loop below walks `before` only and would miss a new file; this comparison covers that
    // case.
    EXPECT_EQ(after.keys(), before.keys());
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!(after.value(it.key()) == it.value()))
            changed << it.key();
    }
    // "app" gets the same text on each start, so it is listed here for its newer modification time
    // alone.
    EXPECT_EQ(changed, (QStringList{"app", "data/usedid"}));
    EXPECT_EQ(home.read(QStringLiteral("app")), QByteArray("Tarnvik Divududezo\r\n"));
    // The list now holds the article from AOrd and the letter's own folder name, each closed by
    // the byte 3, and "iempty" is gone. The literal is split because a hex escape takes in every
    // hex digit that follows: "\x032B0000" would be one escape.
    EXPECT_EQ(home.read(QStringLiteral("data/usedid")),
              QByteArray("AAAAA1\x03"
                         "2B0000\x03\r\n"));
    EXPECT_EQ(home.read(QStringLiteral("data/sbscrs")), QByteArray("empty database"));
}

TEST_F(GlobalValuesTest, TheLanguageFileNamesTheTrashAndTheWebAddresses)
{
    qptest::TempProgramFolder home;
    home.write(QStringLiteral("data/let.in"), "[F]\r\nLng=suomi.lng\r\n");
    // Text 014 is the name of the trash, and LID picks the number in the addresses: "fi" gives 30,
    // hence "30102" below.
    home.write(QStringLiteral("data/suomi.lng"),
               "[Me]\r\nLID=fi\r\n[Str]\r\n014=Roskakori\r\n301=Peruutus\r\n");
    qptest::ScriptedPrompter prompter;
    MakeGlobalValues();
    EXPECT_EQ(LanguageFile, home.file(QStringLiteral("data/suomi.lng")));
    EXPECT_EQ(WebAddresses.HelpUrl, HelpRedirect + QStringLiteral("30102"));
    EXPECT_EQ(TrashNames.TrashName, QStringLiteral("Roskakori"));
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("LtrBin"), QStringLiteral("Name"), QStringLiteral("T")),
              QStringLiteral("Roskakori"));

    // Another language later: the trash is read under that language's name
    // (its index is left as it was made), and so is every list of letters.
    home.write(QStringLiteral("data/let.in"), "[F]\r\nLng=svenska.lng\r\n");
    home.write(QStringLiteral("data/svenska.lng"),
               "[Me]\r\nLID=Sv\r\n[Str]\r\n014=Papperskorg\r\n301=Avanmalan\r\n");
    MakeGlobalValues();
    EXPECT_EQ(WebAddresses.ProductPageUrl, HelpRedirect + QStringLiteral("20101"));
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("LtrBin"), QStringLiteral("Name"), QStringLiteral("T")),
              QStringLiteral("Papperskorg"));
    // The index still says Roskakori while the lookup above returned Papperskorg, so the trash's
    // name does not come from its index.
    EXPECT_TRUE(home.read(QStringLiteral("ltrs/LtrBin/indx.i")).contains("Name=Roskakori"));
    // A change of language in the running program renames it as well.
    LanguageFile = home.file(QStringLiteral("data/suomi.lng"));
    // The name is taken from the file that LanguageFile points to at this moment, so the global
    // has to be switched before the call.
    SetTrashName();
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("LtrBin"), QStringLiteral("Name"), QStringLiteral("T")),
              QStringLiteral("Roskakori"));
    LanguageFile = home.file(QStringLiteral("data/svenska.lng"));
    SetTrashName();

    // The whole ltrs folder deleted between two starts: made again, with the
    // current language's trash name.
    ASSERT_TRUE(QDir(LettersDir).removeRecursively());
    MakeGlobalValues();
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("LtrBin"), QStringLiteral("Name"), QStringLiteral("T")),
              QStringLiteral("Papperskorg"));
}

// A trash index that could not be written gets no index with its name alone:
// that index would stand for good, since an existing one is never remade.
TEST_F(GlobalValuesTest, ATrashIndexThatCouldNotBeWrittenIsNotFollowedByItsName)
{
    qptest::TempProgramFolder home(true);
    // A plain file in the folder's place makes it impossible to create the folder, whatever rights
    // the user running the test has.
    home.write(QStringLiteral("ltrs/LtrBin"), "a file where the trash folder belongs\r\n");
    qptest::ScriptedPrompter prompter; // any further box fails the test
    prompter.answerPrefix(QStringLiteral("Path does not exist. #76"), Answer::Cancel);
    MakeGlobalValues();
    // One box, for the index itself. An attempt to store the name afterwards would fail in the
    // same way and bring up a second one. ASSERT, because the next line reads element 0.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].text.endsWith(QStringLiteral("ID=MkLI")));
    EXPECT_EQ(home.read(QStringLiteral("ltrs/LtrBin")),
              QByteArray("a file where the trash folder belongs\r\n"));
}

TEST_F(GlobalValuesTest, WithoutALanguageFileTheTrashIsCalledTrash)
{
    qptest::TempProgramFolder home;
    home.write(QStringLiteral("data/let.in"), "[F]\r\nLng=\r\n");
    qptest::ScriptedPrompter prompter;
    prompter.answer(QStringLiteral("088"), Answer::Ok); // the unsubscribe text of the new trash index
    MakeGlobalValues();
    // An empty Lng is joined to the folder as it is, giving "data/" and not the delivered
    // english.lng. Without a language file the trash name falls back to "Trash" and the language
    // number to 10.
    EXPECT_EQ(LanguageFile, home.file(QStringLiteral("data")) + QStringLiteral("/"));
    EXPECT_EQ(TrashNames.TrashName, QStringLiteral("Trash"));
    EXPECT_EQ(WebAddresses.HelpUrl, HelpRedirect + QStringLiteral("10102"));
    // Nothing to copy the subscriber database from: none is made.
    EXPECT_FALSE(home.exists(QStringLiteral("data/sbscrs")));
}

TEST_F(GlobalValuesTest, ALanguageFileNameThatIsNoBareNameGivesTheDeliveredLanguage)
{
    qptest::TempProgramFolder home(true);
    // The first two names contain a path separator. ".." has none but would still lead out of the
    // data folder, so it is refused too.
    for (const char* name : {"../../etc/passwd", "sub/english.lng", ".."}) {
        home.write(QStringLiteral("data/let.in"), QByteArray("[F]\r\nLng=") + name + "\r\n");
        SetGlobalValues();
        EXPECT_EQ(LanguageFile, home.file(QStringLiteral("data/english.lng"))) << name;
        // The lookup that only returns the path must follow the same rule as the one that sets the
        // global.
        EXPECT_EQ(LanguageFileFromSettings(), LanguageFile) << name;
    }
}

TEST_F(GlobalValuesTest, StartUpServicesIconAndPerUserValue)
{
    qptest::TempProgramFolder home;
    QWidget main;
    main.setObjectName(QStringLiteral("KaMDI"));
    QPixmap pixels(16, 16);
    pixels.fill(Qt::red);
    main.setWindowIcon(QIcon(pixels));
    QWidget dialog;
    // The call is given only the dialog, so the main window must already exist with its object
    // name and icon for the icon to be found.
    SetFormIcon(&dialog);
    // QIcon has no comparison operator; equal cache keys mean that both windows hold the same
    // icon.
    EXPECT_EQ(dialog.windowIcon().cacheKey(), main.windowIcon().cacheKey());
    // A null form must be accepted without a crash.
    SetFormIcon(nullptr);

    SaveRegSetting(QStringLiteral("Tarnvik"), QStringLiteral("Rizeduzaru1.6"), QStringLiteral("Path"),
                   home.path());
    EXPECT_EQ(platform::readUserSetting(QStringLiteral("Tarnvik"), QStringLiteral("Rizeduzaru1.6"),
                                        QStringLiteral("Path")),
              home.path());
    // The value went to the per-user store and left nothing of that name in the program folder.
    EXPECT_FALSE(home.exists(QStringLiteral("Tarnvik")));
}

} // namespace
