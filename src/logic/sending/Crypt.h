#pragma once
// The stored form of the FTP password.
//
// A password is kept as "{QP1}" followed by Base64 of a 24-byte random nonce
// and the libsodium secretbox of its UTF-8 bytes, sealed with a 32-byte key
// that belongs to the user: the file "ftp.key" (0600) in the folder
// "quillpost" (0700) of $XDG_CONFIG_HOME, else of ~/.config. The key is never
// kept in the program folder, so a copy of the program folder carries no
// readable password. The key is made by the first store; reading never makes
// one where there is none. A key file that others may read is made private
// (0600); one kept elsewhere and reached through a link is used there. A key
// file that was read but has the wrong size is kept under the name
// "ftp.key.damaged-<date and time>", a new key is made, and the user is told
// (message 2640) that the stored password must be typed again. A key file
// that cannot be opened or read (no rights, a link to a disk that is not
// there, not a file) is never moved or replaced: the user is told why (2790)
// and no password can be read or stored with it until it is mended.
//
// Values without the marker are the shifted form of older settings files:
// every character's Windows-1252 code c becomes c - 128 when c >= 128, else
// c + 128. It is read, never written.
#include <QString>

// The stored form of `password`; the empty text stays empty. When the key
// cannot be made or read, the result is empty and `ok` (when given) false.
QString CryptEncode(const QString& password, bool* ok = nullptr);

// The password of a stored value. A value that does not open with this
// user's key (another key, no key file, a damaged text) gives the empty text.
QString CryptDecode(const QString& stored);

// Whether `stored` is sealed with a key that is there but cannot be used now:
// such a value is kept as it is, even where it read as empty.
bool CryptKeyUnusableFor(const QString& stored);

// The key file's path (whether or not it exists yet).
QString cryptKeyPath();
