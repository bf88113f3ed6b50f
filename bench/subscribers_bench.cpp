// Times the register's listing of a large register against the floor of
// reading the same columns with the sqlite3 shell (process start included).
// Usage: subscribers_bench (QUILLPOST_HOME names a program folder whose
// data/sbscrs holds the register). Run by bench/subscribers_bench.sh.
#include "frame/DivuDudezo.h"
#include "frame/StartUp.h"
#include "platform/WindowSides.h"
#include "subscribers/KaSubscribers.h"
#include "subscribers/SubscriberListing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Runs the work once, on this thread, and returns milliseconds with their fraction: 1,500,000 ns
// gives 1.5.
double msOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Starts a new shell process for each call and waits for it, up to 60 seconds. The output goes to
// the null device, so no time is spent on showing or collecting it.
double floorOnce(const QString& file)
{
    return msOf([&] {
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        shell.start(
            QStringLiteral("sqlite3"),
            {QStringLiteral("-batch"), file, QStringLiteral("SELECT ID, Name, EMail FROM Subscribers")});
        shell.waitForFinished(60000);
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installWindowSides();
    if (qEnvironmentVariableIsEmpty("QUILLPOST_HOME")) {
        std::fprintf(stderr, "subscribers bench: QUILLPOST_HOME is not set\n");
        return 2;
    }
    // Must run before ProgramDir is read on the next line.
    SetGlobalValues();
    const QString file = ProgramDir + QStringLiteral("/data/sbscrs");

    KaSubscribers window;
    window.resize(1200, 900);
    const double load = msOf([&] {
        window.load();
        window.activate();
    });
    const int rows = window.listModel()->rowCount();

    const int rounds = 5;
    // Start values far above any real time, so the first round replaces them.
    double floorBest = 1e12, emailBest = 1e12, nameBest = 1e12;
    for (int round = 0; round < rounds; ++round) {
        // A floor run goes before each of the two listings, so all three meet similar conditions
        // on the machine, and the best times leave out disturbed rounds.
        floorBest = std::min(floorBest, floorOnce(file));
        window.RegisterListMode = 0;
        emailBest = std::min(emailBest, msOf([&] { window.LoadSubscribersList(); }));
        floorBest = std::min(floorBest, floorOnce(file));
        window.RegisterListMode = 1;
        nameBest = std::min(nameBest, msOf([&] { window.LoadSubscribersList(); }));
    }
    // The last round ended in mode 1, so this counts the list by name.
    const int nameRows = window.listModel()->rowCount();
    // Starts from the first row, outside the timing, so that going to the last row is a real
    // change of the current item in a list of two or more.
    window.lstS->setCurrentIndex(window.listModel()->index(0, 0));
    const double showLast = msOf([&] {
        window.lstS->setCurrentIndex(window.listModel()->index(window.listModel()->rowCount() - 1, 0));
    });
    // click() runs the connected slots before it returns, and does nothing on a disabled button.
    // Edit and the new text therefore come before the Save that is timed.
    window.cmdEdit->click();
    window.txtSubscriber[5]->setText(QStringLiteral("bench"));
    const double save = msOf([&] { window.cmdSave->click(); });

    std::printf("subscribers bench: %d rows listed by e-mail, %d by name\n", rows, nameRows);
    std::printf("subscribers bench: floor (sqlite3 shell, best of %d): %.1f ms\n", rounds, floorBest);
    std::printf("subscribers bench: email list (best of %d): %.1f ms\n", rounds, emailBest);
    std::printf("subscribers bench: name list (best of %d): %.1f ms\n", rounds, nameBest);
    std::printf("subscribers bench: ratio email-list/floor: %.2f\n", emailBest / floorBest);
    std::printf("subscribers bench: ratio name-list/floor: %.2f\n", nameBest / floorBest);
    std::printf(
        "subscribers bench: window load: %.1f ms, showing the last item: %.1f ms, one Save: %.1f ms\n", load,
        showLast, save);
    // The window lives on the stack. If closing it deleted it, it would be destroyed a second time
    // when main returns.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.close();
    return 0;
}
