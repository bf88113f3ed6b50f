// Draws the pictures of quillpost's frame windows: the logo window's
// background, title, flying birds and the maker's badge, the About box's
// background and button, and the program icon. All artwork is made here,
// so the PNG files under src/windows/frame/res can be drawn again at any time:
//     bash scripts/make-artwork.sh
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

// Paints the artwork of the logo window, the About box and the program icon, and writes it as PNG
// files to the folder given on the command line. main sets g_outDir and creates the folder, then
// runs the make functions, which compose a picture and pass it to save. They share drawBird,
// drawQuill and drawEnvelope, which work in their own coordinates and restore the painter, so one
// motif can appear at many sizes. The make functions do not depend on each other's order, but a
// failed write ends the whole run.
const QColor kTeal(0x1f, 0x5f, 0x8b);
const QColor kTealDark(0x14, 0x43, 0x66);
const QColor kTealLight(0x5b, 0x9b, 0xc6);
const QColor kBelly(0xee, 0xf4, 0xf8);
const QColor kBeak(0xf0, 0xa0, 0x30);
const QColor kSeal(0xc8, 0x3a, 0x2e);
const QColor kCream(0xfb, 0xf6, 0xea);
const QColor kInk(0x2b, 0x33, 0x3b);

QString g_outDir;

// The name carries its extension here. Status 1 on failure tells a calling script that the set is
// incomplete.
void save(const QImage& image, const char* name)
{
    const QString path = g_outDir + QLatin1Char('/') + QLatin1String(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s %dx%d\n", name, image.width(), image.height());
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // Needed because a new QImage has undefined pixels. Pictures that paint their whole area first
    // create their image directly instead.
    img.fill(Qt::transparent);
    return img;
}

// A small envelope with a red seal, drawn in the rectangle.
void drawEnvelope(QPainter& p, const QRectF& r)
{
    p.save();
    // The line grows with the envelope but never gets thinner than 0.8 units: a height of 106
    // gives 5.3, a height of 12 would give 0.6 and is raised to 0.8.
    p.setPen(QPen(kInk, std::max(0.8, r.height() * 0.05)));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, r.height() * 0.08, r.height() * 0.08);
    QPainterPath flap;
    flap.moveTo(r.topLeft());
    // The flap's point lies at 58% of the height, and the seal, centred at 56% with a radius of
    // 16%, covers it.
    flap.lineTo(r.center().x(), r.top() + r.height() * 0.58);
    flap.lineTo(r.topRight());
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
    p.setPen(Qt::NoPen);
    p.setBrush(kSeal);
    const double s = r.height() * 0.16;
    p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.56), s, s);
    p.restore();
}

// The bird of the program, facing right, in a 100 x 80 drawing box.
// wing: -1 raised high, 0 level, 1 beaten down, 2 folded (perched).
struct BirdParts {
    // The parts share one coordinate system and are kept apart because drawBird paints them in
    // different colours and in a fixed order.
    QPainterPath body, tail, wing, beak;
    QPointF eye;
};

