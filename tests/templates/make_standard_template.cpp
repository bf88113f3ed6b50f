// Writes mod/Standard of the repository anew from data/tvtdef and
// data/tvotmpl (run it after changing either; the ShippedTemplateData test
// checks that the two agree):
//     build/tests/templates/make_standard_template <repository folder>
#include "ShippedStandard.h"
#include "common/TempProgramFolder.h"
#include "platform/WindowSides.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installWindowSides();
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_standard_template <repository folder>\n");
        return 2;
    }
    const QString repository = QString::fromLocal8Bit(argv[1]);
    qptest::TempProgramFolder folder(true);
    const QString built = qptest::buildStandardTemplate();
    if (built.isEmpty()) {
        std::fprintf(stderr, "the build failed\n");
        return 1;
    }
    const QString target = repository + QStringLiteral("/mod/Standard");
    QDir(target).removeRecursively();
    qptest::copyFolder(built, target);
    std::printf("wrote %s\n", qPrintable(target));
    return 0;
}
