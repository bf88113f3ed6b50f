#pragma once
// One key at a time from sectioned settings files (let.in, set.inf,
// print.inf, drafts, language files), and the texts of the user-interface
// language.
//
// ReadIni/WriteIni follow the Windows profile rules (platform/Profile.h):
// section and key names match without regard to case, the first match wins,
// a value comes back cut to 127 characters, the default only when the file,
// section or key is absent (a key with an empty value gives the empty text).
#include <QString>
#include <QtGlobal>

// The value of `key` in `section` of `file`, at most 127 characters; the
// default (cut to 127 as well) when the file, section or key is absent.
QString ReadIni(const QString& section, const QString& key, const QString& defaultValue,
                const QString& file);

// Stores `value` under `key` in `section` of `file`, creating the file, the
// section and the key as needed. CR and LF are removed from the value (use
// WriteMultiLineIni for texts with line breaks). Non-zero on success, 0 when
// nothing was written. The file is replaced atomically; when the existing
// file cannot be read it is left untouched. A failure is reported once in a
// "Disk Error" box (Retry tries again, Cancel gives 0).
qint16 WriteIni(const QString& section, const QString& key, const QString& value,
                const QString& file);

// Every character 130 (byte 0x82, U+201A in memory) becomes CR LF.
QString DecodeIniLineBreaks(const QString& text);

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
