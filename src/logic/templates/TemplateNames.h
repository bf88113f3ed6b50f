#pragma once
// The name rules of the draft and template name dialogs, without a window.
#include <QString>
#include <QStringList>

namespace templates {

enum class NameVerdict {
    Accept,       // take `name`
    Blank,        // nothing but blanks: beep, stay open
    Forbidden,    // "1470"
    DefaultName,  // "1481"
    AskOverwrite, // ask "1471"; Yes takes `name`
};

struct NameCheck {
    NameVerdict verdict = NameVerdict::Accept;
    QString name; // the answer (for drafts with ".drft")
};

// The draft name dialog's Save: `typed` as in the box, `listed` the draft
// files shown, `editing` the name of the draft being edited (no extension).
NameCheck checkDraftName(const QString& typed, const QStringList& listed, const QString& editing);
// The template name dialog's Save: `listed` every folder of the models folder.
NameCheck checkTemplateName(const QString& typed, const QStringList& listed);

// True when `name` may become a new file or folder name: no forbidden
// character, not "." or "..", no leading or trailing blank or dot, and only
// characters that Windows-1252 can store.
bool isAcceptableNewName(const QString& name);

} // namespace templates
