// The article engine on the recording surface (2 mm a character, 3 mm bold,
// 5 mm a line, a page 190 x 277 mm): positions, picture sizes, rules, page
// numbers and the rules that keep a run from starting pages without end.
#include "PrintFixture.h"
#include "common/RecordingPrintSurface.h"
#include "common/ScriptedPrompter.h"
#include "printing/ArticleEngine.h"
#include "printing/LetterPrint.h"

#include <gtest/gtest.h>

using namespace printtest;
using Kind = qptest::RecordingPrintSurface::Kind;

namespace {

// Extra keys replace %1 at the end of [Articles], while text added after the string lands in
// [Fonts], its last section. The measures are in millimetres: text starts at 10 and is 60 wide
// beside a picture, 120 wide where nothing stands beside it.
const QString kBase
    = QStringLiteral("[Model]\nName=M\n[Header]\nImages=0\n[Articles]\nTextLeft=10\nFirstTop=40\n"
                     "NextPageTop=20\nTextWidth=60\nWideTextWidth=120\nEditionLeft=10\n"
                     "EditionTop=25\nImageLeft=100\n%1\n[Fonts]\nFontname=Arial\n"
                     "CaptionFontSize=14\nPreambleFontSize=12\nTextFontSize=10\n");

// Each test writes a layout and articles for the letter L1, prints them on the recording surface
// and checks what was or was not drawn. The model M and the letter L1 are fixed names shared by
// the helpers and run(), so a layout has to be written before run() is called.
class ArticleLayoutTest : public testing::Test {
protected:
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    qptest::RecordingPrintSurface surface;
    QStringList ids;

    void SetUp() override
    {
        folder.setPathGlobals();
        writeLetter(folder, QStringLiteral("L1"), {{"Name", "Letter"}, {"Wrap", "0"}});
    }
    void layout(const QString& articles = QString())
    {
        writeLayout(folder, QStringLiteral("M"), kBase.arg(articles));
    }
    void article(const QString& id, const QString& caption, const QString& preamble, const QString& body,
                 const QString& picture = QString(), const QString& pictureText = QString())
    {
        writeArticle(folder, QStringLiteral("L1"), id,
                     {{"Txt0", caption},
                      {"Txt1", preamble},
                      {"Txt2", body},
                      {"PrnIma", picture},
                      {"ImaTxt", pictureText}});
        // The order of the calls becomes the print order. A loop that reuses an id has to clear
        // ids first, or the article is listed twice.
        ids.append(id);
    }
    // Writes the picture into the letter's folder and gives back the bare name, which is the form
    // the article's PrnIma key holds.
    QString picture(const QString& name, int w, int h)
    {
        writePicture(folder.file(QStringLiteral("ltrs/L1/") + name), w, h);
        return name;
    }
    // Hands back the result instead of asserting it, so that tests which expect a failure can look
    // at the problem text.
    bool run(printing::RunProblem& problem, const QString& edition = QString(), int copies = 1)
    {
        printing::LetterPrintJob job;
        job.modelName = QStringLiteral("M");
        job.letterId = QStringLiteral("L1");
        job.articleIds = ids;
        job.editionText = edition;
        job.paintedCopies = copies;
        return printing::printLetter(surface, job, problem);
    }
    void runOk(const QString& edition = QString(), int copies = 1)
    {
        printing::RunProblem problem;
        // A failed ASSERT leaves only runOk(), not the test that called it, so the checks after
        // the call still execute.
        ASSERT_TRUE(run(problem, edition, copies)) << problem.what.toStdString();
    }
    // nth counts from 0 among the matching texts. Too few matches are reported as a failure, and
    // value() then gives a default Op instead of reading past the list.
    qptest::RecordingPrintSurface::Op text(const QString& t, int nth = 0)
    {
        const auto found = surface.textsWith(t);
        EXPECT_GT(found.size(), nth) << t.toStdString();
        return found.value(nth);
    }
};

// Single blanks stand between the words, so n words of 4 letters are 5n - 1 characters: 12 of them
// are 59 characters, or 118 mm in plain type.
QString words(int count, const QString& word = QStringLiteral("word"))
{
    QStringList l;
    for (int i = 0; i < count; ++i)
        l.append(word);
    return l.join(QLatin1Char(' '));
}

TEST_F(ArticleLayoutTest, FirstPageEditionArticlesAndWideRules)
{
    layout();
    article(QStringLiteral("A1"), QStringLiteral("Cap"), QStringLiteral("Pre"), QStringLiteral("Body text"));
    article(QStringLiteral("A2"), QStringLiteral("Second"), QString(), QStringLiteral("More"));
    runOk(QStringLiteral("Edition 7"));

    EXPECT_EQ(text(QStringLiteral("Edition 7")).rect.topLeft(), QPointF(10, 25));
    // The layout gives no size for the edition line; 6 points is what the engine then uses.
    EXPECT_EQ(text(QStringLiteral("Edition 7")).font.points, 6);
    EXPECT_EQ(text(QStringLiteral("Cap")).rect.topLeft(), QPointF(10, 40));
    EXPECT_EQ(text(QStringLiteral("Cap")).font.points, 14);
    // Each block is one line of 5 mm followed by 2 mm: caption 40 to 45, preamble 47 to 52, body
    // 54 to 59. The rule stands 2 mm below the last gap, at 59 + 2 + 2 = 63.
    EXPECT_EQ(text(QStringLiteral("Pre")).rect.top(), 47);
    EXPECT_EQ(text(QStringLiteral("Body text")).rect.top(), 54);
    const auto rules = surface.ops(Kind::Line);
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules[0].rect, QRectF(10, 63, 120, 0)); // no picture, no correction: wide
    EXPECT_EQ(rules[0].dots, 1);
    // An empty preamble still takes its 2 mm.
    EXPECT_EQ(text(QStringLiteral("Second")).rect.top(), 66); // 3 mm below the rule
    // The caption ends at 71, its gap at 73, and the 2 mm of the empty preamble give 75.
    EXPECT_EQ(text(QStringLiteral("More")).rect.top(), 75);
    // The first page carries no page number.
    EXPECT_TRUE(surface.textsWith(QStringLiteral("Sida")).isEmpty());
    EXPECT_EQ(surface.page(), 1);
}

