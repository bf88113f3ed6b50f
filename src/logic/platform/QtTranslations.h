#pragma once
// Qt's own texts (the standard buttons of message boxes, the file, print,
// colour and font dialogs) in the program's language.
#include <QString>

namespace platform {

// Makes Qt's own texts speak `language` (a two-letter code such as "sv") for
// every window opened from now on. English, or a language Qt has no
// translation for, uses Qt's built-in English texts. Returns false when the
// translation of a language other than English could not be loaded.
bool useQtTranslations(const QString& language);

} // namespace platform
