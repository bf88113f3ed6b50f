// The font the windows are measured for: a desktop's own font, of another
// family and size, is replaced by DejaVu Sans 9 pt, and that font is what the
// tests (the text-fit tests among them) see.
#include "platform/WindowFont.h"

#include <QApplication>
#include <QFontInfo>
#include <gtest/gtest.h>

TEST(WindowFont, ReplacesADesktopFontByTheMeasuredOne)
{
    const QFont before = QApplication::font();
    for (const char* desktop : {"Liberation Mono", "Liberation Serif"}) {
        SCOPED_TRACE(desktop);
        QApplication::setFont(QFont(QString::fromLatin1(desktop), 12));
        ASSERT_FALSE(platform::windowFontIsMeasured());
        platform::installWindowFont();
        const QFontInfo shown(QApplication::font());
        EXPECT_EQ(shown.family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(shown.pointSize(), 9);
        EXPECT_TRUE(platform::windowFontIsMeasured());
    }
    QApplication::setFont(before);
}

TEST(WindowFont, IsInstalledAndInUse)
{
    // The tests' main() installs the widget sides as the program does.
    EXPECT_TRUE(platform::windowFontIsMeasured())
        << "DejaVu Sans is missing (fonts-dejavu-core; scripts/install-deps.sh installs it): got "
        << QFontInfo(QApplication::font()).family().toStdString();
}
