#pragma once
// Readers for the program settings file let.in (SettingsFile) and its
// values as delivered, let.ino, that more than one window needs.
#include <QString>
#include <QtGlobal>

// The path of the values as delivered: the settings file with "o" appended.
QString DeliveredSettingsFile();

// A number setting: the number at the start of the value read with ReadIni
// (the default when the key is absent), 0 when the value does not begin with
// one, rounded and kept within 16 bits.
qint16 ReadIniNumber(const QString& section, const QString& key, const QString& defaultValue,
                     const QString& file);

// The unsubscribe text of new letters: [DocSet] CSubscr of the given file
// (an empty value counts as absent), else the language text "301". A stored
// text that is the default of one of the language files counts as absent
// too, so new letters take the default of the language in use.
QString ReadUnsubscribeText(const QString& file);

// True when `text` is the default unsubscribe text ("301") of a language
// file in the folder of the current one. Such a text means "the language's
// own default", so it is never stored as if typed.
bool IsDefaultUnsubscribeText(const QString& text);
