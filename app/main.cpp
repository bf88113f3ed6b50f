// The thin quillpost executable: everything lives in the libraries.
#include "frame/DivuDudezo.h"
#include "frame/KaAbout.h"
#include "frame/KaMDI.h"
#include "subscribers/KaSubscribers.h"
#include "letters/KaLetter.h"
#include "letters/KaOpen.h"
#include "letters/LetterWindows.h"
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
    KaMDIWindows windows;
    // A second register command only brings the open register forward.
    windows.subscribers = [] { return KaSubscribers::showRegister(); };
    window.setWindows(windows);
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

    // The letter control and the editor; the windows they open from other
    // parts of the program join LetterWindows as those parts arrive.
    KaMDIWindows windows;
    windows.letterControl = [] { return new KaOpen; };
    windows.letterEditor = [] { return new KaLetter; };
    window.setWindows(windows);
    setLetterWindows(LetterWindows{});
    window.show();
    window.activateWindow();
    return app.exec();
}