TEST_F(ArticleLayoutTest, PictureSizesFromPixelsAndFromTheLayout)
{
    struct Case {
        const char* name;
        QString keys;
        int w, h;
        QSizeF printed;
    };
    // With no long side given, the size follows from the pixels at 300 to the inch, in whole
    // millimetres: 600 / 300 x 25.4 = 50.8 gives 51. A long side alone sets the other in
    // proportion, 80 x 800 / 1200 = 53.3 giving 53, while two given sides are used as they are,
    // even if the picture is distorted. The last case would be 380 x 190 and is halved to the page
    // width.
    const Case cases[] = {
        {"upright from pixels", QString(), 600, 900, QSizeF(51, 76)},
        {"lying, long side given", QStringLiteral("ImageLongSide=80"), 1200, 800, QSizeF(80, 53)},
        {"both sides given", QStringLiteral("ImageLongSide=30\nImageShortSide=30"), 1200, 800,
         QSizeF(30, 30)},
        {"short side alone is not used", QStringLiteral("ImageShortSide=10"), 600, 900, QSizeF(51, 76)},
        {"wider than the page", QStringLiteral("ImageLongSide=380"), 1200, 600, QSizeF(190, 95)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture object lives through the whole loop, so the surface and the id list must
        // start afresh for each case.
        surface = qptest::RecordingPrintSurface();
        ids.clear();
        layout(c.keys);
        article(QStringLiteral("A1"), QStringLiteral("Cap"), QString(), QStringLiteral("Body"),
                picture(QStringLiteral("p.png"), c.w, c.h));
        runOk();
        const auto pics = surface.ops(Kind::Picture);
        ASSERT_EQ(pics.size(), 1);
        EXPECT_EQ(pics[0].rect, QRectF(QPointF(100, 40), c.printed));
    }
}

TEST_F(ArticleLayoutTest, TextBesidePictureGetsANarrowRuleAndTheNextArticleGoesBelowThePicture)
{
    layout(QStringLiteral("ImageFrame=1\nImageFrameWeight=2.6\nImageFramePadding=2"));
    article(QStringLiteral("A1"), QStringLiteral("Cap"), QStringLiteral("Pre"),
            QStringLiteral("one two three"), picture(QStringLiteral("p.jpg"), 600, 900),
            QStringLiteral("Under"));
    article(QStringLiteral("A2"), QStringLiteral("Next"), QString(), QStringLiteral("x"));
    runOk();
    // picture 51 x 76 at (100, 40), its caption at 118, its bottom at 123
    EXPECT_EQ(text(QStringLiteral("Under")).rect, QRectF(100, 118, 10, 5));
    const auto boxes = surface.ops(Kind::Box);
    ASSERT_EQ(boxes.size(), 1);
    // The frame encloses the picture and its caption together, 2 mm outside them: left 100 - 2,
    // top 40 - 2, right 151 + 2, bottom 123 + 2.
    EXPECT_EQ(boxes[0].rect, QRectF(QPointF(98, 38), QPointF(153, 125)));
    // The weight of 2.6 becomes 3 whole dots.
    EXPECT_EQ(boxes[0].dots, 3);
    // body 54..59, Y 61, rule at 63 in the narrow width; next below the picture + 5
    const auto rules = surface.ops(Kind::Line);
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules[0].rect, QRectF(10, 63, 60, 0));
    // The next article must clear the lower of the rule and the picture block. The rule at 63
    // alone would give 66, but the picture's caption ends at 123, so the article starts at 123 +
    // 5.
    EXPECT_EQ(text(QStringLiteral("Next")).rect.top(), 128);
}

