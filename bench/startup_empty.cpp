// The floor of the start-up benchmark: an empty Qt main window of the size of
// the program's main window, shown the way the program shows its own.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(792, 554);
    window.show();
    window.activateWindow();
    return app.exec();
}
