// The article import: copy and move with pictures, out of the trash, missing
// pictures, the new ID, an existing target, a source gone before the import,
// and the dialog's lists and answers.
#include "PictureFixture.h"

#include "common/Seams.h"
#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "letters/KaArticlesImport.h"
#include "letters/KaArticlesImportFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace qptest;
using platform::Answer;

namespace {

// C is the open letter that receives articles, S the letter they are taken from, and Bin the
// trash.
const QString C = QStringLiteral("C00001"), S = QStringLiteral("S00001"), Bin = QStringLiteral("LtrBin");
// Closes every ID in an AOrd list, the last one included, so an order of two articles reads A1,
// End, A2, End.
const QChar End(3);

// Sets up the letters on disk before each test: the open letter with one article, a source with
// two, the trash with one, and a letter with an empty index. Tests then call the import and read
// the files back.
class ArticleImport : public PictureFixture {
protected:
    ArticleImport()
    {
        folder.write(QStringLiteral("data/usedid"), "iempty");
        writeIndex(C,
                   {{QStringLiteral("Name"), QStringLiteral("Open letter")},
                    {QStringLiteral("AOrd"), QStringLiteral("C1") + End}});
        writeArticle(
            C, QStringLiteral("C1"),
            {{QStringLiteral("ID"), QStringLiteral("C1")}, {QStringLiteral("Txt0"), QStringLiteral("Here")}});
        // The blanks around the name are deliberate: the dialog test expects them trimmed in its
        // list.
        writeIndex(S,
                   {{QStringLiteral("Name"), QStringLiteral("  Spring issue ")},
                    {QStringLiteral("AOrd"), QStringLiteral("A1") + End + QStringLiteral("A2") + End}});
        article(S, QStringLiteral("A1"), QStringLiteral("A1n.jpg"), QStringLiteral("A1p.jpg"));
        article(S, QStringLiteral("A2"), QString(), QString());
        writeIndex(Bin,
                   {{QStringLiteral("Name"), QStringLiteral("Trash")},
                    {QStringLiteral("AOrd"), QStringLiteral("T1") + End}});
        article(Bin, QStringLiteral("T1"), QStringLiteral("T1n.gif"), QString());
        // No keys at all, so this letter has neither a name nor an article order. The dialog test
        // uses it for both cases.
        writeIndex(QStringLiteral("E00001"), {});
    }
    // Writes the article and, for each picture name that is not empty, a file whose content is
    // made from that name. After an import the content still tells which source file it came from,
    // whatever the file is called now.
    void article(const QString& letter, const QString& id, const QString& net, const QString& print)
    {
        writeArticle(letter, id,
                     {{QStringLiteral("ID"), id},
                      {QStringLiteral("Parent"), letter},
                      {QStringLiteral("Txt0"), QStringLiteral("Caption of ") + id},
                      {QStringLiteral("Txt2"), QStringLiteral("Body\r\nof ") + id},
                      {QStringLiteral("Date"), QStringLiteral("2026-03-01")},
                      {QStringLiteral("NetIma"), net},
                      {QStringLiteral("PrnIma"), print}});
        for (const QString& name : {net, print})
            if (!name.isEmpty())
                writeAll(letterFile(letter, name), "picture " + name.toLatin1());
    }
    QString value(const QString& letter, const QString& id, const char* key)
    {
        return LoadArticleValue(letter, id, QLatin1String(key));
    }
    QString order(const QString& letter)
    {
        return LoadLetterIndexValue(letter, QStringLiteral("AOrd"), QStringLiteral("test"));
    }
};

} // namespace

