// Draws the pictures of quillpost's letter windows: the tool bar buttons of
// the editor (each with a greyed form for its disabled state), the picture
// buttons and marks, the trash and sent marks, and the buttons of the letter
// control. All of it is drawn here from lines and shapes, so the PNG files
// under src/windows/letters/res can be drawn again at any time:
//     bash scripts/make-artwork-letters.sh
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// One palette for all the pictures; changing a colour here changes each picture that uses it at
// the next run. QColor needs no application object, so these can be built before main starts.
const QColor kTeal(0x1f, 0x5f, 0x8b);
const QColor kTealLight(0x8c, 0xb9, 0xd8);
const QColor kInk(0x2b, 0x33, 0x3b);
const QColor kPaper(0xff, 0xfe, 0xf8);
const QColor kRed(0xc8, 0x3a, 0x2e);
const QColor kGreen(0x2e, 0x8b, 0x3a);
const QColor kGold(0xf0, 0xa0, 0x30);

// Set once in main before the first picture is drawn; save() reads it for each file.
QString g_outDir;

// Ends the program with status 1 at the first file that can't be written, leaving the pictures
// saved before it in place. The output folder must exist, since QImage::save makes none.
void save(const QImage& image, const QString& name)
{
    const QString path = g_outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s %dx%d\n", qPrintable(name), image.width(), image.height());
}

// The disabled form: grey, lighter and half transparent.
QImage greyed(const QImage& source)
{
    // The source holds colours multiplied by their alpha. Converting to plain ARGB gives the true
    // colours, so grey and alpha can be changed apart from each other. The source itself stays as
    // it was.
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            // Squeezes the brightness into a narrow light band: black becomes 160 and white 160 +
            // 63 = 223. Alpha 255 becomes 127, and clear pixels stay clear.
            const int g = 160 + qGray(c) / 4;
            line[x] = qRgba(g, g, g, qAlpha(c) / 2);
        }
    }
    return out;
}

using Draw = std::function<void(QPainter&)>;

// Draws in a 24 x 24 box scaled to the picture's size.
QImage picture(int w, int h, const Draw& draw)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is painted over
    // it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the scale and the box is centred along the longer one. A 30 x 28
    // picture gets the scale 28 / 24, about 1.17, and moves 1 pixel to the right.
    const double s = std::min(w, h) / 24.0;
    // Moved before scaling, because this offset is in pixels; after scale() it would be multiplied
    // as well.
    p.translate((w - 24 * s) / 2, (h - 24 * s) / 2);
    p.scale(s, s);
    draw(p);
    return img;
}

// Draws once and derives the greyed form from the same image, so the two files can't differ in
// shape.
void both(const QString& name, int w, int h, const Draw& draw)
{
    const QImage img = picture(w, h, draw);
    save(img, name);
    save(greyed(img), name + QStringLiteral("-off"));
}

// The width is in units of the 24 box and scales with the picture: 2.4 units are 1 pixel in a 10 x
// 10 picture. Round caps and joins keep short strokes from ending in hard corners.
QPen pen(const QColor& c, double width = 1.6)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void page(QPainter& p, const QRectF& r = QRectF(5, 2.5, 13, 18))
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.setPen(pen(kTealLight, 1.1));
    for (double y = r.top() + 6; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
}

// A filled disc in the lower right, from 11.5 to 23.5 both ways, so it just stays inside the box.
// The mark gets a white pen and no brush. Call it last, as it has to cover what lies under it.
void badge(QPainter& p, const QColor& colour, const std::function<void(QPainter&)>& mark)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(17.5, 17.5), 6, 6);
    p.setPen(pen(Qt::white, 1.8));
    p.setBrush(Qt::NoBrush);
    mark(p);
}

