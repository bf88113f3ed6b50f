/*
 * Paints the register's button pictures in code, so no image files are loaded. An icon request
 * draws its picture twice, at two sizes, through one switch that sets up a transparent pixmap and
 * a painter. The small helpers above the switch draw the motifs, and most pictures combine a motif
 * with a mark in a corner. Coordinates are fractions of the side length, so a picture keeps its
 * proportions at either size. The helpers share the painter and leave their pen, brush and font
 * set on it, so each step sets what it depends on.
 */
#include "subscribers/SubscribersArtwork.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// QColor needs no running application, so these can be built during static initialisation; a
// QPixmap could not.
const QColor kInk(0x20, 0x3a, 0x6b);
const QColor kGreen(0x2e, 0x8b, 0x3e);
const QColor kRed(0xc0, 0x30, 0x30);
const QColor kPaper(0xfb, 0xf7, 0xe8);

// The round caps add half the pen width, so the mark reaches 1.225 r from its centre. With r =
// 0.16 s at x = 0.78 s it ends near 0.976 s, just inside the picture; a larger r or a centre
// nearer the edge would be clipped.
void drawPlus(QPainter& p, const QPointF& c, double r, const QColor& colour)
{
    p.setPen(QPen(colour, r * 0.45, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
}

// Here r is the reach along each axis, so the arms are about 1.41 times as long as those of a plus
// with the same r.
void drawCross(QPainter& p, const QPointF& c, double r, const QColor& colour)
{
    p.setPen(QPen(colour, r * 0.45, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
    p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
}

void drawCard(QPainter& p, double s)
{
    p.setPen(QPen(kInk, s * 0.05));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(s * 0.08, s * 0.14, s * 0.64, s * 0.72), s * 0.06, s * 0.06);
    p.setPen(QPen(kInk, s * 0.04));
    for (int i = 0; i < 3; ++i) {
        // Gives 0.32, 0.48 and 0.64 of the side, all within the card, which spans 0.14 to 0.86.
        const double y = s * (0.32 + 0.16 * i);
        p.drawLine(QPointF(s * 0.18, y), QPointF(s * 0.6, y));
    }
}

void drawLines(QPainter& p, double s)
{
    p.setPen(QPen(kInk, s * 0.08, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        const double y = s * (0.2 + 0.2 * i);
        // The round cap turns this point into a round dot as wide as the pen.
        p.drawPoint(QPointF(s * 0.14, y));
        p.drawLine(QPointF(s * 0.3, y), QPointF(s * 0.88, y));
    }
}

void drawPencil(QPainter& p, const QPointF& from, const QPointF& to, double width)
{
    p.setPen(QPen(QColor(0xd9, 0x8c, 0x1f), width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(from, to);
    // The tip is painted after the shaft so that it lies on top of its flat end.
    p.setPen(QPen(kInk, width * 0.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(to);
}

void drawPerson(QPainter& p, double s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(s * 0.5, s * 0.32), s * 0.17, s * 0.17);
    QPainterPath body;
    body.moveTo(s * 0.16, s * 0.9);
    // The curve only approaches its control points: it peaks at about 0.615 s, which leaves a gap
    // below the head, whose lower edge is at 0.49 s.
    body.cubicTo(s * 0.18, s * 0.52, s * 0.82, s * 0.52, s * 0.84, s * 0.9);
    body.closeSubpath();
    p.drawPath(body);
}

void drawAt(QPainter& p, double s)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // The size is set in pixels, so it follows the picture and not the screen's DPI. The fraction
    // is cut off: a side of 20.4 gives 17.
    font.setPixelSize(int(s * 0.85));
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("@"));
}

} // namespace

QPixmap subscriberPixmap(SubscriberPicture picture, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it must be cleared before painting. A value without a
    // case below yields this empty picture.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    switch (picture) {
    case SubscriberPicture::New:
        // A reduced side shrinks the motif towards the top left corner, since the helpers measure
        // from the origin.
        drawPerson(p, s * 0.8);
        drawPlus(p, QPointF(s * 0.78, s * 0.26), s * 0.16, kGreen);
        break;
    case SubscriberPicture::Edit:
        drawCard(p, s);
        drawPencil(p, QPointF(s * 0.92, s * 0.12), QPointF(s * 0.5, s * 0.6), s * 0.14);
        break;
    case SubscriberPicture::Save: {
        p.setPen(QPen(kInk, s * 0.05));
        p.setBrush(QColor(0x4a, 0x6f, 0xb5));
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), s * 0.06, s * 0.06);
        p.setBrush(kPaper);
        p.drawRect(QRectF(s * 0.26, s * 0.12, s * 0.48, s * 0.3));
        p.setBrush(QColor(0xdd, 0xdd, 0xdd));
        p.drawRect(QRectF(s * 0.3, s * 0.56, s * 0.4, s * 0.32));
        break;
    }
    case SubscriberPicture::Cancel: {
        p.setPen(QPen(kInk, s * 0.11, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree. The arc starts at the top and the negative
        // span runs 250 degrees clockwise; the arrowhead beside its start points left.
        p.drawArc(QRectF(s * 0.2, s * 0.24, s * 0.62, s * 0.56), 90 * 16, -250 * 16);
        QPainterPath head;
        head.moveTo(s * 0.08, s * 0.28);
        head.lineTo(s * 0.38, s * 0.1);
        head.lineTo(s * 0.4, s * 0.44);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPath(head);
        break;
    }
    case SubscriberPicture::Delete:
        drawPerson(p, s * 0.8);
        drawCross(p, QPointF(s * 0.78, s * 0.26), s * 0.14, kRed);
        break;
    case SubscriberPicture::List:
        drawLines(p, s);
        break;
    case SubscriberPicture::Labels: {
        p.setPen(QPen(kInk, s * 0.05));
        p.setBrush(kPaper);
        // Steps of 0.42 across and 0.28 down exceed the label's 0.36 by 0.22 size by 0.06, which
        // is the gap both ways.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 2; ++c)
                p.drawRoundedRect(QRectF(s * (0.1 + 0.42 * c), s * (0.1 + 0.28 * r), s * 0.36, s * 0.22),
                                  s * 0.04, s * 0.04);
        }
        break;
    }
    case SubscriberPicture::Help: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4a, 0x6f, 0xb5));
        p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(int(s * 0.72));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case SubscriberPicture::Close: {
        p.setPen(QPen(kInk, s * 0.06));
        p.setBrush(QColor(0xb5, 0x8a, 0x5a));
        p.drawRect(QRectF(s * 0.2, s * 0.08, s * 0.5, s * 0.84));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(s * 0.6, s * 0.52), s * 0.04, s * 0.04);
        drawCross(p, QPointF(s * 0.82, s * 0.8), s * 0.1, kRed);
        break;
    }
    case SubscriberPicture::NewList:
        drawLines(p, s * 0.85);
        drawPlus(p, QPointF(s * 0.78, s * 0.78), s * 0.16, kGreen);
        break;
    case SubscriberPicture::DeleteList:
        drawLines(p, s * 0.85);
        drawCross(p, QPointF(s * 0.78, s * 0.78), s * 0.13, kRed);
        break;
    case SubscriberPicture::AddAddresses:
        drawAt(p, s * 0.85);
        drawPlus(p, QPointF(s * 0.8, s * 0.8), s * 0.15, kGreen);
        break;
    case SubscriberPicture::EditAddress:
        drawAt(p, s * 0.85);
        drawPencil(p, QPointF(s * 0.95, s * 0.45), QPointF(s * 0.62, s * 0.9), s * 0.12);
        break;
    case SubscriberPicture::DeleteAddresses:
        drawAt(p, s * 0.85);
        drawCross(p, QPointF(s * 0.8, s * 0.8), s * 0.13, kRed);
        break;
    case SubscriberPicture::ListByEMail:
        drawAt(p, s);
        break;
    case SubscriberPicture::ListByName:
        drawPerson(p, s);
        break;
    }
    return pixmap;
}

QIcon subscriberIcon(SubscriberPicture picture)
{
    QIcon icon;
    // Both sizes are drawn afresh instead of scaling one, which keeps thin strokes sharp.
    icon.addPixmap(subscriberPixmap(picture, 24));
    icon.addPixmap(subscriberPixmap(picture, 48));
    return icon;
}
