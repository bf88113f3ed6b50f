#pragma once
// One key at a time from sectioned settings files (let.in, set.inf,
// print.inf, drafts, language files).
//
// ReadIni/WriteIni follow the Windows profile rules (platform/Profile.h):
// section and key names match without regard to case, the first match wins,
// a value comes back cut to 127 characters, the default only when the file,
// section or key is absent (a key with an empty value gives the empty text).
#include <QString>
#include <QtGlobal>

// The value of `key` in `section` of `file`, at most 127 characters; the
// default (cut to 127 as well) when the file, section or key is absent.
QString ReadIni(const QString& section, const QString& key, const QString& defaultValue, const QString& file);

// Stores `value` under `key` in `section` of `file`, creating the file, the
// section and the key as needed. CR and LF are removed from the value (use
// WriteMultiLineIni for texts with line breaks). Non-zero on success, 0 when
// nothing was written. The file is replaced atomically; when the existing
// file cannot be read it is left untouched. A failure is reported once in a
// "Disk Error" box (Retry tries again, Cancel gives 0).
qint16 WriteIni(const QString& section, const QString& key, const QString& value, const QString& file);

// Every character 130 (byte 0x82, U+201A in memory) becomes CR LF.
QString DecodeIniLineBreaks(const QString& text);
