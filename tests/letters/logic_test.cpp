// The letters' rules without windows: the template mapping of a new letter,
// the size lists, the day grid, the export text and the count, the records
// of a new article, and the moves of articles into the trash and back.
#include "LetterFixture.h"
#include "common/ScriptedPrompter.h"
#include "frame/IniFiles.h"
#include "frame/TextStyles.h"
#include "letters/ArticleMoves.h"
#include "letters/ArticleText.h"
#include "letters/DayGrid.h"
#include "letters/TemplateValues.h"

#include <QFile>

using namespace lettertest;
using platform::Answer;

namespace {

// Adds nothing to LetterFolder and only names the suite.
class NewLetterMapping : public LetterFolder { };

// Returns the value of the first pair with this key. The marker for a missing key matters because
// an empty value means something else: AHREF may be present and empty, while a size that is not in
// its list produces no pair at all.
QString valueIn(const QList<QPair<QString, QString>>& values, const char* key,
                const char* absent = "(absent)")
{
    for (const auto& [k, v] : values)
        if (k == QLatin1String(key))
            return v;
    return QLatin1String(absent);
}

} // namespace

TEST_F(NewLetterMapping, TemplateValuesBecomeIndexKeys)
{
    // Template keys count the text parts from 1, index keys from 0, so FBld1 becomes B0 and FIta4
    // becomes I3. Sizes become positions: 20 is at position 3 of 14, 16, 18, 20. F2transp=1 puts
    // F1bgc, 16777215, in place of F2bgc for picBgr0 to picBgr2, while F3transp=0 lets picBgr3
    // keep its own 65280. A number is read up to the first other character, so 12abc gives 12.
    templ(QStringLiteral("Blue"),
          "FBld1=1\r\nFBld2=0\r\nFBld3=x\r\nFIta4=1\r\nFSiz1=20\r\nFSiz2=17\r\nFSiz3=8\r\nFSiz4=14\r\n"
          "FName=1\r\nF1bgc=16777215\r\nF2bgc=255\r\nF3bgc=65280\r\nF2transp=1\r\nF3transp=0\r\n"
          "Bcapfc=128\r\nBpreafc=12abc\r\nBbtfc=0\r\nPtfc=42\r\nPicBgr=back.jpg\r\nImaLnk=1\r\n"
          "FDW=400\r\nSDW=1200\r\n");
    // The link address comes from this settings file, not from the template.
    folder.write(QStringLiteral("data/kanet"), "[FTP]\r\n08=www.example.org\r\n");
    // The blanks around the name are deliberate: the mapping must hand it on untrimmed.
    const auto values = templateIndexValues(QStringLiteral("Blue"), QStringLiteral(" My letter "));
    const struct {
        const char* key;
        const char* value;
    } table[] = {
        {"Name", " My letter "},
        {"DefTempla", "Blue"},
        {"B0", "1"},
        {"B1", "0"},
        {"B2", "0"},
        {"B3", "0"},
        {"I0", "0"},
        {"I3", "1"},
        {"CFS", "3"},
        {"PFS", "(absent)"}, // 17 is not in the preamble's list
        {"TFS", "0"},
        {"ImaTFS", "5"},
        {"picBgr0", "16777215"},
        {"picBgr1", "16777215"},
        {"picBgr2", "16777215"},
        {"picBgr3", "65280"},
        {"PicBgr", "back.jpg"},
        {"ForeC0", "128"},
        {"ForeC1", "12"},
        {"ForeC2", "0"},
        {"ForeC3", "42"},
        {"FN", "1"},
        {"AHREFAuto", "1"},
        {"AHREF", "www.example.org"},
        {"DefLSInet", "400"},
        {"DefLSPrnt", "1200"},
    };
    for (const auto& row : table)
        EXPECT_EQ(s(valueIn(values, row.key)), row.value) << row.key;
    // The order of the pairs counts too; the first and the last key pin down its ends.
    EXPECT_EQ(s(values.first().first), "Name");
    EXPECT_EQ(s(values.last().first), "DefLSPrnt");
}