// This mark and the next two use fixed coordinates around the disc's centre at (17.5, 17.5); they
// must move along if the disc in badge() does.
void plusMark(QPainter& p)
{
    p.drawLine(QPointF(17.5, 14.5), QPointF(17.5, 20.5));
    p.drawLine(QPointF(14.5, 17.5), QPointF(20.5, 17.5));
}
void checkMark(QPainter& p)
{
    p.drawPolyline(QPolygonF({QPointF(14.8, 17.6), QPointF(16.9, 19.8), QPointF(20.4, 15.2)}));
}
void crossMark(QPainter& p)
{
    p.drawLine(QPointF(15.3, 15.3), QPointF(19.7, 19.7));
    p.drawLine(QPointF(19.7, 15.3), QPointF(15.3, 19.7));
}

// The inner ellipse is a meridian, and the lines are the equator and two parallels. At half the
// radius up or down the circle is 0.866 r wide to each side, so lines of 0.85 r end just inside
// it. The default centre leaves the lower right to a badge.
void globe(QPainter& p, const QPointF& c = QPointF(11, 11), double r = 8)
{
    p.setPen(pen(kTeal, 1.3));
    p.setBrush(QColor(0xe3, 0xf0, 0xf8));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawLine(QPointF(c.x() - r * 0.85, c.y() - r * 0.5), QPointF(c.x() + r * 0.85, c.y() - r * 0.5));
    p.drawLine(QPointF(c.x() - r * 0.85, c.y() + r * 0.5), QPointF(c.x() + r * 0.85, c.y() + r * 0.5));
}

// The order makes the depth: the body covers the foot of the upper sheet, and the lower sheet then
// covers part of the body. It leaves the paper colour as the brush, which callers drawing further
// shapes must reckon with.
void printer(QPainter& p)
{
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 3, 10, 7));
    p.setBrush(kTeal);
    p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 14, 10, 7));
    p.setPen(pen(kTealLight, 1));
    p.drawLine(QPointF(9, 17), QPointF(15, 17));
    p.drawLine(QPointF(9, 19), QPointF(15, 19));
}

void bin(QPainter& p, const QColor& body = kTeal)
{
    p.setPen(pen(kInk, 1.2));
    p.setBrush(body);
    QPainterPath can;
    can.moveTo(6, 7);
    can.lineTo(18, 7);
    can.lineTo(16.5, 21);
    can.lineTo(7.5, 21);
    can.closeSubpath();
    p.drawPath(can);
    p.drawRoundedRect(QRectF(4.5, 4.5, 15, 2.5), 1, 1);
    p.drawLine(QPointF(10, 4.5), QPointF(10.5, 3));
    p.drawLine(QPointF(10.5, 3), QPointF(13.5, 3));
    p.drawLine(QPointF(13.5, 3), QPointF(14, 4.5));
    p.setPen(pen(QColor(255, 255, 255, 150), 1));
    // The ribs lean inwards with the tapering sides: the one at 9.5 ends at 9.75, the middle one
    // stays at 12, and the one at 14.5 ends at 14.25.
    for (double x : {9.5, 12.0, 14.5})
        p.drawLine(QPointF(x, 9.5), QPointF(x - (x - 12) * 0.1, 19));
}

void envelope(QPainter& p, const QRectF& r = QRectF(2.5, 6, 19, 13))
{
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 1.2, 1.2);
    p.setBrush(Qt::NoBrush);
    // The flap's point lies at 0.58 of the height, slightly below the middle; in the default
    // envelope that is y = 13.54.
    p.drawPolyline(QPolygonF({r.topLeft(), QPointF(r.center().x(), r.top() + r.height() * 0.58), r.topRight()}));
}

