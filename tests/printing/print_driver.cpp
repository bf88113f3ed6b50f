// A test driver for the printing windows: runs the letter printing window or
// the label writer offscreen on the program folder in QUILLPOST_HOME, the way
// a user would, and prints to a PDF file.
//
//   print_driver letter <letter ID> <file.pdf> [copies]
//   print_driver labels <file.pdf> [test]
//
// The printer dialog is answered with the file, A4 portrait, 10 mm margins
// and the copies box's number; every other dialog is cancelled; a message box
// gets its close-box answer and a line "box <key>" on standard error.
// Exit status: 0 the run completed, 1 it failed after the printer dialog,
// 2 no run started, 3 it did not end within 60 s.
#include "common/PdfPrintAnswer.h"
#include "frame/DivuDudezo.h"
#include "frame/StartUp.h"
#include "platform/FileIo.h"
#include "platform/Prompter.h"
#include "platform/WindowSides.h"
#include "printing/KaLabelWriter.h"
#include "printing/KaPrinter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

class DriverPrompter : public platform::Prompter {
public:
    explicit DriverPrompter(QString pdf)
        : m_pdf(std::move(pdf))
    {
    }
    platform::Answer message(const platform::MessageRequest& request) override
    {
        keys.append(request.key());
        std::fprintf(stderr, "box %s\n", request.key().toLocal8Bit().constData());
        return platform::closeAnswerOf(request.buttons);
    }
    QString file(const platform::FileRequest&) override { return QString(); }
    QString folder(const platform::FolderRequest&) override { return QString(); }
    QColor colour(const platform::ColourRequest&) override { return QColor(); }
    bool font(const platform::FontRequest&, QFont&) override { return false; }
    bool print(platform::PrintRequest& request) override
    {
        printDialogs++;
        if (request.printer)
            qptest::applyPdfAnswer(request.printer, qptest::PdfAnswer{m_pdf}, request.copies);
        return true;
    }
    void beep() override { }

    QStringList keys;
    int printDialogs = 0;

private:
    QString m_pdf;
};

int usage()
{
    std::fprintf(stderr,
                 "usage: print_driver letter <letter ID> <file.pdf> [copies]\n"
                 "       print_driver labels <file.pdf> [test]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A run that does not end is stopped from outside the event loop.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::fprintf(stderr, "print_driver: no end within 60 s\n");
        std::_Exit(3);
    }).detach();

    QApplication app(argc, argv);
    platform::installWindowSides();
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString mode = args[0];
    MakeGlobalValues();

    if (mode == QLatin1String("letter")) {
        if (args.size() < 3)
            return usage();
        const QString pdf = args[2];
        DriverPrompter prompter(pdf);
        platform::setPrompter(&prompter);
        DialogStringSlot = args[1];
        int status = 2;
        {
            KaPrinter window;
            if (args.size() > 3)
                window.txtNumOfCopys->setText(args[3]);
            if (window.cmdPrintLetter->isEnabled())
                window.cmdPrintLetter->click();
            if (prompter.printDialogs > 0)
                status = window.LastRunCompleted ? 0 : 1;
        }
        DialogStringSlot.clear();
        platform::setPrompter(nullptr);
        return status;
    }
    if (mode == QLatin1String("labels")) {
        const QString pdf = args[1];
        const bool test = args.size() > 2 && args[2] == QLatin1String("test");
        DriverPrompter prompter(pdf);
        platform::setPrompter(&prompter);
        int status = 2;
        {
            KaLabelWriter window;
            window.cmdPrint[test ? 1 : 0]->click();
            if (prompter.printDialogs > 0) {
                status = window.lastRunCompleted() ? 0 : 1;
            }
        }
        platform::setPrompter(nullptr);
        return status;
    }
    return usage();
}
