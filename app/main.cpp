// The thin quillpost executable: everything lives in the libraries.
#include "frame/KaAbout.h"
#include "frame/KaMDI.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillpost"));
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision));
    // The main window ends the program itself, after its farewell.
    QApplication::setQuitOnLastWindowClosed(false);

    KaMDI window;
    window.load();
    window.watchEndRequests();
    window.show();
    window.activateWindow();
    return app.exec();
}
