// The thin quillpost executable: everything lives in the libraries. Here the
// main window is made, joined to the windows of the program's parts (a
// command whose window is not given stays disabled) and shown.
#include "frame/KaAbout.h"
#include "frame/KaMDI.h"
#include "frame/ProgramFolderHold.h"
#include "frame/ProgramWindows.h"
#include "platform/FileDialogLanguage.h"
#include "platform/WindowSides.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::installWindowSides();
    platform::installFileDialogLanguage();
    QApplication::setApplicationName(QStringLiteral("quillpost"));
    QApplication::setApplicationVersion(VersionNumber());
    // The main window ends the program itself, after its farewell.
    QApplication::setQuitOnLastWindowClosed(false);
    // One program per program folder; a second start ends here.
    if (!HoldProgramFolder())
        return 1;

    KaMDI window;
    joinProgramWindows(window);
    // From here on SIGTERM, SIGHUP and the session's end ask the window to
    // close (served once the event loop runs), so the farewell always runs.
    window.watchEndRequests();
    window.load();
    window.show();
    window.activateWindow();
    return app.exec();
}
