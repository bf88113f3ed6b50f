// The page header on the recording surface (printable width 190 mm).
#include "PrintFixture.h"
#include "common/RecordingPrintSurface.h"
#include "common/ScriptedPrompter.h"
#include "printing/PageHeader.h"

#include <gtest/gtest.h>

using namespace printtest;
using Kind = qptest::RecordingPrintSurface::Kind;

namespace {

// The header is built with the address of the surface, so the surface must be declared before it.
// Tests may assign a new value to the surface but not replace the object, since the header goes on
// drawing through that pointer.
class PageHeaderTest : public testing::Test {
protected:
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
    qptest::RecordingPrintSurface surface;
    printing::PageHeader header{&surface};

    void SetUp() override { folder.setPathGlobals(); }
    void header_(const QString& keys)
    {
        writeLayout(folder, QStringLiteral("M"), QStringLiteral("[Header]\n") + keys);
    }
    void picture(const QString& name, int w, int h)
    {
        writePicture(folder.file(QStringLiteral("mod/M/printer/") + name), w, h);
    }
    // Keeps the order in which the pictures were drawn, so comparing the list also checks their
    // sequence.
    QList<QRectF> drawn() const
    {
        QList<QRectF> r;
        for (const auto& op : surface.ops(Kind::Picture))
            r.append(op.rect);
        return r;
    }
    // Overwrites m_problem on each call, so a test has to read the problem text before it prints
    // again.
    bool print()
    {
        printing::RunProblem problem;
        const bool ok = header.PrintHeader(QStringLiteral("M"), QStringLiteral("L1"), problem);
        m_problem = problem.what;
        return ok;
    }
    QString m_problem;
};

TEST_F(PageHeaderTest, SizesAndPlaces)
{
    picture(QStringLiteral("wide.png"), 1200, 300);
    picture(QStringLiteral("b.bmp"), 600, 300);
    picture(QStringLiteral("c.jpg"), 300, 600);
    struct Case {
        const char* name;
        QString keys;
        QList<QRectF> rects;
    };
    // Heights follow the rounded width: 1200 x 300 pixels at 190 mm gives 47.5, so 48. The 600 x
    // 300 bitmap comes out 51 wide, and half of that is 25.5, so 26. In the chain a missing left
    // or a left of -1 puts a picture at the right edge of the one before: 10 + 51 = 61, then 61 +
    // 25 = 86.
    const Case cases[] = {
        {"100% spans the printable width from the left edge",
         QStringLiteral("Images=1\n1img=wide.png\n1left=30\n1top=5\n1width=100%\n"),
         {QRectF(0, 5, 190, 48)}},
        {"width 100, height from the proportions",
         QStringLiteral("Images=1\n1img=wide.png\n1width=100\n"),
         {QRectF(0, 0, 100, 25)}},
        {"width 0 and height 40: both from the pixels",
         QStringLiteral("Images=1\n1img=b.bmp\n1height=40\n"),
         {QRectF(0, 0, 51, 26)}}, // 25.5 to even
        {"the left chain",
         QStringLiteral("Images=3\n1img=b.bmp\n1left=10\n2img=c.jpg\n3img=b.bmp\n3left=-1\n3top=9\n"),
         {QRectF(10, 0, 51, 26), QRectF(61, 0, 25, 50), QRectF(86, 9, 51, 26)}},
        {"none", QStringLiteral("Images=0\n1img=b.bmp\n"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's drawing; without it drawn() would return the rectangles of all
        // cases so far.
        surface = qptest::RecordingPrintSurface();
        header_(c.keys);
        EXPECT_TRUE(print());
        EXPECT_EQ(drawn(), c.rects);
    }
    EXPECT_TRUE(header.HeaderPictures.isEmpty());
}

TEST_F(PageHeaderTest, AMissingPictureIsAnnouncedAndTheRestIsNotDrawn)
{
    picture(QStringLiteral("a.png"), 300, 300);
    picture(QStringLiteral("c.png"), 300, 300);
    // c.png exists in the printer folder, but the second name steps out of that folder to a place
    // where this test has written nothing.
    for (const QString& second : {QStringLiteral("gone.png"), QStringLiteral("../c.png")}) {
        SCOPED_TRACE(second.toStdString());
        surface = qptest::RecordingPrintSurface();
        prompter.answer(QStringLiteral("273"), platform::Answer::Ok);
        prompter.answer(QStringLiteral("275"), platform::Answer::Ok);
        header_(QStringLiteral("Images=3\n1img=a.png\n2img=%1\n3img=c.png\n").arg(second));
        // A missing picture ends the drawing but does not fail the call. Only a.png is drawn,
        // although the third picture exists.
        EXPECT_TRUE(print());
        EXPECT_EQ(drawn().size(), 1);
    }
    // "273" names the place, then "275" ends the drawing; once per header.
    EXPECT_EQ(prompter.messageKeys(),
              (QStringList{QStringLiteral("273"), QStringLiteral("275"), QStringLiteral("273"),
                           QStringLiteral("275")}));
    EXPECT_TRUE(prompter.messages().at(0).text.contains(QStringLiteral(" 2 ")));
}

TEST_F(PageHeaderTest, AnUnreadablePictureOrANumberPast16BitsFailsTheCall)
{
    // The file is there but cannot be decoded, which fails the call, unlike a missing file, which
    // is announced in a message box.
    folder.write(QStringLiteral("mod/M/printer/bad.gif"), QByteArray("GIF89a broken"));
    header_(QStringLiteral("Images=1\n1img=bad.gif\n"));
    EXPECT_FALSE(print());
    EXPECT_TRUE(m_problem.contains(QLatin1String("bad.gif")));
    // 99999 is above 32767, the largest signed 16-bit number. The problem text quotes section, key
    // and value as the layout has them.
    header_(QStringLiteral("Images=1\n1top=99999\n"));
    EXPECT_FALSE(print());
    EXPECT_EQ(m_problem, QStringLiteral("[Header] 1top=99999"));
    EXPECT_TRUE(surface.ops().isEmpty());
}

} // namespace