// Only the wing depends on the argument; body, tail, beak and eye stay the same in every pose.
// From 2 up the wing is folded, below that it is swung by 70 degrees per unit.
BirdParts birdParts(double wing)
{
    BirdParts b;
    b.body.moveTo(22, 46);
    b.body.cubicTo(36, 58, 60, 58, 74, 48);
    b.body.cubicTo(82, 44, 87, 38, 85, 33);
    b.body.cubicTo(83, 26, 73, 25, 67, 30);
    b.body.cubicTo(56, 36, 38, 36, 22, 46);
    b.body.closeSubpath();

    // The root of the tail reaches into the body, so no gap shows once the body is painted over
    // it.
    b.tail.moveTo(25, 43);
    b.tail.lineTo(2, 33);
    b.tail.lineTo(13, 45);
    b.tail.lineTo(0, 54);
    b.tail.lineTo(27, 50);
    b.tail.closeSubpath();

    b.beak.moveTo(84, 33);
    b.beak.lineTo(95, 36);
    b.beak.lineTo(84, 39);
    b.beak.closeSubpath();
    b.eye = QPointF(77, 33.5);

    if (wing >= 2) { // folded along the back
        b.wing.moveTo(66, 38);
        b.wing.cubicTo(55, 34, 36, 38, 20, 48);
        b.wing.cubicTo(38, 50, 56, 48, 66, 38);
    } else {
        // The tip moves on an arc from high above the back to below the belly.
        const double angle = wing * 70.0 * M_PI / 180.0;
        const QPointF root1(46, 42), root2(62, 41);
        // Smaller y is higher. For wing -1 the tip is near (35.6, -3.7), for 0 at (27, 32) and for
        // 1 near (35.6, 67.7). It may leave the drawing box, which does no harm because drawBird
        // measures the real outline.
        const QPointF tip(40 - 26 * std::cos(angle) * 0.5, 40 + 38 * std::sin(angle) - 8);
        // Bends both wing edges the way the wing goes: up when it is raised, down when it is level
        // or beaten.
        const QPointF lift(0, wing < 0 ? -6 : 6);
        b.wing.moveTo(root1);
        // The front and back curves pass through control points pushed apart, 8 to the left and 10
        // to the right of the midpoints, which gives the wing its breadth.
        b.wing.quadTo((root1 + tip) / 2 - QPointF(8, 0) + lift, tip);
        b.wing.quadTo((root2 + tip) / 2 + QPointF(10, 0) + lift, root2);
        b.wing.closeSubpath();
    }
    return b;
}

