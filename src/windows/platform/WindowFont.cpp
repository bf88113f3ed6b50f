/*
 * Sets the application font to the measured family and size, and checks what it resolves to.
 */
#include "platform/WindowFont.h"

#include <QApplication>
#include <QFontInfo>

namespace platform {

void installWindowFont()
{
    QFont font = QApplication::font();
    font.setFamilies({kWindowFontFamily});
    font.setPointSize(kWindowFontPoints);
    QApplication::setFont(font);
}

bool windowFontIsMeasured()
{
    // QFontInfo tells the font actually matched, not the one requested.
    const QFontInfo shown(QApplication::font());
    return shown.family() == kWindowFontFamily && shown.pointSize() == kWindowFontPoints;
}

} // namespace platform
