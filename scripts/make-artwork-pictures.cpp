// Draws the pictures of the picture picker and the letter settings: the nine
// zoom and turn buttons, the folder marks of the folder list, the two target
// icons (on and off) and the drawing of a picture's long and short side.
//     bash scripts/make-artwork-pictures.sh
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>

namespace {

// Paints small icons in code and writes them as PNG files into the folder named by the first
// argument. main stores that folder in g_out, then hands each image returned by button, folder,
// target and sides to save, so g_out has to be set before the first save. The drawing functions
// start from a transparent canvas and share drawPhoto and arrowHead, which put the painter's state
// back when they finish. A failed write ends the program at once, so the pictures after it are not
// made.
const QColor kInk(0x2b, 0x33, 0x3b);
const QColor kTeal(0x1f, 0x5f, 0x8b);
const QColor kSky(0x9c, 0xc9, 0xe6);
const QColor kSun(0xf0, 0xa0, 0x30);
const QColor kGrass(0x5a, 0x9a, 0x4a);
const QColor kPaper(0xfb, 0xf6, 0xea);
const QColor kFolder(0xe8, 0xb8, 0x4a);
const QColor kGrey(0xa8, 0xa8, 0xa8);

QString g_out;

// Takes the name without extension, so "reset" becomes reset.png in g_out. QImage does not create
// folders, so the output folder must exist already. Exit status 1 lets a calling script notice the
// failure.
void save(const QImage& image, const char* name)
{
    const QString path = g_out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s %dx%d\n", name, image.width(), image.height());
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the unpainted parts would show
    // noise.
    img.fill(Qt::transparent);
    return img;
}

// A small landscape picture (sky, sun, hill) in the rectangle.
void drawPhoto(QPainter& p, const QRectF& r, bool active = true)
{
    // Pen and brush change several times below; saving them lets a caller go on with its own
    // settings.
    p.save();
    p.setPen(QPen(active ? kInk : kGrey, 1));
    p.setBrush(active ? kSky : QColor(0xe0, 0xe0, 0xe0));
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(active ? kSun : kGrey);
    // Positions are fractions of the rectangle, so one scene serves sizes from 8 x 7 to 96 x 64.
    // Both radii come from the height, which keeps the sun round: in a 16 x 14 rectangle they are
    // 1.96.
    p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.32), r.height() * 0.14,
                  r.height() * 0.14);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.cubicTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.45, r.left() + r.width() * 0.6,
                 r.top() + r.height() * 0.75, r.right(), r.top() + r.height() * 0.6);
    hill.lineTo(r.right(), r.bottom());
    hill.closeSubpath();
    p.setBrush(active ? kGrass : QColor(0x90, 0x90, 0x90));
    p.drawPath(hill);
    p.restore();
}

// The head is built with its tip at the origin, pointing right, and then moved and turned into
// place. Qt's y axis points down, so angles run clockwise: 0 is right, 90 down, 180 left and -90
// up.
void arrowHead(QPainter& p, QPointF tip, double angleDeg, double size)
{
    p.save();
    p.translate(tip);
    p.rotate(angleDeg);
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-size, -size * 0.6);
    head.lineTo(-size, size * 0.6);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kTeal);
    p.drawPath(head);
    p.restore();
}

