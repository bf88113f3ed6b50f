#pragma once
// The address-list file (<MailListDir>/<file ID>.mlst): every address followed
// by Chr(5), then Chr(3) name Chr(3), then Chr(4) "C=" count Chr(4), then
// CR LF. A list just made holds only Chr(3) name Chr(3) CR LF. The send window
// reads these files too, with the same readers.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace maillists {

inline constexpr QChar AddressEnd = QChar(5);
inline constexpr QChar NameMark = QChar(3);
inline constexpr QChar CountMark = QChar(4);

// The file extension of address lists (".mlst").
QString listExtension();

// The non-empty runs of characters that end at a Chr(5), in order.
QStringList addressesOf(const QString& text);
// The text between the first two Chr(3); the empty text when there is no
// such pair (`found` tells the cases apart).
QString nameOf(const QString& text, bool* found = nullptr);
// The number between the first Chr(4) "C=" and the next Chr(4); 0 when there
// is no count record or it is not a decimal number.
qint64 countOf(const QString& text);

// A list's name as it may be stored: Chr(3), Chr(4), Chr(5) and line breaks
// taken out, so a name never breaks its file.
QString storableName(const QString& name);

// The whole text of a list (without the final CR LF, which SaveTextFile
// adds): the addresses, the name record and the count record.
QString listText(const QStringList& addresses, const QString& name);
// The text of a list just made: the name record alone.
QString newListText(const QString& name);

// The name a list is shown with: its name, or LangLong "011" when it has none.
QString displayNameOf(const QString& text);

struct MailListEntry {
    QString fileName; // "<ID>.mlst"
    QString name;     // the display name
};

// The file names of the lists in `folder` in the folder's order (by name, any
// case); only bare file names.
QStringList listFileNames(const QString& folder);

// The lists in `folder` in the folder's order (by name, any case), each file
// read whole with ReadWholeFile under `callerTag`. Only bare file names are
// listed.
QList<MailListEntry> readMailLists(const QString& folder, const QString& callerTag);

} // namespace maillists
