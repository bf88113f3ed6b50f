// The thin quillpost executable: everything lives in the libraries.
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillpost"));
    std::fprintf(stderr, "quillpost: the main window is not available in this build yet.\n");
    return 1;
}