TEST_F(ArticleLayoutTest, NarrowBesideThePictureThenWideBelowIt)
{
    layout();
    // words of 4 characters: narrow lines (60 mm) hold 6 words, wide (120) 12.
    article(QStringLiteral("A1"), QString(), QString(), words(42, QStringLiteral("abcd")),
            picture(QStringLiteral("p.png"), 300, 300), QString());
    runOk();
    // picture 25 x 25 at 40: block bottom 40 + 25 + 2 + 0 + 5 = 72
    const auto body = text(QStringLiteral("abcd"));
    const QStringList lines = body.text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 5);
    // The empty caption and the empty preamble take 2 mm each, 40 + 2 + 2. Five narrow lines then
    // use 30 of the 42 words, and the last 12 fill exactly one wide line.
    EXPECT_EQ(body.rect.top(), 44);
    // bottoms 49..69 are narrow (5 lines up to 69), the line ending at 74 is wide
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].split(QLatin1Char(' ')).size(), 44 + 5 * (i + 1) <= 72 ? 6 : 12) << i;
    // The text has passed the picture when it ends, so the rule is wide again.
    EXPECT_EQ(surface.ops(Kind::Line).first().rect.width(), 120);
}

TEST_F(ArticleLayoutTest, BodyGoesOnOnTheNextPageAsWrappedWithPageNumberAndWideRule)
{
    layout();
    article(QStringLiteral("A1"), QStringLiteral("Cap"), QString(), words(1000),
            picture(QStringLiteral("p.png"), 300, 300), QString());
    article(QStringLiteral("A2"), QStringLiteral("After"), QString(), QStringLiteral("x"));
    runOk();
    ASSERT_EQ(surface.page(), 2);
    const auto sida = text(QStringLiteral("Sida 2"));
    EXPECT_EQ(sida.page, 2);
    // The page number starts at half the page width, 190 / 2, on the top edge.
    EXPECT_EQ(sida.rect.topLeft(), QPointF(95, 0));
    EXPECT_EQ(sida.font, (platform::PrintFont{QStringLiteral("Arial"), 8, false, false}));
    const auto bodies = surface.textsWith(QStringLiteral("word word"));
    // The part of the body on each page is one text operation, so two matches mean one break.
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[1].page, 2);
    EXPECT_EQ(bodies[1].rect.top(), 20);
    const double bottom = bodies[1].rect.bottom();
    const auto rules = surface.ops(Kind::Line);
    EXPECT_EQ(rules[0].page, 2);
    // The rule keeps the distance it has on a first page, 2 + 2 mm below the text. It is wide
    // because the picture stayed behind on page 1.
    EXPECT_EQ(rules[0].rect, QRectF(10, bottom + 4, 120, 0));
    // the next article goes on below the rule, not below the picture of page 1
    EXPECT_EQ(text(QStringLiteral("After")).rect.top(), bottom + 7);
}

TEST_F(ArticleLayoutTest, PageBreakTestMeasuresTheCaptionInItsOwnFont)
{
    for (bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "plain");
        surface = qptest::RecordingPrintSurface();
        ids.clear();
        // FirstTop=235 puts the article so near the page end that one caption line decides whether
        // it stays. The bold key is added after kBase and so falls in [Fonts].
        writeLayout(
            folder, QStringLiteral("M"),
            kBase.arg(QString()).replace(QStringLiteral("FirstTop=40"), QStringLiteral("FirstTop=235"))
                + (bold ? QStringLiteral("CaptionFontBold=1\n") : QString()));
        // 25 characters: one line of 50 mm plain, two of 75 mm bold in 60.
        article(QStringLiteral("A1"), QStringLiteral("aaaaaaaaaaa bbbbbbbbbbbbb"), QStringLiteral("p"),
                QStringLiteral("x"));
        runOk();
        const auto caption = text(QStringLiteral("aaaa"));
        // If the bold caption were measured with plain widths it would count as one line, 5 mm too
        // little, and the article would stay on page 1.
        EXPECT_EQ(caption.page, bold ? 2 : 1);
        EXPECT_EQ(caption.rect.top(), bold ? 20 : 235);
    }
}

