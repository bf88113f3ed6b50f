#pragma once
// The widget side of the prompter: real Qt message boxes and file, folder,
// colour, font and print dialogs, parented to the active window and shown
// through showModal. installWindowSides() makes it the default prompter.
//
// When the environment variable QUILLPOST_MESSAGE_LOG names a file, each
// message box shown appends one line to it (UTF-8): its language code (empty
// when the text has none), a tab and its text with every line break written
// as " | ". End-to-end tests read what the program told the user there.
#include "platform/Prompter.h"

namespace platform {

class QtPrompter : public Prompter {
public:
    Answer message(const MessageRequest& request) override;
    QString file(const FileRequest& request) override;
    QString folder(const FolderRequest& request) override;
    QColor colour(const ColourRequest& request) override;
    bool font(const FontRequest& request, QFont& chosen) override;
    bool print(PrintRequest& request) override;
    void beep() override;
};

// Appends the message's line to the file QUILLPOST_MESSAGE_LOG names (if any).
void logMessage(const MessageRequest& request);

} // namespace platform
