// Article lists (with the repair of a damaged article order), list items that
// carry an ID, tool tips, the on-line help and the picture links of the page.
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/RecordFiles.h"
#include "platform/Codec1252.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Records = std::vector<std::pair<QString, QString>>;

// Ends each article ID in an order, the last one included: two articles are stored as ID, Chr(3),
// ID, Chr(3).
const QChar kEnd = QChar(3);

// Gives each test its own program folder with one letter, L1, whose index and article files are
// written as raw records. A test can thus store a damaged order and then check both the box and
// what was written back to disk.
class ArticleListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path globals come first, because the letter's folder below is made under LettersDir.
        m_folder.setPathGlobals();
        // Mode 0 is the one in which a repair is announced with box 007, the answer most tests
        // script.
        OrderNoticeMode = 0;
        ASSERT_TRUE(QDir().mkpath(LettersDir + QStringLiteral("/L1")));
    }

    // Joins the records in the given order, ends them with a line break and encodes the text as
    // code page 1252, where Chr(3) stays a single byte.
    static QByteArray recordFile(const Records& records)
    {
        QString text;
        for (const auto& [key, value] : records)
            text += records::entry(key, value);
        return platform::toCp1252(text + QStringLiteral("\r\n"));
    }
    // Replaces the whole index, so a repaired order can be damaged again within the same test.
    void writeIndex(const QString& order)
    {
        m_folder.write(QStringLiteral("ltrs/L1/indx.i"),
                       recordFile({{"ID", "L1"}, {"Name", "Spring"}, {"AOrd", order}}));
    }
    void writeArticle(const QString& id, const QString& caption)
    {
        m_folder.write(QStringLiteral("ltrs/L1/") + id + QStringLiteral(".news"),
                       recordFile({{"ID", id}, {"Txt0", caption}, {"Txt2", "Body"}}));
    }
    // Reads the IDs back from the item texts in list order, so one comparison covers both which
    // articles are listed and their sequence.
    static QStringList idsOf(const QListWidget& box)
    {
        QStringList ids;
        for (int i = 0; i < box.count(); ++i)
            ids.append(IdOfListItem(box.item(i)->text()));
        return ids;
    }

    qptest::TempProgramFolder m_folder{true};
};

// The stored order is the reverse of the file name order, which shows that an intact order is
// followed and not the folder. The prompter has no answers scripted, so a repair notice would fail
// the test.
TEST_F(ArticleListsTest, ListsTheArticlesInTheirOrderAsFixedWidthItems)
{
    writeArticle(QStringLiteral("0A0001"), QStringLiteral("First news"));
    writeArticle(QStringLiteral("0A0002"), QStringLiteral("Second\r\nnews"));
    writeIndex(QStringLiteral("0A0002") + kEnd + QStringLiteral("0A0001") + kEnd);

    qptest::ScriptedPrompter prompter; // no box
    QListWidget box;
    // An item from an earlier listing must be gone afterwards, as the count of 2 below confirms.
    box.addItem(QStringLiteral("left over"));
    EXPECT_EQ(ListArticlesInBox(&box, QStringLiteral("L1")), 1);
    ASSERT_EQ(box.count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(box.item(i)->text().size(), 306);
    EXPECT_EQ(idsOf(box), (QStringList{"0A0002", "0A0001"}));
    EXPECT_EQ(DisplayOfListItem(box.item(0)->text()), QStringLiteral("Second news"));
    EXPECT_EQ(box.item(0)->text().left(256).trimmed(), QStringLiteral("Second news"));

    QComboBox combo;
    EXPECT_EQ(ListArticlesInBox(&combo, QStringLiteral("L1")), 1);
    EXPECT_EQ(combo.count(), 2);
}

// An order whose last entry lost its Chr(3) is damaged: it is rebuilt from the
// folder as for an entry naming a missing file, so no article drops out of
// the list for good.
TEST_F(ArticleListsTest, AnOrderWithTextAfterItsLastEndMarkIsRebuilt)
{
    writeArticle(QStringLiteral("0A0001"), QStringLiteral("One"));
    writeArticle(QStringLiteral("Z9"), QStringLiteral("Two"));
    // Both orders are damaged in the same way, but the second also leaves out 0A0001 entirely.
    // Getting both articles back shows that the rebuild reads the folder and does not merely add
    // the lost end mark.
    for (const QString& order :
         {QStringLiteral("0A0001") + kEnd + QStringLiteral("Z9"), QStringLiteral("Z9")}) {
        // The previous pass stored a repaired order, so the damage has to be written anew.
        writeIndex(order);
        qptest::ScriptedPrompter prompter;
        prompter.answer(QStringLiteral("007"), platform::Answer::Ok);
        QListWidget box;
        EXPECT_EQ(ListArticlesInBox(&box, QStringLiteral("L1")), 1);
        EXPECT_EQ(idsOf(box), (QStringList{"0A0001", "Z9"}));
        EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("L1"), QStringLiteral("AOrd"), QStringLiteral("t")),
                  QStringLiteral("0A0001") + kEnd + QStringLiteral("Z9") + kEnd);
    }
}

