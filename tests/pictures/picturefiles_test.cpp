// The picture layer: every format read (made by ImageMagick) and written,
// turns and flips in the saved pixels, the size limits checked before
// decoding, and damaged files that give a message and never a crash.
#include "PictureSamples.h"

#include "platform/PictureFile.h"
#include "platform/PictureView.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace qptest;
using platform::PictureError;

namespace {

// Turns a QString into a std::string, which GoogleTest can print in a failure message and compare
// directly with the const char* names in the tables.
std::string s(const QString& t)
{
    return t.toStdString();
}

// GoogleTest builds a new fixture object for each test, so each test starts with an empty folder
// of its own. Names such as src.png or plain.jpg can therefore be used in several tests without
// meeting. QTemporaryDir deletes the folder with its contents when the fixture is destroyed.
class PictureFiles : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    // Makes `name` with ImageMagick from the arguments (output last).
    QString make(const QString& name, QStringList args)
    {
        // The list is taken by value, so adding the output path leaves the caller's arguments
        // alone. ImageMagick chooses the format to write from the extension of this last argument,
        // which is why `name` alone decides what kind of file comes out.
        args << file(name);
        magick(QStringLiteral("convert"), args);
        return file(name);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PictureFiles, EveryFormatIsReadFromItsContentWithEightBitsPerChannel)
{
    // One row for each kind of file. The tolerance is 0 where the format keeps pixels exactly, 40
    // for JPEG loss, and 60 where a conversion to CMYK and back is added to that loss.
    struct Row {
        const char* name;
        QStringList extra; // ImageMagick options after the red/blue picture
        const char* format;
        int tolerance;
    };
    const QStringList none;
    const Row rows[] = {
        {"plain.jpg", {QStringLiteral("-quality"), QStringLiteral("92")}, "jpeg", 40},
        {"progressive.jpg", {QStringLiteral("-interlace"), QStringLiteral("Plane")}, "jpeg", 40},
        {"cmyk.jpg", {QStringLiteral("-colorspace"), QStringLiteral("CMYK")}, "jpeg", 60},
        {"deep.png", {QStringLiteral("-depth"), QStringLiteral("16")}, "png", 0},
        {"plain.gif", none, "gif", 0},
        {"plain.bmp", none, "bmp", 0},
        {"lzw.tif", {QStringLiteral("-compress"), QStringLiteral("LZW")}, "tiff", 0},
        // A PNG under a JPEG name: the content decides.
        {"png-named.jpg", none, "png", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList args = redBlueArgs();
        args << row.extra;
        QString name = QString::fromLatin1(row.name);
        // ImageMagick would write a real JPEG if it were given the .jpg name, so the PNG is made
        // as x.png first and renamed afterwards. Only then does the extension contradict the
        // content.
        QString path = make(name == QLatin1String("png-named.jpg") ? QStringLiteral("x.png") : name, args);
        if (name == QLatin1String("png-named.jpg")) {
            QFile::rename(path, file(name));
            path = file(name);
        }
        const platform::LoadedPicture p = platform::loadPicture(path);
        ASSERT_TRUE(p.ok()) << s(p.message);
        EXPECT_EQ(p.format.toStdString(), row.format);
        EXPECT_EQ(p.image.size(), QSize(80, 30));
        // Both formats hold eight bits per channel in a 32-bit pixel. For deep.png this means that
        // the 16-bit samples must have been reduced on loading, because code that works on QRgb
        // values relies on it.
        EXPECT_TRUE(p.image.format() == QImage::Format_RGB32 || p.image.format() == QImage::Format_ARGB32)
            << p.image.format();
        // The colours meet at x = 40. Samples at x = 10 and x = 70 lie 30 pixels from that edge,
        // so the blur JPEG leaves around a sharp edge does not reach them.
        EXPECT_TRUE(near(p.image.pixel(10, 15), Qt::red, row.tolerance));
        EXPECT_TRUE(near(p.image.pixel(70, 15), Qt::blue, row.tolerance));
    }
}

TEST_F(PictureFiles, FirstFrameFirstPageTransparencyAndExifTurn)
{
    // An animated GIF and a two-page TIFF: the first frame or page (red and
    // blue), never the second (green).
    for (const char* name : {"anim.gif", "pages.tif"}) {
        SCOPED_TRACE(name);
        // The parentheses finish the red and blue picture as one image before the lime one is
        // created. Without them an operator of the first picture could take in the second, and the
        // file would not get two separate frames or pages.
        QStringList args{QStringLiteral("(")};
        args << redBlueArgs() << QStringLiteral(")") << QStringLiteral("-size") << QStringLiteral("80x30")
             << QStringLiteral("xc:lime");
        const platform::LoadedPicture p = platform::loadPicture(make(QString::fromLatin1(name), args));
        ASSERT_TRUE(p.ok()) << s(p.message);
        EXPECT_TRUE(near(p.image.pixel(10, 15), Qt::red, 0));
        EXPECT_TRUE(near(p.image.pixel(70, 15), Qt::blue, 0));
    }
    // Transparent parts stay transparent in PNG and GIF.
    for (const char* name : {"alpha.png", "clear.gif"}) {
        SCOPED_TRACE(name);
        // +append sets the two 40-pixel tiles side by side, clear on the left and blue on the
        // right, which gives 80 x 30. The samples at x = 10 and x = 70 thus fall in different
        // tiles.
        const platform::LoadedPicture p = platform::loadPicture(
            make(QString::fromLatin1(name),
                 {QStringLiteral("-size"), QStringLiteral("40x30"), QStringLiteral("xc:none"),
                  QStringLiteral("-size"), QStringLiteral("40x30"), QStringLiteral("xc:blue"),
                  QStringLiteral("+append")}));
        ASSERT_TRUE(p.ok()) << s(p.message);
        EXPECT_EQ(p.image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(p.image.pixel(10, 15)), 0);
        // qRgb sets alpha to 255, so this also requires the blue half to be fully opaque and not
        // merely blue.
        EXPECT_EQ(p.image.pixel(70, 15), qRgb(0, 0, 255));
    }
    // EXIF orientation 6 (ImageMagick writes none, so the test adds it):
    // shown turned right, so the left (red) half is on top.
    QByteArray jpeg = readAll(make(QStringLiteral("plain.jpg"), redBlueArgs()));
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8"));
    // The length is given explicitly because the block contains zero bytes; a constructor that
    // reads up to the first zero would keep only two of the 26.
    const QByteArray tiff("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xff\xe1", 2);
    // A JPEG segment length is big-endian and counts its own two bytes, but not the marker. Here
    // the payload is 6 + 26 = 32 bytes, so 34 is written, as 0x00 and 0x22.
    app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
    // The segment goes directly behind the two start bytes that were checked above, ahead of the
    // segments ImageMagick wrote.
    jpeg.insert(2, app1);
    writeAll(file(QStringLiteral("exif.jpg")), jpeg);
    const platform::LoadedPicture p = platform::loadPicture(file(QStringLiteral("exif.jpg")));
    ASSERT_TRUE(p.ok());
    // A quarter turn swaps the sides, so 80 x 30 becomes 30 x 80 and the colours now meet at y =
    // 40. The two samples below lie on either side of that line.
    EXPECT_EQ(p.image.size(), QSize(30, 80));
    EXPECT_TRUE(near(p.image.pixel(15, 10), Qt::red, 40));
    EXPECT_TRUE(near(p.image.pixel(15, 70), Qt::blue, 40));
}

TEST_F(PictureFiles, EveryFormatIsWrittenAndTransparencyGoesOnWhiteButInPng)
{
    QImage picture(60, 40, QImage::Format_ARGB32);
    // Qt::transparent is black with alpha 0. A writer that merely dropped the alpha channel would
    // leave this half black, so the later check for white proves that the picture was really laid
    // on a white ground.
    picture.fill(Qt::transparent);
    for (int y = 0; y < 40; ++y)
        for (int x = 30; x < 60; ++x)
            picture.setPixel(x, y, qRgb(0, 128, 0));
    // `format` is the name and extension passed for saving, `readAs` the name the loader reports.
    // They differ for JPEG, which is saved as "jpg" and reported as "jpeg".
    struct Row {
        const char* format;
        const char* readAs;
        int tolerance;
        bool keepsAlpha;
    };
    for (const Row& row : {Row{"jpg", "jpeg", 12, false}, Row{"png", "png", 0, true},
                           Row{"bmp", "bmp", 0, false}, Row{"gif", "gif", 0, false}}) {
        SCOPED_TRACE(row.format);
        const QString path = file(QStringLiteral("out.") + QLatin1String(row.format));
        QString error;
        ASSERT_TRUE(platform::savePicture(picture, path, QLatin1String(row.format), 90, &error)) << s(error);
        const platform::LoadedPicture back = platform::loadPicture(path);
        ASSERT_TRUE(back.ok()) << s(back.message);
        EXPECT_EQ(back.format.toStdString(), row.readAs);
        EXPECT_EQ(back.image.size(), QSize(60, 40));
        EXPECT_TRUE(near(back.image.pixel(45, 20), QColor(0, 128, 0), row.tolerance));
        if (row.keepsAlpha)
            EXPECT_EQ(qAlpha(back.image.pixel(10, 20)), 0);
        else
            EXPECT_TRUE(near(back.image.pixel(10, 20), Qt::white, row.tolerance));
    }
    // A bitmap has 24 bits a pixel.
    const QByteArray bmp = readAll(file(QStringLiteral("out.bmp")));
    // Stops the test if the file is too short, so that reading byte 28, the low byte of the
    // bits-per-pixel field, stays inside the array.
    ASSERT_GT(bmp.size(), 30);
    EXPECT_EQ(quint8(bmp[28]), 24);
    // No temporary file is left beside the pictures.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(PictureFiles, TurnsAndFlipsReachTheSavedPixels)
{
    // Red top left, green top right, blue bottom left, white bottom right.
    QImage quad(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            quad.setPixel(x, y,
                          y < 10 ? (x < 20 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                 : (x < 20 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    // The expected size and three corner colours after `act`. The four quarters have different
    // colours, so every turn or flip gives its own arrangement and three corners are enough to
    // tell them apart.
    struct Row {
        const char* what;
        std::function<void(platform::PictureView&)> act;
        QSize size;
        QRgb topLeft, topRight, bottomLeft;
    };
    const QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255), W = qRgb(255, 255, 255);
    // Follow the corners to derive a row. Turning right moves bottom left to top left (blue), top
    // left to top right (red) and bottom right to bottom left (white), hence B, R, W and swapped
    // sides.
    const Row rows[] = {
        {"turn right", [](platform::PictureView& v) { v.turnRight(); }, QSize(20, 40), B, R, W},
        {"turn left", [](platform::PictureView& v) { v.turnLeft(); }, QSize(20, 40), G, W, R},
        {"upside down", [](platform::PictureView& v) { v.flipVertical(); }, QSize(40, 20), B, W, R},
        {"mirror", [](platform::PictureView& v) { v.flipHorizontal(); }, QSize(40, 20), G, R, W},
        {"right and left",
         [](platform::PictureView& v) {
             // Two opposite turns must cancel out: size and corners are those of the untouched
             // picture. This fails if the second turn replaces the first instead of adding to it.
             v.turnRight();
             v.turnLeft();
         },
         QSize(40, 20), R, G, B},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new view for each row, so that no turn or flip carries over from the row before.
        platform::PictureView view;
        view.setPicture(quad);
        row.act(view);
        EXPECT_EQ(QSize(view.pictureWidth(), view.pictureHeight()), row.size);
        // saveResized takes the path without an extension and adds that of the format, so the file
        // appears as turned.png. It returns 1 on success. The size asked for equals the turned
        // size and PNG is lossless, so the pixels can be compared exactly.
        ASSERT_EQ(view.saveResized(file(QStringLiteral("turned")), QStringLiteral("png"), row.size.width(),
                                   row.size.height()),
                  1)
            << s(view.saveError());
        const QImage back = platform::loadPicture(file(QStringLiteral("turned.png"))).image;
        ASSERT_EQ(back.size(), row.size);
        EXPECT_EQ(back.pixel(2, 2), row.topLeft);
        // Samples are taken two pixels inside each corner. For a width of 20 the last column is
        // 19, so 20 - 3 = 17 mirrors the 2 used on the left.
        EXPECT_EQ(back.pixel(row.size.width() - 3, 2), row.topRight);
        EXPECT_EQ(back.pixel(2, row.size.height() - 3), row.bottomLeft);
    }
}

TEST_F(PictureFiles, SaveResizedGivesExactlyTheSizeAndRefusesNoSize)
{
    platform::PictureView view;
    ASSERT_TRUE(view.load(make(QStringLiteral("src.png"), redBlueArgs(400, 250))));
    // A quarter of 400 x 250 is 100 x 62.5, so no whole number keeps the proportions exactly. The
    // file must have the 62 asked for, not a height worked out again from the width.
    ASSERT_EQ(view.saveResized(file(QStringLiteral("small")), QStringLiteral("jpg"), 100, 62), 1);
    EXPECT_EQ(platform::pictureHeaderSize(file(QStringLiteral("small.jpg"))), QSize(100, 62));
    // Stretched on purpose: the size asked for is the size written.
    ASSERT_EQ(view.saveResized(file(QStringLiteral("odd")), QStringLiteral("bmp"), 7, 300), 1);
    EXPECT_EQ(platform::pictureHeaderSize(file(QStringLiteral("odd.bmp"))), QSize(7, 300));
    // Zero in either direction and a negative side must each return 0, and no file may be left
    // behind under the requested name.
    for (QSize bad : {QSize(0, 62), QSize(100, 0), QSize(-5, 10)}) {
        EXPECT_EQ(
            view.saveResized(file(QStringLiteral("none")), QStringLiteral("png"), bad.width(), bad.height()),
            0);
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("none.png"))));
    }
    // A folder where the file should go: a failure with a reason, nothing else.
    QDir(dir.path()).mkdir(QStringLiteral("taken.gif"));
    EXPECT_EQ(view.saveResized(file(QStringLiteral("taken")), QStringLiteral("gif"), 10, 10), 0);
    EXPECT_FALSE(view.saveError().isEmpty());
    // TIFF is among the formats that are read but not among those that are written, so asking for
    // it must return 0.
    EXPECT_EQ(view.saveResized(file(QStringLiteral("x")), QStringLiteral("tif"), 10, 10), 0);
}

TEST_F(PictureFiles, SizesPastTheLimitsAreRefusedBeforeDecoding)
{
    // A PNG bomb: 1 bit, 20000 x 20000, about 50 KB on disk.
    const QByteArray bomb = pngFile(20000, 20000, true);
    EXPECT_LT(bomb.size(), 200 * 1024);
    writeAll(file(QStringLiteral("bomb.png")), bomb);
    // Headers that claim 65535 x 65535.
    QByteArray gif("GIF89a\xff\xff\xff\xff\x00\x00\x00", 13);
    gif.append(",\0\0\0\0\xff\xff\xff\xff\0\x02\x02\x44\x01\0;", 17);
    // The file consists of its 54 header bytes and has no pixel data. A loader that tried to
    // decode before checking the size would run out of data, so expecting TooLarge also tests the
    // order of the two steps.
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    // Width and height are four-byte little-endian fields. Setting the two low bytes and leaving
    // the others zero gives 0x0000ffff, which is 65535.
    bmp[18] = bmp[19] = '\xff'; // width 65535
    bmp[22] = bmp[23] = '\xff'; // height 65535
    bmp[26] = 1;
    bmp[28] = 24;
    PsdLayout psd;
    psd.width = psd.height = 65535;
    struct Row {
        const char* name;
        QByteArray bytes;
        QSize claimed;
    };
    const Row rows[] = {
        {"bomb.png", bomb, QSize(20000, 20000)},
        {"huge.png", pngFile(65535, 65535, false), QSize(65535, 65535)},
        {"huge.gif", gif, QSize(65535, 65535)},
        {"huge.bmp", bmp, QSize(65535, 65535)},
        {"huge.psd", psdFile(psd), QSize(65535, 65535)},
    };
    // Besides the error kind, the message must carry the file name, the size the header claims and
    // the limit of 32767, so that the user can see what is wrong with which file.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeAll(file(QLatin1String(row.name)), row.bytes);
        const platform::LoadedPicture p = platform::loadPicture(file(QLatin1String(row.name)));
        EXPECT_EQ(p.error, PictureError::TooLarge) << s(p.message);
        EXPECT_TRUE(p.image.isNull());
        EXPECT_TRUE(p.message.contains(QLatin1String(row.name))) << s(p.message);
        EXPECT_TRUE(
            p.message.contains(QStringLiteral("%1 x %2").arg(row.claimed.width()).arg(row.claimed.height())))
            << s(p.message);
        EXPECT_TRUE(p.message.contains(QStringLiteral("32767"))) << s(p.message);
    }
    // Within the limits a large, ordinary photo is read: 36 megapixels pass
    // Qt's own default limit of 128 MB only with ours.
    const QString big
        = make(QStringLiteral("big.jpg"),
               {QStringLiteral("-size"), QStringLiteral("7360x4912"), QStringLiteral("xc:orange")});
    const platform::LoadedPicture p = platform::loadPicture(big);
    ASSERT_TRUE(p.ok()) << s(p.message);
    EXPECT_EQ(p.image.size(), QSize(7360, 4912));
}

TEST_F(PictureFiles, BadInputGivesAMessageNamingTheFile)
{
    const QByteArray png = readAll(make(QStringLiteral("good.png"), redBlueArgs(300, 200)));
    // A fractal plasma is irregular and compresses poorly, unlike two flat halves. The frame's
    // data therefore makes up most of the file, and a shortened copy is sure to lack part of it.
    const QByteArray gif = readAll(
        make(QStringLiteral("good.gif"),
             {QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("plasma:fractal")}));
    const QByteArray bmp = readAll(make(QStringLiteral("good.bmp"), redBlueArgs(300, 200)));
    const QByteArray tif = readAll(make(QStringLiteral("good.tif"), redBlueArgs(300, 200)));
    const QByteArray psd
        = readAll(make(QStringLiteral("good.psd"),
                       redBlueArgs(300, 200) << QStringLiteral("-depth") << QStringLiteral("8")));
    // QByteArray shares its data until one copy is written to, so changing the first byte here
    // leaves `psd` intact for the cut.psd row below.
    QByteArray wrongSignature = psd;
    wrongSignature[0] = 'X';
    PsdLayout version2;
    version2.version = 2;
    struct Row {
        const char* name;
        QByteArray bytes;
        PictureError error;
    };
    // Damaged covers files whose content cannot be read as a picture, including empty ones and
    // plain text. Unsupported is kept for a file that is recognised but is of a kind the reader
    // does not handle, such as a PSD of version 2.
    const Row rows[] = {
        {"empty.jpg", QByteArray(), PictureError::Damaged},
        {"text.jpg", QByteArray("This is a letter, not a picture.\r\n"), PictureError::Damaged},
        {"cut.png", truncated(png, 0.5), PictureError::Damaged},
        {"cut.gif", truncated(gif, 0.3), PictureError::Damaged},
        {"cut.bmp", truncated(bmp, 0.5), PictureError::Damaged},
        {"cut.tif", truncated(tif, 0.3), PictureError::Damaged},
        {"cut.psd", truncated(psd, 0.6), PictureError::Damaged},
        {"sig.psd", wrongSignature, PictureError::Damaged},
        {"v2.psd", psdFile(version2), PictureError::Unsupported},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeAll(file(QLatin1String(row.name)), row.bytes);
        const platform::LoadedPicture p = platform::loadPicture(file(QLatin1String(row.name)));
        EXPECT_EQ(p.error, row.error) << s(p.message);
        EXPECT_TRUE(p.image.isNull());
        EXPECT_TRUE(p.message.contains(QLatin1String(row.name))) << s(p.message);
    }
    // Missing means that there is no file to read at the path. A folder counts as that too, as the
    // check after these shows, and is not reported as Damaged.
    const platform::LoadedPicture gone = platform::loadPicture(file(QStringLiteral("gone.jpg")));
    EXPECT_EQ(gone.error, PictureError::Missing);
    EXPECT_TRUE(gone.message.contains(QStringLiteral("gone.jpg")));
    EXPECT_EQ(platform::loadPicture(dir.path()).error, PictureError::Missing);

    // A truncated JPEG may show what could be decoded, at its full size.
    const QByteArray jpg = readAll(make(QStringLiteral("good.jpg"), redBlueArgs(300, 200)));
    writeAll(file(QStringLiteral("cut.jpg")), truncated(jpg, 0.6));
    const platform::LoadedPicture cut = platform::loadPicture(file(QStringLiteral("cut.jpg")));
    // Both outcomes are accepted, because a JPEG decoder may fill in what is missing or give up.
    // What is ruled out is a picture of reduced size, or a failure reported as anything but
    // Damaged.
    if (cut.ok())
        EXPECT_EQ(cut.image.size(), QSize(300, 200));
    else
        EXPECT_EQ(cut.error, PictureError::Damaged);
}

// ---------------------------------------------------------------------------

namespace {

// Adds nothing to the base. The separate type gives the PSD tests their own suite name, so they
// can be run with a filter, while they keep the temporary folder and its helpers.
class PsdReader : public PictureFiles { };

} // namespace

TEST_F(PsdReader, ImageMagicksKindsAreReadAtTheirColours)
{
    struct Row {
        const char* compress;
        const char* depth;
        const char* space;
        QColor left, right;
        int tolerance;
    };
    const QColor red(Qt::red), blue(Qt::blue);
    // Grey: red and blue as ImageMagick turns them grey.
    const QColor redGrey(54, 54, 54), blueGrey(18, 18, 18);
    // Each colour space is tried both raw and packed, and at both depths. RGB must come back
    // exactly, while grey and CMYK get a small allowance for rounding in the conversion.
    const Row rows[] = {
        {"None", "8", "sRGB", red, blue, 0},         {"RLE", "8", "sRGB", red, blue, 0},
        {"None", "16", "sRGB", red, blue, 0},        {"RLE", "16", "sRGB", red, blue, 0},
        {"None", "8", "Gray", redGrey, blueGrey, 3}, {"RLE", "16", "Gray", redGrey, blueGrey, 3},
        {"None", "8", "CMYK", red, blue, 2},         {"RLE", "16", "CMYK", red, blue, 2},
    };
    for (const Row& row : rows) {
        const QString name
            = QStringLiteral("%1-%2-%3.psd")
                  .arg(QLatin1String(row.compress), QLatin1String(row.depth), QLatin1String(row.space));
        SCOPED_TRACE(s(name));
        QStringList args = redBlueArgs(64, 20);
        args << QStringLiteral("-colorspace") << QLatin1String(row.space) << QStringLiteral("-depth")
             << QLatin1String(row.depth) << QStringLiteral("-compress") << QLatin1String(row.compress);
        const QString path = make(name, args);
        const QByteArray bytes = readAll(path);
        ASSERT_GT(bytes.size(), 26);
        // Byte 23 is the low byte of the big-endian depth field in the 26-byte PSD header. If
        // ImageMagick had written another depth, the row would pass without testing the 16-bit
        // path at all.
        EXPECT_EQ(quint8(bytes[23]), QString::fromLatin1(row.depth).toInt())
            << "the file has the depth asked for";
        const platform::LoadedPicture p = platform::loadPicture(path);
        ASSERT_TRUE(p.ok()) << s(p.message);
        EXPECT_EQ(p.format.toStdString(), "psd");
        EXPECT_EQ(p.image.size(), QSize(64, 20));
        EXPECT_TRUE(near(p.image.pixel(5, 10), row.left, row.tolerance))
            << QColor(p.image.pixel(5, 10)).name().toStdString();
        EXPECT_TRUE(near(p.image.pixel(60, 10), row.right, row.tolerance))
            << QColor(p.image.pixel(60, 10)).name().toStdString();
    }
}

TEST_F(PsdReader, BitmapIndexedAndExtraChannelsFromSmallFiles)
{
    // Bitmap: 1 is black; rows padded to whole bytes.
    PsdLayout bitmap;
    bitmap.mode = 0;
    bitmap.depth = 1;
    bitmap.channels = 1;
    bitmap.width = 10;
    bitmap.height = 2;
    // Ten pixels need two bytes a row, so two rows make four bytes. 0x80 has only its top bit set,
    // so pixel 0 of row 0 is black. In row 1 the second byte is 0x40, whose set bit is pixel 8 + 1
    // = 9.
    bitmap.imageData = QByteArray("\x80\x00\x00\x40", 4);
    // Indexed, packed: a colour table of 256 reds, greens and blues.
    PsdLayout indexed;
    indexed.mode = 2;
    indexed.channels = 1;
    indexed.width = 3;
    indexed.height = 1;
    // The table is stored as 256 reds, then 256 greens, then 256 blues, not as triples. Entry n
    // has its red at n and its green at 256 + n, so entry 7 becomes (200, 0, 0) and entry 9
    // becomes (0, 100, 0).
    indexed.modeData = QByteArray(768, '\0');
    indexed.modeData[7] = char(200);       // entry 7 red
    indexed.modeData[256 + 9] = char(100); // entry 9 green
    indexed.compression = 1;
    // The first two bytes say that the packed row is 4 bytes long. Then 0x00 announces one
    // literal, 7, and 0xff, which is -1, repeats the next byte 1 + 1 = 2 times. The row unpacks to
    // 7, 9, 9, so pixel 2 shows entry 9.
    indexed.imageData = QByteArray("\x00\x04"
                                   "\x00\x07\xff\x09",
                                   6); // one literal, then 2 x 9
    // RGB with an alpha channel that is ignored.
    PsdLayout rgba;
    rgba.channels = 4;
    rgba.width = 1;
    rgba.height = 1;
    // One byte for each channel, with alpha 0. The expected colour comes from qRgb, whose alpha is
    // 255, so the pixel must be opaque in spite of that fourth channel.
    rgba.imageData = QByteArray("\x10\x20\x30\x00", 4);
    struct Row {
        const char* name;
        QByteArray bytes;
        QList<QPair<QPoint, QRgb>> samples;
    };
    const Row rows[] = {
        {"bitmap.psd",
         psdFile(bitmap),
         {{QPoint(0, 0), qRgb(0, 0, 0)}, {QPoint(1, 0), qRgb(255, 255, 255)}, {QPoint(9, 1), qRgb(0, 0, 0)}}},
        {"indexed.psd", psdFile(indexed), {{QPoint(0, 0), qRgb(200, 0, 0)}, {QPoint(2, 0), qRgb(0, 100, 0)}}},
        {"rgba.psd", psdFile(rgba), {{QPoint(0, 0), qRgb(0x10, 0x20, 0x30)}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeAll(file(QLatin1String(row.name)), row.bytes);
        const platform::LoadedPicture p = platform::loadPicture(file(QLatin1String(row.name)));
        ASSERT_TRUE(p.ok()) << s(p.message);
        for (const auto& [at, colour] : row.samples)
            EXPECT_EQ(p.image.pixel(at), colour) << at.x() << "," << at.y();
    }
}

TEST_F(PsdReader, LengthsAreCheckedAgainstTheFile)
{
    // Packed data begins with one two-byte length for every row of every channel: 3 channels x 2
    // rows = 6. 0x1388 is 5000, so the lengths add up to 30,000 bytes while only 30 follow.
    PsdLayout packed;
    packed.channels = 3;
    packed.width = 4;
    packed.height = 2;
    packed.compression = 1;
    // Six row lengths of 5000 bytes each: far past the end.
    for (int i = 0; i < 6; ++i)
        packed.imageData.append("\x13\x88", 2);
    packed.imageData.append(QByteArray(30, '\x03'));
    // Here the lengths are honest: six rows of 2 bytes, and 12 bytes follow. The error is inside
    // the row, where 0x7f announces 127 + 1 = 128 literals but one byte is left and the line is 4
    // pixels wide. A check of the lengths alone would miss it.
    PsdLayout badPack = packed;
    badPack.imageData.clear();
    for (int i = 0; i < 6; ++i)
        badPack.imageData.append("\x00\x02", 2);
    for (int i = 0; i < 6; ++i)
        badPack.imageData.append("\x7f\x01", 2); // says 128 literal bytes follow
    // At eight bits a single channel of 100 x 100 needs 10,000 bytes, and 100 are supplied.
    PsdLayout raw;
    raw.width = 100;
    raw.height = 100;
    raw.imageData = QByteArray(100, '\0');
    QByteArray longResources = psdFile(PsdLayout());
    // The 26-byte header is followed by the four-byte length of the colour data, which is empty
    // here, and then by the big-endian length of the resources. Index 33 is the last byte of that
    // length, so it now reads 127.
    longResources[26 + 4 + 3] = char(0x7f); // image resources claim 127 bytes
    // A PSD of version 1 may be at most 30000 pixels on a side. 30001 is still below the general
    // limit of 32767, so the answer is Unsupported, whereas the 65535 of huge.psd is TooLarge.
    PsdLayout wideSide;
    wideSide.width = 30001;
    wideSide.height = 2;
    PsdLayout lab;
    lab.mode = 9;
    PsdLayout zip;
    zip.compression = 2;
    zip.imageData = QByteArray(12, '\0');
    struct Row {
        const char* name;
        QByteArray bytes;
        PictureError error;
    };
    const Row rows[] = {
        {"rows past the end", psdFile(packed), PictureError::Damaged},
        {"packed rows that do not fill their line", psdFile(badPack), PictureError::Damaged},
        {"raw data past the end", psdFile(raw), PictureError::Damaged},
        {"resources past the end", longResources, PictureError::Damaged},
        {"30001 wide", psdFile(wideSide), PictureError::Unsupported},
        {"Lab colours", psdFile(lab), PictureError::Unsupported},
        {"zip compression", psdFile(zip), PictureError::Unsupported},
    };
    // Every row overwrites the same bad.psd. The row names are labels for the trace and not file
    // names.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeAll(file(QStringLiteral("bad.psd")), row.bytes);
        const platform::LoadedPicture p = platform::loadPicture(file(QStringLiteral("bad.psd")));
        EXPECT_EQ(p.error, row.error) << s(p.message);
        EXPECT_TRUE(p.message.contains(QStringLiteral("bad.psd")));
    }
}

// ---------------------------------------------------------------------------

namespace {

class GifWriter : public PictureFiles { };

} // namespace

TEST_F(GifWriter, UpTo256ColoursStayExactMoreAreReducedToOneFrameGif89a)
{
    // Red equals x, so the 256 columns have 256 different colours and fill a GIF palette to the
    // last entry. A writer that kept one entry back, for instance for transparency, would have to
    // merge two colours and fail.
    QImage exact(256, 4, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 4; ++y)
            exact.setPixel(x, y, qRgb(x, 255 - x, (x * 7) & 0xff));
    ASSERT_TRUE(platform::savePicture(exact, file(QStringLiteral("exact.gif")), QStringLiteral("gif"), 0));
    const QByteArray bytes = readAll(file(QStringLiteral("exact.gif")));
    EXPECT_TRUE(bytes.startsWith("GIF89a"));
    // Read with QImage directly, so the result does not depend on our own loader. Converting to
    // RGB32 gives both pictures alpha 255, without which equal colours could compare as different.
    const QImage back = QImage(file(QStringLiteral("exact.gif"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), exact.size());
    int differing = 0;
    // All four rows hold the same colours, so comparing one of them covers the palette.
    for (int x = 0; x < 256; ++x)
        differing += back.pixel(x, 2) != exact.pixel(x, 2);
    EXPECT_EQ(differing, 0);

    // A photo-like gradient with thousands of colours: 256 at most, close.
    QImage many(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            many.setPixel(x, y, qRgb(x, y * 2, (x + y) / 2));
    ASSERT_TRUE(platform::savePicture(many, file(QStringLiteral("many.gif")), QStringLiteral("gif"), 0));
    // identify prints one line per frame with format, width, height and the number of distinct
    // colours. A single line therefore proves a single frame.
    const QByteArray frames = magick(
        QStringLiteral("identify"),
        {QStringLiteral("-format"), QStringLiteral("%m %w %h %k\\n"), file(QStringLiteral("many.gif"))});
    const QList<QByteArray> lines = frames.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1) << "one frame";
    const QList<QByteArray> fields = lines[0].split(' ');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0], "GIF");
    EXPECT_EQ(fields[1], "200");
    EXPECT_EQ(fields[2], "100");
    EXPECT_LE(fields[3].toInt(), 256);
    // The lower bound catches a writer that keeps within 256 colours by using far too few of them.
    EXPECT_GT(fields[3].toInt(), 64);
    const QImage reduced = QImage(file(QStringLiteral("many.gif"))).convertToFormat(QImage::Format_RGB32);
    for (QPoint at : {QPoint(10, 10), QPoint(150, 80), QPoint(199, 99)})
        EXPECT_TRUE(near(reduced.pixel(at), many.pixel(at), 40)) << at.x() << "," << at.y();
}

// ---------------------------------------------------------------------------

namespace {

class PictureInterop : public PictureFiles { };

} // namespace

TEST_F(PictureInterop, ImageMagickReadsWhatWeWriteAtItsSizeAndColours)
{
    platform::PictureView view;
    ASSERT_TRUE(view.load(make(QStringLiteral("src.png"), redBlueArgs(400, 300))));
    view.turnRight(); // now 300 x 400, red on top
    // saveResized has no quality parameter, so the view's own setting is what applies to the JPEG
    // row.
    view.setJpegQuality(90);
    struct Row {
        const char* format;
        const char* magickName;
        int w, h;
    };
    // 300 x 400 is the turned picture unscaled, 150 x 200 and 30 x 40 keep its proportions, and
    // 123 x 77 stretches it. ImageMagick reports BMP3 for the Windows 3 kind of bitmap.
    for (const Row& row : {Row{"jpg", "JPEG", 150, 200}, Row{"png", "PNG", 300, 400},
                           Row{"bmp", "BMP3", 123, 77}, Row{"gif", "GIF", 30, 40}}) {
        SCOPED_TRACE(row.format);
        ASSERT_EQ(view.saveResized(file(QStringLiteral("ours")), QLatin1String(row.format), row.w, row.h), 1);
        const QString path = file(QStringLiteral("ours.") + QLatin1String(row.format));
        const QByteArray info = magick(QStringLiteral("identify"),
                                       {QStringLiteral("-format"), QStringLiteral("%m %w %h"), path});
        EXPECT_EQ(info.trimmed().toStdString(),
                  QStringLiteral("%1 %2 %3")
                      .arg(QLatin1String(row.magickName))
                      .arg(row.w)
                      .arg(row.h)
                      .toStdString());
        // ImageMagick's colour of a point on top (red) and at the bottom (blue).
        const QByteArray top = magick(QStringLiteral("convert"),
                                      {path, QStringLiteral("-format"),
                                       QStringLiteral("%[fx:int(255*p{%1,%2}.r)],%[fx:int(255*p{%1,%2}.b)]")
                                           .arg(row.w / 2)
                                           .arg(row.h / 5),
                                       QStringLiteral("info:")});
        // The multiplication comes first, so integer division loses less than a pixel: for a
        // height of 77, 77 * 4 / 5 is 61. The point stays well below the middle at every size in
        // the table.
        const QByteArray bottom
            = magick(QStringLiteral("convert"),
                     {path, QStringLiteral("-format"),
                      QStringLiteral("%[fx:int(255*p{%1,%2}.r)],%[fx:int(255*p{%1,%2}.b)]")
                          .arg(row.w / 2)
                          .arg(row.h * 4 / 5),
                      QStringLiteral("info:")});
        const QList<QByteArray> t = top.split(','), b = bottom.split(',');
        ASSERT_EQ(t.size(), 2);
        ASSERT_EQ(b.size(), 2);
        EXPECT_GT(t[0].toInt(), 200);
        EXPECT_LT(t[1].toInt(), 50);
        EXPECT_LT(b[0].toInt(), 50);
        EXPECT_GT(b[1].toInt(), 200);
        // And Qt reads it at the same size.
        EXPECT_EQ(QImageReader(path).size(), QSize(row.w, row.h));
    }
}

TEST_F(PictureInterop, OurReadingOfAPhotoMatchesImageMagicks)
{
    for (const char* name : {"photo.jpg", "photo.tif", "photo.psd", "photo.bmp"}) {
        SCOPED_TRACE(name);
        // The plasma is random and differs from run to run, so fixed colours cannot be expected.
        // The reference is ImageMagick's own decoding of the very same file.
        const QString path
            = make(QLatin1String(name),
                   {QStringLiteral("-size"), QStringLiteral("96x64"), QStringLiteral("plasma:fractal"),
                    QStringLiteral("-depth"), QStringLiteral("8")});
        // "[0]" picks the first image only, because a PSD can yield its layers after the merged
        // picture and their bytes would be added to the output. "rgb:-" writes bare red, green and
        // blue bytes to standard output, without a header.
        const QByteArray theirs = magick(QStringLiteral("convert"),
                                         {path + QStringLiteral("[0]"), QStringLiteral("-depth"),
                                          QStringLiteral("8"), QStringLiteral("rgb:-")});
        // The loop below computes offsets into this array without checking them, so the test has
        // to stop here unless all 18,432 bytes are present.
        ASSERT_EQ(theirs.size(), 96 * 64 * 3);
        const platform::LoadedPicture ours = platform::loadPicture(path);
        ASSERT_TRUE(ours.ok()) << s(ours.message);
        ASSERT_EQ(ours.image.size(), QSize(96, 64));
        qint64 total = 0;
        int worst = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x) {
                const QRgb c = ours.image.pixel(x, y);
                // Three bytes a pixel, row after row: pixel (5, 2) starts at (2 * 96 + 5) * 3 =
                // 591. The cast to unsigned matters because plain char may be signed, and values
                // above 127 would turn negative and spoil the differences.
                const auto* t = reinterpret_cast<const unsigned char*>(theirs.constData()) + (y * 96 + x) * 3;
                for (int d :
                     {std::abs(qRed(c) - t[0]), std::abs(qGreen(c) - t[1]), std::abs(qBlue(c) - t[2])}) {
                    total += d;
                    worst = std::max(worst, d);
                }
            }
        // JPEG decoders may round and enlarge the colour channels differently, so small deviations
        // are allowed there. The other formats store the pixels exactly and must match byte for
        // byte.
        const bool lossy = QString::fromLatin1(name).endsWith(QLatin1String(".jpg"));
        // The average catches a slight shift over the whole picture, and the worst value below
        // catches a few badly wrong pixels that an average over 18,432 samples would hide.
        EXPECT_LE(double(total) / (96 * 64 * 3), lossy ? 2.0 : 0.0);
        EXPECT_LE(worst, lossy ? 12 : 0);
    }
}
