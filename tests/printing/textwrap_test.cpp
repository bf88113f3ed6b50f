// Wrapping and printing text blocks on the recording surface: 2 mm a
// character, 3 mm bold, 5 mm a line, a page 190 x 277 mm.
#include "common/RecordingPrintSurface.h"
#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"
#include "printing/PrinterFunctions.h"

#include <gtest/gtest.h>

using qptest::RecordingPrintSurface;

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString lines(std::initializer_list<const char*> parts)
{
    QStringList l;
    for (const char* p : parts)
        l.append(QString::fromUtf8(p));
    return l.join(CRLF);
}

class TextWrapTest : public testing::Test {
protected:
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter; // fails on any box, "Printer looping. Breaking." included
    RecordingPrintSurface surface;
    printing::PrinterFunctions pf{&surface};
    platform::PrintFont font{QStringLiteral("Arial"), 10, false, false};
    void SetUp() override
    {
        folder.setPathGlobals();
        surface.setFont(font);
    }
};

TEST_F(TextWrapTest, FixedWidthCases)
{
    struct Case {
        const char* name;
        QString text;
        qint16 width;
        qint16 cut;
        QString wrapped;
    };
    const Case cases[] = {
        {"fits after joining", QStringLiteral("aaa bbb ccc"), 14, 0, lines({"aaa bbb", "ccc"})},
        {"over-wide word uncut", QStringLiteral("aa bbbbbbbbbb cc"), 10, 0,
         lines({"aa", "bbbbbbbbbb", "cc"})},
        {"over-wide first word, no empty line", QStringLiteral("bbbbbbbbbb cc"), 10, 0,
         lines({"bbbbbbbbbb", "cc"})},
        {"over-wide word cut after the line", QStringLiteral("aa bbbbbbbbbb cc"), 10, 1,
         lines({"aa bb", "bbbbb", "bbb", "cc"})},
        {"last piece continued by the next word", QStringLiteral("a bbbbbbb c"), 12, 1,
         lines({"a bbbb", "bbb c"})},
        {"over-wide last word cut", QStringLiteral("aa bbbbbbbbbb"), 10, 1, lines({"aa bb", "bbbbb", "bbb"})},
        {"no blank is always cut", QStringLiteral("abcdefghijkl"), 10, 0, lines({"abcde", "fghij", "kl"})},
        {"break inside a word stays", QStringLiteral("aaaa\r\nb cccc"), 10, 0, lines({"aaaa", "b", "cccc"})},
        {"no second break after a break", QStringLiteral("aaaa\r\n cccc"), 8, 0, lines({"aaaa", "cccc"})},
        {"a line is measured without leading blanks", QStringLiteral("aaaa  bbbb"), 8, 0,
         lines({"aaaa", "bbbb"})},
        {"blanks at the ends go", QStringLiteral("  aa  "), 100, 0, QStringLiteral("aa")},
        {"narrower than a character, cut", QStringLiteral("ab cd"), 1, 1, lines({"a", "b", "c", "d"})},
        {"narrower than a character, uncut", QStringLiteral("ab cd"), 1, 0, lines({"ab", "cd"})},
        {"empty", QString(), 10, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qint16 width = c.width;
        EXPECT_EQ(pf.WrapTextToWidth(c.text, width, c.cut), c.wrapped);
        EXPECT_EQ(width, c.width);
    }
}

TEST_F(TextWrapTest, BreakLongWordTakesAtLeastOneCharacterAndLeavesShortTextsAlone)
{
    EXPECT_EQ(pf.BreakLongWord(QStringLiteral("ab"), 1), QStringLiteral("ab"));
    EXPECT_EQ(pf.BreakLongWord(QStringLiteral("a"), 0), QStringLiteral("a"));
    EXPECT_EQ(pf.BreakLongWord(QStringLiteral("abcd "), 4), lines({"ab", "cd"}));
    EXPECT_EQ(pf.BreakLongWord(QStringLiteral("abcd "), -5), lines({"a", "b", "c", "d"}));
}

TEST_F(TextWrapTest, LongTextsInNarrowColumnsNeverHitThePassLimit)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("word%1 ").arg(i) + (i % 7 == 0 ? QStringLiteral(" ") : QString());
    for (qint16 width : {1, 2, 5, 9, 30}) {
        for (qint16 cut : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " cut " << cut);
            qint16 w = width;
            const QString wrapped = pf.WrapTextToWidth(text, w, cut);
            QString joined = wrapped;
            // Nothing lost or repeated: the characters other than blanks and breaks stay in order.
            EXPECT_EQ(joined.remove(CRLF).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
        }
    }
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(TextWrapTest, AutomaticWidthGoesNarrowThenWideAtThePictureBlock)
{
    pf.NarrowTextWidth = 10;
    pf.WideTextWidth = 20;
    const QString text = QStringLiteral("aaaa bbbb cccc dddd eeee ffff");

    // Bottoms 105 and 110 stay beside the picture; 115 passes 112.
    pf.CurrentPrintY = 100;
    pf.PictureBlockBottom = 112;
    qint16 width = -1;
    EXPECT_EQ(pf.WrapTextToWidth(text, width, 0), lines({"aaaa", "bbbb", "cccc dddd", "eeee ffff"}));
    EXPECT_EQ(width, 20);
    EXPECT_EQ(pf.WideColumnInUse, 1);

    // Below the picture block every line is wide.
    pf.CurrentPrintY = 113;
    width = -1;
    EXPECT_EQ(pf.WrapTextToWidth(text, width, 0), lines({"aaaa bbbb", "cccc dddd", "eeee ffff"}));
    EXPECT_EQ(pf.WideColumnInUse, 1);

    // All beside the picture.
    pf.CurrentPrintY = 0;
    pf.PictureBlockBottom = 200;
    width = -1;
    EXPECT_EQ(pf.WrapTextToWidth(text, width, 0), lines({"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff"}));
    EXPECT_EQ(width, 10);
    EXPECT_EQ(pf.WideColumnInUse, 0);

    // Past the page end the lines are wide too, and a text without blanks is
    // cut again under the wide width.
    pf.CurrentPrintY = 263;
    pf.PictureBlockBottom = 1000;
    width = -1;
    EXPECT_EQ(pf.WrapTextToWidth(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), width, 0),
              lines({"abcde", "fghij", "klmnopqrst", "uvwxyz"}));
    EXPECT_EQ(pf.WideColumnInUse, 1);
}