// The head is two strokes of 4 units, turned 0.6 radians to either side of the shaft and drawn
// back from the tip. For an arrow from (11, 12) to (21, 12) they end near (17.7, 9.7) and (17.7,
// 14.3). The head keeps its size however short the shaft is.
void arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& colour, double width = 2)
{
    p.setPen(pen(colour, width));
    p.drawLine(from, to);
    // atan2 takes the signs of both differences, so upright and leftward arrows work without a
    // case of their own.
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double head = 4;
    for (double side : {-0.6, 0.6})
        p.drawLine(to, to - QPointF(head * std::cos(angle + side), head * std::sin(angle + side)));
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing the question mark below needs Qt's fonts, which need this object. It also removes
    // Qt's own options from argv, so the count is checked afterwards.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-artwork-letters <output folder>\n");
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);

    // Tool bar of the editor (28 x 28 buttons).
    const int tb = 24;
    both(QStringLiteral("tb-close"), tb, tb, [](QPainter& p) {
        p.setPen(pen(kInk, 1.3));
        p.setBrush(QColor(0xf2, 0xe6, 0xd0));
        p.drawRect(QRectF(4, 3, 11, 18));
        arrow(p, QPointF(11, 12), QPointF(21, 12), kRed, 2.2);
    });
    both(QStringLiteral("tb-letters"), tb, tb, [](QPainter& p) {
        // The back sheet comes first, and the front one covers part of it.
        page(p, QRectF(8, 2, 12, 15));
        page(p, QRectF(4, 6, 12, 16));
    });
    both(QStringLiteral("tb-new-article"), tb, tb, [](QPainter& p) {
        page(p);
        badge(p, kGreen, plusMark);
    });
    both(QStringLiteral("tb-save"), tb, tb, [](QPainter& p) {
        p.setPen(pen(kInk, 1.2));
        p.setBrush(kTeal);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(6.5, 3, 11, 7));
        p.setBrush(QColor(0xdd, 0xe6, 0xee));
        p.drawRect(QRectF(6, 13.5, 12, 7.5));
    });
    both(QStringLiteral("tb-order"), tb, tb, [](QPainter& p) {
        p.setPen(pen(kInk, 1.6));
        for (double y : {6.0, 12.0, 18.0})
            p.drawLine(QPointF(3, y), QPointF(12, y));
        arrow(p, QPointF(17, 20), QPointF(17, 4), kTeal, 1.8);
        arrow(p, QPointF(21, 4), QPointF(21, 20), kGold, 1.8);
    });
    both(QStringLiteral("tb-import"), tb, tb, [](QPainter& p) {
        page(p, QRectF(9, 3, 12, 18));
        // The arrow starts left of the sheet, whose edge is at 9, and ends inside it; it must be
        // drawn after the page to stay visible.
        arrow(p, QPointF(2, 12), QPointF(13, 12), kGreen, 2.2);
    });
    both(QStringLiteral("tb-article-settings"), tb, tb, [](QPainter& p) {
        page(p);
        p.setPen(pen(kInk, 1.1));
        p.setBrush(Qt::white);
        for (double y : {8.0, 12.5, 17.0}) {
            p.drawRect(QRectF(7, y - 1.5, 3, 3));
        }
        p.setPen(pen(kGreen, 1.3));
        p.drawPolyline(QPolygonF({QPointF(7.3, 8), QPointF(8.4, 9.2), QPointF(10.2, 6.4)}));
        // The first tick moved down by 9 units, from the box at 8 to the one at 17. The middle box
        // stays empty.
        p.drawPolyline(QPolygonF({QPointF(7.3, 17), QPointF(8.4, 18.2), QPointF(10.2, 15.4)}));
    });
    both(QStringLiteral("tb-trash"), tb, tb, [](QPainter& p) { bin(p); });
    both(QStringLiteral("tb-print"), tb, tb, [](QPainter& p) { printer(p); });
    both(QStringLiteral("tb-preview"), tb, tb, [](QPainter& p) {
        page(p, QRectF(3, 2, 13, 17));
        p.setPen(pen(kInk, 1.6));
        // Partly clear, so the sheet's lines show through the lens.
        p.setBrush(QColor(220, 240, 255, 200));
        p.drawEllipse(QPointF(14, 13), 4.5, 4.5);
        p.setPen(pen(kInk, 2.4));
        // The handle begins about 4.7 units from the lens centre, just outside its radius of 4.5,
        // so it seems to grow out of the rim.
        p.drawLine(QPointF(17.3, 16.3), QPointF(21.5, 20.5));
    });
    // At 14 pixels the scale is about 0.58, so the 17 unit letter comes out near 10 pixels high.
    // If the named font isn't installed Qt takes another one, and the picture then looks
    // different.
    both(QStringLiteral("help-small"), 14, 14, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kTeal);
        p.drawEllipse(QPointF(12, 12), 11, 11);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(17);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
    });
    // One box unit is just 0.42 of a pixel here, so the strokes are wide: 2.5 units give about 1
    // pixel and 5 about 2.
    both(QStringLiteral("pen-small"), 10, 10, [](QPainter& p) {
        p.setPen(pen(kInk, 2.5));
        p.drawLine(QPointF(4, 20), QPointF(19, 5));
        p.setPen(pen(kGold, 5));
        p.drawLine(QPointF(8, 16), QPointF(18, 6));
    });
    both(QStringLiteral("calendar-small"), 10, 10, [](QPainter& p) {
        p.setPen(pen(kInk, 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 4, 20, 18));
        p.setBrush(kRed);
        p.drawRect(QRectF(2, 4, 20, 6));
    });

    // Picture buttons and marks of the editor.
    both(QStringLiteral("import-internet"), 30, 28, [](QPainter& p) {
        globe(p);
        badge(p, kGreen, plusMark);
    });
    both(QStringLiteral("internet-present"), 30, 28, [](QPainter& p) {
        globe(p);
        badge(p, kTeal, checkMark);
    });
    both(QStringLiteral("import-print"), 30, 28, [](QPainter& p) {
        p.save();
        // Shrinks the printer towards the top left to make room for the badge. Without the
        // restore() the badge would shrink too, and its centre would move from 17.5 to 14.
        p.scale(0.8, 0.8);
        printer(p);
        p.restore();
        badge(p, kGreen, plusMark);
    });
    both(QStringLiteral("print-present"), 30, 28, [](QPainter& p) {
        p.save();
        p.scale(0.8, 0.8);
        printer(p);
        p.restore();
        badge(p, kTeal, checkMark);
    });
    // The three type pictures are saved singly, without a greyed form.
    save(picture(26, 17, [](QPainter& p) { globe(p, QPointF(12, 12), 10); }), QStringLiteral("type-internet"));
    save(picture(26, 17, [](QPainter& p) { printer(p); }), QStringLiteral("type-print"));
    save(picture(26, 17,
                 [](QPainter& p) {
                     p.setPen(QPen(kTealLight, 1.5, Qt::DashLine));
                     p.drawRect(QRectF(3, 3, 18, 18));
                 }),
         QStringLiteral("type-none"));
    both(QStringLiteral("show-internet"), 28, 22, [](QPainter& p) { globe(p, QPointF(12, 12), 9); });
    both(QStringLiteral("show-print"), 28, 22, [](QPainter& p) { printer(p); });
    both(QStringLiteral("show-window"), 28, 26, [](QPainter& p) {
        p.setPen(pen(kInk, 1.3));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 5, 16, 14));
        p.setBrush(kTeal);
        p.drawRect(QRectF(3, 5, 16, 3));
        // The arrow's tip at (21, 4) lies beyond the frame, which ends at x = 19, so it points out
        // of the window.
        arrow(p, QPointF(12, 15), QPointF(21, 4), kGreen, 2);
    });
    for (int i = 0; i < 2; ++i) {
        // Both forbidding signs share the ring and the bar, painted over the symbol chosen by i.
        save(picture(32, 32,
                     [i](QPainter& p) {
                         if (i == 0)
                             globe(p, QPointF(12, 12), 9);
                         else
                             printer(p);
                         p.setPen(pen(kRed, 2.4));
                         // Needed after printer(), which leaves a paper-coloured brush; the ring
                         // would be filled with it and hide the printer.
                         p.setBrush(Qt::NoBrush);
                         p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
                         // The bar's ends lie about 10.47 units from the centre, so they meet the
                         // ring of radius 10.5.
                         p.drawLine(QPointF(4.6, 19.4), QPointF(19.4, 4.6));
                     }),
             i == 0 ? QStringLiteral("no-internet") : QStringLiteral("no-print"));
    }
    save(picture(24, 24, [](QPainter& p) { bin(p); }), QStringLiteral("paperbin"));
    // The two sent marks differ just in the disc's colour: blue here, green in the next one.
    save(picture(30, 32,
                 [](QPainter& p) {
                     envelope(p);
                     badge(p, QColor(0x22, 0x55, 0xcc), checkMark);
                 }),
         QStringLiteral("sent"));
    save(picture(30, 32,
                 [](QPainter& p) {
                     envelope(p);
                     badge(p, kGreen, checkMark);
                 }),
         QStringLiteral("sent-done"));

    // The letter control (its buttons are about 76 x 31).
    const int lc = 24;
    both(QStringLiteral("remove-letter"), lc, lc, [](QPainter& p) {
        envelope(p);
        badge(p, kRed, crossMark);
    });
    both(QStringLiteral("remove-article"), lc, lc, [](QPainter& p) {
        page(p, QRectF(2, 2, 11, 15));
        p.save();
        // Puts a bin of 0.62 size over the sheet's lower right: its width from 4.5 to 19.5 becomes
        // about 11.8 to 21.1, overlapping the sheet, which ends at 13.
        p.translate(9, 8);
        p.scale(0.62, 0.62);
        bin(p);
        p.restore();
    });
    both(QStringLiteral("empty-trash"), lc, lc, [](QPainter& p) {
        bin(p);
        badge(p, kRed, crossMark);
    });
    both(QStringLiteral("delete-for-good"), lc, lc, [](QPainter& p) {
        page(p);
        badge(p, kRed, crossMark);
    });
    both(QStringLiteral("restore"), lc, lc, [](QPainter& p) {
        p.save();
        p.translate(8, 9);
        p.scale(0.6, 0.6);
        bin(p);
        p.restore();
        QPainterPath curve;
        curve.moveTo(12, 10);
        // The curve rises from above the small bin and comes down on the left at (3, 10).
        curve.cubicTo(10, 2, 3, 3, 3, 10);
        p.setPen(pen(kGreen, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        // A short arrow laid over the end of the curve gives it a head pointing down.
        arrow(p, QPointF(3.2, 8), QPointF(3, 12), kGreen, 2);
    });
    both(QStringLiteral("new-letter"), lc, lc, [](QPainter& p) {
        envelope(p);
        badge(p, kGreen, plusMark);
    });
    both(QStringLiteral("open-letter"), lc, lc, [](QPainter& p) {
        // The sheet is drawn first, and the envelope's front then covers its lower corners, so it
        // seems to stick out of the open letter.
        page(p, QRectF(6, 1.5, 12, 13));
        p.setPen(pen(kInk, 1.2));
        p.setBrush(QColor(0xf2, 0xe6, 0xd0));
        QPainterPath front;
        front.moveTo(2.5, 10);
        front.lineTo(12, 16);
        front.lineTo(21.5, 10);
        front.lineTo(21.5, 21);
        front.lineTo(2.5, 21);
        front.closeSubpath();
        p.drawPath(front);
    });
    both(QStringLiteral("send-log"), lc, lc, [](QPainter& p) {
        page(p);
        p.setPen(pen(kGreen, 1.4));
        // These heights are the first three text lines of the default page, so each tick sits on a
        // line; they depend on the spacing in page().
        for (double y : {8.5, 11.5, 14.5})
            p.drawPolyline(QPolygonF({QPointF(7, y), QPointF(7.8, y + 0.8), QPointF(9, y - 0.8)}));
    });
    both(QStringLiteral("close"), lc, lc, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setPen(pen(Qt::white, 2.4));
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
    });
    // This and the next picture use the same two points with the direction swapped, so they mirror
    // each other exactly.
    both(QStringLiteral("up"), 24, 24, [](QPainter& p) { arrow(p, QPointF(12, 20), QPointF(12, 4), kTeal, 2.6); });
    both(QStringLiteral("down"), 24, 24, [](QPainter& p) { arrow(p, QPointF(12, 4), QPointF(12, 20), kTeal, 2.6); });
    return 0;
}
