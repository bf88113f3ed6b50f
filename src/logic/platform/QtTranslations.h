#pragma once
// Qt's own texts (the standard buttons of message boxes, the file, print,
// colour and font dialogs) in the program's language.
#include <QList>
#include <QString>

namespace platform {

// A text of Qt's own dialogs in the program's language, for a text that
// Qt's catalogues of that language lack: Qt asks for `source` in `context`.
struct QtOwnText {
    QString context;
    QString source;
    QString text;
};

// Makes Qt's own texts speak `language` (a two-letter code such as "sv") for
// every window opened from now on: every catalogue of Qt's that the
// translations folder holds for the language ("qt_sv", "qtbase_sv",
// "qtmultimedia_sv", ...) is asked, then `ownTexts`. English, or a language
// Qt has no translation for, uses Qt's built-in English texts. The default
// locale (QLocale()) follows the language too: the system's locale where it
// speaks the language, else the language's own. Returns false when no
// catalogue of a language other than English could be loaded.
bool useQtTranslations(const QString& language, const QList<QtOwnText>& ownTexts = {});

// The file names of the catalogues useQtTranslations loads for `language`
// from `folder`.
QStringList qtCatalogueFiles(const QString& folder, const QString& language);

} // namespace platform