// Draws the bird so that it fills `target` (keeping its proportions).
void drawBird(QPainter& p, const QRectF& target, double wing, bool letter, bool mirrored = false)
{
    BirdParts b = birdParts(wing);
    QPainterPath all = b.body;
    all.addPath(b.tail);
    all.addPath(b.wing);
    all.addPath(b.beak);
    // Measured afresh for each pose, since the wing changes the height. The pen's width is not
    // included, so callers that fill a canvas leave a border.
    QRectF bounds = all.boundingRect();
    // The letter hangs below the bird at 70 to 87 by 51 to 63; this larger box makes room for it,
    // so the bird comes out smaller when it carries one.
    if (letter)
        bounds = bounds.united(QRectF(68, 50, 20, 15));
    // The smaller ratio keeps the whole bird inside. With wing -1 and no letter it is 95 wide and
    // about 59 high; a 27 x 33 target gives 0.28 and 0.56, so 0.28 is used.
    const double scale = std::min(target.width() / bounds.width(), target.height() / bounds.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The last transform acts first: the bird's centre goes to the origin, is scaled there and
    // then moves to the target's centre. A negative x scale therefore mirrors it in place.
    p.translate(target.center());
    p.scale(mirrored ? -scale : scale, scale);
    p.translate(-bounds.center());

    const double line = 1.4;
    p.setPen(QPen(kTealDark, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kTealDark);
    // The order matters: the body hides the root of the tail, and the wing lies over the body.
    p.drawPath(b.tail);
    QLinearGradient bodyFill(0, 30, 0, 58);
    bodyFill.setColorAt(0, kTeal);
    // The stops at 0.55 and 0.56 almost touch, which makes a sharp edge between back and belly at
    // about y = 30 + 0.55 * 28 = 45.4.
    bodyFill.setColorAt(0.55, kTeal);
    bodyFill.setColorAt(0.56, kBelly);
    bodyFill.setColorAt(1, kBelly);
    p.setBrush(bodyFill);
    p.drawPath(b.body);
    QLinearGradient wingFill(40, 0, 60, 80);
    wingFill.setColorAt(0, kTealLight);
    wingFill.setColorAt(1, kTeal);
    p.setBrush(wingFill);
    p.drawPath(b.wing);
    p.setBrush(kBeak);
    p.setPen(QPen(kBeak.darker(130), line * 0.6));
    p.drawPath(b.beak);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(b.eye, 2.6, 2.6);
    p.setBrush(kInk);
    p.drawEllipse(b.eye + QPointF(0.6, 0), 1.5, 1.5);
    // Still inside the bird's transform, so the letter is scaled, moved and mirrored along with
    // it.
    if (letter)
        drawEnvelope(p, QRectF(70, 51, 17, 12));
    p.restore();
}

// A feather quill, from the nib at `nib` to the top at `top`.
void drawQuill(QPainter& p, QPointF nib, QPointF top, double width, const QColor& vane)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QLineF axis(nib, top);
    p.translate(nib);
    // QLineF measures angles counter-clockwise while rotate turns clockwise, hence the minus. From
    // (6, 52) to (46, 4) the angle is about 50 degrees and the length about 62.5.
    p.rotate(-axis.angle()); // the quill now runs along +x
    const double len = axis.length();
    QPainterPath feather;
    // The vane starts at 22% of the length, leaving the lower shaft bare, and is wider above the
    // shaft than below it.
    feather.moveTo(len * 0.22, 0);
    feather.cubicTo(len * 0.45, -width, len * 0.85, -width * 0.9, len, 0);
    feather.cubicTo(len * 0.8, width * 0.55, len * 0.45, width * 0.6, len * 0.22, 0);
    QLinearGradient g(0, -width, 0, width);
    g.setColorAt(0, vane.lighter(115));
    g.setColorAt(1, vane.darker(110));
    p.setPen(QPen(vane.darker(140), std::max(0.8, width * 0.06)));
    p.setBrush(g);
    p.drawPath(feather);
    // The barbs.
    p.setPen(QPen(vane.darker(125), std::max(0.5, width * 0.035)));
    for (int i = 1; i < 9; ++i) {
        // The barbs start at 35.5% to 88% of the length and lean 6% towards the top, so the last
        // one ends at 94%, before the feather's tip.
        const double x = len * (0.28 + 0.075 * i);
        p.drawLine(QPointF(x, 0), QPointF(x + len * 0.06, -width * 0.55));
    }
    // Shaft and nib.
    p.setPen(QPen(kInk, std::max(1.0, width * 0.09), Qt::SolidLine, Qt::RoundCap));
    // Starts at 4%, inside the nib that reaches to 8%, so that shaft and nib join.
    p.drawLine(QPointF(len * 0.04, 0), QPointF(len * 0.98, 0));
    QPainterPath nibPath;
    nibPath.moveTo(0, 0);
    nibPath.lineTo(len * 0.08, -width * 0.16);
    nibPath.lineTo(len * 0.08, width * 0.16);
    nibPath.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(nibPath);
    p.restore();
}

// The size is in pixels, so text keeps its place whatever the screen resolution; fractions are cut
// off.
QFont font(const char* family, double px, int weight = QFont::Normal, bool italic = false)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(static_cast<int>(px));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Three overlapping ellipses, each blended on its own, so the overlaps look denser when alpha is
// below 255. Pen and brush are left changed, so callers set their own afterwards.
void drawCloud(QPainter& p, QPointF at, double size, int alpha)
{
    QColor c(255, 255, 255, alpha);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(at, size * 1.6, size * 0.55);
    p.drawEllipse(at + QPointF(-size * 0.6, -size * 0.25), size * 0.7, size * 0.5);
    p.drawEllipse(at + QPointF(size * 0.4, -size * 0.4), size * 0.8, size * 0.6);
}

void makeLogoBackground()
{
    QImage img(768, 475, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 475);
    sky.setColorAt(0, QColor(0xff, 0xff, 0xff));
    sky.setColorAt(0.55, QColor(0xf1, 0xf7, 0xfc));
    sky.setColorAt(1, QColor(0xe3, 0xef, 0xf8));
    // Covers every pixel, which is why this image needs no clearing; it has to stay the first
    // drawing step.
    p.fillRect(img.rect(), sky);
    drawCloud(p, QPointF(120, 150), 40, 230);
    drawCloud(p, QPointF(430, 110), 30, 220);
    drawCloud(p, QPointF(640, 270), 46, 200);
    drawCloud(p, QPointF(300, 250), 26, 190);
    // Far and near hills.
    QPainterPath far;
    far.moveTo(0, 430);
    far.cubicTo(160, 392, 300, 415, 420, 420);
    far.cubicTo(560, 425, 660, 396, 768, 410);
    // Runs down to the bottom edge and back to the left; filling closes the open shape by itself.
    far.lineTo(768, 475);
    far.lineTo(0, 475);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd6, 0xe6, 0xd9));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, 452);
    near.cubicTo(200, 430, 380, 462, 560, 448);
    near.cubicTo(650, 441, 720, 446, 768, 440);
    near.lineTo(768, 475);
    near.lineTo(0, 475);
    p.setBrush(QColor(0xbf, 0xd8, 0xc4));
    p.drawPath(near);
    // A large quill as a soft watermark behind the title.
    p.setOpacity(0.08);
    drawQuill(p, QPointF(150, 330), QPointF(520, 60), 60, kTeal);
    // Opacity applies to whatever follows, so without this reset the frame line would be almost
    // invisible.
    p.setOpacity(1.0);
    // A thin frame line so that the window has an edge inside the main window.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xc4, 0xd3, 0xdf), 1));
    p.drawRect(QRectF(0.5, 0.5, 767, 474));
    // Ends painting before the image is read and saved.
    p.end();
    save(img, "logo-back.png");
}

