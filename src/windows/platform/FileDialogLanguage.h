#pragma once
// Qt's file dialog in the program's language. Its words come from Qt's
// translations (platform/QtTranslations.h); the dates of its detail view,
// which Qt writes with the system's month names, are written here in the
// language of the program's locale (QLocale()).
class QFileDialog;

namespace platform {

// Call before the dialog is shown.
void speakProgramLanguage(QFileDialog* dialog);

} // namespace platform
