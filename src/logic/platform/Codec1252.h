#pragma once
// Conversion between the 8-bit Windows-1252 text of the program's files and
// QString in memory. Every file boundary goes through these two functions.
#include <QByteArray>
#include <QString>

namespace platform {

// Bytes of a Windows-1252 file to text. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value, as Windows itself does, so every byte survives a round trip.
QString fromCp1252(const QByteArray& bytes);

// Text to Windows-1252 bytes. A character that Windows-1252 cannot store
// becomes `substitute`; callers that must not lose text check with
// canEncodeCp1252 first.
QByteArray toCp1252(const QString& text, char substitute = '?');

// True when every character of the text can be stored in Windows-1252.
bool canEncodeCp1252(const QString& text);
bool canEncodeCp1252(QChar c);

// The text without the characters that Windows-1252 cannot store (paragraph
// and line separators, a text box's line breaks, are kept).
QString stripNonCp1252(const QString& text);

} // namespace platform
