#pragma once
// One seam for every message box and every file, folder, colour, font and
// print dialog of the program. The program asks the current prompter;
// QtPrompter (in the windows library) shows real windows, tests install a
// scripted one (see tests/common/ScriptedPrompter.h) that answers by key and
// fails the test on a box it did not expect.
//
// The key of a request is what a script matches: the language code when the
// caller has one (for example "088" for a text read with LangStr("088")),
// otherwise the fixed text itself (the message text; for dialogs the title).
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QPrinter;

namespace platform {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

enum class Icon { None, Information, Warning, Critical, Question };

// The answer of a message box, with the values of the Windows button IDs.
// Closing a box by its close box (or Escape) gives Cancel when the box has a
// Cancel button, Ok for a lone OK, Abort for Abort/Retry/Ignore. A Yes/No box
// cannot be closed so: Escape does nothing there and it has no close box,
// since either answer may throw work away; only the user's click answers it.
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
    QString title; // window title; empty: the application title "Divududezo"
    QString text;  // the message, line breaks as CR LF or "\n"
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int defaultButton = 0; // 0 first, 1 second, 2 third button of `buttons`
    QString code;          // language code of the text, when it comes from one

    // What a script matches: the code when there is one, else the text.
    QString key() const { return code.isEmpty() ? text : code; }
};

// Application title shown on a box without a title of its own.
QString defaultMessageTitle();

struct FileRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    QString code;        // language code of the title, when it comes from one
    QString folder;      // start folder
    QString fileName;    // proposed file name (save) or preselected name
    QStringList filters; // e.g. {"Pictures (*.jpg *.gif)", "All files (*)"}
    int filterIndex = 0;
    bool confirmOverwrite = true; // save: ask before replacing an existing file
    QString key() const { return code.isEmpty() ? title : code; }
};

struct FolderRequest {
    QString title;
    QString code;
    QString folder; // start folder
    QString key() const { return code.isEmpty() ? title : code; }
};

struct ColourRequest {
    QString title;
    QString code;
    QColor initial;
    QString key() const { return code.isEmpty() ? title : code; }
};

struct FontRequest {
    QString title;
    QString code;
    QFont initial;
    QString key() const { return code.isEmpty() ? title : code; }
};

struct PrintRequest {
    QString title;
    QString code;
    QPrinter* printer = nullptr; // set up by the dialog when accepted
    int fromPage = 0;            // 0: all pages
    int toPage = 0;
    int copies = 1;
    QString key() const { return code.isEmpty() ? title : code; }
};

class Prompter {
public:
    virtual ~Prompter() = default;

    virtual Answer message(const MessageRequest& request) = 0;

    // The chosen path, or the empty text when the user cancelled.
    virtual QString file(const FileRequest& request) = 0;
    // The chosen folder, or the empty text when the user cancelled.
    virtual QString folder(const FolderRequest& request) = 0;
    // An invalid colour when the user cancelled.
    virtual QColor colour(const ColourRequest& request) = 0;
    // True and the font in `chosen` when accepted.
    virtual bool font(const FontRequest& request, QFont& chosen) = 0;
    // True when the user accepted; page range and copies are written back.
    virtual bool print(PrintRequest& request) = 0;
    // The short warning sound of a refused action (none unless overridden).
    virtual void beep();
};

// The process-wide prompter: the one set with setPrompter, else the default.
// setPrompter(nullptr) goes back to the default. The caller keeps ownership of
// what it sets.
Prompter& prompter();
void setPrompter(Prompter* prompter);
// The default prompter. The windows library installs its QtPrompter (see
// windows/platform/WindowSides.h) before the first window; until then every
// request is answered as a box closed without a button (dialogs cancelled).
void setDefaultPrompter(Prompter* prompter);

// Shortcut for the common case.
Answer messageBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                  const QString& title = QString(), const QString& code = QString(), int defaultButton = 0);

// The buttons of a set, in display order, and the answer when a box ends
// without a button (see Answer; a Yes/No box gives No only where no user
// could answer it: no windows, or a box a test did not expect).
QList<Answer> answersOf(Buttons buttons);
Answer closeAnswerOf(Buttons buttons);

} // namespace platform