TEST_F(NewLetterMapping, MissingKeysAndFilesGiveTheDefaults)
{
    // With F3transp=1 the value of picBgr3 is F1bgc, 99. F2transp and F2bgc are both missing, so
    // picBgr0 falls to 0 and does not pick up the 99.
    templ(QStringLiteral("Bare"), "F3transp=1\r\nF1bgc=99\r\nPicBgr=../escape.jpg\r\n");
    // no kanet at all
    const auto values = templateIndexValues(QStringLiteral("Bare"), QStringLiteral("L"));
    EXPECT_EQ(s(valueIn(values, "B0")), "0");
    // A missing size gives no pair, unlike the flags, which default to 0. A size already in the
    // index is therefore left alone when the values are written.
    EXPECT_EQ(s(valueIn(values, "CFS")), "(absent)");
    EXPECT_EQ(s(valueIn(values, "picBgr0")), "0");
    EXPECT_EQ(s(valueIn(values, "picBgr3")), "99");
    EXPECT_EQ(s(valueIn(values, "PicBgr")), "(absent)"); // not a bare name
    EXPECT_EQ(s(valueIn(values, "AHREF")), "");
    EXPECT_EQ(s(valueIn(values, "DefLSInet")), "0");
    EXPECT_EQ(s(valueIn(values, "FN")), "0");
}

TEST_F(NewLetterMapping, WrittenIntoTheIndexOverTheCreationValues)
{
    templ(QStringLiteral("T"), "FSiz1=99\r\nFSiz3=12\r\nFBld1=0\r\n");
    // The values a letter has from its creation. CFS must survive because 99 yields nothing to
    // write, whereas TFS and B0 must be replaced.
    letter(QStringLiteral("AAA111"), "old", {}, rec("CFS", "2") + rec("TFS", "3") + rec("B0", "1"));
    SaveTemplateValuesInLetterIndex(QStringLiteral("AAA111"), QStringLiteral("T"), QStringLiteral("New"));
    EXPECT_EQ(s(index(QStringLiteral("AAA111"), "Name")), "New");
    EXPECT_EQ(s(index(QStringLiteral("AAA111"), "CFS")), "2"); // 99 is no size of the list
    // Size 12 is at position 4 of the body text's list, counted from 0.
    EXPECT_EQ(s(index(QStringLiteral("AAA111"), "TFS")), "4");
    EXPECT_EQ(s(index(QStringLiteral("AAA111"), "B0")), "0");
    EXPECT_EQ(s(index(QStringLiteral("AAA111"), "DefTempla")), "T");
}

TEST_F(NewLetterMapping, SizeListsComeFromLetInWithBuiltInSizesForEmptyKeys)
{
    EXPECT_EQ(sizeListOfPart(0), (QStringList{"14", "16", "18", "20", "22", "24"}));
    // An empty entry falls back to the built-in size of the same position, and a filled one is
    // used as it stands. The list keeps its six entries either way.
    WriteIni(QStringLiteral("TextFS"), QStringLiteral("2"), QString(), SettingsFile);
    WriteIni(QStringLiteral("TextFS"), QStringLiteral("3"), QStringLiteral("13"), SettingsFile);
    const QStringList body = sizeListOfPart(2);
    ASSERT_EQ(body.size(), 6);
    EXPECT_EQ(s(body[2]), s(QString::number(FontSizeFromIndex(2, 2))));
    EXPECT_EQ(s(body[3]), "13");
    // The parts are numbered 0 to 3, so 4 has no list.
    EXPECT_TRUE(sizeListOfPart(4).isEmpty());
}

TEST_F(NewLetterMapping, TemplateListNeedsAFileNamedExactlySetInf)
{
    templ(QStringLiteral("Good"), "");
    // The name must match in case as well. A plain test for existence would accept this one on a
    // file system that ignores case.
    folder.write(QStringLiteral("mod/Upper/SET.INF"), "[ImgB]\r\n");
    folder.write(QStringLiteral("mod/Empty/readme.txt"), "x");
    // Has the right name but is a directory, so checking the name alone would not be enough.
    QDir().mkpath(folder.file(QStringLiteral("mod/Dir/set.inf"))); // a folder, no file
    folder.write(QStringLiteral("mod/loose.inf"), "");
    EXPECT_EQ(templateFolders(), QStringList{QStringLiteral("Good")});
}

// --- the date picker's grid and rules -------------------------------------

