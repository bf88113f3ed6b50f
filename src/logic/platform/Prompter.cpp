/*
 * Sends each question for the user to whichever prompter is current, so the code that asks needs
 * no window of its own. The choice is made again at every request: a prompter set explicitly comes
 * first, then the installed default, then a built-in one that answers without asking. Both
 * pointers are process-wide and changed without a lock. The objects behind them are borrowed, so
 * whoever sets one must reset it before destroying the object.
 */
#include "platform/Prompter.h"

#include <QtDebug>

namespace platform {

void Prompter::beep()
{
}

namespace {

// Answers while no windows are there to ask: every box as closed without a
// button, every dialog as cancelled.
class NoWindowPrompter : public Prompter {
public:
    Answer message(const MessageRequest& request) override
    {
        // The caller cannot tell this answer from a real one, so the log is the only trace that
        // the question was never shown.
        qWarning("no prompter installed: message %s answered as closed", qPrintable(request.key()));
        return closeAnswerOf(request.buttons);
    }
    QString file(const FileRequest&) override { return QString(); }
    QString folder(const FolderRequest&) override { return QString(); }
    QColor colour(const ColourRequest&) override { return QColor(); }
    bool font(const FontRequest&, QFont&) override { return false; }
    bool print(PrintRequest&) override { return false; }
};

Prompter* g_current = nullptr;
Prompter* g_default = nullptr;

} // namespace

QString defaultMessageTitle()
{
    return QStringLiteral("Divududezo");
}

QList<Answer> answersOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {Answer::Ok};
    case Buttons::OkCancel:
        return {Answer::Ok, Answer::Cancel};
    case Buttons::YesNo:
        return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel:
        return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::RetryCancel:
        return {Answer::Retry, Answer::Cancel};
    case Buttons::AbortRetryIgnore:
        return {Answer::Abort, Answer::Retry, Answer::Ignore};
    }
    // Reached only by a value outside the enumeration, such as a cast integer. With no default
    // case, a compiler can warn when a new set is not handled.
    return {Answer::Ok};
}

Answer closeAnswerOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::AbortRetryIgnore:
        return Answer::Abort;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel:
        return Answer::Cancel;
    }
    return Answer::Cancel;
}

Prompter& prompter()
{
    // Built on first use, so a request made during static initialisation elsewhere still finds an
    // object to answer it.
    static NoWindowPrompter noWindows;
    if (g_current)
        return *g_current;
    return g_default ? *g_default : noWindows;
}

void setPrompter(Prompter* p)
{
    g_current = p;
}

void setDefaultPrompter(Prompter* p)
{
    g_default = p;
}

Answer messageBox(const QString& text, Buttons buttons, Icon icon, const QString& title, const QString& code,
                  int defaultButton)
{
    MessageRequest request;
    request.text = text;
    request.buttons = buttons;
    request.icon = icon;
    request.title = title;
    request.code = code;
    request.defaultButton = defaultButton;
    return prompter().message(request);
}

} // namespace platform