TEST_F(ArticleListsTest, AnArticleWithoutCaptionGetsOneInTheListAndInItsFile)
{
    // A caption of nothing but blanks and line breaks counts as missing.
    writeArticle(QStringLiteral("0A0001"), QStringLiteral("  \r\n \r\n"));
    writeIndex(QStringLiteral("0A0001") + kEnd);

    qptest::ScriptedPrompter prompter;
    QListWidget box;
    ListArticlesInBox(&box, QStringLiteral("L1"));
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(DisplayOfListItem(box.item(0)->text()), QStringLiteral("Untitled article - 0A0001"));
    EXPECT_EQ(LoadArticleValue(QStringLiteral("L1"), QStringLiteral("0A0001"), QStringLiteral("Txt0")),
              QStringLiteral("Untitled article - 0A0001"));
    // Storing the new caption must leave the article's other values as they were.
    EXPECT_EQ(LoadArticleValue(QStringLiteral("L1"), QStringLiteral("0A0001"), QStringLiteral("Txt2")),
              QStringLiteral("Body"));
}

// The order names 3, 2, 1 and file 2 is missing. The result is 1, 3 and not 3, 1: the whole order
// is made anew by file name, so the user's own sequence is lost along with the missing entry.
TEST_F(ArticleListsTest, AMissingArticleFileRebuildsTheOrderFromTheFolder)
{
    writeArticle(QStringLiteral("0A0003"), QStringLiteral("Three"));
    writeArticle(QStringLiteral("0A0001"), QStringLiteral("One"));
    writeIndex(QStringLiteral("0A0003") + kEnd + QStringLiteral("0A0002") + kEnd + QStringLiteral("0A0001")
               + kEnd);

    qptest::ScriptedPrompter prompter;
    prompter.answer(QStringLiteral("007"), platform::Answer::Ok);
    QListWidget box;
    EXPECT_EQ(ListArticlesInBox(&box, QStringLiteral("L1")), 1);
    EXPECT_EQ(idsOf(box), (QStringList{"0A0001", "0A0003"}));
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("L1"), QStringLiteral("AOrd"), QStringLiteral("t")),
              QStringLiteral("0A0001") + kEnd + QStringLiteral("0A0003") + kEnd);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Kestrum"));
    EXPECT_EQ(OrderNoticeMode, 0);
}

// In mode 1 the first repair shows box 060 and moves the mode to 2. In mode 2 a repair is still
// made, but silently.
TEST_F(ArticleListsTest, TheNoticeFollowsTheOrderNoticeMode)
{
    writeArticle(QStringLiteral("0A0001"), QStringLiteral("One"));
    const QString damaged = QStringLiteral("0A0009") + kEnd;
    QListWidget box;

    OrderNoticeMode = 1;
    writeIndex(damaged);
    {
        // The block ends this prompter and its scripted answer before the next one is made.
        qptest::ScriptedPrompter prompter;
        prompter.answer(QStringLiteral("060"), platform::Answer::Ok);
        ListArticlesInBox(&box, QStringLiteral("L1"));
    }
    EXPECT_EQ(OrderNoticeMode, 2);

    writeIndex(damaged);
    qptest::ScriptedPrompter prompter; // no notice any more
    ListArticlesInBox(&box, QStringLiteral("L1"));
    EXPECT_EQ(idsOf(box), QStringList{"0A0001"});
}

// An empty order while article files exist, and an order that starts with a bare Chr(3), both
// count as damaged and are rebuilt from the folder.
TEST_F(ArticleListsTest, AnEmptyOrderOrEmptyEntryIsRepaired)
{
    writeArticle(QStringLiteral("0A0001"), QStringLiteral("One"));
    writeArticle(QStringLiteral("0A0002"), QStringLiteral("Two"));
    QListWidget box;
    for (const QString& order : {QString(), QString(kEnd) + QStringLiteral("0A0001") + kEnd}) {
        writeIndex(order);
        qptest::ScriptedPrompter prompter;
        prompter.answer(QStringLiteral("007"), platform::Answer::Ok);
        EXPECT_EQ(ListArticlesInBox(&box, QStringLiteral("L1")), 1);
        EXPECT_EQ(idsOf(box), (QStringList{"0A0001", "0A0002"}));
    }
}