TEST_F(ArticleLayoutTest, APictureThatDoesNotFitWithItsCorrectionAndCaptionMovesToANewPage)
{
    // The number in front of imgTopCorr counts articles, not pictures: the only picture belongs to
    // article 2 and takes the 20.
    layout(QStringLiteral("1imgTopCorr=0\n2imgTopCorr=20"));
    // Article 1: 30 wide lines of 30 words from 44, so article 2 starts at 201
    // with exactly the picture's 76 mm left below it.
    article(QStringLiteral("A1"), QString(), QString(), words(900, QStringLiteral("a")));
    article(QStringLiteral("A2"), QStringLiteral("Cap"), QString(), QStringLiteral("x"),
            picture(QStringLiteral("p.png"), 600, 900), QStringLiteral("Under"));
    runOk();
    const auto pics = surface.ops(Kind::Picture);
    ASSERT_EQ(pics.size(), 1);
    // The bare picture would just fit, 201 + 76 = 277. With 20 mm of correction above and 2 + 5 mm
    // for the caption below, the block would end at 304, so the whole article moves.
    EXPECT_EQ(pics[0].page, 2);
    EXPECT_EQ(pics[0].rect.topLeft(), QPointF(100, 40)); // NextPageTop + correction
    EXPECT_EQ(text(QStringLiteral("Cap")).page, 2);
    EXPECT_EQ(text(QStringLiteral("Cap")).rect.top(), 20);
}

TEST_F(ArticleLayoutTest, NothingStartsPagesWithoutEnd)
{
    // A picture taller than any page, a text line taller than the room below
    // NextPageTop, and a caption longer than a page.
    writeLayout(folder, QStringLiteral("M"),
                kBase.arg(QStringLiteral("ImageLongSide=600"))
                    .replace(QStringLiteral("NextPageTop=20"), QStringLiteral("NextPageTop=274")));
    // 300 x 900 pixels with a long side of 600 ask for 200 x 600 mm. NextPageTop=274 leaves 3 mm
    // on each later page, less than one line of 5 mm.
    article(QStringLiteral("A1"), QStringLiteral("Cap"), QString(), QStringLiteral("x"),
            picture(QStringLiteral("p.png"), 300, 900), QStringLiteral("Under"));
    article(QStringLiteral("A2"), words(200), QString(), words(30));
    printing::RunProblem problem;
    ASSERT_TRUE(run(problem)) << problem.what.toStdString();
    // Only an upper bound is checked. An engine that kept moving a block which can never fit would
    // not come back from run() at all.
    EXPECT_LT(surface.page(), 400);
    // The picture went to a fresh page and was scaled into the room there.
    const auto pic = surface.ops(Kind::Picture).first();
    EXPECT_LE(pic.rect.bottom(), 277);
    EXPECT_LE(pic.rect.width(), 190);
    EXPECT_EQ(pic.page, 2);
    // Every word of the long caption and body was printed once.
    int printed = 0;
    for (const auto& op : surface.ops(Kind::Text))
        printed += op.text.count(QStringLiteral("word"));
    // 200 words of caption and 30 of body. A lower sum means text lost at a page break, a higher
    // one text printed twice.
    EXPECT_EQ(printed, 230);
}

TEST_F(ArticleLayoutTest, CaptionsAndPreamblesGoOnOnTheNextPage)
{
    layout();
    article(QStringLiteral("A1"), QStringLiteral("Cap"), words(1000), QStringLiteral("body"));
    runOk();
    // The page-break test moves the article to page 2; the preamble goes on on page 3.
    const auto parts = surface.textsWith(QStringLiteral("word"));
    // 1000 words in wide lines of 12 make 84 lines, 420 mm, which no page holds, so a second move
    // could not help. Page 2 has room for 50 lines below the caption, from 27 to 277, and one more
    // page is enough for the rest.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].page, 2);
    EXPECT_EQ(parts[1].page, 3);
    EXPECT_EQ(parts[1].rect.top(), 20);
    // The body follows on the page where the preamble ended.
    EXPECT_EQ(text(QStringLiteral("body")).page, 3);
    int printed = 0;
    for (const auto& op : parts)
        printed += op.text.count(QStringLiteral("word"));
    EXPECT_EQ(printed, 1000);
}