TEST(DatePickerGrid, FirstAndLastDayCells)
{
    // Cells count from 0 and weeks begin on Sunday. The first of March 2024 is a Friday, cell 5,
    // so day 31 falls in cell 5 + 31 - 1 = 35.
    const struct {
        int year, month, firstCell, lastDay, lastCell;
    } table[] = {
        {2024, 3, 5, 31, 35}, // starts on a Friday
        {2025, 3, 6, 31, 36}, // a Saturday with 31 days: the sixth row is used
        {2026, 2, 0, 28, 27}, // a Sunday, 28 days: four full rows
        {2024, 2, 4, 29, 32}, // leap year
        {1999, 1, 5, 31, 35}, {2099, 12, 2, 31, 32},
    };
    for (const auto& row : table) {
        const auto grid = dayGrid(row.year, row.month);
        EXPECT_EQ(grid[row.firstCell], 1) << row.year << "-" << row.month;
        EXPECT_EQ(grid[row.lastCell], row.lastDay) << row.year << "-" << row.month;
        // Cells without a day hold 0. Counting the others shows that no stray number stands before
        // the first or after the last day.
        int used = 0;
        for (int d : grid)
            used += d != 0;
        EXPECT_EQ(used, row.lastDay);
        EXPECT_EQ(cellOfDay(row.year, row.month, row.lastDay), row.lastCell);
    }
    // April has 30 days, and a day the month lacks gives -1 rather than a cell of the next month.
    EXPECT_EQ(cellOfDay(2026, 4, 31), -1);
}

TEST(DatePickerGrid, RulesForDaysYearsTimesAndFormats)
{
    // A day the new month lacks becomes that month's last day and does not run over into the
    // following month: 31 gives 30 in April, 30 gives 29 in February of a leap year.
    EXPECT_EQ(dayAfterMonthChange(31, 2026, 4), 30);
    EXPECT_EQ(dayAfterMonthChange(30, 2024, 2), 29);
    EXPECT_EQ(dayAfterMonthChange(29, 2023, 2), 28);
    EXPECT_EQ(dayAfterMonthChange(15, 2026, 4), 15);
    // Years are held between 1999 and 2099, both included.
    EXPECT_EQ(clampYear(1970), 1999);
    EXPECT_EQ(clampYear(2150), 2099);
    EXPECT_EQ(clampYear(2026), 2026);
    EXPECT_EQ(s(formatDate(2026, 3, 5)), "2026-03-05");
    EXPECT_EQ(s(formatTime(7, 5)), "07:05");
    // The upper limit is the caller's and is itself allowed, so 30 with a limit of 24 gives 24.
    // Negative input and text that is no number both give 0.
    EXPECT_EQ(clampTimePart(QStringLiteral("30"), 24), 24);
    EXPECT_EQ(clampTimePart(QStringLiteral("75"), 59), 59);
    EXPECT_EQ(clampTimePart(QStringLiteral("-3"), 59), 0);
    EXPECT_EQ(clampTimePart(QStringLiteral("ab"), 24), 0);
    const auto march = dayGrid(2024, 3);   // 1 in cell 5
    // A step onto a cell without a day leaves the selection where it is. From cell 5 a week down
    // is 12, but from 35 it would be 42, which has no day.
    EXPECT_EQ(movedCell(march, 5, -1), 5); // cell 4 is empty
    EXPECT_EQ(movedCell(march, 5, 7), 12);
    EXPECT_EQ(movedCell(march, 35, 7), 35); // below the last day
    EXPECT_EQ(movedCell(march, 35, -7), 28);
}

// --- export text, count and the new article's records ---------------------

TEST(EditorCommandsText, ExportTextAndFileName)
{
    // The three parts are joined by a blank line each. The empty middle part keeps both its
    // separators, hence four line breaks in a row.
    EXPECT_EQ(s(articleExportText(QStringLiteral("C"), QString(), QStringLiteral("B\r\nB"))),
              "C\r\n\r\n\r\n\r\nB\r\nB");
    // Only an ending of .txt counts, in upper or lower case, and it is kept as typed. Another
    // extension stays and gets .txt after it, even when .txt occurs earlier in the name.
    const struct {
        const char* chosen;
        const char* result;
    } names[] = {
        {"/x/a", "/x/a.txt"},
        {"/x/a.TXT", "/x/a.TXT"},
        {"/x/a.Txt", "/x/a.Txt"},
        {"/x/a.doc", "/x/a.doc.txt"},
        {"/x/a.txt.bak", "/x/a.txt.bak.txt"},
    };
    for (const auto& n : names)
        EXPECT_EQ(s(exportFileName(QLatin1String(n.chosen))), n.result);
}