TEST_F(ArticleImport, CopyMakesANewArticleWithCopiesOfItsPictures)
{
    // Mode 0 copies and mode 1 moves.
    const ArticleImportResult r = ImportArticle(0, C, S, QStringLiteral("A1"));
    ASSERT_TRUE(r.done);
    // The ID is made during the import, so the checks below are built from the returned value
    // instead of a fixed one.
    const QString N = r.articleId;
    EXPECT_NE(N, QStringLiteral("A1"));
    EXPECT_EQ(s(value(C, N, "ID")), s(N));
    EXPECT_EQ(s(value(C, N, "Parent")), s(C));
    // The line break inside the text must come through the copy unchanged.
    EXPECT_EQ(s(value(C, N, "Txt2")), "Body\r\nof A1");
    EXPECT_EQ(s(value(C, N, "Date")), "2026-03-01");
    // Two pictures of one format: two files named after the new ID.
    EXPECT_EQ(s(value(C, N, "NetIma")), s(N + QStringLiteral("n.jpg")));
    EXPECT_EQ(s(value(C, N, "PrnIma")), s(N + QStringLiteral("p.jpg")));
    // Comparing contents, not just names, would show the Internet and print pictures being
    // swapped.
    EXPECT_EQ(readAll(letterFile(C, N + QStringLiteral("n.jpg"))), "picture A1n.jpg");
    EXPECT_EQ(readAll(letterFile(C, N + QStringLiteral("p.jpg"))), "picture A1p.jpg");
    EXPECT_EQ(s(order(C)), s(QStringLiteral("C1") + End + N + End)) << "last in the open letter";
    // The source is untouched.
    EXPECT_TRUE(QFile::exists(letterFile(S, QStringLiteral("A1n.jpg"))));
    EXPECT_EQ(s(order(S)), s(QStringLiteral("A1") + End + QStringLiteral("A2") + End));
    EXPECT_EQ(s(value(S, QStringLiteral("A1"), "Parent")), s(S));
}

TEST_F(ArticleImport, MoveOutOfTheTrashTakesThePicturesAlong)
{
    const ArticleImportResult r = ImportArticle(1, C, Bin, QStringLiteral("T1"));
    ASSERT_TRUE(r.done);
    // Unlike a copy, a move keeps the article's ID, and with it the picture's file name.
    EXPECT_EQ(s(r.articleId), "T1");
    EXPECT_FALSE(QFile::exists(records::articlePath(Bin, QStringLiteral("T1"))));
    EXPECT_EQ(s(value(C, QStringLiteral("T1"), "Parent")), s(C));
    EXPECT_EQ(s(value(C, QStringLiteral("T1"), "NetIma")), "T1n.gif");
    EXPECT_TRUE(QFile::exists(letterFile(C, QStringLiteral("T1n.gif"))));
    EXPECT_FALSE(QFile::exists(letterFile(Bin, QStringLiteral("T1n.gif"))));
    EXPECT_EQ(s(order(C)), s(QStringLiteral("C1") + End + QStringLiteral("T1") + End));
    // The ID leaves the trash's order together with its closing mark; a leftover mark would make
    // this text not empty.
    EXPECT_EQ(s(order(Bin)), "");
}

TEST_F(ArticleImport, MissingPicturesAreReportedAndTheirKeysCleared)
{
    QFile::remove(letterFile(S, QStringLiteral("A1n.jpg")));
    // A print key that is no bare name counts as missing; the file it names stays.
    SaveArticleValue(S, QStringLiteral("A1"), QStringLiteral("PrnIma"), QStringLiteral("../C00001/C1.news"));
    // One message for each missing picture: 026 goes with the Internet picture and 027 with the
    // print one, as the move further down, which lacks only the print picture, shows.
    prompter.answer(QStringLiteral("026"), Answer::Ok);
    prompter.answer(QStringLiteral("027"), Answer::Ok);
    const ArticleImportResult copy = ImportArticle(0, C, S, QStringLiteral("A1"));
    ASSERT_TRUE(copy.done);
    EXPECT_EQ(s(value(C, copy.articleId, "NetIma")), "");
    EXPECT_EQ(s(value(C, copy.articleId, "PrnIma")), "");
    EXPECT_EQ(s(value(S, QStringLiteral("A1"), "NetIma")), "") << "a copy clears the source's key too";
    EXPECT_EQ(s(value(S, QStringLiteral("A1"), "PrnIma")), "");
    // The print key pointed at this file through a parent folder. The import must neither take it
    // nor remove it.
    EXPECT_TRUE(QFile::exists(records::articlePath(C, QStringLiteral("C1"))));
    EXPECT_EQ(s(prompter.messages()[0].title), "");

    article(S, QStringLiteral("A3"), QStringLiteral("A3n.png"), QStringLiteral("A3p.bmp"));
    QFile::remove(letterFile(S, QStringLiteral("A3p.bmp")));
    prompter.answer(QStringLiteral("027"), Answer::Ok);
    // The two pictures are handled apart: the Internet one moves along while only the missing
    // print one loses its key.
    const ArticleImportResult move = ImportArticle(1, C, S, QStringLiteral("A3"));
    ASSERT_TRUE(move.done);
    EXPECT_EQ(s(value(C, QStringLiteral("A3"), "NetIma")), "A3n.png");
    EXPECT_EQ(s(value(C, QStringLiteral("A3"), "PrnIma")), "");
}

