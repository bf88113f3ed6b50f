#pragma once
// The texts of the user-interface language, read by code from the current
// language file.
#include <QString>

// Language texts of the current language file (the global LanguageFile).
// All return the empty text for a missing file or key.

// Section "Str", read with ReadIni (at most 127 characters), line breaks decoded.
QString LangStr(const QString& code);

// Any section ("Cap", "Btn") and key, read with ReadIni, line breaks decoded.
QString LangText(const QString& section, const QString& key);

// Section "Str", read by the program's own line reader: any length, trimmed of
// blanks, line breaks decoded. The section line must be exactly "[Str]" at the
// start of a line (text after "]" allowed) and the entry must start its line
// with the code directly followed by "="; the first match in any [Str] section
// wins. A missing language file shows the message LangStr("088"); a read error
// "The information file couldn't be read." with the file's path.
QString LangLong(const QString& code);

// The language of Qt's own texts (standard buttons and dialogs) for a language
// file: "sv" for svenska.lng, "en" for every other file.
QString QtLanguageOf(const QString& languageFile);

// Makes Qt's own texts follow the current language file (LanguageFile), for
// the windows opened from now on.
void ApplyQtLanguage();
