#pragma once
// Qt's file dialogs in the program's language, also those Qt opens itself
// (the print dialog's "Output file"). Their words come from Qt's translations
// (platform/QtTranslations.h); the sizes and dates of the detail view, which
// Qt writes in the system's language, are written here in the language of
// the program's locale (QLocale()).
class QFileDialog;

namespace platform {

// Every file dialog shown from now on: as speakProgramLanguage.
void installFileDialogLanguage();

// The one dialog; call before it is shown.
void speakProgramLanguage(QFileDialog* dialog);

} // namespace platform