TEST_F(ArticleImport, NothingChangesWhenATargetExistsOrTheSourceIsGone)
{
    // The open letter holds a file of the article's name already (a folder
    // too counts): nothing is replaced and nothing moves.
    article(C, QStringLiteral("A2"), QString(), QString());
    const QByteArray before = readAll(records::articlePath(C, QStringLiteral("A2")));
    // Two answers, one for each of the two refused moves that follow.
    prompter.answerPrefix(QStringLiteral("The article cannot be imported"), Answer::Ok, 2);
    EXPECT_FALSE(ImportArticle(1, C, S, QStringLiteral("A2")).done);
    EXPECT_EQ(readAll(records::articlePath(C, QStringLiteral("A2"))), before);
    EXPECT_TRUE(QFile::exists(records::articlePath(S, QStringLiteral("A2"))));
    // Only the print picture's name is taken here. The article and the Internet picture must still
    // be in the source afterwards, so a clash over one file has to stop the move of all of them.
    QDir().mkpath(letterFile(C, QStringLiteral("A1p.jpg")));
    EXPECT_FALSE(ImportArticle(1, C, S, QStringLiteral("A1")).done);
    EXPECT_TRUE(QFile::exists(letterFile(S, QStringLiteral("A1n.jpg"))));
    EXPECT_TRUE(QFile::exists(records::articlePath(S, QStringLiteral("A1"))));
    EXPECT_EQ(s(order(S)), s(QStringLiteral("A1") + End + QStringLiteral("A2") + End));
    EXPECT_EQ(s(order(C)), s(QStringLiteral("C1") + End));

    // Only the file goes; the source's order still lists A2, as it would if the article vanished
    // after the dialog had shown it.
    QFile::remove(records::articlePath(S, QStringLiteral("A2")));
    // One answer for the copy and one for the move. The open letter still holds its own A2, yet
    // the move is expected to report the missing source and not the taken name.
    prompter.answer(QStringLiteral("045"), Answer::Ok, 2);
    EXPECT_FALSE(ImportArticle(0, C, S, QStringLiteral("A2")).done);
    EXPECT_FALSE(ImportArticle(1, C, S, QStringLiteral("A2")).done);
    EXPECT_EQ(s(order(C)), s(QStringLiteral("C1") + End));
}

TEST_F(ArticleImport, TheNewIdIsFreeAndNoneMeansNoCopy)
{
    const QDateTime when(QDate(2026, 5, 4), QTime(10, 20, 30));
    // With the time held still, fileIdAt gives the same candidates here as the import will try, so
    // the test can occupy them in advance.
    FakeClock clock(when);
    // The first candidate names a file of the open letter already.
    const QString first = fileIdAt(when, 0);
    writeAll(records::articlePath(C, first), "keep");
    const ArticleImportResult r = ImportArticle(0, C, S, QStringLiteral("A2"));
    ASSERT_TRUE(r.done);
    EXPECT_NE(s(r.articleId), s(first));
    EXPECT_EQ(readAll(records::articlePath(C, first)), "keep");

    // Every candidate taken: the ID maker's message, nothing copied.
    fileids::resetRunState();
    QString used;
    // Marks the candidates from 0 to 1000, both included, as used: 1001 IDs for this one moment.
    // This relies on the clock above still being fixed.
    for (int k = 0; k <= 1000; ++k)
        used = idListAdd(used, fileIdAt(when, k));
    folder.write(QStringLiteral("data/usedid"), used.toLatin1());
    // Taken before the attempt and compared after it, so even a half-finished copy left in the
    // folder would show.
    const QStringList before = QDir(LettersDir + QLatin1Char('/') + C).entryList(QDir::Files);
    prompter.answer(QStringLiteral("Couldn't create file ID. Aborting."), Answer::Ok);
    EXPECT_FALSE(ImportArticle(0, C, S, QStringLiteral("A2")).done);
    EXPECT_EQ(QDir(LettersDir + QLatin1Char('/') + C).entryList(QDir::Files), before);
}

