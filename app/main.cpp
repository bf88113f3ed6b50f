// The thin quillpost executable: everything lives in the libraries.
#include "frame/KaAbout.h"
#include "frame/KaMDI.h"
#include "templates/KaLetterEditBasicTemplate.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillpost"));
    QApplication::setApplicationVersion(VersionNumber());
    // The main window ends the program itself, after its farewell.
    QApplication::setQuitOnLastWindowClosed(false);

    KaMDI window;
    KaMDIWindows windows;
    windows.templateEditor = [&window]() -> QWidget* { return new KaLetterEditBasicTemplate(&window); };
    window.setWindows(windows);
    // From here on SIGTERM, SIGHUP and the session's end ask the window to
    // close (served once the event loop runs), so the farewell always runs.
    window.watchEndRequests();
    window.load();
    window.show();
    window.activateWindow();
    return app.exec();
}
