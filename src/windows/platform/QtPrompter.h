#pragma once
// The widget side of the prompter: real Qt message boxes and file, folder,
// colour, font and print dialogs, parented to the active window and shown
// through showModal. installWindowSides() makes it the default prompter.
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

} // namespace platform
