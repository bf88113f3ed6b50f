#pragma once
// Settings files whose values may be long and hold line breaks (kanet,
// ism.def, and let.in [DocSet] CSubscr). Same "[section]" / "key=value"
// layout as the profile files, but parsed and rewritten here: names match
// exactly (case included), a value has no length limit, and a line break of
// a value is stored as the character 130 (byte 0x82, U+201A in memory).
#include <QString>
#include <QtGlobal>

// Reads `key` of `section` in the file at `path`:
//   - no file at the path (exact name)             -> empty text
//   - entry with a value that is not blank         -> the value, trimmed of blanks,
//                                                     line breaks restored
//   - entry with an empty or blank value           -> empty text when
//                                                     useDefaultWhenEmpty is 0,
//                                                     else the default
//   - no such section or entry                     -> the default
//   - the file cannot be read                      -> empty text, after a message
QString ReadMultiLineIni(const QString& section, const QString& key, const QString& defaultValue,
                         qint16 useDefaultWhenEmpty, const QString& path);

// Stores `value` (line breaks packed) under `key` in `section`, creating the
// file, section and entry as needed: an existing entry line is replaced in
// place; a new entry becomes the last line of its section (before the blank
// lines that follow it); a new section is appended after two empty lines.
// The whole file is rewritten through SaveTextFile. When the existing file
// cannot be read, nothing is written. Handles pending events once before it
// returns. Always 0.
qint16 WriteMultiLineIni(const QString& section, const QString& key, const QString& value,
                         const QString& path);
