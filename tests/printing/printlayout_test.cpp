// Reading the print layout: numbers, fallbacks to the letter, the checks
// before a run.
#include "PrintFixture.h"
#include "common/ScriptedPrompter.h"
#include "platform/Profile.h"
#include "printing/PrintLayout.h"

#include <gtest/gtest.h>

using namespace printtest;
using printing::RunProblem;

namespace {

// Each test gets its own program folder, and SetUp sets the path globals before the body runs. The
// file() helper asks for the path anew on each call, so a test can write layout "M" again with
// writeLayout and read the new text through the same call.
class PrintLayoutTest : public testing::Test {
protected:
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    void SetUp() override { folder.setPathGlobals(); }
    QString file() const { return printing::printLayoutFile(QStringLiteral("M")); }
};

// A value counts up to where its leading number ends, so "12 mm" is 12, and a value with no number
// reads as 0 and still succeeds. Ties go to the even neighbour: 12.5 gives 12 and 13.5 gives 14.
// The range ends of qint16 are tried on both sides, 32767 passing and 32768 failing.
TEST_F(PrintLayoutTest, NumbersAreLeadingNumbersRoundedToEvenWithin16Bits)
{
    struct Case {
        const char* value;
        bool ok;
        qint16 result;
    };
    const Case cases[] = {
        {"12", true, 12},         {"12 mm", true, 12}, {" 12.5", true, 12}, {"13.5", true, 14},
        {"-3", true, -3},         {"abc", true, 0},    {"", true, 0},       {"32767", true, 32767},
        {"-32768", true, -32768}, {"32768", false, 0}, {"99999", false, 0}, {"-32769", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        writeLayout(folder, QStringLiteral("M"),
                    QStringLiteral("[Articles]\nTextLeft=%1\n").arg(QString::fromLatin1(c.value)));
        // 99 is not the result of any case, so a reader that returned true without storing a
        // number would be caught.
        qint16 v = 99;
        RunProblem problem;
        EXPECT_EQ(printing::readLayoutNumber(file(), QStringLiteral("Articles"), QStringLiteral("TextLeft"),
                                             v, problem),
                  c.ok);
        // After a failure only the message is checked, not what v holds. The message repeats
        // section, key and value as they stand in the file, so the user can find the entry.
        if (c.ok)
            EXPECT_EQ(v, c.result);
        else
            EXPECT_EQ(problem.what,
                      QStringLiteral("[Articles] TextLeft=%1").arg(QString::fromLatin1(c.value)));
    }
}

TEST_F(PrintLayoutTest, ArticleValuesWideWidthFallbackAndPictureCorrections)
{
    writeLayout(folder, QStringLiteral("M"),
                QStringLiteral("[Articles]\nTextLeft=10\nFirstTop=40\nNextPageTop=20\nTextWidth=60\n"
                               "WideTextWidth=0.4\n2imgTopCorr=12\nimgTopCorr3=9\nImageFrame=1\n"
                               "ImageFrameWeight=2.6\nImageFramePadding=2\n"));
    printing::ArticleLayout l;
    RunProblem problem;
    // The 3 is the number of articles and sets the length of ImgTopCorr. Article n lands at index
    // n - 1, so 2imgTopCorr=12 becomes the middle entry, while imgTopCorr3, with its number at the
    // end, is not read and leaves the third at 0.
    ASSERT_TRUE(printing::readArticleLayout(file(), 3, l, problem));
    EXPECT_EQ(l.TextLeft, 10);
    EXPECT_EQ(l.FirstTop, 40);
    EXPECT_EQ(l.NextPageTop, 20);
    EXPECT_EQ(l.WideTextWidth, 60); // below 1: the narrow width
    EXPECT_EQ(l.ImgTopCorr, (QList<qint16>{0, 12, 0}));
    EXPECT_DOUBLE_EQ(l.ImageFrameWeight, 2.6);
    EXPECT_EQ(l.ImageFramePadding, 2);

    // 40000 is beyond 32767. One number out of range makes the whole read fail, even in a
    // correction for a single article, instead of counting as 0.
    writeLayout(folder, QStringLiteral("M"), QStringLiteral("[Articles]\nTextWidth=60\n2imgTopCorr=40000\n"));
    EXPECT_FALSE(printing::readArticleLayout(file(), 3, l, problem));
    EXPECT_EQ(problem.what, QStringLiteral("[Articles] 2imgTopCorr=40000"));
}

TEST_F(PrintLayoutTest, FontsFallBackToTheLetterAndSwitchOnlyOn)
{
    // B0 and I2 make the letter's caption bold and its body text italic. The layout below sets
    // both to 0, which must have no effect, since a layout can add a style but not take one away.
    writeLetter(
        folder, QStringLiteral("L1"),
        {{"FN", "0"}, {"CFS", "2"}, {"PFS", "9"}, {"TFS", "3"}, {"FontAC", "2"}, {"B0", "1"}, {"I2", "1"}});
    writeLayout(folder, QStringLiteral("M"),
                QStringLiteral("[Fonts]\nCaptionFontBold=0\nPreambleFontBold=1\nPreambleFontSize=15\n"
                               "TextFontItalic=0\nTextFontName=Arial\nEditionTextFontItalic=1\n"));
    printing::PrintFontSet f;
    RunProblem problem;
    ASSERT_TRUE(printing::readPrintFonts(file(), QStringLiteral("L1"), f, problem));
    // TextFontName=Arial changes the body part alone; the font name of the set, and the parts
    // without a name of their own, keep the letter's font.
    EXPECT_EQ(f.Fontname, QStringLiteral("Times New Roman"));
    // caption: 18 points from the letter less 2; bold stays on from the letter
    EXPECT_EQ(f.parts[printing::CaptionPart],
              (platform::PrintFont{QStringLiteral("Times New Roman"), 16, true, false}));
    // preamble: the layout's size is not corrected; bold switched on
    EXPECT_EQ(f.parts[printing::PreamblePart],
              (platform::PrintFont{QStringLiteral("Times New Roman"), 15, true, false}));
    // body: 11 - 2; italic "0" does not switch the letter's italic off
    EXPECT_EQ(f.parts[printing::BodyPart], (platform::PrintFont{QStringLiteral("Arial"), 9, false, true}));
    EXPECT_EQ(f.parts[printing::PictureTextPart].points, 9);
    EXPECT_EQ(f.parts[printing::EditionPart],
              (platform::PrintFont{QStringLiteral("Times New Roman"), 6, false, true}));
}

TEST_F(PrintLayoutTest, HeaderKeysOnlyWithTheNumberFirst)
{
    writeLayout(folder, QStringLiteral("M"),
                QStringLiteral("[Header]\nImages=3\nimg1=a.png\n2img=b.png\n2width=100%\n3img=../c.png\n"
                               "3width=100 %\n3left=7\nNextPageHeader=1\n"));
    qint16 count = 0;
    QList<printing::HeaderPictureRecord> pics;
    RunProblem problem;
    // 190.4 is the printable width in mm. It is used for a width written exactly as "100%" and
    // comes out as the whole number 190; with a blank before the sign the leading number 100 is
    // taken as it is.
    ASSERT_TRUE(printing::readHeaderLayout(file(), QStringLiteral("/p"), 190.4, count, pics, problem));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(pics[0].Path, QString()); // img1 is not read
    EXPECT_EQ(pics[0].Left, 0);
    EXPECT_EQ(pics[1].Path, QStringLiteral("/p/b.png"));
    EXPECT_EQ(pics[1].Width, 190); // the printable width, from the left edge
    EXPECT_EQ(pics[1].Left, 0);
    EXPECT_FALSE(pics[2].BareName);
    EXPECT_EQ(pics[2].Width, 100); // "100 %" is 100 mm
    EXPECT_EQ(pics[2].Left, 7);
    // NextPageHeader has no number in front in the file, yet its value arrives in the picture's
    // record.
    EXPECT_EQ(pics[2].NextPageHeader, 1);
}

TEST_F(PrintLayoutTest, AHeaderOfManyPicturesIsReadInOnePass)
{
    // 20,000 pictures of six keys each: the file is walked once, not once a
    // key, and the last picture's keys (near the end of the file) are right.
    QString text = QStringLiteral("[Header]\r\nImages=20000\r\nNextPageHeader=0\r\n");
    // Each arg call fills the lowest marker left in all its places, so the first one puts n into
    // every key name and the picture's file name; the next two give left and top.
    for (int n = 1; n <= 20000; ++n)
        text += QStringLiteral("%1img=p%1.png\r\n%1left=%2\r\n%1top=%3\r\n%1width=40\r\n%1height=20\r\n")
                    .arg(n)
                    .arg(n % 100)
                    .arg(n % 250);
    text += QStringLiteral("[Articles]\r\nTextWidth=100\r\n");
    writeLayout(folder, QStringLiteral("M"), text);
    qint16 count = 0;
    QList<printing::HeaderPictureRecord> pics;
    RunProblem problem;
    // The walk counter keeps running across reads, so the test compares the difference around the
    // call and not the counter itself.
    const qint64 walksBefore = platform::profileSectionWalks();
    ASSERT_TRUE(printing::readHeaderLayout(file(), QStringLiteral("/p"), 190.4, count, pics, problem));
    EXPECT_EQ(platform::profileSectionWalks() - walksBefore, 1);
    ASSERT_EQ(count, 20000);
    // The size must be asserted before the entries are looked up, because an index past the end of
    // the list would crash the test program instead of failing the test.
    ASSERT_EQ(pics.size(), 20000);
    EXPECT_EQ(pics[19999].Path, QStringLiteral("/p/p20000.png"));
    EXPECT_EQ(pics[19999].Left, 0);
    EXPECT_EQ(pics[19999].Top, 20000 % 250);
    // Index 12344 is picture 12345, whose left is 45. The last picture proves less here: 20000
    // divides evenly by 100 and by 250, so its left and top are both 0, the same as for keys that
    // were not read.
    EXPECT_EQ(pics[12344].Left, 12345 % 100);
    EXPECT_EQ(pics[12344].Height, 20);
    // So is the article section, with a key for each of a letter's articles.
    printing::ArticleLayout layout;
    // The file has no correction keys at all, so 500 lookups that find nothing must also share one
    // walk, and the list still gets an entry for each article.
    const qint64 articleWalks = platform::profileSectionWalks();
    ASSERT_TRUE(printing::readArticleLayout(file(), 500, layout, problem));
    EXPECT_EQ(platform::profileSectionWalks() - articleWalks, 1);
    EXPECT_EQ(layout.ImgTopCorr.size(), 500);
    EXPECT_EQ(layout.TextWidth, 100);
}

TEST_F(PrintLayoutTest, ChecksBeforeARun)
{
    struct Case {
        const char* name;
        // Every change takes both records, so article and header cases fit one table; a case
        // leaves the record it does not need unnamed.
        std::function<void(printing::ArticleLayout&, printing::HeaderPictureRecord&)> change;
        QString what;
    };
    const Case cases[] = {
        {"fine", [](auto&, auto&) {}, QString()},
        {"text width 0", [](auto& l, auto&) { l.TextWidth = 0; }, QStringLiteral("[Articles] TextWidth=0")},
        {"first top negative", [](auto& l, auto&) { l.FirstTop = -1; },
         QStringLiteral("[Articles] FirstTop=-1")},
        {"first top at the page end", [](auto& l, auto&) { l.FirstTop = 277; },
         QStringLiteral("[Articles] FirstTop=277")},
        {"next page top past the end", [](auto& l, auto&) { l.NextPageTop = 300; },
         QStringLiteral("[Articles] NextPageTop=300")},
        {"negative picture side", [](auto& l, auto&) { l.ImageShortSide = -4; },
         QStringLiteral("[Articles] ImageShortSide=-4")},
        {"negative header width", [](auto&, auto& h) { h.Width = -2; }, QStringLiteral("[Header] 1width=-2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Layout and picture are built anew for each case, so exactly one value is wrong at a time
        // and the message can only come from that one.
        printing::ArticleLayout l;
        l.TextWidth = 60;
        l.FirstTop = 40;
        l.NextPageTop = 20;
        printing::HeaderPictureRecord h;
        c.change(l, h);
        RunProblem problem;
        // An empty text in the table means the layout must pass. The page end is 277 mm, and a top
        // equal to it is already refused, since nothing would fit below. The single picture is
        // number 1, hence "1width" in the message.
        EXPECT_EQ(printing::checkLayout(l, {h}, 277, problem), c.what.isEmpty());
        EXPECT_EQ(problem.what, c.what);
    }
}

} // namespace