TEST_F(TextWrapTest, SplitAtPageEndCutsAtTheLastBreakThatFits)
{
    QString head, rest;
    pf.SplitAtPageEnd(lines({"l1", "l2", "l3"}), 10, head, rest);
    EXPECT_EQ(head, lines({"l1", "l2"}));
    EXPECT_EQ(rest, QStringLiteral("l3"));
    pf.SplitAtPageEnd(lines({"l1", "l2", "l3"}), 4, head, rest);
    EXPECT_EQ(head, QString());
    EXPECT_EQ(rest, lines({"l1", "l2", "l3"}));
    pf.SplitAtPageEnd(QStringLiteral("one line"), 100, head, rest);
    EXPECT_EQ(head, QString());
    EXPECT_EQ(rest, QStringLiteral("one line"));
}

TEST_F(TextWrapTest, PrintTextBlockPlacesSplitsAndHandsBackTheRest)
{
    // Fits as it stands: not wrapped, every line at the left edge.
    qint16 width = 100;
    QString rest = QStringLiteral("old");
    EXPECT_EQ(pf.PrintTextBlock(lines({"one two", "three"}), font, 20, 30, width, 0, rest), 10);
    EXPECT_EQ(rest, QString());
    ASSERT_EQ(surface.ops().size(), 1);
    EXPECT_EQ(surface.ops().last().rect, QRectF(20, 30, 14, 10));
    EXPECT_EQ(surface.ops().last().text, lines({"one two", "three"}));

    // Runs past the page end: the head ends at a line break, the height is
    // that of the whole block.
    width = 10;
    EXPECT_EQ(pf.PrintTextBlock(QStringLiteral("aaaa bbbb cccc dddd eeee"), font, 20, 265, width, 0, rest),
              25);
    EXPECT_EQ(surface.ops().last().text, lines({"aaaa", "bbbb"}));
    EXPECT_EQ(surface.ops().last().rect.top(), 265);
    EXPECT_EQ(rest, lines({"cccc", "dddd", "eeee"}));

    // The rest is printed as it was wrapped, even under another width.
    width = 100;
    EXPECT_EQ(pf.PrintTextBlock(rest, font, 20, 30, width, 0, rest, true), 15);
    EXPECT_EQ(surface.ops().last().text, lines({"cccc", "dddd", "eeee"}));
    EXPECT_EQ(rest, QString());

    // Not even the first line fits: nothing printed, all handed back; on a
    // page where nothing else can go, the first line prints anyway.
    const qsizetype before = surface.ops().size();
    width = 100;
    EXPECT_EQ(pf.PrintTextBlock(lines({"a", "b"}), font, 20, 275, width, 0, rest), 10);
    EXPECT_EQ(surface.ops().size(), before);
    EXPECT_EQ(rest, lines({"a", "b"}));
    EXPECT_FALSE(pf.lastBlockPrinted());
    EXPECT_EQ(pf.PrintTextBlock(lines({"a", "b"}), font, 20, 275, width, 0, rest, false, true), 10);
    EXPECT_EQ(surface.ops().last().text, QStringLiteral("a"));
    EXPECT_EQ(rest, QStringLiteral("b"));

    // An empty text prints nothing and is 0 mm high.
    EXPECT_EQ(pf.PrintTextBlock(QString(), font, 20, 30, width, 0, rest), 0);
    EXPECT_EQ(rest, QString());
}

TEST_F(TextWrapTest, MeasureWrapsAlwaysAndBoldMeasuresWider)
{
    qint16 width = 12;
    EXPECT_EQ(pf.MeasureTextBlock(QStringLiteral("aa bb"), font, width, 0), 5);
    platform::PrintFont bold = font;
    bold.bold = true;
    EXPECT_EQ(pf.MeasureTextBlock(QStringLiteral("aa bb"), bold, width, 0), 10);
    EXPECT_EQ(pf.MeasureTextBlock(QString(), bold, width, 0), 0);
    EXPECT_TRUE(surface.ops().isEmpty());
}

TEST_F(TextWrapTest, AFailedBlockShows275AndHandsBackNoRest)
{
    prompter.answer(QStringLiteral("275"), platform::Answer::Ok);
    surface.failNext(RecordingPrintSurface::Kind::Text);
    qint16 width = 10;
    QString rest;
    EXPECT_EQ(pf.PrintTextBlock(QStringLiteral("aaaa bbbb cccc"), font, 0, 270, width, 0, rest), 0);
    EXPECT_EQ(rest, QString());
    EXPECT_TRUE(pf.lastBlockFailed());
}

} // namespace
