// Draws the pictures that the templates part ships, so that every one of
// them can be drawn again at any time:
//     bash scripts/make-artwork-templates.sh
// data/tvtdef/defimg/imgheader.jpg   the default draft's header (640 x 80)
// data/tvtdef/defimg/imgbgr.png      its background tile (64 x 64)
// data/tvtdef/printer/printerpic.jpg its printer picture (2000 x 240)
// data/tvotmpl/blanco.gif            a 1 x 1 transparent spacer (bytes written here)
// src/windows/templates/res/*.png            the editor's example header (640 x 80),
//                                    sample article picture (300 x 47) and
//                                    background placeholder (12 x 12)
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const QColor kTeal(0x1f, 0x5f, 0x8b);
const QColor kTealDark(0x14, 0x43, 0x66);
const QColor kTealLight(0x5b, 0x9b, 0xc6);
const QColor kCream(0xf4, 0xf1, 0xea);
const QColor kSand(0xe6, 0xdf, 0xcf);
const QColor kSeal(0xc8, 0x3a, 0x2e);
const QColor kInk(0x2b, 0x33, 0x3b);

QString g_root;

void save(const QImage& image, const QString& relative, const char* format, int quality = -1)
{
    const QString path = g_root + QLatin1Char('/') + relative;
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s %dx%d\n", qPrintable(relative), image.width(), image.height());
}

QImage canvas(int w, int h, const QColor& fill)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// Rolling hills across the rectangle, three layers from light to dark.
void drawHills(QPainter& p, const QRectF& r, double phase)
{
    const QColor layers[3] = {kTealLight.lighter(125), kTealLight, kTeal};
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        const double base = r.top() + r.height() * (0.55 + 0.15 * layer);
        hill.moveTo(r.left(), r.bottom());
        for (double x = 0; x <= r.width(); x += 4) {
            const double y = base - std::sin(x / r.width() * M_PI * (2.0 + layer) + phase + layer) * r.height() * 0.12;
            hill.lineTo(r.left() + x, y);
        }
        hill.lineTo(r.right(), r.bottom());
        hill.closeSubpath();
        p.fillPath(hill, layers[layer]);
    }
}

// A small envelope with a red seal.
void drawEnvelope(QPainter& p, const QRectF& r)
{
    p.save();
    p.setPen(QPen(kInk, std::max(1.0, r.height() * 0.05)));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, r.height() * 0.08, r.height() * 0.08);
    QPainterPath flap;
    flap.moveTo(r.topLeft());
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

// A banner: sky gradient, hills on the right, an envelope and a title.
QImage banner(int w, int h, const QString& title, const QString& subtitle)
{
    QImage img = canvas(w, h, kCream);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, kTealDark);
    sky.setColorAt(1, kTeal);
    p.fillRect(img.rect(), sky);
    drawHills(p, QRectF(w * 0.6, h * 0.2, w * 0.4, h * 0.8), 0.7);
    const double env = h * 0.5;
    drawEnvelope(p, QRectF(h * 0.25, (h - env * 0.7) / 2, env, env * 0.7));
    QFont big(QStringLiteral("Liberation Serif"));
    big.setPixelSize(int(h * 0.36));
    big.setBold(true);
    p.setPen(Qt::white);
    p.setFont(big);
    const double textLeft = h * 0.25 + env + h * 0.25;
    p.drawText(QRectF(textLeft, h * 0.1, w, h * 0.5), Qt::AlignLeft | Qt::AlignBottom, title);
    if (!subtitle.isEmpty()) {
        QFont small(QStringLiteral("Liberation Sans"));
        small.setPixelSize(std::max(9, int(h * 0.16)));
        p.setFont(small);
        p.setPen(kCream);
        p.drawText(QRectF(textLeft, h * 0.62, w, h * 0.3), Qt::AlignLeft | Qt::AlignTop, subtitle);
    }
    p.end();
    return img;
}

void makeDefaultDraftPictures()
{
    save(banner(640, 80, QStringLiteral("Our Newsletter"), QStringLiteral("News, notes and dates for members")),
         QStringLiteral("data/tvtdef/defimg/imgheader.jpg"), "JPG", 90);

    // A quiet paper tile: cream with a faint woven pattern.
    QImage tile = canvas(64, 64, kCream);
    {
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kSand, 1));
        for (int i = -64; i < 128; i += 16) {
            p.drawLine(i, 0, i + 64, 64);
            p.drawLine(i + 64, 0, i, 64);
        }
    }
    save(tile, QStringLiteral("data/tvtdef/defimg/imgbgr.png"), "PNG");

    // The printed page's header: a white band with a teal rule, for paper.
    QImage printer = canvas(2000, 240, Qt::white);
    {
        QPainter p(&printer);
        p.setRenderHint(QPainter::Antialiasing);
        drawEnvelope(p, QRectF(40, 50, 180, 126));
        QFont big(QStringLiteral("Liberation Serif"));
        big.setPixelSize(110);
        big.setBold(true);
        p.setFont(big);
        p.setPen(kTealDark);
        p.drawText(QRectF(280, 20, 1700, 150), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Our Newsletter"));
        p.fillRect(QRectF(40, 200, 1920, 10), kTeal);
    }
    save(printer, QStringLiteral("data/tvtdef/printer/printerpic.jpg"), "JPG", 90);
}

void makeEditorPictures()
{
    save(banner(640, 80, QStringLiteral("Header picture"), QStringLiteral("Choose your own picture for the top of the page")),
         QStringLiteral("src/windows/templates/res/example-header.png"), "PNG");

    QImage article = canvas(300, 47, kCream);
    {
        QPainter p(&article);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, 47);
        sky.setColorAt(0, QColor(0xcf, 0xe3, 0xf0));
        sky.setColorAt(1, QColor(0xf6, 0xef, 0xdc));
        p.fillRect(article.rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf0, 0xa0, 0x30));
        p.drawEllipse(QPointF(240, 14), 8, 8);
        drawHills(p, QRectF(0, 8, 300, 39), 1.9);
    }
    save(article, QStringLiteral("src/windows/templates/res/sample-article.png"), "PNG");

    QImage placeholder = canvas(12, 12, Qt::white);
    {
        QPainter p(&placeholder);
        p.fillRect(0, 0, 6, 6, kSand);
        p.fillRect(6, 6, 6, 6, kSand);
    }
    save(placeholder, QStringLiteral("src/windows/templates/res/background-placeholder.png"), "PNG");
}

// Qt writes no GIF: the spacer's bytes are written here. One pixel, colour
// 0 of a two-colour table, made transparent by the graphic control block.
void makeSpacer()
{
    static const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,     // header, 1 x 1, global table of 2
        0xff, 0xff, 0xff, 0, 0, 0,                                // white, black
        0x21, 0xf9, 4, 1, 0, 0, 0, 0,                             // transparent colour 0
        0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0,                          // image 1 x 1
        2, 2, 0x44, 0x01, 0,                                      // LZW: clear, 0, end
        0x3b};
    const QString path = g_root + QStringLiteral("/data/tvotmpl/blanco.gif");
    QDir().mkpath(g_root + QStringLiteral("/data/tvotmpl"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(reinterpret_cast<const char*>(gif), sizeof gif) != qint64(sizeof gif)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("data/tvotmpl/blanco.gif 1x1\n");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-artwork-templates <repository folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    makeDefaultDraftPictures();
    makeEditorPictures();
    makeSpacer();
    return 0;
}