void makeLogoTitle()
{
    QImage img = canvas(360, 58);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawQuill(p, QPointF(6, 52), QPointF(46, 4), 12, kBeak);
    // The program's name alone: the window shows it in every language.
    p.setPen(kTeal);
    p.setFont(font("Liberation Serif", 36, QFont::Bold, true));
    p.drawText(QRectF(52, 2, 308, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Divududezo"));
    p.setPen(QPen(kTealLight, 1.5));
    p.drawLine(QPointF(58, 51.5), QPointF(300, 51.5));
    p.end();
    save(img, "logo-title.png");
}

void makeBirds()
{
    struct Frame {
        const char* name;
        int w, h;
        // The pose as birdParts takes it: negative is raised, positive is beaten down.
        double wing;
        bool letter;
    };
    // Sizes grow from 29 x 35 to 258 x 117 as the bird comes nearer; the letter appears from the
    // third picture on.
    const Frame flyIn[] = {
        {"flyin0.png", 29, 35, -1.0, false},
        {"flyin1.png", 83, 58, 0.9, false},
        {"flyin2.png", 166, 69, 0.0, true},
        {"flyin3.png", 258, 117, -0.55, true},
    };
    for (const auto& f : flyIn) {
        QImage img = canvas(f.w, f.h);
        QPainter p(&img);
        drawBird(p, QRectF(1, 1, f.w - 2, f.h - 2), f.wing, f.letter);
        p.end();
        save(img, f.name);
    }
    // Flying away up to the left, getting smaller.
    const Frame flyAway[] = {
        {"flyaway0.png", 155, 73, 0.8, true},
        {"flyaway1.png", 95, 42, -0.8, false},
        {"flyaway2.png", 40, 18, 0.3, false},
    };
    for (const auto& f : flyAway) {
        QImage img = canvas(f.w, f.h);
        QPainter p(&img);
        // Moving the centre to the origin and back makes the tilt turn about the middle of the
        // picture; otherwise it would swing about the top left corner.
        p.translate(f.w / 2.0, f.h / 2.0);
        p.rotate(-12);
        p.translate(-f.w / 2.0, -f.h / 2.0);
        // The last argument mirrors the bird so that it faces left, and the border is 3 pixels
        // here to leave room for the tilt.
        drawBird(p, QRectF(3, 3, f.w - 6, f.h - 6), f.wing, f.letter, true);
        p.end();
        save(img, f.name);
    }
}

void makeMaker()
{
    QImage img = canvas(141, 147);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(70.5, 70);
    QRadialGradient fill(c, 66);
    // The gradient has the same radius as the disc, so the cream is reached exactly at the rim.
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, kCream);
    p.setPen(QPen(kTeal, 3));
    p.setBrush(fill);
    p.drawEllipse(c, 66, 66);
    p.setPen(QPen(kTealLight, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 60, 60);
    // The quill as a perch, the bird on it with its letter.
    drawQuill(p, QPointF(22, 100), QPointF(122, 84), 13, kBeak);
    // Wing 2 selects the folded pose. The target's width decides the scale, about 88 / 95 = 0.93,
    // and the bird is centred in the height left over.
    drawBird(p, QRectF(26, 30, 88, 62), 2, true);
    p.setPen(kTealDark);
    p.setFont(font("Liberation Serif", 15, QFont::Bold));
    p.drawText(QRectF(0, 104, 141, 22), Qt::AlignCenter, QStringLiteral("Tarnvik"));
    p.end();
    save(img, "maker.png");
}

void makeIcon(int size, const char* name)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon is laid out on a 256 grid and scaled as a whole. At size 32 the factor is 0.125, so
    // the envelope's 5.3 line becomes about 0.66 pixels.
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient bg(0, 0, 0, 256);
    bg.setColorAt(0, kTealLight);
    bg.setColorAt(1, kTeal);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    drawEnvelope(p, QRectF(40, 92, 150, 106));
    drawQuill(p, QPointF(132, 170), QPointF(232, 30), 34, kCream);
    p.end();
    save(img, name);
}

// Writes three files: the background and the two states of the OK button.
void makeAbout()
{
    QImage img(301, 393, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient page(0, 0, 0, 393);
    page.setColorAt(0, Qt::white);
    page.setColorAt(1, QColor(0xee, 0xf4, 0xf9));
    p.fillRect(img.rect(), page);
    // Title band.
    QLinearGradient band(0, 0, 301, 0);
    band.setColorAt(0, kTeal);
    band.setColorAt(1, kTealLight);
    p.fillRect(QRectF(0, 0, 301, 70), band);
    // Names only, no words of a language: the box is the same on every screen.
    p.setPen(Qt::white);
    p.setFont(font("Liberation Serif", 28, QFont::Bold, true));
    p.drawText(QRectF(0, 0, 301, 70), Qt::AlignCenter, QStringLiteral("Divududezo"));
    // The bird with its letter, over a soft sky disc.
    QRadialGradient disc(QPointF(150, 160), 78);
    disc.setColorAt(0, QColor(0xe6, 0xf0, 0xf8));
    // The same colour with zero alpha lets the disc fade out. The fade ends at 78, inside the 96 x
    // 80 ellipse, so the ellipse's edge does not show.
    disc.setColorAt(1, QColor(0xe6, 0xf0, 0xf8, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QPointF(150, 160), 96, 80);
    drawBird(p, QRectF(50, 100, 200, 110), -0.4, true);
    p.setPen(QColor(0x5a, 0x6a, 0x78));
    p.setFont(font("Liberation Sans", 11));
    p.drawText(QRectF(0, 222, 301, 18), Qt::AlignCenter, QStringLiteral("Tarnvik"));
    // A rule above the version and user lines.
    p.setPen(QPen(QColor(0xc4, 0xd3, 0xdf), 1));
    p.drawLine(QPointF(9, 257.5), QPointF(292, 257.5));
    p.drawLine(QPointF(9, 352.5), QPointF(292, 352.5));
    p.end();
    save(img, "about-back.png");

    // Pass 0 draws the raised button, pass 1 the pressed one with darker colours.
    for (int pressed = 0; pressed < 2; ++pressed) {
        QImage btn = canvas(49, 24);
        QPainter q(&btn);
        q.setRenderHint(QPainter::Antialiasing);
        q.setRenderHint(QPainter::TextAntialiasing);
        QLinearGradient g(0, 0, 0, 24);
        g.setColorAt(0, pressed ? kTeal : kTealLight);
        g.setColorAt(1, pressed ? kTealDark : kTeal);
        q.setPen(QPen(kTealDark, 1));
        q.setBrush(g);
        q.drawRoundedRect(QRectF(0.5, 0.5, 48, 23), 6, 6);
        q.setPen(Qt::white);
        q.setFont(font("Liberation Sans", 13, QFont::Bold));
        // The pass number also shifts the text by one pixel right and down, so the label seems to
        // sink with the button.
        q.drawText(QRectF(pressed, pressed, 49, 24), Qt::AlignCenter, QStringLiteral("OK"));
        q.end();
        save(btn, pressed ? "ok-down.png" : "ok-up.png");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the application object is built, because the platform is chosen there;
    // no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-artwork <output folder>\n");
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    // QImage would fail on a missing folder, so it is created before the first picture is saved.
    QDir().mkpath(g_outDir);
    makeLogoBackground();
    makeLogoTitle();
    makeBirds();
    makeMaker();
    makeIcon(256, "icon-256.png");
    makeIcon(32, "icon-32.png");
    makeAbout();
    return 0;
}
