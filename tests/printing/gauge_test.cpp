// The gauge: the bar as a pure function of percent and box size, and the box
// that keeps what the gauge drew.
#include "printing/Gauge.h"

#include <gtest/gtest.h>

namespace {

TEST(GaugeBars, HalfOfTheLabelWritersBoxRoundsToEvenAndGives195Blocks)
{
    const QList<QRect> blocks = gauge::bars(50, 2715, 195, 1);
    ASSERT_EQ(blocks.size(), 195); // w = 1358 (1357.5 to even), n = 194
    EXPECT_EQ(blocks.first(), QRect(0, 0, 4, 195));
    EXPECT_EQ(blocks.last(), QRect(1358, 0, 4, 195));
    EXPECT_EQ(blocks.at(1).x(), 7);

    const QList<QRect> solid = gauge::bars(50, 2715, 195, 0);
    ASSERT_EQ(solid.size(), 1);
    EXPECT_EQ(solid.first(), QRect(0, 0, 1358, 195));
}

TEST(GaugeBars, EdgeCasesOfThePercent)
{
    struct Case {
        int percent;
        int mode;
        int count;
        int lastX;
        int firstWidth;
    };
    const Case cases[] = {
        {0, 1, 1, 0, 4},        // one block at the left edge
        {0, 0, 1, 0, 0},        // a rectangle of zero width
        {-10, 1, 0, -1, -1},    // no block at all
        {-10, 0, 1, 0, -272},   // the solid bar runs left of the box
        {100, 0, 1, 0, 2715},   // the full outer width
        {100, 1, 389, 2716, 4}, // n = 2715 / 7 = 387.9 -> 388
        {150, 0, 1, 0, 4072},   // past the right edge (4072.5 to even)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "% mode " << c.mode);
        const QList<QRect> r = gauge::bars(c.percent, 2715, 195, c.mode);
        ASSERT_EQ(r.size(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(r.last().x(), c.lastX);
            EXPECT_EQ(r.first().width(), c.firstWidth);
        }
    }
}

TEST(GaugeColours, RedIsTheLowestByte)
{
    EXPECT_EQ(gauge::colourOf(65535), QColor(255, 255, 0));
    EXPECT_EQ(gauge::colourOf(16711680), QColor(0, 0, 255));
    EXPECT_EQ(gauge::valueOf(QColor(0x0A, 0xFF, 0xFF)), 0xFFFF0A);
}

TEST(GaugeBox, InitTextAndDrawReplaceWhatWasThere)
{
    GaugeBox box;
    box.setSizeTwips(2715, 195);
    EXPECT_EQ(box.widthTwips(), 2715);
    EXPECT_EQ(box.heightTwips(), 195);

    EXPECT_EQ(GaugeInit(&box, 65535), 0);
    EXPECT_EQ(box.foreColour(), QColor(255, 255, 0));
    EXPECT_EQ(box.fillColour(), QColor(255, 255, 0));
    EXPECT_TRUE(box.fillSolid());
    EXPECT_TRUE(box.persistentDrawing());

    GaugeDraw(50, &box, 1);
    EXPECT_EQ(box.rectangles().size(), 195);
    GaugeText(QStringLiteral("Label 1/200"), 0, 0, &box);
    EXPECT_TRUE(box.rectangles().isEmpty());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Label 1/200")});
    GaugeText(QStringLiteral("second"), 30, 30, &box);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("second")});
    GaugeText(QString(), 0, 0, &box);
    EXPECT_TRUE(box.texts().isEmpty());
    GaugeText(QStringLiteral("2 sheets\r\n30 labels"), 0, 0, &box);
    EXPECT_EQ(box.texts(), (QStringList{QStringLiteral("2 sheets"), QStringLiteral("30 labels")}));

    // What the box keeps is painted again on a repaint: the bar's colour shows.
    GaugeDraw(100, &box, 0);
    box.setBackColour(Qt::white);
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(90, 6)), QColor(255, 255, 0));
    GaugeDraw(0, &box, 0);
    EXPECT_EQ(QColor(box.grab().toImage().pixel(90, 6)), QColor(Qt::white));
}

} // namespace
