/*
 * Draws the symbols with QPainter, so no image files are needed. sendSymbol paints one symbol on a
 * transparent pixmap of the wanted size, and sendIcon calls it twice to make an icon with two
 * sizes. Nothing is cached: each call draws anew.
 */
#include "sending/SendArtwork.h"

#include <QPainter>
#include <QPainterPath>

QPixmap sendSymbol(SendSymbol symbol, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 24 by 24 grid. At size 48 the factor is 2, so the disc 22
    // units wide becomes 44 pixels, and pen widths grow with it.
    p.scale(size / 24.0, size / 24.0);
    const QColor blue(0x1f, 0x5f, 0xa8);
    const QColor green(0x2e, 0x8b, 0x3a);
    const QColor red(0xc0, 0x30, 0x30);
    // The blue pen holds for every symbol that sets no other, such as the address book and the
    // sheets.
    QPen pen(blue, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (symbol) {
    case SendSymbol::Sent: {
        p.setBrush(green);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1, 1, 22, 22));
        // The disc was drawn without an outline, so the tick needs a pen again; it comes second to
        // lie on top.
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(6, 12.5), QPointF(10.5, 17), QPointF(18, 7.5)}));
        break;
    }
    case SendSymbol::Add:
        p.setPen(QPen(green, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case SendSymbol::Delete:
        p.setPen(QPen(red, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        break;
    case SendSymbol::AddressBook:
        p.setBrush(QColor(0xf2, 0xe6, 0xc8));
        p.drawRoundedRect(QRectF(4, 2.5, 16, 19), 2, 2);
        p.drawLine(QPointF(8, 8), QPointF(16, 8));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        p.drawLine(QPointF(8, 16), QPointF(13, 16));
        break;
    case SendSymbol::Count:
        p.setBrush(Qt::NoBrush);
        // The lines lie at heights 6, 12 and 18, with the green sum line below at 21.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(4, 6 + 6 * i), QPointF(20, 6 + 6 * i));
        p.setPen(QPen(green, 2.5));
        p.drawLine(QPointF(4, 21), QPointF(20, 21));
        break;
    case SendSymbol::Preview:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 13, 13));
        p.setPen(QPen(blue, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
        break;
    case SendSymbol::Send: {
        QPainterPath plane;
        plane.moveTo(2, 11);
        plane.lineTo(22, 3);
        plane.lineTo(15, 21);
        plane.lineTo(11, 13);
        plane.closeSubpath();
        p.setBrush(QColor(0xd8, 0xe8, 0xfa));
        p.drawPath(plane);
        p.drawLine(QPointF(11, 13), QPointF(22, 3));
        break;
    }
    case SendSymbol::Lists:
        p.setBrush(QColor(0xe8, 0xf0, 0xfa));
        p.drawRect(QRectF(3, 5, 14, 15));
        // The filled front sheet is drawn last, so it hides the overlapping part of the one
        // behind.
        p.drawRect(QRectF(7, 2, 14, 15));
        break;
    case SendSymbol::Settings:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(6, 6, 12, 12));
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            // Each tooth is the same upward stroke, turned about the centre by 0, 45, 90 and so on
            // up to 315 degrees. save and restore keep the turns from adding up.
            p.rotate(45 * i);
            p.drawLine(QPointF(0, -7), QPointF(0, -10));
            p.restore();
        }
        break;
    }
    return pixmap;
}

QIcon sendIcon(SendSymbol symbol)
{
    QIcon icon;
    icon.addPixmap(sendSymbol(symbol, 24));
    // Drawing the larger size separately keeps it sharp where Qt needs more than 24 pixels.
    icon.addPixmap(sendSymbol(symbol, 48));
    return icon;
}
