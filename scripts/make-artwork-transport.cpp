// Draws the transfer window's pictures into src/windows/transport/res: thirteen
// animation frames (0-1 connecting, 2 error, 3-7 clean-up ring, 8-12 upload
// ring) and two decorations (an envelope and a globe). Run by make-artwork.sh.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

// Draws the small numbered frames and two decorations as PNG files in one output folder. main sets
// g_outDir and creates the folder before calling the drawing functions, which paint on a
// transparent canvas and save their own result. The frame number passed in becomes part of the
// file name, so the calls in main decide which numbers exist. A failed write stops the program
// with status 1 and leaves the remaining pictures undrawn.
QString g_outDir;
const QColor kBlue(0x1f, 0x5f, 0x8b);
const QColor kLight(0x9b, 0xc3, 0xe0);
const QColor kGreen(0x2e, 0x9b, 0x4f);
const QColor kRed(0xc8, 0x3a, 0x2e);

void save(const QImage& image, const QString& name)
{
    const QString path = g_outDir + QLatin1Char('/') + name;
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s %dx%d\n", qPrintable(name), image.width(), image.height());
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // The constructor leaves the pixels undefined, so they must be cleared before painting.
    img.fill(Qt::transparent);
    return img;
}

// Two plugs that meet (lit) or stand apart.
void connectFrame(int index)
{
    QImage img = canvas(14, 15);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The two frames differ in this colour alone: green for index 1, light blue otherwise.
    const QColor c = index == 1 ? kGreen : kLight;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(3, 4, 8, 8));
    p.setBrush(kBlue);
    p.drawRect(QRectF(6, 0, 2, 4));
    p.drawRect(QRectF(6, 12, 2, 3));
    save(img, QStringLiteral("frame%1.png").arg(index));
}

void errorFrame()
{
    QImage img = canvas(14, 15);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Round caps add half the pen width, 1.25, beyond the end points, so the cross still fits the
    // 14 x 15 canvas.
    p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(11, 12));
    p.drawLine(QPointF(11, 3), QPointF(3, 12));
    save(img, QStringLiteral("frame2.png"));
}

// A ring of dots with one lit dot that moves round; an arrow shows the way.
void ringFrame(int index, int step, int steps, int w, int h, bool up)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(w / 2.0, h / 2.0);
    // The shorter side sets the ring, and the 2 leaves room for dots of radius 1.6. On 14 x 15 the
    // radius is 5 and the dots reach 6.6 from the centre, inside the 7 available.
    const double radius = std::min(w, h) / 2.0 - 2;
    for (int i = 0; i < steps; ++i) {
        // Taking off a quarter turn puts dot 0 at the top; as y points down, higher numbers go
        // clockwise. With five steps, dot 1 stands at 72 - 90 = -18 degrees, to the right and a
        // little above the centre.
        const double a = 2 * M_PI * i / steps - M_PI / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(i == step ? kGreen : kLight);
        p.drawEllipse(QPointF(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a)), 1.6,
                      1.6);
    }
    p.setPen(QPen(kBlue, 1.5));
    // y0 is the tail and y1 the tip; the two barbs below run back from the tip towards the tail.
    const double y0 = centre.y() + (up ? 2.5 : -2.5);
    const double y1 = centre.y() + (up ? -2.5 : 2.5);
    p.drawLine(QPointF(centre.x(), y0), QPointF(centre.x(), y1));
    p.drawLine(QPointF(centre.x(), y1), QPointF(centre.x() - 2, y1 + (up ? 2 : -2)));
    p.drawLine(QPointF(centre.x(), y1), QPointF(centre.x() + 2, y1 + (up ? 2 : -2)));
    save(img, QStringLiteral("frame%1.png").arg(index));
}

void envelope()
{
    QImage img = canvas(22, 23);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBlue, 1.2));
    p.setBrush(QColor(0xfb, 0xf6, 0xea));
    p.drawRect(QRectF(1.5, 5.5, 19, 13));
    p.drawLine(QPointF(1.5, 5.5), QPointF(11, 13));
    p.drawLine(QPointF(20.5, 5.5), QPointF(11, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    // The seal sits on the point where the two flap lines meet and covers the join.
    p.drawEllipse(QPointF(11, 13), 2, 2);
    save(img, QStringLiteral("deco-envelope.png"));
}

void globe()
{
    QImage img = canvas(22, 23);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBlue, 1.2));
    p.setBrush(kLight);
    p.drawEllipse(QPointF(11, 11.5), 9, 9);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(11, 11.5), 4, 9);
    p.drawLine(QPointF(2, 11.5), QPointF(20, 11.5));
    p.drawLine(QPointF(11, 2.5), QPointF(11, 20.5));
    save(img, QStringLiteral("deco-globe.png"));
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when it is built;
    // offscreen lets this run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-artwork-transport <output folder>\n");
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    // Saving an image does not create folders; an existing folder is accepted.
    QDir().mkpath(g_outDir);
    connectFrame(0);
    connectFrame(1);
    errorFrame();
    // Writes frame3 to frame7, lighting dot i in frame 3 + i, so playing them in order moves the
    // light once round.
    for (int i = 0; i < 5; ++i)
        ringFrame(3 + i, i, 5, 14, 15, false); // clean-up: fetching
    for (int i = 0; i < 5; ++i)
        ringFrame(8 + i, i, 5, 18, 11, true); // upload and mailing
    envelope();
    globe();
    return 0;
}
