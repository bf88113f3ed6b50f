// The thin quillpost executable: everything lives in the libraries.
#include "frame/DivuDudezo.h"
#include "frame/KaAbout.h"
#include "frame/KaMDI.h"
#include "printing/KaPrinter.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillpost"));
    QApplication::setApplicationVersion(VersionNumber());
    // The main window ends the program itself, after its farewell.
    QApplication::setQuitOnLastWindowClosed(false);

    KaMDI window;
    // From here on SIGTERM, SIGHUP and the session's end ask the window to
    // close (served once the event loop runs), so the farewell always runs.
    window.watchEndRequests();
    KaMDIWindows windows;
    // The print command opens the printing window with nothing handed in.
    windows.printer = [] {
        DialogStringSlot.clear();
        return new KaPrinter;
    };
    window.setWindows(windows);
    window.load();
    window.show();
    window.activateWindow();
    return app.exec();
}