// With no article file there is nothing to rebuild from, so the result is 0, no notice appears and
// the stored order stays, even though it names a missing file. The text file does not count as an
// article.
TEST_F(ArticleListsTest, ALetterWithoutArticleFilesGivesAnEmptyBoxAndKeepsItsOrder)
{
    const QString order = QStringLiteral("0A0001") + kEnd;
    writeIndex(order);
    m_folder.write(QStringLiteral("ltrs/L1/notes.txt"), "x");

    qptest::ScriptedPrompter prompter;
    QListWidget box;
    box.addItem(QStringLiteral("old"));
    EXPECT_EQ(ListArticlesInBox(&box, QStringLiteral("L1")), 0);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(RebuildArticleOrder(QStringLiteral("L1")), 0);
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("L1"), QStringLiteral("AOrd"), QStringLiteral("t")), order);
}

TEST_F(ArticleListsTest, AnOrderThatCannotBeStoredEndsTheListing)
{
    writeArticle(QStringLiteral("0A0001"), QStringLiteral("One"));
    // An index that cannot be read or written: a folder in its place.
    ASSERT_TRUE(QDir().mkpath(LettersDir + QStringLiteral("/L1/indx.i")));

    qptest::ScriptedPrompter prompter;
    prompter.setFailOnUnexpected(false); // the disk error boxes of the record files
    prompter.setFailOnUnused(false);
    QListWidget box;
    EXPECT_EQ(ListArticlesInBox(&box, QStringLiteral("L1")), 0);
    EXPECT_EQ(box.count(), 0);
    // The notice about a rebuilt order must not appear when that order could not be stored.
    EXPECT_FALSE(prompter.messageKeys().contains(QStringLiteral("007")));
}

// A file named only .news has no ID, and the upper-case ending is not accepted. The rebuild shows
// no box itself; the notice belongs to the listing.
TEST_F(ArticleListsTest, RebuildSkipsNamesThatCannotBeArticles)
{
    writeArticle(QStringLiteral("0A0002"), QStringLiteral("Two"));
    writeArticle(QStringLiteral("0A0001"), QStringLiteral("One"));
    m_folder.write(QStringLiteral("ltrs/L1/.news"), "x");
    m_folder.write(QStringLiteral("ltrs/L1/0A0003.NEWS"), "x");
    writeIndex(QString());

    qptest::ScriptedPrompter prompter;
    EXPECT_EQ(RebuildArticleOrder(QStringLiteral("L1")), 1);
    EXPECT_EQ(LoadLetterIndexValue(QStringLiteral("L1"), QStringLiteral("AOrd"), QStringLiteral("t")),
              QStringLiteral("0A0001") + kEnd + QStringLiteral("0A0002") + kEnd);
}

// Exactly 40 characters pass unchanged; 41 are cut to 37 plus three dots, which makes 40 again.
// Each line break becomes one blank, whether CR LF or a lone LF, so an empty line between two
// words leaves two blanks.
TEST(MakeListCaption, MakesOneLineOfAtMostFortyCharacters)
{
    const QString forty = QStringLiteral("x").repeated(40);
    EXPECT_EQ(MakeListCaption(forty), forty);
    EXPECT_EQ(MakeListCaption(forty + QStringLiteral("y")),
              QStringLiteral("x").repeated(37) + QStringLiteral("..."));
    EXPECT_EQ(MakeListCaption(QStringLiteral("Top\r\n\r\nStory")), QStringLiteral("Top  Story"));
    EXPECT_EQ(MakeListCaption(QStringLiteral("Top\nStory")), QStringLiteral("Top Story"));
    EXPECT_EQ(MakeListCaption(QString()), QString());
}

TEST(IdListItems, PutTheIdIntoTheLastFiftyCharacters)
{
    const QString item = MakeIdListItem(QStringLiteral("Spring"), QStringLiteral("0A1B2C"));
    EXPECT_EQ(item.size(), 306);
    EXPECT_EQ(IdOfListItem(item), QStringLiteral("0A1B2C"));
    EXPECT_EQ(DisplayOfListItem(item), QStringLiteral("Spring"));

    // With a display width of 250 the item has 250 + 50 = 300 characters. The text of 300 is cut
    // to its field, so it cannot run into the ID.
    const QString cut = MakeIdListItem(QStringLiteral("y").repeated(300), QStringLiteral("ID9"), 250);
    EXPECT_EQ(cut.size(), 300);
    EXPECT_EQ(IdOfListItem(cut), QStringLiteral("ID9"));

    // Only blanks are padding: a tab or a no-break space is part of the ID.
    for (const QString& id : {QStringLiteral("A\tB\t"), QStringLiteral("\tAB"), QStringLiteral("AB\u00A0")})
        EXPECT_EQ(IdOfListItem(MakeIdListItem(QStringLiteral("x"), id)), id);
}

