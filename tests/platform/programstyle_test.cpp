// The program's widget style hands out the standard pictures of the style
// under it, read when first asked for; the PNG reader reads PNG alone.
#include "platform/ProgramStyle.h"

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ProgramStyle, StandardPicturesAreTheStylesOwn)
{
    // The tests' main() installs the program's style, as main() does.
    const auto* style = dynamic_cast<platform::ProgramStyle*>(QApplication::style());
    // Stops the test before style is dereferenced: the cast gives null when QApplication runs with
    // another kind of style.
    ASSERT_NE(style, nullptr);
    // A second instance of the base style, made by its factory name, serves as the reference.
    // QStyleFactory::create leaves ownership to the caller, hence the unique_ptr.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(style->baseStyle()->name()));
    ASSERT_TRUE(plain);
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_TitleBarMenuButton,
        QStyle::SP_TitleBarCloseButton,              QStyle::SP_TitleBarNormalButton,
        QStyle::SP_MessageBoxWarning,                QStyle::SP_DialogOkButton,
        QStyle::SP_ArrowUp,
    };
    for (const QStyle::StandardPixmap which : pictures) {
        SCOPED_TRACE(int(which));
        const QIcon ours = QApplication::style()->standardIcon(which);
        const QIcon theirs = plain->standardIcon(which);
        EXPECT_EQ(ours.isNull(), theirs.isNull());
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
        for (const int size : {16, 32}) {
            EXPECT_EQ(ours.pixmap(size).toImage(), theirs.pixmap(size).toImage()) << size;
            // Asks a copy of the icon for its disabled picture, so a copied QIcon has to draw the
            // same pixels as well.
            EXPECT_EQ(QIcon(ours).pixmap(size, QIcon::Disabled).toImage(),
                      theirs.pixmap(size, QIcon::Disabled).toImage())
                << size;
        }
    }
}

TEST(ProgramStyle, PngReaderReadsPngAlone)
{
    QTemporaryDir dir;
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30));
    const QString png = dir.filePath(QStringLiteral("a.png"));
    const QString jpegNamedPng = dir.filePath(QStringLiteral("b.png"));
    // The format argument outranks the suffix in save(), so b.png below holds JPEG bytes under a
    // PNG name.
    ASSERT_TRUE(picture.save(png, "PNG"));
    ASSERT_TRUE(picture.save(jpegNamedPng, "JPEG"));
    // QImage's comparison includes the pixel format, and a trip through a pixmap may change that,
    // so the result is brought back to ARGB32 first. The fill is opaque, so no colour is lost to
    // premultiplied alpha.
    EXPECT_EQ(platform::pngPixmap(png).toImage().convertToFormat(QImage::Format_ARGB32), picture);
    EXPECT_TRUE(platform::pngPixmap(jpegNamedPng).isNull());
    EXPECT_TRUE(platform::pngPixmap(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

} // namespace
