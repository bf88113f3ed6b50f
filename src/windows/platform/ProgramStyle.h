#pragma once
// The program's widget style: the style Qt chose (the platform's, or the one
// given with -style), with its standard pictures read when they are first
// drawn. Qt reads a picture by asking every image format plug-in whether it
// knows the file, which loads all of them with their libraries; the main
// window's menu bar and client area ask for several standard pictures that
// are only drawn later or never (the button for menus without room, the title
// bar buttons of a window without a title bar), and would load them all
// before the first window shows. The program's own pictures are PNG files,
// read with the PNG reader alone (pngPixmap).
#include <QPixmap>
#include <QProxyStyle>

namespace platform {

class ProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes a ProgramStyle over the application's style the application's style.
// Called once, before the first widget is made.
void installProgramStyle();

// A PNG file (or resource) read as PNG, without asking the other image
// format plug-ins; a null pixmap when it cannot be read as PNG.
QPixmap pngPixmap(const QString& path);

} // namespace platform
