#pragma once
// The address book (data/addrbook): one line of entries, each written as
// Chr(5) address Chr(5), then CR LF. An empty book has no file. The book
// dialog and the send window read and write it through these functions.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace addressbook {

// The path of the book in the program's data folder.
QString AddressBookFile();

// The entries of a book text: the characters between each opening Chr(5) and
// its closing one (an empty pair is an empty entry). A last entry that lacks
// its closing Chr(5) is taken when it is not empty (the line end does not
// count).
QStringList entriesOf(const QString& text);
// The book text of the entries (without the final CR LF).
QString bookText(const QStringList& entries);
// True when the text holds Chr(5) address Chr(5) (exact comparison).
bool bookHolds(const QString& text, const QString& address);

// Reads the book file; an empty list for a missing file. `ok` is false when
// an existing file could not be read.
QStringList readBook(const QString& callerTag, bool* ok = nullptr);
// Writes the entries as the whole book, through a temporary file; an empty
// list deletes the file. 0 when done, -1 when not.
qint16 writeBook(const QStringList& entries, const QString& callerTag);
// Deletes the book file, ignoring every error.
void KillAddrBook();

// The send window's merge: appends the addresses that the book lacks (exact
// comparison), in order, and writes the book back whole. 0 when the book
// holds them all afterwards, -1 when the book could not be read or written
// (it is then left as it was).
qint16 addToBook(const QStringList& addresses, const QString& callerTag);

} // namespace addressbook