TEST_F(ArticleImport, TheDialogListsOtherLettersAndAnswersInTheSlots)
{
    // The dialog answers through these two shared slots. They are set to known values first, so
    // that a later "T1" and "Done" can only come from this run.
    DialogStringSlot = QString();
    DialogResultSlot = QStringLiteral("Cancel");
    KaArticlesImport dialog(C);
    // Collects the ID behind each row, so that the test can choose letters by ID without relying
    // on the list's order.
    QStringList ids;
    for (int r = 0; r < dialog.lstLetters->count(); ++r)
        ids << IdOfListItem(dialog.lstLetters->item(r)->text());
    EXPECT_FALSE(ids.contains(C)) << "the open letter is not offered";
    EXPECT_TRUE(ids.contains(Bin));
    EXPECT_TRUE(ids.contains(S));
    const auto rowOf = [&](const QString& id) { return int(ids.indexOf(id)); };
    EXPECT_EQ(s(DisplayOfListItem(dialog.lstLetters->item(rowOf(S))->text())), "Spring issue");
    // A letter without a name is shown with a stock text in its place.
    EXPECT_EQ(DisplayOfListItem(dialog.lstLetters->item(rowOf(QStringLiteral("E00001")))->text()),
              LangLong(QStringLiteral("011")));
    // Copying is chosen at the start, and the button's label follows the mode.
    EXPECT_TRUE(dialog.optCopyMode[0]->isChecked());
    EXPECT_EQ(dialog.cmdCopy->text(), LangStr(QStringLiteral("101")));
    EXPECT_FALSE(dialog.lstArticles->isEnabled());
    EXPECT_FALSE(dialog.cmdCopy->isEnabled());

    // A letter without articles leaves the article list off.
    dialog.lstLetters->setCurrentRow(rowOf(QStringLiteral("E00001")));
    EXPECT_FALSE(dialog.lstArticles->isEnabled());
    dialog.lstLetters->setCurrentRow(rowOf(S));
    ASSERT_TRUE(dialog.lstArticles->isEnabled());
    ASSERT_EQ(dialog.lstArticles->count(), 2);
    // The rows follow the letter's AOrd, so row 1 is A2.
    dialog.lstArticles->setCurrentRow(1);
    EXPECT_EQ(s(dialog.txtLetterName->text()), "Caption of A2");
    EXPECT_TRUE(dialog.cmdCopy->isEnabled());
    // Another letter disables the button until one of its articles is chosen.
    dialog.lstLetters->setCurrentRow(rowOf(Bin));
    EXPECT_FALSE(dialog.cmdCopy->isEnabled());
    EXPECT_EQ(s(dialog.txtLetterName->text()), "Caption of A2") << "the caption stays";
    dialog.lstArticles->setCurrentRow(0);
    // A click, as a user would make, has to change both the button's label and the help text.
    dialog.optCopyMode[1]->click();
    EXPECT_EQ(dialog.cmdCopy->text(), LangStr(QStringLiteral("102")));
    EXPECT_EQ(dialog.lblHelp->text(), LangStr(QStringLiteral("104")));
    // The dialog was never run with exec, so the test reads the slots and the result straight
    // after the click.
    dialog.cmdCopy->click();
    EXPECT_EQ(s(DialogStringSlot), "T1");
    EXPECT_EQ(s(DialogResultSlot), "Done");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Cancel answers "" and "Cancel"; the close box writes nothing.
    KaArticlesImport second(C);
    // The slots still hold the first dialog's answer, so finding "" and "Cancel" shows that this
    // button wrote them.
    second.cmdCancel->click();
    EXPECT_EQ(s(DialogStringSlot), "");
    EXPECT_EQ(s(DialogResultSlot), "Cancel");
    // A value no button would write: if it is still there after closing, the slot was left alone
    // and not merely emptied.
    DialogStringSlot = QStringLiteral("preset");
    KaArticlesImport third(C);
    third.show();
    third.close();
    EXPECT_EQ(s(DialogStringSlot), "preset");
}