// A doubled ampersand is not kept as a literal one: both go, and the blanks on either side of it
// remain.
TEST(RemoveAmpersands, TakesOutSingleAndDoubledAmpersands)
{
    EXPECT_EQ(RemoveAmpersands(QStringLiteral("&Save && close")), QStringLiteral("Save  close"));
    EXPECT_EQ(RemoveAmpersands(QStringLiteral("Plain")), QStringLiteral("Plain"));
}

// An unknown or empty context still opens the help address, just without a page code. Names are
// matched by exact case, so letterwin is unknown.
TEST(ShowNetHelp, AppendsThePageCodeOfAKnownContext)
{
    qptest::GlobalScope<QString> helpUrl{WebAddresses.HelpUrl,
                                         QStringLiteral("https://help.example.org/go?pID=102&page=")};
    qptest::RecordingLauncher launcher;
    const char* const contexts[][2] = {
        {"LetterWin", "01"},
        {"SubScribers", "02"},
        {"InternetSettings", "03"},
        {"LetterControl", "04"},
        {"SendLetter", "05"},
        {"letterwin", ""},
        {"", ""},
    };
    for (const auto& c : contexts)
        ShowNetHelp(nullptr, QLatin1String(c[0]));
    // Stops here on a wrong count, because the loop below indexes the list.
    ASSERT_EQ(launcher.opened.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(launcher.opened[i].toString(), WebAddresses.HelpUrl + QLatin1String(contexts[i][1]))
            << contexts[i][0];
}

// Uses the same folder and letter, but writes an index that holds the link settings and no article
// order.
class ImageLinksTest : public ArticleListsTest {
protected:
    void writeLinkKeys(const QString& automatic, const QString& address)
    {
        m_folder.write(QStringLiteral("ltrs/L1/indx.i"),
                       recordFile({{"ID", "L1"}, {"AHREFAuto", automatic}, {"AHREF", address}}));
    }
    // Two marked pictures, so that a replacement which stops after the first one is noticed.
    const QString m_page = QStringLiteral("<p><!---IMGAHREF/---><IMG SRC=\"a.jpg\"><!---/IMGAHREF---></p>"
                                          "<p><!---IMGAHREF/---><IMG SRC=\"b.jpg\"><!---/IMGAHREF---></p>");
};

// Only the exact value 1 turns links on. An address is set in each case, so the switch alone
// decides.
TEST_F(ImageLinksTest, LeavesThePageAloneUnlessTheLetterAsksForLinks)
{
    for (const char* automatic : {"0", "", "2", "yes"}) {
        writeLinkKeys(QLatin1String(automatic), QStringLiteral("https://example.org/"));
        EXPECT_EQ(MakeImageLinks(m_page, QStringLiteral("L1")), m_page) << automatic;
    }
}

// The address is escaped before it goes into the HREF attribute; otherwise its quote would end the
// attribute and the rest would be read as markup. Both comment marks around a picture are
// replaced, by the opening and the closing tag.
TEST_F(ImageLinksTest, WrapsEveryPictureInAnEscapedLink)
{
    writeLinkKeys(QStringLiteral("1"), QStringLiteral("https://example.org/?a=1&b=\"x\"><script>"));
    EXPECT_EQ(MakeImageLinks(m_page, QStringLiteral("L1")),
              QStringLiteral("<p><A HREF=\"https://example.org/?a=1&amp;b=&quot;x&quot;&gt;&lt;script&gt;\">"
                             "<IMG SRC=\"a.jpg\"></A></p>"
                             "<p><A HREF=\"https://example.org/?a=1&amp;b=&quot;x&quot;&gt;&lt;script&gt;\">"
                             "<IMG SRC=\"b.jpg\"></A></p>"));
}

// With no address in the letter or the settings, the pictures still get links, with an empty
// target. Once the settings file holds a home page address, the next call uses it, although the
// letter's index is unchanged.
TEST_F(ImageLinksTest, FallsBackToTheHomePageAddressThenToAnEmptyTarget)
{
    writeLinkKeys(QStringLiteral("1"), QString());
    const QString empty = MakeImageLinks(m_page, QStringLiteral("L1"));
    EXPECT_TRUE(empty.startsWith(QStringLiteral("<p><A HREF=\"\"><IMG SRC=\"a.jpg\"></A></p>")));

    m_folder.write(QStringLiteral("data/kanet"), "[FTP]\r\n08=http://www.example.org/\r\n");
    const QString home = MakeImageLinks(m_page, QStringLiteral("L1"));
    EXPECT_TRUE(
        home.startsWith(QStringLiteral("<p><A HREF=\"http://www.example.org/\"><IMG SRC=\"a.jpg\"></A>")));
    EXPECT_EQ(home.count(QStringLiteral("</A>")), 2);
}

} // namespace