TEST(ArticleEditingCount, BlankBeforeTheLastThreeDigits)
{
    // Only one blank is ever set, before the last three digits, so 1234567 becomes 1234 567 and
    // not 1 234 567.
    const struct {
        qint64 n;
        const char* text;
    } table[] = {{0, "0"}, {999, "999"}, {1000, "1 000"}, {12345, "12 345"}, {1234567, "1234 567"}};
    for (const auto& row : table)
        EXPECT_EQ(s(groupedCount(row.n)), row.text);
}

TEST(NewArticleRecords, TwelveRecordsInTheirOrder)
{
    const QString text = newArticleRecords(QStringLiteral("ABC123"), QStringLiteral("2026-03-05"),
                                           QStringLiteral("14:05.09"), QStringLiteral("1"),
                                           QStringLiteral(" Cap "), QStringLiteral("L1"));
    // Each record is enclosed in character 5, so two of them meet between neighbours. The literal
    // has to be broken before Date: D is a hexadecimal digit and would otherwise be read as part
    // of the escape. The one date given fills both OrigDate and Date, and the caption keeps its
    // blanks.
    EXPECT_EQ(s(text),
              s(QStringLiteral("\x05ID=ABC123\x05\x05OrigDate=2026-03-05\x05\x05"
                               "Date=2026-03-05\x05\x05Time=14:05.09\x05\x05Prea=1\x05\x05"
                               "Txt0= Cap \x05\x05Txt1=\x05\x05Txt2=\x05\x05NetIma=\x05\x05"
                               "PrnIma=\x05\x05ImaTxt=\x05\x05Parent=L1\x05")));
}

// --- moves ------------------------------------------------------------------

namespace {
// The two helpers fill the same request for opposite directions. Source and target are swapped and
// the last flag is true only for a restore, so a test cannot combine the flag of one direction
// with the folders of the other.
class LetterControlMoves : public LetterFolder {
protected:
    ArticleMove toTrash(const QString& from, const QString& id)
    {
        return ArticleMove{from, trash(), id, QStringLiteral("DelA2"), QStringLiteral("OpenDelA3"), false};
    }
    ArticleMove restore(const QString& to, const QString& id)
    {
        return ArticleMove{trash(), to, id, QStringLiteral("OpenRes2"), QStringLiteral("OpenRes3"), true};
    }
};
} // namespace

