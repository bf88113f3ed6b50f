/*
 * Works out the gauge's rectangles in twips, and keeps what is drawn into a box as lists that
 * paintEvent replays in pixels. GaugeInit sets the colours first; GaugeText and GaugeDraw then
 * clear the box, add their items and ask for a repaint. Nothing reaches the screen until Qt
 * delivers the paint event, so a caller in a long loop has to let events run.
 */
#include "printing/Gauge.h"

#include "platform/Twips.h"
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace gauge {

// At 50 % of a 2715 twip box, w is 1357.5 and becomes 1358, the even neighbour. In block mode 1358
// / 7 gives n = 194, so 195 blocks are made, the last starting at 1358.
QList<QRect> bars(int percent, int boxWidth, int boxHeight, int blockMode)
{
    QList<QRect> result;
    const double w = std::nearbyint(percent / 100.0 * boxWidth);
    if (blockMode == 0) {
        // Zero width at 0 %: the rectangle still stands at the left edge.
        result.append(QRect(0, 0, static_cast<int>(w), boxHeight));
        return result;
    }
    // The loop includes n, so 0 % in block mode still gives one block at the left edge.
    const long long n = std::llround(std::nearbyint(w / kBlockPitch));
    for (long long i = 0; i <= n; ++i)
        result.append(QRect(static_cast<int>(kBlockPitch * i), 0, kBlockWidth, boxHeight));
    return result;
}

// 65535 is &H00FFFF: red 255, green 255, blue 0, which is yellow. Bits above the lowest 24 are
// ignored.
QColor colourOf(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

qint32 valueOf(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

} // namespace gauge

GaugeBox::GaugeBox(QWidget* parent)
    : QWidget(parent)
{
    // Qt no longer erases the background before a paint, so paintEvent must fill the whole box
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int GaugeBox::widthTwips() const
{
    return platform::twipsOf(width());
}

int GaugeBox::heightTwips() const
{
    return platform::twipsOf(height());
}

void GaugeBox::setSizeTwips(int widthTwips, int heightTwips)
{
    setFixedSize(platform::px(widthTwips), platform::px(heightTwips));
}

void GaugeBox::setBackColour(const QColor& colour)
{
    m_back = colour;
    update();
}

void GaugeBox::setBorder(bool on)
{
    m_border = on;
    update();
}

void GaugeBox::clear()
{
    m_rectItems.clear();
    m_rects.clear();
    m_textItems.clear();
    m_position = QPoint(0, 0);
    update();
}

void GaugeBox::setDrawingPosition(int x, int y)
{
    m_position = QPoint(x, y);
}

// The colours are copied into the item, so a later colour change leaves rectangles already drawn
// as they are. m_rects repeats the geometry for rectangles() and has to change together with
// m_rectItems.
void GaugeBox::drawRectangle(const QRect& twips)
{
    m_rectItems.append({twips, m_fore, m_fill, m_fillSolid});
    m_rects.append(twips);
    update();
}

void GaugeBox::printText(const QString& text)
{
    const QStringList lines
        = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    const int lineTwips = platform::twipsOf(fontMetrics().height());
    QPoint at = m_position;
    for (const QString& line : lines) {
        // An empty line stores no item but still moves the position down.
        if (!line.isEmpty())
            m_textItems.append({at, line, m_fore});
        at.ry() += lineTwips;
    }
    m_position = QPoint(0, at.y());
    update();
}

QStringList GaugeBox::texts() const
{
    QStringList result;
    for (const TextItem& item : m_textItems)
        result.append(item.text);
    return result;
}

void GaugeBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_back);
    // Blocks are narrower than a pixel: each covers every pixel it touches, so
    // the bar looks continuous as it should.
    const auto toPixels = [](const QRect& twips) {
        // A block at x = 14 covers twips 14 to 18: left is 0, right is 2, so pixels 0 and 1 are
        // filled. The 1 comes off because a QRect made from two points includes both.
        const int k = platform::kTwipsPerPixel;
        const int left = static_cast<int>(std::floor(twips.x() / double(k)));
        const int top = static_cast<int>(std::floor(twips.y() / double(k)));
        const int right = static_cast<int>(std::ceil((twips.x() + twips.width()) / double(k)));
        const int bottom = static_cast<int>(std::ceil((twips.y() + twips.height()) / double(k)));
        return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    };
    for (const RectItem& item : m_rectItems) {
        // A solid bar at 0 % is in the list but paints nothing, not even its outline.
        if (item.rect.width() <= 0)
            continue;
        const QRect px = toPixels(item.rect);
        if (item.filled)
            painter.fillRect(px, item.fill);
        painter.setPen(item.outline);
        painter.setBrush(Qt::NoBrush);
        // A one pixel pen draws one pixel beyond the rectangle's width and height, hence the
        // shrinking.
        painter.drawRect(px.adjusted(0, 0, -1, -1));
    }
    painter.setFont(font());
    // drawText places the baseline; adding the ascent makes an item's position the top of its
    // line.
    const int ascent = fontMetrics().ascent();
    for (const TextItem& item : m_textItems) {
        painter.setPen(item.colour);
        painter.drawText(QPointF(item.at.x() / double(platform::kTwipsPerPixel),
                                 item.at.y() / double(platform::kTwipsPerPixel) + ascent),
                         item.text);
    }
    // Drawn last so that the bar cannot cover it.
    if (m_border) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

qint16 GaugeInit(GaugeBox* box, qint32 colour)
{
    box->setForeColour(gauge::colourOf(colour));
    box->setFillColour(gauge::colourOf(colour));
    box->setPersistentDrawing(true);
    box->setFillSolid(true);
    return 0;
}

qint16 GaugeText(const QString& text, qint32 x, qint32 y, GaugeBox* box)
{
    box->clear();
    box->setDrawingPosition(x, y);
    box->printText(text);
    return 0;
}

qint16 GaugeDraw(qint16 percent, GaugeBox* box, qint16 blockMode)
{
    box->clear();
    box->setDrawingPosition(0, 0);
    for (const QRect& r : gauge::bars(percent, box->widthTwips(), box->heightTwips(), blockMode))
        box->drawRectangle(r);
    return 0;
}
