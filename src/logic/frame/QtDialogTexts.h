#pragma once
// Texts of Qt's own dialogs (print, file, font, colour) that Qt's catalogues
// of a language may lack, given in the program's language files.
#include "platform/QtTranslations.h"

#include <QList>

// The language file's text for each such Qt text (context and source text),
// read from `languageFile`; texts the file lacks are left out.
QList<platform::QtOwnText> QtDialogTexts(const QString& languageFile);

// The language codes of those texts, in [Str] of the language files.
struct QtDialogTextCode {
    const char* context;
    const char* source;
    int code;
};
const QList<QtDialogTextCode>& QtDialogTextCodes();