TEST_F(LetterControlMoves, TrashAndRestoreCarryThePictures)
{
    // A1 is listed twice on purpose. The move takes out the first entry only, leaving B2, A1, and
    // the restore adds one at the end, giving B2, A1, A1.
    letter(QStringLiteral("L1"), "One", {"A1", "B2", "A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "Cap",
            rec("NetIma", "A1n.jpg") + rec("PrnIma", "A1p.png"));
    article(QStringLiteral("L1"), QStringLiteral("B2"), "Other");
    picture(QStringLiteral("L1"), QStringLiteral("A1n.jpg"), 10, 10, "JPEG");
    picture(QStringLiteral("L1"), QStringLiteral("A1p.png"));
    // Kept from before the move, so that both directions can be compared byte for byte.
    const QByteArray file = folder.read(QStringLiteral("ltrs/L1/A1.news"));
    qptest::ScriptedPrompter prompter;

    ASSERT_TRUE(MoveArticle(toTrash(QStringLiteral("L1"), QStringLiteral("A1"))));
    EXPECT_EQ(folder.read(QStringLiteral("ltrs/LtrBin/A1.news")), file); // unchanged, Parent kept
    EXPECT_TRUE(has(QStringLiteral("ltrs/LtrBin/A1n.jpg")));
    EXPECT_TRUE(has(QStringLiteral("ltrs/LtrBin/A1p.png")));
    EXPECT_FALSE(has(QStringLiteral("ltrs/L1/A1.news")));
    EXPECT_EQ(index(QStringLiteral("L1"), "AOrd").toLatin1(), order({"B2", "A1"})); // first occurrence only
    EXPECT_EQ(index(trash(), "AOrd").toLatin1(), order({"A1"}));
    // The way back is found through the Parent record, which is why the move must not touch it.
    EXPECT_EQ(s(restoreTarget(QStringLiteral("A1"))), "L1");

    ASSERT_TRUE(MoveArticle(restore(QStringLiteral("L1"), QStringLiteral("A1"))));
    EXPECT_EQ(folder.read(QStringLiteral("ltrs/L1/A1.news")), file);
    EXPECT_TRUE(has(QStringLiteral("ltrs/L1/A1n.jpg")));
    EXPECT_TRUE(has(QStringLiteral("ltrs/L1/A1p.png")));
    EXPECT_EQ(index(QStringLiteral("L1"), "AOrd").toLatin1(), order({"B2", "A1", "A1"}));
    EXPECT_EQ(index(trash(), "AOrd").toLatin1(), QByteArray());
    EXPECT_TRUE(prompter.messageKeys().isEmpty());
}

TEST_F(LetterControlMoves, RestoreAnnouncesPicturesMissingFromTheTrash)
{
    letter(QStringLiteral("L1"), "One");
    letter(trash(), "Trash", {"A1"});
    // Neither picture can be fetched from the trash: one file does not exist, and the other name
    // leads out of the folder.
    article(trash(), QStringLiteral("A1"), "Cap", rec("NetIma", "gone.jpg") + rec("PrnIma", "../../x.png"),
            QStringLiteral("L1"));
    qptest::ScriptedPrompter prompter;
    // The answers are laid ready because the announcements come up during the move. The restore
    // succeeds all the same, and both picture records are emptied so that the article names no
    // picture it lacks.
    prompter.answer(QStringLiteral("026"), Answer::Ok).answer(QStringLiteral("027"), Answer::Ok);
    ASSERT_TRUE(MoveArticle(restore(QStringLiteral("L1"), QStringLiteral("A1"))));
    EXPECT_EQ(s(LoadArticleValue(QStringLiteral("L1"), QStringLiteral("A1"), QStringLiteral("NetIma"))), "");
    EXPECT_EQ(s(LoadArticleValue(QStringLiteral("L1"), QStringLiteral("A1"), QStringLiteral("PrnIma"))), "");
}

TEST_F(LetterControlMoves, AMoveNeverReplacesAFileAndChangesNothingWhenItFails)
{
    letter(QStringLiteral("L1"), "One", {"A1"});
    article(QStringLiteral("L1"), QStringLiteral("A1"), "Mine", rec("NetIma", "p.png"));
    picture(QStringLiteral("L1"), QStringLiteral("p.png"));
    // Occupies the target name, with a content that would reveal any overwriting.
    folder.write(QStringLiteral("ltrs/LtrBin/A1.news"), "someone else's");
    qptest::ScriptedPrompter prompter;
    prompter.answerPrefix(QStringLiteral("File already exists. #58"), Answer::Cancel);
    EXPECT_FALSE(MoveArticle(toTrash(QStringLiteral("L1"), QStringLiteral("A1"))));
    EXPECT_EQ(folder.read(QStringLiteral("ltrs/LtrBin/A1.news")), QByteArray("someone else's"));
    EXPECT_TRUE(has(QStringLiteral("ltrs/L1/A1.news")));
    // The picture and both orders are checked as well, because a failed move must not leave part
    // of its work done.
    EXPECT_TRUE(has(QStringLiteral("ltrs/L1/p.png")));
    EXPECT_EQ(index(QStringLiteral("L1"), "AOrd").toLatin1(), order({"A1"}));
    EXPECT_EQ(index(trash(), "AOrd").toLatin1(), QByteArray());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(s(prompter.messages().first().title), "Disk Error");
}

TEST_F(LetterControlMoves, AMissingArticleFileIsReportedAndAPictureInTheWayStays)
{
    // Both articles are in the order but have no file yet. The move of A1 must therefore fail and
    // keep its entry in the order.
    letter(QStringLiteral("L1"), "One", {"A1", "B2"});
    qptest::ScriptedPrompter prompter;
    prompter.answerPrefix(QStringLiteral("File not found. #53"), Answer::Cancel);
    EXPECT_FALSE(MoveArticle(toTrash(QStringLiteral("L1"), QStringLiteral("A1"))));
    EXPECT_EQ(index(QStringLiteral("L1"), "AOrd").toLatin1(), order({"A1", "B2"}));

    article(QStringLiteral("L1"), QStringLiteral("B2"), "B", rec("NetIma", "p.png"));
    picture(QStringLiteral("L1"), QStringLiteral("p.png"), 5, 5);
    // Same name but another size, so the two files differ and a replacement would be noticed.
    picture(trash(), QStringLiteral("p.png"), 9, 9);
    const QByteArray theirs = folder.read(QStringLiteral("ltrs/LtrBin/p.png"));
    prompter.answerPrefix(QStringLiteral("File already exists. #58"), Answer::Cancel);
    // Here the move counts as done although a picture could not follow: the article goes to the
    // trash, its picture stays behind in L1, and the file already in the trash is untouched.
    EXPECT_TRUE(MoveArticle(toTrash(QStringLiteral("L1"), QStringLiteral("B2"))));
    EXPECT_TRUE(has(QStringLiteral("ltrs/L1/p.png")));
    EXPECT_EQ(folder.read(QStringLiteral("ltrs/LtrBin/p.png")), theirs);
}

TEST_F(LetterControlMoves, RestoreTargetMustBeAnotherExistingLetter)
{
    letter(QStringLiteral("L1"), "One");
    // An empty target means there is nowhere to restore to. Refused are the trash itself, a letter
    // that does not exist, and anything but a bare folder name, even L1/../L1, which would lead to
    // an existing letter.
    const struct {
        const char* parent;
        const char* target;
    } table[] = {{"L1", "L1"}, {"..", ""}, {"LtrBin", ""}, {"Gone", ""}, {"", ""}, {"L1/../L1", ""}};
    for (const auto& row : table) {
        article(trash(), QStringLiteral("A1"), "x", QByteArray(), QLatin1String(row.parent));
        // Written by hand so that the file is certain to hold a Parent record with nothing in it.
        if (QByteArray(row.parent).isEmpty())
            folder.write(QStringLiteral("ltrs/LtrBin/A1.news"), rec("ID", "A1") + rec("Parent", "") + "\r\n");
        EXPECT_EQ(s(restoreTarget(QStringLiteral("A1"))), row.target) << row.parent;
    }
}

TEST_F(LetterControlMoves, DeleteForGoodStaysInTheTrash)
{
    letter(QStringLiteral("L1"), "One");
    folder.write(QStringLiteral("ltrs/L1/keep.png"), "k");
    letter(trash(), "Trash", {"A1", "B2"});
    // NetIma points at a file of another letter, PrnIma at one in the trash. Deleting the article
    // for good may take only the second with it.
    article(trash(), QStringLiteral("A1"), "x", rec("NetIma", "../L1/keep.png") + rec("PrnIma", "a.png"),
            QStringLiteral("L1"));
    picture(trash(), QStringLiteral("a.png"));
    deleteTrashArticle(QStringLiteral("A1"));
    EXPECT_FALSE(has(QStringLiteral("ltrs/LtrBin/A1.news")));
    EXPECT_FALSE(has(QStringLiteral("ltrs/LtrBin/a.png")));
    EXPECT_TRUE(has(QStringLiteral("ltrs/L1/keep.png")));
    // Only the deleted article leaves the order; B2 stays listed.
    EXPECT_EQ(index(trash(), "AOrd").toLatin1(), order({"B2"}));
}

TEST_F(LetterControlMoves, LetterFoldersAreBareNamesOfAtMostFiftyCharacters)
{
    letter(QStringLiteral("L1"), "One");
    // Fifty characters is still accepted. The trash is a letter folder like the others and appears
    // in the list too.
    letter(QString(50, QLatin1Char('a')), "Fifty");
    letter(QString(60, QLatin1Char('b')), "Sixty");
    const QStringList folders = letterFolders();
    EXPECT_TRUE(folders.contains(QStringLiteral("L1")));
    EXPECT_TRUE(folders.contains(QString(50, QLatin1Char('a'))));
    EXPECT_FALSE(folders.contains(QString(60, QLatin1Char('b'))));
    EXPECT_TRUE(folders.contains(trash()));
}

TEST_F(LetterControlMoves, EmptyTrashLeavesAnEmptyTrashLetter)
{
    letter(trash(), "Trash", {"A1"});
    article(trash(), QStringLiteral("A1"), "x");
    // Ordinary Qt directory listings pass over names that begin with a dot, so emptying the trash
    // has to ask for them explicitly.
    folder.write(QStringLiteral("ltrs/LtrBin/.hidden"), "h");
    emptyTrash();
    EXPECT_FALSE(has(QStringLiteral("ltrs/LtrBin/A1.news")));
    EXPECT_FALSE(has(QStringLiteral("ltrs/LtrBin/.hidden")));
    // The trash remains a usable letter: its index is there, with an empty order and the trash's
    // own name.
    EXPECT_EQ(s(index(trash(), "AOrd")), "");
    EXPECT_EQ(s(index(trash(), "Name")), s(TrashNames.TrashName));
}