TEST_F(ArticleLayoutTest, AFailedBlockEndsItsArticleAndTheNextGoesOn)
{
    layout();
    article(QStringLiteral("A1"), QStringLiteral("Cap"), QString(), QStringLiteral("body one"));
    article(QStringLiteral("A2"), QStringLiteral("Second"), QString(), QStringLiteral("body two"));
    surface.failNext(Kind::Text, 1); // the caption prints, the first body fails
    prompter.answer(QStringLiteral("275"), platform::Answer::Ok);
    runOk();
    EXPECT_TRUE(surface.textsWith(QStringLiteral("body one")).isEmpty());
    EXPECT_EQ(surface.textsWith(QStringLiteral("body two")).size(), 1);
    // The failed article loses the rest of itself, its rule included, so the one rule left is that
    // of the second article. The run as a whole still counts as successful.
    EXPECT_EQ(surface.ops(Kind::Line).size(), 1);
}

TEST_F(ArticleLayoutTest, RunFailuresAndChecks)
{
    struct Case {
        const char* name;
        QString articles;
        QString picture; // written as the article's print picture
        QByteArray bytes;
        QString what;
    };
    const Case cases[] = {
        {"number past 16 bits",
         QStringLiteral("TextLeft=70000"),
         QString(),
         {},
         QStringLiteral("[Articles] TextLeft=70000")},
        {"zero width",
         QStringLiteral("TextWidth=0"),
         QString(),
         {},
         QStringLiteral("[Articles] TextWidth=0")},
        {"unreadable picture", QString(), QStringLiteral("bad.jpg"), QByteArray("not a picture"),
         QStringLiteral("bad.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface = qptest::RecordingPrintSurface();
        ids.clear();
        // The case's key goes in front of those in kBase, so TextLeft or TextWidth then stands
        // twice in [Articles]. The expected problem names the inserted value, which means that the
        // first of two equal keys counts.
        writeLayout(
            folder, QStringLiteral("M"),
            kBase.arg(QString()).replace(QStringLiteral("[Articles]\n"),
                                         QStringLiteral("[Articles]\n") + c.articles + QStringLiteral("\n")));
        if (!c.picture.isEmpty())
            folder.write(QStringLiteral("ltrs/L1/") + c.picture, c.bytes);
        article(QStringLiteral("A1"), QStringLiteral("Cap"), QString(), QStringLiteral("x"), c.picture);
        printing::RunProblem problem;
        EXPECT_FALSE(run(problem));
        EXPECT_TRUE(problem.what.contains(c.what)) << problem.what.toStdString();
        // Layout numbers and pictures are checked before the first drawing, so a refused run
        // leaves no half-printed letter.
        EXPECT_TRUE(surface.ops().isEmpty()); // nothing painted
    }
    // A page that cannot be started ends the run.
    surface = qptest::RecordingPrintSurface();
    ids.clear();
    layout();
    article(QStringLiteral("A1"), QStringLiteral("Cap"), QString(), words(1000));
    // 1000 words need a second page, so the failure is sure to be met.
    surface.failNext(Kind::NewPage);
    printing::RunProblem problem;
    EXPECT_FALSE(run(problem));
}

TEST_F(ArticleLayoutTest, PaintedCopiesEachStartAtPageOne)
{
    layout();
    article(QStringLiteral("A1"), QStringLiteral("Cap"), QString(), words(1000));
    runOk(QStringLiteral("Ed"), 2);
    // Two copies of two pages each. The edition text comes back on surface page 3, and the
    // numbering starts over, so surface page 4 reads Sida 2.
    EXPECT_EQ(surface.page(), 4);
    const auto eds = surface.textsWith(QStringLiteral("Ed"));
    ASSERT_EQ(eds.size(), 2);
    EXPECT_EQ(eds[1].page, 3);
    const auto numbers = surface.textsWith(QStringLiteral("Sida"));
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(numbers[0].text, QStringLiteral("Sida 2"));
    EXPECT_EQ(numbers[1].text, QStringLiteral("Sida 2"));
    EXPECT_EQ(numbers[1].page, 4);
}

} // namespace