// The kind is the index into the names table in main, so the two orders must agree. An unknown
// kind gives an empty transparent picture.
QImage button(int kind)
{
    QImage img = canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen ink(kInk, 1.6);
    switch (kind) {
    case 0:
    case 1: // magnifier with plus or minus
        p.setPen(QPen(kInk, 2));
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        p.drawLine(QPointF(12, 12), QPointF(18, 18));
        p.setPen(QPen(kTeal, 1.8));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        if (kind == 0)
            p.drawLine(QPointF(8, 5), QPointF(8, 11));
        break;
    case 2: { // 1:1
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kInk);
        // With a one-pixel pen, edges on half coordinates cover whole pixels and stay sharp under
        // antialiasing.
        p.drawRect(QRectF(1.5, 3.5, 17, 13));
        p.drawText(QRectF(1, 3, 18, 14), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case 3: // fit: a picture with four corner arrows
        drawPhoto(p, QRectF(5, 6, 10, 8));
        p.setPen(ink);
        // Both strokes run inward from the corner, decided by comparing with the middle, 10. From
        // (18, 2) they go to (14, 2) and (18, 6).
        for (QPointF c : {QPointF(2, 2), QPointF(18, 2), QPointF(2, 18), QPointF(18, 18)}) {
            p.drawLine(c, QPointF(c.x() < 10 ? c.x() + 4 : c.x() - 4, c.y()));
            p.drawLine(c, QPointF(c.x(), c.y() < 10 ? c.y() + 4 : c.y() - 4));
        }
        break;
    case 4: // upside down: a picture and a vertical double arrow
        drawPhoto(p, QRectF(2, 5, 10, 10));
        p.setPen(QPen(kTeal, 1.6));
        // The shaft stops two pixels short of the tips at 2 and 18; the heads are 4 long and cover
        // its ends.
        p.drawLine(QPointF(16, 4), QPointF(16, 16));
        arrowHead(p, QPointF(16, 2), -90, 4);
        arrowHead(p, QPointF(16, 18), 90, 4);
        break;
    case 5: // mirror: a picture and a horizontal double arrow
        drawPhoto(p, QRectF(5, 2, 10, 10));
        p.setPen(QPen(kTeal, 1.6));
        p.drawLine(QPointF(4, 16), QPointF(16, 16));
        arrowHead(p, QPointF(2, 16), 180, 4);
        arrowHead(p, QPointF(18, 16), 0, 4);
        break;
    case 6:
    case 7: { // turn right or left: a curved arrow around a picture
        drawPhoto(p, QRectF(6, 7, 8, 7));
        p.setPen(QPen(kTeal, 1.8));
        p.setBrush(Qt::NoBrush);
        const QRectF arc(2, 2, 16, 16);
        if (kind == 6) {
            // Arc angles count in sixteenths of a degree, counter-clockwise from three o'clock.
            // From 160 degrees a span of -200 runs clockwise over the top to -40, at the lower
            // right.
            p.drawArc(arc, 160 * 16, -200 * 16);
            arrowHead(p, QPointF(17.2, 13), 110, 4);
        } else {
            // The mirror image of the other arc: 180 - 160 gives the start at 20, and the span
            // changes sign. The arrow is mirrored too, with x = 20 - 17.2 = 2.8 and angle 180 -
            // 110 = 70.
            p.drawArc(arc, 20 * 16, 200 * 16);
            arrowHead(p, QPointF(2.8, 13), 70, 4);
        }
        break;
    }
    case 8: // reset: a circular arrow
        p.setPen(QPen(kTeal, 2));
        // Runs from the top counter-clockwise to 390, that is 30 degrees, leaving a gap of 60 at
        // the upper right. The head at the top points into that gap.
        p.drawArc(QRectF(3, 3, 14, 14), 90 * 16, 300 * 16);
        arrowHead(p, QPointF(10, 3), 0, 5);
        break;
    default:
        break;
    }
    return img;
}

QImage folder(bool open)
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1));
    p.setBrush(kFolder);
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    // The closed folder is the back alone; the open one adds a slanted, lighter front over the
    // same back.
    if (open) {
        QPainterPath front;
        front.moveTo(1.5, 13.5);
        front.lineTo(4, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(14.5, 13.5);
        front.closeSubpath();
        p.setBrush(kFolder.lighter(120));
        p.drawPath(front);
    }
    return img;
}

// Target icons: a globe beside a picture (Internet) or a printer (print).
QImage target(int index, bool on)
{
    QImage img = canvas(32, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawPhoto(p, QRectF(1.5, 3.5, 16, 14), on);
    const QColor c = on ? kTeal : kGrey;
    p.setPen(QPen(c, 1.4));
    // Index 0 gives the globe; any other index gives the printer.
    if (index == 0) {
        p.setBrush(on ? QColor(0xd8, 0xec, 0xf8) : QColor(0xee, 0xee, 0xee));
        p.drawEllipse(QPointF(25, 11), 6, 6);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(25, 11), 2.5, 6);
        p.drawLine(QPointF(19, 11), QPointF(31, 11));
    } else {
        p.setBrush(on ? kPaper : QColor(0xee, 0xee, 0xee));
        p.drawRect(QRectF(21, 3.5, 8, 5));
        p.setBrush(on ? QColor(0xc8, 0xd0, 0xd8) : QColor(0xdd, 0xdd, 0xdd));
        p.drawRoundedRect(QRectF(19, 8.5, 12, 7), 1.5, 1.5);
        p.setBrush(on ? kPaper : QColor(0xee, 0xee, 0xee));
        // Drawn last so that the sheet overlaps the body from 13.5 to 15.5 and seems to come out
        // of it.
        p.drawRect(QRectF(21, 13.5, 8, 6));
    }
    return img;
}

// The drawing of a picture's long and short side for the letter settings.
QImage sides()
{
    QImage img = canvas(120, 90);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawPhoto(p, QRectF(10.5, 10.5, 96, 64));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Text drawing needs the application object first. It also removes Qt's own options from argc,
    // so the check below comes after it.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    // Position k names the picture that button(k) draws; change this table and the switch
    // together.
    const char* names[9] = {"zoom-in", "zoom-out", "zoom-1to1", "zoom-fit", "flip-vertical",
                            "mirror",  "turn-right", "turn-left", "reset"};
    for (int k = 0; k < 9; ++k)
        save(button(k), names[k]);
    save(folder(false), "folder");
    save(folder(true), "folder-open");
    save(target(0, true), "target0-on");
    save(target(0, false), "target0-off");
    save(target(1, true), "target1-on");
    save(target(1, false), "target1-off");
    save(sides(), "sides");
    return 0;
}
